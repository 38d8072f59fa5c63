// The metadata viewer's scan and rows (see bwf_viewer.h).
#include "tools/bwf_viewer.h"

#include <algorithm>

#include "model/arena.h"
#include "model/folder_walk.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/media_header.h"
#include "model/numbers.h"
#include "model/path_parts.h"
#include "model/ui_port.h"
#include "tools/metadata_csv.h"

namespace tools {

using namespace model;

std::string VIEWER_DIRECT;
int64_t VIEWER_ALLFILES = 0;
bool VIEWER_IMPORT_METADATA = false;

// The list head is reset before the arena release frees the records it points to, so no pointer
// into freed records stays reachable.
void CLEAR_VIEWER_LIST() {
  ANF_VIEWER_ZEIGER = nullptr;
  VIEWER_ARENA().release();
  FOUNDFILES = 0;
  VIEWER_ALLFILES = 0;
}

namespace {

// The ASCII letters in lower case, for the case-blind order of the paths.
bool less_nocase(const std::string& a, const std::string& b) {
  // Only A to Z are folded, so UTF-8 and other non-ASCII bytes compare by their raw value.
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return lower(x) < lower(y); });
}

std::string type_text(const audioliste& a) {
  switch (a.FORMAT) {
    case 1: return "WAV";
    case 2: return "AIF";
    case 3: return "MXF";
    case 9: return "other";
    // Formats other than 1, 2, 3 and 9 show a type only for an offline record; otherwise the cell
    // is empty.
    default: return a.OFFLINE != 0 ? "Access denieded!" : "";
  }
}

}  // namespace

std::vector<std::string> VIEWER_FILES(const std::string& folder, bool wav_only, bool sub_folders) {
  static const std::vector<std::string> wav = {".wav"};
  static const std::vector<std::string> media = {".wav", ".mov", ".mp4", ".mxf"};
  std::vector<std::string> paths = FIND_FILES_BY_EXTENSION(folder, wav_only ? wav : media, sub_folders);
  // stable_sort keeps paths that differ only in letter case in the order the folder walk returned
  // them.
  std::stable_sort(paths.begin(), paths.end(), less_nocase);
  return paths;
}

void BROWSEWAVE(const std::string& folder, bool wav_only, bool sub_folders) {
  // The listed files are no session records: the session's counts stay.
  const model::FormatCountsKept counts;
  ui().tool_status("BWF VIEWER check all files...    " + folder);
  const std::vector<std::string> paths = VIEWER_FILES(folder, wav_only, sub_folders);
  // A break during the folder walk returns before any record is made, so the list stays as it was.
  if (BreakFlag) return;
  const std::size_t n = paths.size();
  // The files are asked of the system a batch at a time.
  model::MediaReadAhead ahead;
  for (std::size_t i = 0; i < n; ++i) {
    ahead.before(paths, i);
    AUDIOZEIGER a = VIEWER_ARENA().make<audioliste>();
    LINK_AT_TAIL(ANF_VIEWER_ZEIGER, a);
    a->PFAD = paths[i];
    a->ORIGPFAD = paths[i];
    READ_FILE_PROPERTIES(paths[i], *a);
    // The percentage uses the index before this file, so it runs from 0 and never reaches 100; n
    // is at least 1 inside the loop.
    ui().tool_status(std::to_string(i * 100 / n) + "%  " + paths[i]);
    a->MINRECIN = a->LENGTH;
    ++FOUNDFILES;
    VIEWER_ALLFILES += a->FILESIZE;
    // ID follows FOUNDFILES, so IDs start at 1 only when the list was cleared before the scan;
    // VIEWER_ROWS keeps only IDs in 1..FOUNDFILES.
    a->ID = FOUNDFILES;
    if (a->OFFLINE == 0) a->TYP = "AUDIO";
  }
}

std::vector<std::string> VIEWER_ROW(const audioliste& a, int32_t found, bool tc) {
  std::vector<std::string> row = {INDEX_TEXT(a.ID, found), FILE_NAME_PART(a.PFAD), FOLDER_PART(a.PFAD),
                                  SIZE_TEXT(a.FILESIZE), type_text(a)};
  // The 5 leading fields, the 17 from HEADER_AND_METADATA_FIELDS and the 6 added below make 28.
  row.reserve(28);
  HEADER_AND_METADATA_FIELDS(a, tc, row);
  for (std::string v : {a.meta().IXMLREFERENCE, a.meta().TAKEID, a.meta().DESCRIPTOR, std::string(a.HASIXML != 0 ? "iXML" : ""),
                        std::to_string(a.FILESIZE), std::string()})
    row.push_back(std::move(v));
  return row;
}

std::vector<std::vector<std::string>> VIEWER_ROWS(bool tc) {
  // There is one slot per ID, so rows come out in ID order whatever the link order is; slots no
  // record filled are dropped below.
  std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(std::max(0, FOUNDFILES)));
  for (AUDIOZEIGER a = ANF_VIEWER_ZEIGER; a != nullptr; a = a->NEXT)
    if (a->ID >= 1 && a->ID <= FOUNDFILES) rows[static_cast<std::size_t>(a->ID - 1)] = VIEWER_ROW(*a, FOUNDFILES, tc);
  rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& r) { return r.empty(); }), rows.end());
  return rows;
}

}  // namespace tools
