// The reconform window's rules without the window: the option presets, the
// enable rules of the option controls, the example names and the tape
// list's rows and sort order. The Qt window mirrors ReconformControls and
// calls these as its controls change.
//
// Globals written: USE_MONOTRACKS, REPLACEFILES, DEFAULT_EXPAND; read:
// RECONALLFOUNDTRACKS.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/type_deklaration.h"
#include "tools/reconform_options.h"

namespace tools {

// The option controls and what the rules change beyond them.
struct ReconformControls {
  ReconformOptions o;
  // The EDL structure radios with SPLITSIGN_EDL, and the media ones with
  // SPLITSIGN_MEDIA.
  bool edl_structure_enabled = true;
  bool media_structure_enabled = true;
  bool expandtracks_enabled = false;
  bool all_found_tracks_enabled = true;
  std::string ExampleEDLName = "..";
  std::string ExampleMediaName = "..";
};

// One entry of OptionsPresets. A box is set on (1), off (0) or left (-1).
struct ReconformPreset {
  const char* text;
  bool tc;
  Reference edl, media;
  Structure edl_structure, media_structure;
  const char* signs;
  int mono, ignore_track_names, second_sign, select_all;
};

// The eleven presets in the order of the combo box.
const std::array<ReconformPreset, 11>& RECONFORM_PRESETS();

// OptionsPresetsChange: the preset's controls, each with its handler as a
// click would run it, then the example names. Preset 8 also checks
// PossibleTakes; an index out of the table changes only the example names.
void APPLY_PRESET(int index, ReconformControls& c);

// The change handlers of the controls that have rules.
void EDL_REFERENCE_CHANGED(ReconformControls& c);
void MEDIA_REFERENCE_CHANGED(ReconformControls& c);
void IGNORE_TRACK_NAMES_CHANGED(ReconformControls& c);
void CHANNEL_NAMES_CHANGED(ReconformControls& c);
void ALL_FOUND_TRACKS_CHANGED(ReconformControls& c);
void REPLACE_FILES_CHANGED(ReconformControls& c);
void MONO_FILES_CHANGED(ReconformControls& c);

// SETEXAMPLENAMES: ExampleEDLName and ExampleMediaName from the structure
// radios, the split sign edits and the second-sign box.
void SETEXAMPLENAMES(ReconformControls& c);

// A tape row's sub-items: Tape, Tag, Location, Tracks, Takes, good Takes,
// files in folder. The caption (the File column) is the tape's name when
// its row was made.
std::vector<std::string> RECONFORM_ROW_SUBITEMS(model::BANDZEIGER b);

// ReconformTapesCompare: rows as caption followed by the sub-items; column
// 0 the captions, 1 to 7 the sub-items, others equal; case of ASCII
// letters ignored; ascending compares row1 with row2, else row2 with row1.
// Negative, 0 or positive.
int RECONFORM_TAPES_COMPARE(const std::vector<std::string>& row1, const std::vector<std::string>& row2,
                            int column, bool ascending);

}  // namespace tools
