// The metadata CSV list: media files with their header data and
// broadcast-wave metadata, one file per line, written by the metadata
// viewer and read back by the viewer (F5) and by the reconform window (F5),
// so that files not at hand can still be listed and matched.
//
// The list as written: a head of nine lines (rules, program, date and time,
// the folder, the total size), "TCisSAMPLEvalue" when times are sample
// counts, an empty line, the header "ID;File;Path;...;Note;", one line of
// 24 fields per file and an empty line, every line ended by a line feed.
// Fields holding the separator, a double quote, CR or LF are written in
// double quotes with inner quotes doubled, so every field reads back whole.
//
// Times are held at two rates: the time stamp at the session rate when one
// is set (the media reader converts it so), else at the file's own rate;
// the length always at the file's own rate. The list writes, shows and
// reads each at the rate it is held at, so a list read back gives the same
// samples.
//
// Globals read: CSV_SIGN, SAMPLERATE, FRAMERATE, USE_MONOTRACKS (reconform
// mode). Written by the import: FOUNDFILES through its count argument,
// CODE; the records go into the arena that owns the head they are linked
// to (ANF_VIEWER_ZEIGER: the viewer's; ANF_RECONF_ZEIGER: the reconform
// candidates').
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/type_deklaration.h"
#include "tools/reconform_options.h"

namespace tools {

// The mode text of the reconform tool's import.
inline constexpr const char* RECONFORM_MODE = "Reconform";

// The header's field names, in order.
inline constexpr const char* CSV_HEADER_NAMES[] = {
    "ID",    "File",  "Path",     "Size",  "Typ",  "Channels", "Samplerate", "Bits",
    "Length", "Time stamp", "Date", "Time",  "Userbits", "Scene", "Take",   "Tape",
    "Tag",   "Speed", "Originator", "Reference", "Tracks", "Note"};

// A length or time stamp as the viewer shows it and the list holds it:
// timecode without indicators at rate (frames at the session's frame rate,
// 25 when none is set), or the decimal sample count.
std::string METADATA_TIME_TEXT(int64_t samples, int64_t rate, bool tc);
// The rate a record's time stamp is held at (the session's when one is
// set, else the file's).
int64_t STAMP_RATE(const model::audioliste& a);
// The fields the list and the viewer's rows share, from "Channels" to
// "Note": channels, rate, bits, length, time stamp (timecode with tc, else
// sample counts), date, time, user bits, scene, take, tape, tag, speed,
// originator, reference, track names, note; appended to out.
void HEADER_AND_METADATA_FIELDS(const model::audioliste& a, bool tc, std::vector<std::string>& out);
// "WAV", "AIF", "MXF" for the formats 1, 2, 3; "OTHER" for any other.
std::string CSV_FORMAT_TEXT(uint8_t format);

// ---- writing

// What the list's head says besides the file lines.
struct CsvListHead {
  std::string folder;        // "all files in Directory: " + folder
  int64_t all_bytes = 0;     // "complete Media size: " + MB
  bool tc = true;            // false: "TCisSAMPLEvalue", times as sample counts
};

// The whole list for the files from first on along NEXT, with the
// separator sign; date and time from the clock (clock.h).
std::string METADATA_CSV_TEXT(model::AUDIOZEIGER first, const CsvListHead& head, char sign);

// Writes the list to target through a temporary file (an existing file is
// replaced only once the whole list is written), with CSV_SIGN as the
// separator. Status panel 0 shows "creating CSV file ..." and, when done,
// "... " + target + " is created ! ". A list that cannot be written shows
// an error box and returns false; the target is then untouched.
bool SAVE_METADATA_CSV(const std::string& target, model::AUDIOZEIGER first, const CsvListHead& head);

// The name proposed for a list of the files of folder: the folder, its
// last component and "_FileList", made free with the extension ".csv"
// (so /Media/Day1/ proposes /Media/Day1/Day1_FileList.csv). An empty folder
// stands for the user's home folder.
std::string CSV_PROPOSED_NAME(const std::string& folder);

// ---- reading

// Reads a list from memory into head (appending): every file line after
// the header line "ID;File;Path;Size;" becomes one record with the media
// keys of the reconform tool (options o). With mode RECONFORM_MODE and
// USE_MONOTRACKS a file of other than one channel is passed over; in any
// other mode the records kept are numbered 1, 2, ... in ID. count receives
// the number of records kept. A line of fewer than 24 fields, or whose
// time fields are no numbers in a list of sample counts, is passed over
// with a collected message naming its line. Shows the progress in the tool
// window's status line and lets events run once per file line. source
// names the list in the status texts. A record longer than model::kMaxToken
// is passed over with a message; fields past the 25th are not kept. True
// when the text has the header line (false: it is no metadata list).
bool READ_METADATA_CSV(std::string_view text, model::AUDIOZEIGER& head, const std::string& mode,
                       int32_t& count, const ReconformOptions& o, const std::string& source = "");

// IMPORT_METADATA_FROMCSV: the list in file, read as READ_METADATA_CSV
// does; status panel 0 then shows "read " + file. False (no records, count
// 0) when the file cannot be read or has no list header line (an error
// box says "Cannot read the file " + file).
bool IMPORT_METADATA_FROMCSV(model::AUDIOZEIGER& head, const std::string& mode, const std::string& file,
                             int32_t& count, const ReconformOptions& o);

}  // namespace tools
