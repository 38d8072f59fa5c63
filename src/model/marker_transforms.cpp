// Marker and track transforms run by the save commands:
// CONVERTMARKERINCLIPS, MARKERTRACKSTOAUDIOTRACKS, MARKERTOSCENES,
// SWITCHTRACKSTOMONO.
//
// Writes ANFANGTRACKZEIGER (new tracks and clips), ANF_SCENE_ZEIGER,
// ANFANG_DATEI_ZEIGER (the placeholder), TRACKANZAHL, SELECTED_TRACKS,
// CLIPANZAHL, MARKERANZAHL, PROJSTART, PROJENDE. Reads ANF_MARK_ZEIGER,
// DUMMYST and SCENEDIGITS.
#include "model/marker_transforms.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/konstanten.h"
#include "model/listen.h"
#include "model/registry.h"
#include "model/ui_port.h"

namespace model {

namespace {

// A new selected mono AUDIO track at the end of the track list.
TRACKZEIGER new_audio_track(const std::string& name) {
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  ++TRACKANZAHL;
  ++SELECTED_TRACKS;
  // INDEX keeps the count before the new track; POSITION counts it.
  t->POSITION = TRACKANZAHL;
  t->TYP = "AUDIO";
  t->NAME = name;
  t->TRACKTAG = t->POSITION;
  t->FORMAT = "mono";
  return t;
}

// The whole text as a decimal integer (an optional sign, then digits only),
// or nothing.
std::optional<int64_t> strict_integer(const std::string& s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    if (v > (INT64_MAX - (s[i] - '0')) / 10) return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return negative ? -v : v;
}

// Markers that mark a transition belong to the scene before them.
constexpr std::array<const char*, 9> SCENE_KEYWORDS = {
    "EFFECT", "KEY", "MONO", "IMAGE", "AUDIO DISSOLVE", "BLEND", "TITLE", "PATCH", "COLOR"};

bool names_transition(const std::string& name) {
  for (const char* k : SCENE_KEYWORDS) {
    if (name.find(k) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

void CONVERTMARKERINCLIPS(MARKERZEIGER markers, const std::string& name) {
  if (markers == nullptr) return;
  TRACKZEIGER t = new_audio_track(name);

  for (MARKERZEIGER m = markers; m != nullptr; m = m->NEXT) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->PLAYIN = m->POSITION;
    if (m->TYP == "Cycle Marker") {
      c->PLAYOUT = m->POSITION + m->LENGTH;
      c->RECOUT = m->LENGTH;
    } else {
      c->PLAYOUT = m->POSITION + MARKER_CLIP_LENGTH;
      c->RECOUT = MARKER_CLIP_LENGTH;
    }
    c->NAME = m->NAME;
    c->ORIGNAME = m->NAME;
    c->DATEIID = 0;
    c->ORIGDATEIID = 0;
    c->USED = 1;
    c->CHANNEL = 1;
    c->TYP = "REGION";

    if (CLIPANZAHL == 1) PROJSTART = c->PLAYIN;
    if (c->PLAYIN < PROJSTART) PROJSTART = c->PLAYIN;
    if (c->PLAYOUT > PROJENDE) PROJENDE = c->PLAYOUT;

    // Every region clip plays the placeholder file, registered once.
    std::string path = DUMMYST;
    uint8_t multichannel = 0;
    int64_t sourceoffset = 0;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, c->DATEIID, multichannel, sourceoffset, c->RECIN,
                c->RECOUT, "AUDIO", 0);
  }
}

void MARKERTRACKSTOAUDIOTRACKS() {
  // Tracks appended here are AUDIO tracks, so the walk passes over them.
  for (TRACKZEIGER p = ANFANGTRACKZEIGER; p != nullptr; p = p->NEXT) {
    if (p->TYP != "MARKER" || p->SELECTED == 0) continue;
    TRACKZEIGER t = new_audio_track("A# " + p->NAME);
    for (EVENTZEIGER s = p->CLIPLISTE; s != nullptr; s = s->NEXT) {
      EVENTZEIGER c = nullptr;
      APPENDCLIP(t->CLIPLISTE, c);
      COPYCLIP(s, c);
      if (s->RECOUT == 0) {
        c->PLAYOUT = s->PLAYOUT + MARKER_CLIP_LENGTH;
        c->RECOUT = MARKER_CLIP_LENGTH;
      }
      c->TYP = "REGION";
    }
  }
}

bool MARKERTOSCENES() {
  const std::optional<int64_t> digits = strict_integer(SCENEDIGITS);
  if (!digits) {
    ui().ask(MsgKind::Error, "'" + SCENEDIGITS + "' is not a valid integer value", "Error");
    return false;
  }
  const std::size_t n = static_cast<uint8_t>(*digits);

  ANF_SCENE_ZEIGER = nullptr;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    MARKERZEIGER s = nullptr;
    APPENDMARKER(ANF_SCENE_ZEIGER, s);
    s->POSITION = m->POSITION;
    s->LENGTH = m->LENGTH;
    s->NAME = m->NAME;
    s->DIALOG = m->DIALOG;
    s->TYP = m->TYP;
    s->ISRC = m->ISRC;
    s->INDEX = m->INDEX;
    s->MARKERID = m->MARKERID;
    s->IMPORTED = m->IMPORTED;
  }

  // Consecutive markers of one scene (same first n characters) and the
  // transition markers behind them collapse into one scene named by the
  // prefix. The merged scene leaves the list with both links mended.
  MARKERZEIGER m = ANF_SCENE_ZEIGER;
  while (m != nullptr) {
    MARKERZEIGER next = m->NEXT;
    if (next != nullptr &&
        (next->NAME.substr(0, n) == m->NAME.substr(0, n) || names_transition(next->NAME))) {
      m->LENGTH += next->LENGTH;
      m->NAME = m->NAME.substr(0, n);
      m->NEXT = next->NEXT;
      if (next->NEXT != nullptr) {
        next->NEXT->PREV = m;
      } else {
        ANF_SCENE_ZEIGER->LAST = m;
      }
      continue;
    }
    m = next;
  }
  return true;
}

void SWITCHTRACKSTOMONO() {
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (t->TYP == "AUDIO" && t->SELECTED != 0 && t->FORMAT != "mono") t->FORMAT = "mono";
  }
}

}  // namespace model
