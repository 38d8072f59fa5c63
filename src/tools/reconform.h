// The reconform tool's core: the tapes of the checked tracks, the media
// scan with its name keys, the matching of media to tapes in takes, and
// Apply, which relinks copies of the checked tracks to the matched media.
//
// Globals written: ANFANG_BAND_ZEIGER, ANF_RECONF_ZEIGER, BANDINDEX,
// BAND_OFFLINE, FOUNDFILES, RECONALLFOUNDTRACKS, RECONFORMTRACKNAMEN,
// EXPANDMULTITRACKS, and by Apply the session's tracks, clips and media
// list, TRACKANZAHL, CLIPANZAHL, EDL_IS_LOADED. Read: USE_MONOTRACKS,
// REPLACEFILES, DUMMYST, ANFANG_DATEI_ZEIGER, ANFANGTRACKZEIGER. The
// candidates, tapes, takes and take files live in the tool's own arenas
// (arena.h); nothing in the session points into them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/type_deklaration.h"
#include "tools/reconform_options.h"

namespace tools {

// ---- name keys ---------------------------------------------------------------

// The name split: name is cut to its file name without extension and
// split at the first character of sign into a take key and a track key, as
// structure says (see the structures of ReconformOptions). With
// second_sign the second part ends at the next sign. An empty sign never
// occurs. With Structure::NONE track and take stay as they are.
void ERSTELLE_TRACKNAMEN(const std::string& name, const std::string& sign, Structure structure,
                         bool second_sign, std::string& track, std::string& take);

// The media keys of a candidate (ORIGTRACK, ORIGTAKE) from its path,
// tape, tag or time stamp, as the media options say. The folder scan and
// the metadata CSV import both use it.
void MEDIA_KEYS(model::audioliste& a, const ReconformOptions& o);

// ---- opening and tapes ----------------------------------------------------------

// The opening of the reconform window: releases the candidates, tapes and
// takes of the last opening, empties the names table and the counters,
// and builds the tapes of the checked tracks (in the main window's order).
// The checked tracks are remembered for every Apply of this opening.
// Returns the number of tapes built.
int32_t RECONFORM_OPEN(const std::vector<model::TRACKZEIGER>& checked);

// The tracks the last opening was given.
const std::vector<model::TRACKZEIGER>& RECONFORM_CHECKED_TRACKS();

// Adds a tape for each source file of the track's clips that has none.
void SEARCH_RECONFORM_TAPES(model::TRACKZEIGER track);

// The tapes in list order (row i of the window's tape list is entry i).
std::vector<model::BANDZEIGER> RECONFORM_TAPES();

// ---- candidates ---------------------------------------------------------------------

// Drops the candidates of the last scan or import (FOUNDFILES := 0).
void CLEAR_RECONFORM_CANDIDATES();

// A new candidate record, linked at the end of ANF_RECONF_ZEIGER.
model::AUDIOZEIGER NEW_RECONFORM_CANDIDATE();

// Scans folder (ending in "/") for "*.wav" files (any case), with
// ConformAlsoInSubFolders also the folders below it, into the candidates;
// count goes up by one for each file kept.
void LIST_AUDIOFILES(const std::string& folder, int32_t& count, const ReconformOptions& o);

// Gives a tape named after a recorder tape plus the B-roll sign that
// recorder tape's name.
void RENAME_BROLLS(const ReconformOptions& o);

// ---- matching -----------------------------------------------------------------------

// Matches every candidate against the tape and groups the matches into
// the tape's takes.
void SUCHESOURCEFILESINRECONFORMFILES(model::BANDZEIGER tape, const ReconformOptions& o);

// The match button once its folder is chosen: the scan of folder ("/" is
// added unless it ends in "/" or "\"), then RECONFORM_MATCH_TAPES.
bool RECONFORM_MATCH_FOLDER(const std::string& folder, const std::vector<bool>& selected,
                            const ReconformOptions& o);

// The match button after the candidates are in (scan or import): the
// B-roll rename, the matching of every selected tape (selected[i] for the
// i-th tape; all with RECON_SelectAllTapes) with found_path as their
// location, the track count. True when a track was found (Apply may run).
bool RECONFORM_MATCH_TAPES(const std::string& found_path, const std::vector<bool>& selected,
                           const ReconformOptions& o);

// The track count the names table and the tapes give (RECONALLFOUNDTRACKS).
int32_t RECONFORM_NAME_COUNT();

// ---- apply --------------------------------------------------------------------------

// Apply: for each checked track of the opening, the copies of the copy
// count (expandtracks, or RECONALLFOUNDTRACKS with RECON_ALL_FOUND_TRACKS)
// relinked to the matched media; empty copies removed; all tracks numbered
// 1..n. True when it ran (the window's close button then reads "OK").
bool RECONFORM_APPLY(const ReconformOptions& o);

}  // namespace tools
