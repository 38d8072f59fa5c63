// Test stand-ins for model routines that have not reached this branch yet
// (name cleaning, media registry, save list, free names, marker clips,
// track count). Small and plain: enough for the frame and reader tests.
// This file goes as soon as the real routines are merged.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "formats/edl/pending_decls.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"

namespace model {

void ENTFERNE_ZEICHEN(std::string& s, char ch) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  s.erase(0, b);
  if (s.size() <= 1) return;
  for (char& c : s)
    if (c == ch) c = ch == ' ' ? '_' : ch == ',' ? '-' : '\'';
  if (s.size() > 180) s.resize(180);
  std::string out;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 1 && u <= 30) || std::string("\"&*/:<>?\\|").find(c) != std::string::npos) continue;
    out += c;
  }
  s = out;
}

void PROOFMAXGAIN(std::string_view s) {
  const double v = std::strtod(std::string(s).c_str(), nullptr);
  if (v > MAXCLIPGAIN) MAXCLIPGAIN = v;
}

void PROOFMAXAUTOMATIONGAIN(std::string_view s) {
  const double v = std::strtod(std::string(s).c_str(), nullptr);
  if (v > MAXAUTOMATIONGAIN) MAXAUTOMATIONGAIN = v;
}

void SETZLAUFWERK(std::string& drive, std::string& volid, std::string& fstype, std::string& volname) {
  if (!volname.empty()) {
    for (int i = 0; i < DRIVEANZAHL && i < MAX_DRIVES; ++i) {
      if (DRIVE[static_cast<std::size_t>(i)].NAME == volname) {
        drive = DRIVE[static_cast<std::size_t>(i)].LETTER + ":";
        return;
      }
    }
    drive = "_:";
    volid.clear();
    fstype.clear();
    volname.clear();
  }
}

void FORGET_FILE_INDEX() {}

void AUDIODATEI_NEU(AUDIOZEIGER& head, const std::string& path, int64_t& id, uint8_t& multichannel,
                    int64_t sourceoffset, const std::string& tape, const std::string& kind, int64_t) {
  if (kind == "AUDIO") ++AUDIODATEIANZAHL;
  AUDIOZEIGER a = nullptr;
  APPENDAUDIOFILE(head, a);
  std::string p = path.empty() ? "!?" : path;
  if (p[0] != '/' && p != "_") p = "/Volumes/" + p;
  a->PFAD = a->ORIGPFAD = p;
  a->ID = id == 0 ? AUDIODATEIANZAHL + AUDIODATEI_FEHLEND : (IMPORT ? AUDIODATEIANZAHL : id);
  a->ORIGID = a->ID;
  a->SOURCEOFFSET = sourceoffset;
  a->AESTAPE = tape;
  a->TYP = kind;
  struct stat st {};
  a->OFFLINE = stat(p.c_str(), &st) == 0 ? 0 : 1;
  a->CHANNELS = 1;
  multichannel = 0;
  if (a->OFFLINE) ++OFFLINE_FILES;
  else ++ONLINE_FILES;
  if (id != -1) id = a->ID;
}

void PROOF_EXIST(AUDIOZEIGER& head, std::string& path, int64_t& id, uint8_t& multichannel, int64_t& sourceoffset,
                 int64_t recin, int64_t recout, const std::string& kind, int64_t nuendopathid) {
  multichannel = 0;
  if (IMPORT && id != 0) id += PREIMPORT_AUDIODATEIANZAHL;
  AUDIOZEIGER hit = nullptr;
  for (AUDIOZEIGER a = head; a != nullptr && hit == nullptr; a = a->NEXT)
    if ((a->ORIGPFAD == path || a->ID == id) && (kind.empty() || kind == a->TYP)) hit = a;
  if (hit == nullptr) {
    const std::string p = path.empty() ? DUMMYST : path;
    const int32_t import = IMPORT;
    IMPORT = 0;
    AUDIODATEI_NEU(head, p, id, multichannel, sourceoffset, "", kind, nuendopathid);
    IMPORT = static_cast<uint8_t>(import);
    hit = head->LAST ? head->LAST : head;
  }
  id = hit->ID;
  ++hit->REFCOUNT;
  if (path.empty()) path = hit->PFAD;
  sourceoffset = hit->SOURCEOFFSET;
  hit->USED = 1;
  (void)recin;
  (void)recout;
}

void SORTONLYUSEDFILES(int32_t& count) {
  count = 0;
  ANF_SAVE_ZEIGER = nullptr;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (!t->SELECTED) continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      c->ORIGNAME = c->NAME;
      AUDIOZEIGER f = nullptr;
      for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr && f == nullptr; a = a->NEXT)
        if (a->ORIGID == c->DATEIID) f = a;
      if (f == nullptr) continue;
      AUDIOZEIGER s = nullptr;
      for (AUDIOZEIGER a = ANF_SAVE_ZEIGER; a != nullptr && s == nullptr; a = a->NEXT)
        if (a->ORIGID == f->ORIGID) s = a;
      if (s == nullptr) {
        APPENDAUDIOFILE(ANF_SAVE_ZEIGER, s);
        s->ID = ++count;
        s->ORIGID = f->ORIGID;
        s->PFAD = s->ORIGPFAD = f->PFAD;
      }
      c->DATEIID = s->ID;
      if (c->NAME.empty()) c->NAME = f->PFAD;
    }
  }
}

void RESET_SAVELISTE() {
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
      for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT)
        if (a->ORIGID == c->ORIGDATEIID) {
          c->DATEIID = a->ORIGID;
          c->NAME = c->ORIGNAME;
          break;
        }
}

void FINDEDATEINAMEN(std::string& path, const std::string& ext) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(0, dot) : path;
  for (int n = ext.empty() ? 1 : 0;; ++n) {
    const std::string cand = n == 0 ? base + ext : base + "#" + std::to_string(n) + ext;
    struct stat st {};
    if (stat(cand.c_str(), &st) != 0) {
      path = cand;
      return;
    }
  }
}

void CONVERTMARKERINCLIPS(MARKERZEIGER markers, const std::string& name) {
  if (markers == nullptr) return;
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  ++TRACKANZAHL;
  ++SELECTED_TRACKS;
  t->POSITION = TRACKANZAHL;
  t->TYP = "AUDIO";
  t->NAME = name;
  t->FORMAT = "mono";
  for (MARKERZEIGER m = markers; m != nullptr; m = m->NEXT) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->PLAYIN = m->POSITION;
    c->PLAYOUT = m->POSITION + 10000;
    c->RECOUT = 10000;
    c->NAME = c->ORIGNAME = m->NAME;
    c->DATEIID = 0;
    c->ORIGDATEIID = 0;
    c->TYP = "REGION";
    std::string path = DUMMYST;
    uint8_t multi = 0;
    int64_t off = 0;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, c->DATEIID, multi, off, c->RECIN, c->RECOUT, "AUDIO", 0);
    c->ORIGDATEIID = c->DATEIID;
  }
}

void GETSELECTTRACKCOUNT(int32_t& count) {
  count = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    if (t->SELECTED) ++count;
}

}  // namespace model
