// The metadata viewer's core: the folder scan into ANF_VIEWER_ZEIGER, the
// rows of strings its 27 columns show, and its state between the clicks.
//
// Globals written: ANF_VIEWER_ZEIGER (its records live in VIEWER_ARENA,
// released when a new scan or import starts), FOUNDFILES, and the media
// header reader's counters. Read: BreakFlag, SAMPLERATE, FRAMERATE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/type_deklaration.h"

namespace tools {

// The viewer's folder: the initial folder of its CSV dialogs and the base
// of the proposed list name (QUELLPFAD until set).
extern std::string VIEWER_DIRECT;
// The total byte size of the listed files.
extern int64_t VIEWER_ALLFILES;
// Set only while F5 runs Browse: import a CSV list instead of scanning.
extern bool VIEWER_IMPORT_METADATA;

// Empties the list for a new scan or import: ANF_VIEWER_ZEIGER, its arena,
// FOUNDFILES and VIEWER_ALLFILES.
void CLEAR_VIEWER_LIST();

// The media files a scan of folder lists: the WAV files, or with wav_only
// off also MOV, MP4 and MXF files (extensions in any case); the folders
// below too when sub_folders is set (hidden folders left out, none twice);
// sorted as text without regard to the case of ASCII letters.
std::vector<std::string> VIEWER_FILES(const std::string& folder, bool wav_only, bool sub_folders);

// BROWSEWAVE: lists the files of folder (see VIEWER_FILES) into
// ANF_VIEWER_ZEIGER with their headers, numbered from 1 in ID, counting
// FOUNDFILES and VIEWER_ALLFILES. The tool window's status line shows the
// progress. Once BreakFlag is set the remaining files stay listed as
// offline files without header data.
void BROWSEWAVE(const std::string& folder, bool wav_only, bool sub_folders);

// The 28 row strings of a record (the 27 columns and an empty one): the ID
// padded to the width of found, name, folder, size, type, channels, rate,
// bits, length and time stamp (timecode with tc, else sample counts), the
// metadata, "iXML" and the byte size.
std::vector<std::string> VIEWER_ROW(const model::audioliste& a, int32_t found, bool tc);

// The rows of ANF_VIEWER_ZEIGER: record r at index r.ID - 1 (records
// outside 1..FOUNDFILES are left out).
std::vector<std::vector<std::string>> VIEWER_ROWS(bool tc);

}  // namespace tools
