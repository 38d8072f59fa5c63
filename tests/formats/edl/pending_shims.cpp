// Test stand-ins for model routines that have not reached this branch yet
// (save list, marker clips, track count). Small and plain: enough for the
// frame and reader tests.
// This file goes as soon as the real routines are merged.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "formats/edl/pending_decls.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/registry.h"

namespace model {

// Builds the save list ANF_SAVE_ZEIGER from the clips of selected tracks only: each distinct file,
// found by matching the clip's DATEIID against a file's ORIGID, gets one record numbered from 1 in
// order of first use, and the clip's DATEIID is rewritten to that number. For example, clips on
// files 7, 3, 7 get ids 1, 2, 1 and count ends at 2.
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
      // A clip whose id matches no file keeps its old DATEIID and adds no record.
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

// Undoes SORTONLYUSEDFILES and relies on it having set ORIGNAME first; clips whose ORIGDATEIID
// names no file keep their save number.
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

// With no markers no track is made; otherwise a mono track named name is appended and counted as
// selected, with one 10000-sample REGION clip per marker at its position.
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
    // The placeholder path DUMMYST goes through PROOF_EXIST, which can set DATEIID; it is then
    // copied to ORIGDATEIID so RESET_SAVELISTE finds the file again.
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, c->DATEIID, multi, off, c->RECIN, c->RECOUT, "AUDIO", 0);
    c->ORIGDATEIID = c->DATEIID;
  }
}

// Counts tracks whose SELECTED is nonzero.
void GETSELECTTRACKCOUNT(int32_t& count) {
  count = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    if (t->SELECTED) ++count;
}

}  // namespace model
