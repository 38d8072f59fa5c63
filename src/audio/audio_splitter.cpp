// The audio splitter window's scan, rows and split (see audio_splitter.h).
#include "audio/audio_splitter.h"

#include <unordered_map>

#include "audio/audio_steps.h"
#include "model/arena.h"
#include "model/file_copy.h"
#include "model/folder_walk.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_header.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/path_parts.h"
#include "model/ui_port.h"

namespace audio {

using namespace model;

// Head, arena and count are reset together: a head left set would point into released records, and
// a count left set would make the next scan's IDs continue from the old ones.
void CLEAR_SPLITTER_LIST() {
  ANF_SPLITTER_ZEIGER = nullptr;
  SPLITTER_ARENA().release();
  FOUNDFILES = 0;
}

int64_t FILESPLITT_LIST(const std::string& folder, bool sub_folders) {
  // The listed files are no session records: the session's counts stay.
  const model::FormatCountsKept counts;
  int64_t all = 0;
  ui().tool_status("check all files... ");
  // Each path found becomes one arena record linked at the tail, so list order is scan order and
  // IDs rise along NEXT.
  for (const std::string& path : FIND_FILES_BY_EXTENSION(folder, {".wav"}, sub_folders)) {
    AUDIOZEIGER a = SPLITTER_ARENA().make<audioliste>();
    LINK_AT_TAIL(ANF_SPLITTER_ZEIGER, a);
    a->PFAD = path;
    a->ORIGPFAD = path;
    READ_FILE_PROPERTIES(path, *a);
    // MINRECIN starts as the whole length that the header read just filled in.
    a->MINRECIN = a->LENGTH;
    ++FOUNDFILES;
    // The return is the sum of the header sizes: files of 10, 20 and 30 bytes give 60.
    all += a->FILESIZE;
    // The count is raised first, so the first file gets ID 1 and ID always equals its place in the
    // list.
    a->ID = FOUNDFILES;
    ui().tool_status(path);
    // The check comes after the file is linked and counted, so a cancelled scan keeps every file
    // already read.
    if (BreakFlag) break;
  }
  return all;
}

// The order matches SplitterItem::row; row[5] is the status that SPLIT_FILES overwrites. This
// column tests CHANNELS, while the split tests MULTICHANNEL.
std::vector<std::string> SPLITTER_ROW(const audioliste& a) {
  return {std::to_string(a.ID),
          FILE_NAME_PART(a.PFAD),
          FOLDER_PART(a.PFAD),
          SIZE_TEXT(a.FILESIZE),
          std::to_string(a.CHANNELS),
          a.CHANNELS < 2 ? "no splitting" : "can split"};
}

namespace {

// The file name of a's path split at its extension's dot.
void name_and_extension(const audioliste& a, std::string& stem, std::string& ext) {
  const std::string name = FILE_NAME_PART(a.PFAD);
  stem = WITHOUT_EXTENSION(name);
  // The extension is whatever follows the stem: "take.wav" gives "take" and ".wav", and a name
  // without a dot gives an empty extension.
  ext = name.substr(stem.size());
}

}  // namespace

std::string SPLIT_BASE_NAME(const audioliste& a, const SplitRequest& req) {
  if (req.in_source_folder) return a.PFAD;
  std::string stem, ext;
  name_and_extension(a, stem, ext);
  // With direct "/out/" and "take.wav", the result is "/out/take#1.wav".
  return req.direct + stem + "#1" + ext;
}

std::string MONO_COPY_NAME(const audioliste& a, const std::string& direct) {
  std::string stem, ext;
  name_and_extension(a, stem, ext);
  // With direct "/out/" and "take.wav", the result is "/out/take#0.wav".
  return direct + stem + "#0" + ext;
}

bool SPLIT_FILES(std::vector<SplitterItem>& items, const SplitRequest& req) {
  // Record k's item, wherever a sort has put it.
  std::unordered_map<AUDIOZEIGER, std::size_t> item_of;
  // emplace keeps the first index when two items name the same record.
  for (std::size_t i = 0; i < items.size(); ++i) item_of.emplace(items[i].file, i);
  const auto tell = [](const std::function<void(std::size_t)>& f, std::size_t i) {
    if (f) f(i);
  };

  bool error = false;
  // k counts every record, including those without an item, so the status shows the list position
  // out of FOUNDFILES.
  int32_t k = 0;
  for (AUDIOZEIGER a = ANF_SPLITTER_ZEIGER; a != nullptr; a = a->NEXT, ++k) {
    const auto it = item_of.find(a);
    if (it != item_of.end()) {
      SplitterItem& item = items[it->second];
      if (item.selected && a->MULTICHANNEL != 0) {
        ui().tool_status(std::to_string(k + 1) + "/" + std::to_string(FOUNDFILES) + " splitting " +
                         FILE_NAME_PART(a->PFAD));
        tell(req.begin, it->second);
        const StepResult r = STEPS().SPLITAUDIO_WAV(a, SPLIT_BASE_NAME(*a, req));
        if (r.ok()) {
          // A split file is deselected, so a second run skips it; a failed one stays selected.
          item.row[5] = SPLIT_OK;
          item.selected = false;
        } else {
          item.row[5] = SPLIT_ERROR;
          FEHLERSAMMELN(r.told("Cannot split stereo file " + a->PFAD));
          error = true;
        }
        tell(req.changed, it->second);
      } else if (req.copy_mono_files && !req.in_source_folder && item.selected && a->MULTICHANNEL == 0) {
        // The copy never replaces a file: a taken "#0" name keeps the file
        // that is there, and the copy counts as failed.
        if (copy_placeholder(a->PFAD, MONO_COPY_NAME(*a, req.direct))) {
          item.row[5] = SPLIT_COPIED;
        } else {
          FEHLERSAMMELN("Cannot copy this file: " + a->PFAD);
        }
        item.selected = false;
        tell(req.changed, it->second);
      }
    }
    if (BreakFlag) break;
  }
  // Only a failed split sets the result; a failed copy is just collected as a message.
  return error;
}

}  // namespace audio
