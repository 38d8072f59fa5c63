// The shared rules of the edit-list writers.
#include "formats/frame/writer_conventions.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "model/numbers.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/ui_port.h"

namespace frame {

using namespace model;

bool WRITES_TRACK(TRACKZEIGER t) { return t != nullptr && t->SELECTED != 0; }

namespace {
LeftOutKinds g_left_out;
}  // namespace

bool SKIPS_CLIP(EVENTZEIGER c) { return (EXPORT_ONLY_USED_FILES && c->USED == 0) || LEFT_OUT_KIND(c); }

bool LEFT_OUT_KIND(EVENTZEIGER c) {
  // Before the save list a clip without media carries -1, after it 0.
  return (g_left_out.pictures && c->TYP == "VIDEO") ||
         (g_left_out.regions_without_media && c->TYP == "REGION" && c->DATEIID <= 0);
}

LeftOutKindsForSave::LeftOutKindsForSave(const LeftOutKinds& kinds) { g_left_out = kinds; }

LeftOutKindsForSave::~LeftOutKindsForSave() { g_left_out = LeftOutKinds{}; }

LeftOutCounts LEFT_OUT_COUNTS() {
  LeftOutCounts n;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (!WRITES_TRACK(t)) continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (!LEFT_OUT_KIND(c)) continue;
      if (c->TYP == "VIDEO") ++n.pictures;
      else ++n.regions;
    }
  }
  return n;
}

bool EDIT_CLEAR_DROPS(EVENTZEIGER c, EditEnds ends) {
  if (!EDIT_CLEAR || c == nullptr || c->NEXT == nullptr) return false;
  const EVENTZEIGER n = c->NEXT;
  if (c->DATEIID != n->DATEIID || c->PLAYIN != n->PLAYIN || c->RECIN != n->RECIN) return false;
  return ends == EditEnds::SamePlayout ? c->PLAYOUT == n->PLAYOUT : n->PLAYOUT > c->PLAYOUT;
}

SaveMedia::SaveMedia() {
  for (AUDIOZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) by_id_.emplace(a->ID, a);
}

AUDIOZEIGER SaveMedia::find(int64_t id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

namespace {

double reduced(std::string_view gain, double reduction) {
  double v = LESE_REAL(gain);
  if (CODE != 0 || !std::isfinite(v)) v = 0.0;
  return std::round((v - reduction) * 100.0) / 100.0;
}

}  // namespace

double CLIP_GAIN_DB(std::string_view gain) { return reduced(gain, CLIPGAINOFFSET); }

double AUTOMATION_GAIN_DB(std::string_view gain) { return reduced(gain, AUTOMATIONGAINOFFSET); }

std::string GAIN_FIELD(double db) {
  if (db == 0.0) db = 0.0;  // no "-0.00"
  return model::FIXED_TEXT(db, 2, 10);
}

void NAME_EMPTY_MARKER(MARKERZEIGER m) {
  if (m != nullptr && m->NAME.empty()) m->NAME = "Empty Marker";
}

bool WRITES_MARKER(MARKERZEIGER m) { return m->IMPORTED ? EXPORT_IMPORT_MARKER : EXPORT_LOAD_MARKER; }

bool WRITES_SESSION_MARKER(MARKERZEIGER m) { return EXPORT_LOAD_MARKER || (EXPORT_IMPORT_MARKER && m->IMPORTED != 0); }

int64_t ABSOLUTE_TIME(int64_t position) { return position + OFFSET; }

// ---- fields that cannot break their line --------------------------------------

bool BREAKS_LINE(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string FIELD_NAME(std::string_view name, bool quoted_field) {
  std::string s(name);
  for (char& ch : s) {
    if (ch == '\r' || ch == '\n' || ch == '\0' || (quoted_field && ch == '\t')) ch = ' ';
    else if (quoted_field && ch == '"') ch = '\'';
  }
  return s;
}

bool PATHS_FIT(const std::string& format, bool (*unwritable)(std::string_view path)) {
  std::unordered_map<int64_t, std::vector<std::string>> bad;  // save id -> its written clips
  std::vector<AUDIOZEIGER> order;
  for (AUDIOZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT)
    if (unwritable(a->PFAD) && bad.emplace(a->ID, std::vector<std::string>()).second) order.push_back(a);
  if (order.empty()) return true;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (!WRITES_TRACK(t)) continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (SKIPS_CLIP(c)) continue;
      const auto it = bad.find(c->DATEIID);
      if (it != bad.end()) it->second.push_back(FIELD_NAME(t->NAME, false) + ", " + FIELD_NAME(c->NAME, false));
    }
  }
  std::string text = "The path of these media files cannot be written into " + format + ":";
  for (AUDIOZEIGER a : order) {
    text += "\r\n" + FIELD_NAME(a->PFAD, false);
    for (const std::string& clip : bad[a->ID]) text += "\r\n   clip " + clip;
  }
  ui().ask(MsgKind::Error, text, "ERROR");
  return false;
}

}  // namespace frame
