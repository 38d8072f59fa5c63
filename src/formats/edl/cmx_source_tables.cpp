// The source tables of a CMX list: the Pyramix form ("FIXREEL:" lines
// before the edits) registers media files under reel number + 1; the CMX
// form (">>>" lines) and the Media 100 form ("->" lines after "=>" lines)
// relink the files the edits registered under their reel names.
//
// Globals written: ANFANG_DATEI_ZEIGER (through the registry),
// PMX_SOURCE_SUCHEN, OPEN_FILES, SEARCH; read: QUELLDATEINAME.
#include <cstdint>
#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

#include "formats/edl/cmx_text.h"
#include "formats/frame/frame_text.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/offline_search.h"
#include "model/pruefen.h"
#include "model/registry.h"

namespace edl {

using namespace model;
using namespace frame;

namespace {

// The media files by the file-name part of ORIGPFAD, each name's files in
// list order, so a relink finds the first file of a reel without a walk.
class Reels {
 public:
  Reels() {
    uint64_t n = 0;
    for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) {
      order_[a] = n++;
      by_name_[FILE_NAME_PART(a->ORIGPFAD)].emplace(order_[a], a);
    }
  }

  // LESE_ROLLE_CMX: the first file named like the reel gets path.
  void relink(const std::string& reel, const std::string& path) {
    if (reel.empty() || path.empty()) return;
    auto it = by_name_.find(reel);
    if (it == by_name_.end() || it->second.empty()) return;
    AUDIOZEIGER f = it->second.begin()->second;
    const uint64_t order = it->second.begin()->first;
    it->second.erase(it->second.begin());
    SET_FILE_ORIGPFAD(f, path);
    f->PFAD = path;
    by_name_[FILE_NAME_PART(path)].emplace(order, f);
  }

 private:
  std::unordered_map<AUDIOZEIGER, uint64_t> order_;
  std::unordered_map<std::string, std::map<uint64_t, AUDIOZEIGER>> by_name_;
};

void SOURCE_PYRAMIX(CmxText& text, std::string& S) {
  while (S == "FIXREEL:" && !text.ended()) {
    PMX_SOURCE_SUCHEN = true;
    const std::string number = text.field();
    std::string name = text.field() + ".wav";
    std::string clean;
    for (char c : name)
      if (c != '"') clean += c;
    int32_t code = 0;
    const int64_t value = VAL_INT64(number, code);
    if (code != 0 || value < 0 || value == std::numeric_limits<int64_t>::max()) {
      // No reel number: the line is noted and passed over.
      FEHLERSAMMELN("Loading: FIXREEL without reel number: " + number + " " + clean);
    } else {
      int64_t id = value + 1;
      uint8_t multichannel = 0;
      AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, clean, id, multichannel, 0, std::string(), std::string(), 0);
    }
    text.skip_rest();
    S = text.word();
    if (S == "*") S = text.word();
  }
  // A table that ends the list leaves nothing to read after it.
  if (S == "FIXREEL:") S.clear();
}

void SOURCE_CMX(CmxText& text, std::string& S, Reels& reels) {
  while (S == ">>>" && !text.ended()) {
    S = text.field();
    bool found = false;
    std::string path, reel;
    if (S == "SOURCE") {
      path = text.upto('>', found);
      // "path ->": the character before ">" and the blanks before it go.
      if (!path.empty()) path.pop_back();
      path = TRIM(path);
      reel = text.rest();
    } else {
      reel = TRIM(text.upto('>', found));
      path = text.rest();
    }
    if (found) reels.relink(TRIM(reel), TRIM(path));
    S = text.word();
  }
}

void SOURCE_M100(CmxText& text, std::string& S, Reels& reels) {
  while (S == "->") {
    bool found = false;
    std::string path = TRIM(text.upto('=', found));
    std::string reel = text.field();
    if (found) reels.relink(reel, path);
    path = TRIM(text.upto('=', found));
    if (!found) {
      // One pair on this line: the line ends the table when it is the last.
      text.skip_rest();
      if (text.ended()) {
        S.clear();
        return;
      }
    } else {
      reels.relink(TRIM(text.rest()), path);
    }
    S = text.word();
  }
}

}  // namespace

void SOURCE_SUCHEN_CMX(CmxText& text, std::string& S) {
  while (STARTS_WITH(S, "=>")) {
    text.skip_rest();
    S = text.word();
  }
  if (STARTS_WITH(S, "->")) {
    Reels reels;
    SOURCE_M100(text, S, reels);
  } else if (STARTS_WITH(S, ">>>")) {
    Reels reels;
    SOURCE_CMX(text, S, reels);
  } else if (S == "FIXREEL:") {
    SOURCE_PYRAMIX(text, S);
  }
  OPEN_FILES = 0;
  SEARCH = true;
  // Offline files are looked for in the list's own folder (a list read from
  // memory has none).
  const std::string folder = FOLDER_PART(QUELLDATEINAME);
  if (!folder.empty()) SEARCH_OFFLINE(folder, false);
  CHECK_EVENTS();
  SEARCH = false;
}

}  // namespace edl
