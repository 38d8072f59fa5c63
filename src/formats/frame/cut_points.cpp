// The picture clips of a save into a format without picture tracks made
// cut points on the placeholder (see cut_points.h).
#include "formats/frame/cut_points.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "formats/frame/save_steps.h"
#include "formats/frame/writer_conventions.h"
#include "model/konstanten.h"
#include "model/registry.h"

namespace frame {

using namespace model;

namespace {

// The cut points of the running save, for CUT_POINT_CLIP.
const PictureCutPoints* g_running = nullptr;

AUDIOZEIGER tail_of(AUDIOZEIGER head) {
  if (head == nullptr) return nullptr;
  return head->LAST != nullptr ? head->LAST : head;
}

}  // namespace

bool CUT_POINTS_WANTED() { return CMX_SET_AUDIOCLIP && LEAVES_OUT_PICTURES(); }

PictureCutPoints::PictureCutPoints() { g_running = this; }

PictureCutPoints::~PictureCutPoints() {
  if (g_running == this) g_running = nullptr;
}

void PictureCutPoints::follow(bool wanted) {
  if (wanted && !made()) make();
  if (!wanted && made()) give_back();
}

void PictureCutPoints::make() {
  const AUDIOZEIGER files_before = tail_of(ANFANG_DATEI_ZEIGER);
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    // A track of picture clips alone plays the mono placeholder only: no
    // pair of channels, whatever sound its picture files have.
    bool pictures_only = t->CLIPLISTE != nullptr;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr && pictures_only; c = c->NEXT) pictures_only = c->TYP == "VIDEO";
    if (pictures_only && t->STEREOSPLIT != 0) {
      pairs_.push_back(t);
      t->STEREOSPLIT = 0;
    }
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (c->TYP != "VIDEO") continue;
      kept_.push_back(Kept{c, c->DATEIID, c->ORIGDATEIID, c->RECIN, c->RECOUT, c->PARTOFFSET, c->CHANNEL,
                           c->MULTICHANNEL});
      // The placeholder from its start, as long as the picture clip: its
      // place and length on the timeline are the cut points.
      c->TYP = "AUDIO";
      c->RECOUT -= c->RECIN;
      c->RECIN = 0;
      c->PARTOFFSET = 0;
      c->CHANNEL = 0;
      std::string path = DUMMYST;
      int64_t id = 0, offset = 0;
      PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, c->MULTICHANNEL, offset, c->RECIN, c->RECOUT, "AUDIO", 0);
      c->DATEIID = c->ORIGDATEIID = id;
    }
  }
  if (kept_.empty()) return;
  // A placeholder registered here numbered apart from the session's files
  // (picture files are numbered apart from sound files, and a reader's own
  // numbers may pass the registry's count).
  const AUDIOZEIGER made = files_before == nullptr ? ANFANG_DATEI_ZEIGER : files_before->NEXT;
  if (made != nullptr) {
    const int64_t old = made->ID;
    const int64_t own = NUMBER_OF_ITS_OWN(made);
    if (own != old)
      for (const Kept& k : kept_)
        if (k.clip->DATEIID == old) k.clip->DATEIID = k.clip->ORIGDATEIID = own;
  }
  sorted_.reserve(kept_.size());
  for (const Kept& k : kept_) sorted_.push_back(k.clip);
  std::sort(sorted_.begin(), sorted_.end());
}

void PictureCutPoints::give_back() {
  for (const Kept& k : kept_) {
    EVENTZEIGER c = k.clip;
    c->TYP = "VIDEO";
    c->DATEIID = k.dateiid;
    c->ORIGDATEIID = k.origdateiid;
    c->RECIN = k.recin;
    c->RECOUT = k.recout;
    c->PARTOFFSET = k.partoffset;
    c->CHANNEL = k.channel;
    c->MULTICHANNEL = k.multichannel;
  }
  for (TRACKZEIGER t : pairs_) t->STEREOSPLIT = 1;
  kept_.clear();
  sorted_.clear();
  pairs_.clear();
}

bool PictureCutPoints::is(const eventliste* c) const {
  return !sorted_.empty() && std::binary_search(sorted_.begin(), sorted_.end(), c);
}

bool CUT_POINT_CLIP(const eventliste* c) { return g_running != nullptr && g_running->is(c); }

}  // namespace frame
