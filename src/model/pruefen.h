// Checks over the whole clip model after a file has been read, and the
// automatic fades a writer asks for clip by clip.
//
// Reads ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER, ANF_SAVE_ZEIGER, OFFSET,
// SAMPLERATE and the options CMX_SOURCETC_IS_BWFTC, EDIT_CLEAR, AUTOFADE,
// AUTOFADETIME, AUTOFADEKURVE. Writes the clips and track flags,
// STEREO_TRACK, ANFANG_CLEARED_EDITS, the message list, the log window's
// text and status panel 0.
#pragma once

#include <functional>
#include <vector>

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

// With AUTOFADE: gives a clip without fade-in / fade-out a fade of
// AUTOFADETIME milliseconds where the source has half a fade of sound
// beyond that end (the file length from the save list; a fade-out also
// where the clip after it has half a fade before its source in), widening
// the clip by half the fade where that moves it onto no other clip. At a
// hard cut where both clips may fade they share one crossfade centred on
// the cut, as long as their overlap (of an odd length, the earlier clip
// widens by the sample more); where only one may, that one keeps
// its own fade, within itself. Into a gap a clip widens where the gap
// holds the halves of both sides that fade, else its fade lies within it;
// a fade is shortened to what the clip holds beside its other fade. Clips
// laid over one another are left as they lie. A clip given its fades is
// left as it is by a second call. Given to each clip of clips (in order)
// that takes takes (empty: every clip), its neighbours those beside it in
// clips (a track as written), with the fade reckoned once and each clip's
// file looked up once.
void AUTOFADE_ALONG(const std::vector<EVENTZEIGER>& clips, const std::function<bool(EVENTZEIGER)>& takes);

// Drops the save-list lookup the automatic fades keep between calls. The save
// list routines and the session reset call it.
void FORGET_AUTOFADE_INDEX();

}  // namespace model
