// The shared rules of the edit-list writers.
#include "formats/edl/writer_conventions.h"

#include <cmath>
#include <cstdio>

#include "model/konstanten.h"
#include "model/lesen.h"

namespace edl {

using namespace model;

// A track is written only when it exists and is selected.
bool WRITES_TRACK(TRACKZEIGER t) { return t != nullptr && t->SELECTED != 0; }

bool SKIPS_CLIP(EVENTZEIGER c) { return EXPORT_ONLY_USED_FILES && c->USED == 0; }

// True only with EDIT_CLEAR on and a next clip sharing file, PLAYIN and RECIN; SamePlayout then
// needs equal PLAYOUT, any other EditEnds a longer next clip.
bool EDIT_CLEAR_DROPS(EVENTZEIGER c, EditEnds ends) {
  if (!EDIT_CLEAR || c == nullptr || c->NEXT == nullptr) return false;
  const EVENTZEIGER n = c->NEXT;
  if (c->DATEIID != n->DATEIID || c->PLAYIN != n->PLAYIN || c->RECIN != n->RECIN) return false;
  return ends == EditEnds::SamePlayout ? c->PLAYOUT == n->PLAYOUT : n->PLAYOUT > c->PLAYOUT;
}

SaveMedia::SaveMedia() {
  // Indexes the save media list by ID; emplace keeps the first entry of a repeated ID.
  for (AUDIOZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) by_id_.emplace(a->ID, a);
}

AUDIOZEIGER SaveMedia::find(int64_t id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

namespace {

// A gain that leaves CODE nonzero or reads as non-finite counts as 0; the result is rounded to
// hundredths, so "3.456" less 1.0 gives 2.46.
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
  char buf[64];
  // Right-aligned in ten characters, so -6.02 gives "     -6.02".
  std::snprintf(buf, sizeof buf, "%10.2f", db);
  return buf;
}

void NAME_EMPTY_MARKER(MARKERZEIGER m) {
  if (m != nullptr && m->NAME.empty()) m->NAME = "Empty Marker";
}

// Imported markers follow EXPORT_IMPORT_MARKER, the others EXPORT_LOAD_MARKER; m is dereferenced
// unchecked.
bool WRITES_MARKER(MARKERZEIGER m) { return m->IMPORTED ? EXPORT_IMPORT_MARKER : EXPORT_LOAD_MARKER; }

int64_t ABSOLUTE_TIME(int64_t position) { return position + OFFSET; }

}  // namespace edl
