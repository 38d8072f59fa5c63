// Checks over the whole clip model after a file has been read.
//
// Reads ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER, OFFSET, SAMPLERATE and the
// options CMX_SOURCETC_IS_BWFTC, EDIT_CLEAR. Writes the clips and track
// flags, STEREO_TRACK, ANFANG_CLEARED_EDITS, the message list, the log
// window's text and status panel 0.
#pragma once

#include "model/type_deklaration.h"

namespace model {

// Links every clip to its media file: multichannel flags of clip and track
// (STEREO_TRACK counts each newly flagged track once), the file's path, and
// with CMX_SOURCETC_IS_BWFTC the shift of source times by the file's time
// stamp. A clip whose file is not registered is left as it is.
void CHECK_EVENTS();

// Sorts the clips of every AUDIO track by PLAYIN. Equal starts keep the
// first clip of that start first and put each later one right behind it
// (A, B, C gives A, C, B); a clip of higher PRIORITY goes before a clip of
// the same start that ends no later, and before an empty clip. Built in
// clip_sort.cpp.
void SORTIERE_EVENTS();

// Unlinks part events and, with EDIT_CLEAR, clips lying under their
// predecessor and empty clips (never the last clip of a track). Each
// removal is collected as "Loading: Edit cleared: Track ..." and a copy of
// the clip goes to ANFANG_CLEARED_EDITS. With keep_covered (a file this
// program wrote, which holds the session it saved) clips lying under their
// predecessor stay.
void CLEAR_EVENTS(bool keep_covered = false);

}  // namespace model
