// The reconform window's presets, enable rules, example names and tape
// rows, as plain functions over ReconformControls.
#include "tools/reconform_window.h"

#include <algorithm>
#include <string>

#include "model/konstanten.h"

namespace tools {

using model::DEFAULT_EXPAND;
using model::RECONALLFOUNDTRACKS;

namespace {

constexpr Structure FT = Structure::FIRST_TAKE;
constexpr Structure LT = Structure::LAST_TAKE;
constexpr Structure LTr = Structure::LAST_TRACK;
constexpr Reference NAME = Reference::FILENAME;
constexpr Reference TAPE = Reference::BWF_TAPE;
constexpr Reference TC = Reference::TC;

// Each row sets the preset's name, RECON_TC, both references, both structures and one split sign
// text that APPLY_PRESET copies to both sides; a negative number in one of the four trailing int
// fields leaves that option as it is, since APPLY_PRESET acts on a field only when it is 0 or
// more.
const std::array<ReconformPreset, 11> kPresets = {{
    {"CMX, TC, Tape, Mono Files", true, NAME, TAPE, FT, FT, "_", 1, 0, 0, 0},
    {"CMX, TC, Location", true, NAME, TC, LTr, LTr, "_", 0, -1, 0, 0},
    {"EDL, AbsT, FileName, DAW", false, NAME, NAME, LT, LT, "_", 0, 0, 0, 0},
    {"EDL, AbsT, FileName,  HDR", false, NAME, NAME, FT, FT, "_", 0, 0, 0, 0},
    {"EDL, AbsT, online MediaTC, DAW", false, TC, TC, LT, LT, "_", 0, 0, 0, 0},
    {"EDL, AbsT, online MediaTC, HDR", false, TC, TC, FT, LTr, "_", 0, 0, 0, 0},
    {"CMX or EDL, force FileNames, replace with MultiTrackFiles", false, NAME, NAME, FT, LTr, ".", 0, 0, 0, 1},
    {"EDL, force FileNames, replace with Mono Mob Files by AVID", false, NAME, NAME, FT, FT, ".", 1, 0, 1, 1},
    {"CMX, TC, BWF Tape, replace with Mono Files splitted by Quarvelintor", true, NAME, TAPE, FT, FT, "#", 1, 1, 0,
     1},
    {"CMX, TC, BWF Tape, replace with Mono Files created by AATONs Cantar incl MS-Files", true, NAME, TAPE, FT, FT,
     "_-", 1, 0, 0, 1},
    {"Session, AbsT, MXF MediaTC, DAW", false, TAPE, TAPE, FT, FT, "#", 1, 0, 0, 1},
}};

// The example of one side: S is the whole split sign text.
std::string example(Structure s, const std::string& S, bool second) {
  // The whole sign text S goes into the example, so "_-" shows as "TakeID_-TrackName.wav". For
  // FIRST_TAKE with S "_", a second sign gives "TakeID_TrackName_...*.wav" and none gives
  // "TakeID_TrackName.wav".
  switch (s) {
    case Structure::FIRST_TAKE:
      return second ? "TakeID" + S + "TrackName" + S + "...*.wav" : "TakeID" + S + "TrackName.wav";
    case Structure::FIRST_TRACK:
      return second ? "TrackName" + S + "TakeID" + S + "...*.wav" : "TrackName" + S + "TakeID.wav";
    case Structure::LAST_TAKE:
      return second ? "*..." + S + "TrackName" + S + "TakeID.wav" : "TrackName" + S + "TakeID.wav";
    case Structure::LAST_TRACK:
      return second ? "*..." + S + "TakeID" + S + "TrackName.wav" : "TakeID" + S + "TrackName.wav";
    // No structure gives an empty example.
    case Structure::NONE: break;
  }
  return std::string();
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper-cases ASCII letters only and compares as unsigned bytes, so bytes above 127 sort after all
// ASCII. When one string is a prefix of the other, the shorter sorts first: "tape1" against
// "TAPE10" gives -1.
int compare_nocase(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(upper(a[i]));
    const unsigned char y = static_cast<unsigned char>(upper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

const std::array<ReconformPreset, 11>& RECONFORM_PRESETS() { return kPresets; }

void EDL_REFERENCE_CHANGED(ReconformControls& c) {
  // The EDL structure radios stay usable only for the file name and timecode references.
  c.edl_structure_enabled = c.o.EDL_RCN == Reference::FILENAME || c.o.EDL_RCN == Reference::TC;
  SETEXAMPLENAMES(c);
}

void MEDIA_REFERENCE_CHANGED(ReconformControls& c) {
  // Only the BWF tag reference disables the media structure radios.
  c.media_structure_enabled = c.o.MEDIA_RCN != Reference::BWF_TAG;
  SETEXAMPLENAMES(c);
}

void IGNORE_TRACK_NAMES_CHANGED(ReconformControls& c) {
  // Sets the flag without looking at the reference; in APPLY_PRESET this runs after
  // EDL_REFERENCE_CHANGED, so its value is the one that stays.
  c.edl_structure_enabled = !c.o.RECON_IGNORE_EDL_TRACKNAME;
}

void CHANNEL_NAMES_CHANGED(ReconformControls& c) { c.media_structure_enabled = !c.o.RECON_UseBWFChannelName; }

void ALL_FOUND_TRACKS_CHANGED(ReconformControls& c) {
  // The typed count is kept in DEFAULT_EXPAND and the box then shows the found track count, for
  // example "6" after six tracks were found; unchecking brings the kept text back.
  if (c.o.RECON_ALL_FOUND_TRACKS) {
    DEFAULT_EXPAND = c.o.expandtracks;
    c.o.expandtracks = std::to_string(RECONALLFOUNDTRACKS);
    c.expandtracks_enabled = false;
  } else {
    c.expandtracks_enabled = true;
    c.o.expandtracks = DEFAULT_EXPAND;
  }
}

void REPLACE_FILES_CHANGED(ReconformControls& c) {
  // Replace mode fixes the copy count at "1" and locks both controls; the old text goes to
  // DEFAULT_EXPAND first so unchecking can restore it.
  if (c.o.RECON_ReplaceFiles) {
    DEFAULT_EXPAND = c.o.expandtracks;
    c.o.expandtracks = "1";
    c.expandtracks_enabled = false;
    c.all_found_tracks_enabled = false;  // its check mark stays
  } else {
    c.expandtracks_enabled = true;
    c.all_found_tracks_enabled = true;
    c.o.expandtracks = DEFAULT_EXPAND;
  }
  // Sets the global at once, as FOLLOW_BOXES would.
  model::REPLACEFILES = c.o.RECON_ReplaceFiles;
}

void MONO_FILES_CHANGED(ReconformControls& c) { model::USE_MONOTRACKS = c.o.RECON_USE_MONOFILES; }

void SETEXAMPLENAMES(ReconformControls& c) {
  c.ExampleEDLName = example(c.o.EDL_STRUCTURE, c.o.SPLITSIGN_EDL, c.o.USE_SECOND_SPLITSIGN);
  c.ExampleMediaName = example(c.o.MEDIA_STRUCTURE, c.o.SPLITSIGN_MEDIA, c.o.USE_SECOND_SPLITSIGN);
  // A timecode reference splits no name, so its example becomes "*.*" whatever the structure.
  if (c.o.EDL_RCN == Reference::TC) c.ExampleEDLName = "*.*";
  if (c.o.MEDIA_RCN == Reference::TC) c.ExampleMediaName = "*.*";
}

void APPLY_PRESET(int index, ReconformControls& c) {
  // An index outside the table changes no option, but the example names are still refreshed.
  if (index >= 0 && index < static_cast<int>(kPresets.size())) {
    const ReconformPreset& p = kPresets[static_cast<std::size_t>(index)];
    ReconformOptions& o = c.o;
    o.RECON_TC = p.tc;
    o.EDL_RCN = p.edl;
    // The enable rules run as each reference is set; the example names use the final structures
    // and signs only through the call at the end.
    EDL_REFERENCE_CHANGED(c);
    o.MEDIA_RCN = p.media;
    MEDIA_REFERENCE_CHANGED(c);
    o.EDL_STRUCTURE = p.edl_structure;
    o.MEDIA_STRUCTURE = p.media_structure;
    o.SPLITSIGN_EDL = o.SPLITSIGN_MEDIA = p.signs;
    if (p.mono >= 0) {
      o.RECON_USE_MONOFILES = p.mono == 1;
      MONO_FILES_CHANGED(c);
    }
    if (p.ignore_track_names >= 0) {
      o.RECON_IGNORE_EDL_TRACKNAME = p.ignore_track_names == 1;
      IGNORE_TRACK_NAMES_CHANGED(c);
    }
    if (p.second_sign >= 0) o.USE_SECOND_SPLITSIGN = p.second_sign == 1;
    if (p.select_all >= 0) o.RECON_SelectAllTapes = p.select_all == 1;
    // Index 8, the ninth row, also turns on overlapping takes; no field of the table carries this.
    if (index == 8) o.PossibleTakes = true;
  }
  SETEXAMPLENAMES(c);
}

std::vector<std::string> RECONFORM_ROW_SUBITEMS(model::BANDZEIGER b) {
  // Seven entries in column order: tape, tag, found path, then the four counters as decimal text.
  return {b->TAPE,
          b->TAG,
          b->FOUNDPATH,
          std::to_string(b->MAXTRACKS),
          std::to_string(b->RIGHTTAKES),
          std::to_string(b->MISSINGTAKES),
          std::to_string(b->FOUNDFILES)};
}

int RECONFORM_TAPES_COMPARE(const std::vector<std::string>& row1, const std::vector<std::string>& row2,
                            int column, bool ascending) {
  // A column beyond a row's entries compares that row as an empty string.
  if (column < 0 || column > 7) return 0;
  const std::size_t k = static_cast<std::size_t>(column);
  static const std::string kEmpty;
  const std::string& a = k < row1.size() ? row1[k] : kEmpty;
  const std::string& b = k < row2.size() ? row2[k] : kEmpty;
  // Descending order swaps the arguments instead of negating the result.
  return ascending ? compare_nocase(a, b) : compare_nocase(b, a);
}

}  // namespace tools
