// The audio splitter window's core: the scan of a folder's WAV files into
// ANF_SPLITTER_ZEIGER, the rows of strings its list shows, and the split of
// the selected multichannel files into mono files (with copies of the
// selected mono files beside them).
//
// Globals written: ANF_SPLITTER_ZEIGER (its records live in SPLITTER_ARENA,
// released when a new scan starts), FOUNDFILES, NAMENARRAY (by the split),
// the media header reader's counters and the message list. Read: BreakFlag.
// The loaded session is not touched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/type_deklaration.h"

namespace audio {

// Empties the list: ANF_SPLITTER_ZEIGER, its arena and FOUNDFILES.
void CLEAR_SPLITTER_LIST();

// FILESPLITT_LIST: lists the WAV files of folder (ending in "/"; the
// extension in any case; with sub_folders the folders below it too) into
// ANF_SPLITTER_ZEIGER with their headers, numbered from 1 in ID, counting
// FOUNDFILES. Stops after a file once BreakFlag is set. The tool window's
// status line shows each path. Returns the total byte size of the files.
int64_t FILESPLITT_LIST(const std::string& folder, bool sub_folders);

// The 6 row strings of a record: index, file name, folder, size, channels,
// "no splitting" (fewer than 2 channels) or "can split".
std::vector<std::string> SPLITTER_ROW(const model::audioliste& a);

// One row of the list as the split sees it.
struct SplitterItem {
  model::AUDIOZEIGER file = nullptr;
  std::vector<std::string> row;  // the 6 strings; row[5] is the status
  bool selected = false;
};

// Status texts the split sets.
inline constexpr const char* SPLIT_OK = "Splitted. ok.";
inline constexpr const char* SPLIT_ERROR = "Error";
inline constexpr const char* SPLIT_COPIED = "Copied.";

struct SplitRequest {
  // The destination folder ending in "/"; empty when splitting in the
  // source folders.
  std::string direct;
  bool in_source_folder = false;
  bool copy_mono_files = true;
  // Called before a file is split, with its item's index (the window shows
  // it), and after each item's status or selection changed.
  std::function<void(std::size_t)> begin;
  std::function<void(std::size_t)> changed;
};

// The channel files' base name of a split: the source path itself in the
// source folders, else direct + the file name without extension + "#1" +
// the extension.
std::string SPLIT_BASE_NAME(const model::audioliste& a, const SplitRequest& req);
// The mono copy's name: direct + the file name without extension + "#0" +
// the extension.
std::string MONO_COPY_NAME(const model::audioliste& a, const std::string& direct);

// Walks the records of ANF_SPLITTER_ZEIGER in list order, each with its
// item (items may be sorted): a selected multichannel file is split with
// SPLITAUDIO_WAV (status "Splitted. ok." and deselected, or "Error");
// otherwise, when copies are asked for outside the source folders, a
// selected mono file is copied (date kept, an existing file never
// replaced) with the status "Copied." or "Cannot copy this file: " + path
// collected, and deselected either way. Stops after a record once BreakFlag
// is set. Returns true when a file could not be split.
bool SPLIT_FILES(std::vector<SplitterItem>& items, const SplitRequest& req);

}  // namespace audio
