// The steps a save runs between its save dialog and its writer, and the
// ordered tables that put them in order. Each row of a table says when it
// runs, what runs and what it does to what the save list is built from
// (ListInput), from which alone the Save works out when its list must be
// built again. The frame's order (FRAME_SAVE_ORDER) serves every
// save that names no order of its own; a save whose steps go otherwise
// (Pro Tools PTX and 5, Nuendo XML) writes its own table in its own file
// from the same steps.
//
// Globals read and written: OVERLOADEDFADES, PHASENINVERTED, MARKERTOCLIP,
// ANF_MARK_ZEIGER, SAVEDAUDIODATEIEN, CLIPGAINOFFSET, AUTOMATIONGAINOFFSET,
// SPLIT, COPYALL, PT5_RENAME, CONVERT, FILES_UMNENNEN, EXT_CHANGE, MELD,
// ANFANGTRACKZEIGER.
#pragma once

#include <string>
#include <vector>

#include "formats/frame/command_frame.h"

namespace frame {

// The rows (SaveStep, SaveOrder) are in command_frame.h.

// Runs the rows of order from the top: each whose when holds, until one
// returns false or a media step fails; a row's undo is handed to the Save
// before the row runs. False: the save ends.
bool RUN_IN_ORDER(const SaveOrder& order, const SaveStepArgs& s);

// ---- when

bool ALWAYS();
bool FADES_OVERSIZED();   // OVERLOADEDFADES: clips with fades as long as the clip
bool PHASE_INVERTED();    // PHASENINVERTED: clips that play their file inverted
bool MARKERS_TO_CLIPS();  // MARKERTOCLIP: the options' "marker to clip"
bool TRACKS_SPLIT();      // the options' "split tracks" box
bool SPLITTING();         // SPLIT: multichannel files split into mono files
bool COPYING();           // COPYALL, or PT5_RENAME (names too long to keep)
bool CONVERTING();        // CONVERT: files of another bit depth converted
bool RENAMING();          // FILES_UMNENNEN or EXT_CHANGE (asked right after the save dialog)
// Whether a selected channel track follows its selected head: the tracks
// whose clips CHANNEL_TRACKS_LEFT_OUT may take out (it looks at no other).
// Read from the tracks alone, so the list that stands changes nothing here.
bool CHANNEL_TRACKS_SELECTED();

// ---- what

// The clips whose fades are as long as the clip rendered with their
// neighbours into files of their own.
bool CONSOLIDATE(const SaveStepArgs& s);
// A negated copy of the file of each phase-inverted clip.
bool PHASE_INVERT(const SaveStepArgs& s);
// The markers made the region clips of a MARKER track (REGION_TRACK) when
// the save writes markers as clips (SaveParams::marker_to_clip) and the
// session has markers. They are made before the save list is built again,
// so that the placeholder they name is listed like any used file.
bool MARKER_REGIONS(const SaveStepArgs& s);
// An "A# ..." audio track for each MARKER track, for the writer only.
bool MARKER_TRACKS(const SaveStepArgs& s);
// Every selected multichannel track made mono tracks.
bool TRACKS_TO_MONO(const SaveStepArgs& s);
// The channel tracks that play only further channels of their head's
// clips left out of the selection (Save::leave_out_channel_tracks), and
// selected again when the save ends (the snapshot keeps the selection):
// the row's undo.
bool CHANNEL_TRACKS_LEFT_OUT(const SaveStepArgs& s);
void CHANNEL_TRACKS_BACK(Save& save);
// The save list for the writer (Save::keep_or_build_list): the list that
// stands kept where building it again would give the same list (no row
// above changed what it is built from, the options and the selection as
// it was built with, no placeholder to copy beside the target), the region
// tracks the rows above appended listed behind it; else built again from
// the session as the rows above left it.
bool LIST_BUILT(const SaveStepArgs& s);
// The gain offsets read from the track bars; the clip gain bar set back.
bool GAIN_OFFSETS(const SaveStepArgs& s);
// MXF audio turned into broadcast-wave files.
bool CONVERT_MXF(const SaveStepArgs& s);
// The short-name report into MELD (PT5_RENAME cleared first: no copy for
// names too long); put to the user when SaveParams::ask_short_names is
// set, and No ends the save.
bool SHORT_NAMES(const SaveStepArgs& s);
// The multichannel files split into mono files, their channel tracks
// inserted to the right of each track.
bool SPLIT_FILES(const SaveStepArgs& s);
// The used media copied into the project folder.
bool COPY_FILES(const SaveStepArgs& s);
// The used media of another bit depth converted.
bool CONVERT_FILES(const SaveStepArgs& s);
// The used media renamed.
bool RENAME_FILES(const SaveStepArgs& s);
// The empty track of a session without tracks (SAVE_EMPTY_TRACK).
bool EMPTY_TRACK(const SaveStepArgs& s);

// The markers of list made the region clips of a track named track at the
// end of the track list (CONVERTMARKERINCLIPS), for the writer only. The
// placeholder registered for them takes the next number when its
// registered id is one a file of the session already has (the registry
// numbers a file without id of its own after the count, which a reader's
// own numbers may have passed); otherwise the save list would give the
// region clips that file.
void REGION_TRACK(model::MARKERZEIGER list, const std::string& track);
// A file a save registered for clips of its own (made: the placeholder)
// takes the next number after every file's where a file of the session
// already has its id (by which the save list would give those clips that
// file); its number, for the clips to follow.
int64_t NUMBER_OF_ITS_OWN(model::AUDIOZEIGER made);

// ---- the frame's orders

// The save list for the writer: the consolidation and phase inversion
// (each changes the clips), the markers as region clips (a track
// appended), the channel tracks left out (the clips changed), the list
// kept or built again and the gain offsets.
const SaveOrder& WRITER_LIST_ORDER();
// The order of the saves that name none of their own (AES31, CMX,
// Samplitude EDL, OpenTL, Vegas): the save list for the writer, the short
// names, the split, copy, conversion and renaming, and the empty track.
const SaveOrder& FRAME_SAVE_ORDER();

// The empty track of a session without tracks.
void SAVE_EMPTY_TRACK(const SaveStepArgs& s);

}  // namespace frame
