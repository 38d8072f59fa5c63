// XML_CLIPSCONSOLIDATE, its range list and the consolidated file.
#include "audio/consolidate.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "audio/audio_io.h"
#include "audio/audio_steps.h"
#include "audio/split.h"
#include "audio/wav_layout.h"
#include "model/dateinamen.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_header.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/path_parts.h"
#include "model/platform.h"
#include "model/registry.h"
#include "model/save_ledger.h"
#include "model/save_target.h"
#include "model/ui_port.h"
#include "model/wav_forms.h"

namespace audio {

using model::AUDIOZEIGER;
using model::EVENTZEIGER;
using model::FEHLERSAMMELN;
using model::GAINZEIGER;
using model::TRACKZEIGER;

namespace {

// Consolidations begun in this step, for the progress bar.
int g_begun = 0;

std::string lower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

// One range, its file opened and walked.
struct Range {
  AUDIOZEIGER rec;
  SourceFile src;
  WavWalk walk;
  uint64_t body = 0;  // position of the samples
  uint64_t from = 0, to = 0;  // frames copied
};

}  // namespace

void HAENGEAUDIOZUCONSOLIDATE(AUDIOZEIGER& first, bool front, const std::string& path, int64_t in, int64_t out,
                              const std::string& folder) {
  AUDIOZEIGER r = nullptr;
  model::NEWAUDIOFILE(r);
  if (first == nullptr) {
    first = r;
  } else if (front) {
    r->NEXT = first;
    first->PREV = r;
    first = r;
  } else {
    AUDIOZEIGER tail = first;
    while (tail->NEXT != nullptr) tail = tail->NEXT;
    tail->NEXT = r;
    r->PREV = tail;
  }
  r->OFFLINE = 1;
  model::READ_FILE_PROPERTIES(path, *r);
  // The range is taken only as the load measured the session's file: one
  // gone since is no offline file but a fault of the save, which the
  // consolidation finds when it opens it.
  if (const AUDIOZEIGER loaded = model::FIND_FILE(model::ANFANG_DATEI_ZEIGER, path, INT64_MIN, std::string());
      loaded != nullptr && loaded->OFFLINE == 0 && loaded->STAMP.known()) {
    r->STAMP = loaded->STAMP;
    r->OFFLINE = 0;
  }
  r->PFAD = path;
  r->ORIGPFAD = path;
  r->MINRECIN = in;
  r->MAXRECOUT = out;
  if (lower(EXTENSION_OF(path)) == ".wav") r->TYP = "AUDIO";

  if (r->OFFLINE == 0 && model::PROJECT_BITRATE > 0 && r->BITS != model::PROJECT_BITRATE && r->TYP == "AUDIO") {
    model::ui().status(0, "...convert file " + path);
    const std::string ext = EXTENSION_OF(path);
    std::string name = folder + model::WITHOUT_EXTENSION(model::FILE_NAME_PART(path)) + "_Res" + ext;
    model::FINDEDATEINAMEN(name, ext);
    if (name != path) {
      if (STEPS().CONVERTFILE(r, name, model::PROJECT_BITRATE)) {
        // The range reads the conversion's own file from here on.
        STAMP_FILE(*r, model::LOCAL_PATH(name));
        r->PFAD = model::EXCHANGE_PATH(name);
        std::string drive(1, r->PFAD[0]);
        model::SETZLAUFWERK(drive, *r);
      } else {
        FEHLERSAMMELN("Cannot convert this file " + path);
      }
    }
  }
}  // HAENGEAUDIOZUCONSOLIDATE

bool CONSOLIDATE(AUDIOZEIGER first, std::string& name, const std::string& clip_path) {
  if (first == nullptr) return false;
  if (first->NEXT == nullptr) {
    FEHLERSAMMELN("ConsolidateList Next is empty " + clip_path);
    return false;
  }
  for (AUDIOZEIGER r = first; r != nullptr; r = r->NEXT) {
    if (r->OFFLINE != 0) {
      FEHLERSAMMELN("Consolidate File is offline " + r->PFAD);
      return false;
    }
  }

  // ---- the name: the first file's, with "_Con" before the extension
  const std::string folder = name;
  const std::string file = model::FILE_NAME_PART(first->PFAD);
  const std::string ext = EXTENSION_OF(file);
  // The whole name is given, extension and all: a stem's own dots stay.
  name = folder + model::WITHOUT_EXTENSION(file) + "_Con" + ext;
  model::FINDEDATEINAMEN(name, ext);
  if (model::DOUBLEFILES > 0 && lower(EXTENSION_OF(model::ZIELDATEINAME)) == ".pt5" &&
      model::FILE_NAME_PART(name) == file) {
    name = model::WITHOUT_EXTENSION(name) + "#1" + ext;
    model::FINDEDATEINAMEN(name, ext);
  }

  // A range's file that is not as the load measured it, a read or a write
  // that fails and a drive without room fail the save; ranges of forms
  // that cannot be joined leave the clips as they are.
  const auto fault = [](const std::string& path, const StepResult& r) {
    model::MEDIA_FAULT(r.told("Error while consolidate " + path));
    return false;
  };

  // ---- every range checked before anything is written: the file as the
  // load measured it first, then its form
  std::vector<std::unique_ptr<Range>> ranges;
  std::string bext;
  for (AUDIOZEIGER r = first; r != nullptr; r = r->NEXT) {
    auto g = std::make_unique<Range>();
    g->rec = r;
    if (StepResult opened = OPEN_AS_LOADED(*r, g->src); !opened.ok()) {
      FEHLERSAMMELN("cannot open " + r->PFAD);
      return fault(r->PFAD, opened);
    }
    if (!WALK_WAV(g->src, g->walk) || g->walk.form != WavForm::Riff) {
      FEHLERSAMMELN("no RIFF WAVE chunk in " + r->PFAD);
      return false;
    }
    const WavWalk& w = g->walk;
    const model::media::Chunk* data = nullptr;
    for (const auto& ch : w.chunks) {
      if (IS_CHUNK(ch, "DATA") && data == nullptr) data = &ch;
      if (r == first && IS_CHUNK(ch, "BEXT") && bext.empty() && ch.avail == ch.size) {
        bext.resize(static_cast<std::size_t>(ch.size));
        if (g->src.read_at(ch.body, bext.data(), bext.size()) != static_cast<int64_t>(bext.size())) {
          FEHLERSAMMELN("Error while consolidate 1 " + r->PFAD + " 0 " + std::to_string(ch.size));
          return fault(r->PFAD, StepResult::broke("read error in the file"));
        }
      }
    }
    if (!w.has_fmt || w.fmt.align == 0 || data == nullptr) {
      FEHLERSAMMELN("no RIFF WAVE chunk in " + r->PFAD);
      return false;
    }
    // A compressed form codes many frames in each block: a range cut at
    // its frames would be noise. The fade cannot be kept as the session
    // plays it, so the save fails and its box says the way on.
    if (model::COMPRESSED_FORM(w.sample_tag)) {
      STEP_FAULT(StepResult::failed(model::COMPRESSED_SOUND(w.sample_tag)), "Cannot consolidate " + r->PFAD,
                 CONSOLIDATE_WAY_ON);
      return false;
    }
    // One layout for all ranges: copied with another one they are noise.
    const WavWalk& w1 = ranges.empty() ? w : ranges[0]->walk;
    if (w.fmt.channels != w1.fmt.channels || w.fmt.rate != w1.fmt.rate || w.fmt.bits != w1.fmt.bits ||
        w.fmt.align != w1.fmt.align || w.sample_tag != w1.sample_tag) {
      FEHLERSAMMELN("Consolidate file of another format " + r->PFAD);
      return false;
    }
    const uint64_t frames = std::min(data->size, data->avail) / w.fmt.align;
    const int64_t from = r == first ? 0 : r->MINRECIN;
    const int64_t to = r->NEXT == nullptr ? static_cast<int64_t>(frames) : r->MAXRECOUT;
    if (from < 0 || to < from || static_cast<uint64_t>(to) > frames) {
      FEHLERSAMMELN("Error while consolidate 2 " + r->PFAD + " 0 " + std::to_string(data->size));
      return false;
    }
    g->body = data->body;
    g->from = static_cast<uint64_t>(from);
    g->to = static_cast<uint64_t>(to);
    ranges.push_back(std::move(g));
  }

  // ---- sizes and space
  const WavWalk& w1 = ranges[0]->walk;
  const uint64_t align = w1.fmt.align;
  uint64_t data_size = 0;
  for (const auto& g : ranges) data_size += (g->to - g->from) * align;
  const uint64_t bext_size = bext.size() + (bext.size() & 1);
  const uint64_t total = 36 + (bext.empty() ? 0 : 8 + bext_size) + 8 + data_size + (data_size & 1);
  if (total > kMaxRiffFile) {
    FEHLERSAMMELN("cannot write " + name);
    return false;
  }
  if (std::string why = NO_ROOM(folder, total); !why.empty()) {
    FEHLERSAMMELN("Not enouth HD space: " + first->PFAD);
    return fault(first->PFAD, StepResult::broke(why));
  }

  // ---- the file
  model::SaveTarget out;
  const auto write_error = [&] {
    FEHLERSAMMELN("cannot write " + name);
    return fault(first->PFAD, StepResult::broke(WITH_ERROR("cannot write " + name, out.error())));
  };
  if (!out.open_new(model::FOLDER_PART(name))) return write_error();
  FmtValues fmt;
  fmt.tag = w1.sample_tag != 0 ? w1.sample_tag : 1;
  fmt.channels = w1.fmt.channels;
  fmt.rate = w1.fmt.rate;
  fmt.bits = w1.fmt.bits;
  fmt.align = w1.fmt.align;
  fmt.byte_rate = static_cast<uint32_t>(uint64_t{fmt.rate} * fmt.align);
  static const char kPad = '\0';
  bool ok = out.write(FILE_HEADER(fmt, static_cast<uint32_t>(total - 8)));
  if (ok && !bext.empty()) {
    // The size field counts the pad byte of an odd payload.
    ok = out.write(CHUNK_HEADER("bext", static_cast<uint32_t>(bext_size))) && out.write(bext);
    if (ok && (bext.size() & 1)) ok = out.write(std::string_view(&kPad, 1));
  }
  if (!ok || !out.write(CHUNK_HEADER("data", static_cast<uint32_t>(data_size)))) {
    FEHLERSAMMELN("Error while consolidate 1 " + first->PFAD + " 0 " + std::to_string(bext.size()));
    return write_error();
  }
  ++g_begun;
  for (const auto& g : ranges) {
    model::ui().status(0, "...consolidate file " + g->rec->PFAD);
    model::ui().progress(model::PROGRESS_PERCENT(g_begun, model::OVERLOADEDFADES));
    model::PUMP();
    if (model::BreakFlag) return false;
    const uint64_t bytes = (g->to - g->from) * align;
    if (!out.copy_from(g->src.fd(), g->body + g->from * align, bytes)) {
      FEHLERSAMMELN("Error while consolidate 2 " + g->rec->PFAD + " " + std::to_string(bytes) + " " +
                    std::to_string(data_size));
      return fault(g->rec->PFAD, StepResult::broke(WITH_ERROR("the samples could not be copied", out.error())));
    }
  }
  if ((data_size & 1) && !out.write(std::string_view(&kPad, 1))) return write_error();
  // What was read is each file as the load measured it, whole.
  for (const auto& g : ranges)
    if (StepResult read = AS_LOADED(*g->rec, g->src, SourceAt::Now); !read.ok()) return fault(g->rec->PFAD, read);
  if (!PLACE_NEW_FILE(out, name)) return write_error();
  FEHLERSAMMELN("Checked! File consolidated: " + name);
  return true;
}  // CONSOLIDATE

namespace {

// Whether a clip of any track but c plays the envelope list head.
bool envelope_shared(EVENTZEIGER c, GAINZEIGER head) {
  for (TRACKZEIGER t = model::ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER d = t->CLIPLISTE; d != nullptr; d = d->NEXT)
      if (d != c && d->ENVELOPE == head) return true;
  return false;
}

double level_of(const model::gain_liste& g) {
  int32_t code = 0;
  const double v = model::VAL_REAL(g.VALUE, code);
  return code == 0 ? v : 0.0;
}

}  // namespace

void ADJUST_ENVELOPE(EVENTZEIGER c) {
  if (c == nullptr || c->ENVELOPE == nullptr) return;
  int index = 1;
  GAINZEIGER p = c->ENVELOPE->NEXT;
  while (p != nullptr && p->POSITION <= c->RECOUT) {
    p = p->NEXT;
    ++index;
  }
  if (p == nullptr || p->PREV == nullptr) return;
  if (envelope_shared(c, c->ENVELOPE)) {
    // The point changes on the clip's own list only.
    GAINZEIGER own = nullptr;
    GAINZEIGER mine = nullptr;
    int i = 0;
    for (GAINZEIGER x = c->ENVELOPE; x != nullptr; x = x->NEXT, ++i) {
      GAINZEIGER y = nullptr;
      model::APPENDGAIN(own, y);
      y->AUTOID = x->AUTOID;
      y->POSITION = x->POSITION;
      y->VALUE = x->VALUE;
      y->FLOATVALUE = x->FLOATVALUE;
      if (i == index) mine = y;
    }
    c->ENVELOPE = own;
    p = mine;
  }
  const model::gain_liste& q = *p->PREV;
  const double t = static_cast<double>(c->RECOUT - q.POSITION) / static_cast<double>(p->POSITION - q.POSITION);
  const double ql = level_of(q);
  const double level = ql - t * (ql - level_of(*p));
  p->FLOATVALUE = model::FLOATTOSTRING4BYTES(static_cast<float>(level));
  p->POSITION = c->RECOUT - 1;
  p->VALUE = model::INTTOFLOATTOSTRING(p->FLOATVALUE);
}  // ADJUST_ENVELOPE

namespace {

// A clip's length on the timeline.
int64_t length_of(EVENTZEIGER c) { return c->PLAYOUT - c->PLAYIN; }

// Registers the consolidated file and lets c play it.
void relink(EVENTZEIGER c, const std::string& name, const char* suffix) {
  std::string path = model::EXCHANGE_PATH(name);
  int64_t id = 0;
  uint8_t multichannel = 0;
  int64_t sourceoffset = 0;
  model::PROOF_EXIST(model::ANFANG_DATEI_ZEIGER, path, id, multichannel, sourceoffset, c->RECIN, c->RECOUT, "AUDIO",
                     0);
  c->DATEIID = id;
  c->PFAD = path;
  c->NAME += suffix;
  ++model::SAVEDAUDIODATEIEN;
}

// Takes the clip x off track t (the track's head moves on when x is its
// first clip).
void take_off(TRACKZEIGER t, EVENTZEIGER x) {
  if (x == t->CLIPLISTE) {
    model::DELETECLIP(t->CLIPLISTE);
  } else {
    EVENTZEIGER y = x;
    model::DELETECLIP(y);
  }
}

void fade_in_test(TRACKZEIGER t, EVENTZEIGER c, const std::string& folder) {
  if (length_of(c) > c->FADEIN) return;
  model::ui().status(0, "consolidate fade in ...");
  EVENTZEIGER last = c;
  int64_t total = length_of(c);
  AUDIOZEIGER list = nullptr;
  while (total <= c->FADEIN && last->NEXT != nullptr && last->NEXT->PLAYIN == last->PLAYOUT) {
    if (list == nullptr) HAENGEAUDIOZUCONSOLIDATE(list, false, last->PFAD, last->RECIN, last->RECOUT, folder);
    last = last->NEXT;
    HAENGEAUDIOZUCONSOLIDATE(list, false, last->PFAD, last->RECIN, last->RECOUT, folder);
    total += length_of(last);
  }
  std::string name = folder;
  if (!CONSOLIDATE(list, name, last->PFAD)) {
    if (list == nullptr)
      FEHLERSAMMELN("FadeIn = Event: " + c->PFAD + " at " + MESSAGE_TC(c->PLAYIN));
    else
      FEHLERSAMMELN("Error! File not consolidate at FadeIn: " + last->PFAD + " at " + MESSAGE_TC(last->PLAYIN));
    return;
  }
  c->PLAYOUT = last->PLAYOUT;
  c->RECOUT = c->RECIN + total;
  c->FADEOUT = last->FADEOUT;
  relink(c, name, "_FadeInConsolidate");
  // The neighbours from c's old next clip to last leave the track.
  for (EVENTZEIGER x = c->NEXT; x != nullptr;) {
    const EVENTZEIGER next = x->NEXT;
    const bool end = x == last;
    take_off(t, x);
    if (end) break;
    x = next;
  }
  ADJUST_ENVELOPE(c);
}

void fade_out_test(TRACKZEIGER t, EVENTZEIGER c, const std::string& folder) {
  if (length_of(c) > c->FADEOUT) return;
  model::ui().status(0, "consolidate fade out ...");
  EVENTZEIGER last = c;
  int64_t total = length_of(c);
  AUDIOZEIGER list = nullptr;
  while (total <= c->FADEOUT && last->PREV != nullptr && last->PREV->PLAYOUT == last->PLAYIN) {
    if (list == nullptr) HAENGEAUDIOZUCONSOLIDATE(list, true, last->PFAD, last->RECIN, last->RECOUT, folder);
    last = last->PREV;
    HAENGEAUDIOZUCONSOLIDATE(list, true, last->PFAD, last->RECIN, last->RECOUT, folder);
    total += length_of(last);
  }
  std::string name = folder;
  if (!CONSOLIDATE(list, name, last->PFAD)) {
    if (list == nullptr) {
      FEHLERSAMMELN("FadeOut = Event: " + c->PFAD + " at " + MESSAGE_TC(c->PLAYIN));
      c->FADEOUT -= 2;
    } else {
      FEHLERSAMMELN("Error! File not consolidate at FadeOut:" + last->PFAD + " at " + MESSAGE_TC(last->PLAYIN));
    }
    return;
  }
  c->PLAYIN = last->PLAYIN;
  c->RECIN = last->RECIN;
  c->RECOUT = c->RECIN + total;
  c->FADEIN = last->FADEIN;
  c->ENVELOPE = last->ENVELOPE;
  c->ENVELOPEANZAHL = last->ENVELOPEANZAHL;
  relink(c, name, "_FadeOutConsolidate");
  // The neighbours from last to c's old previous clip leave the track.
  for (EVENTZEIGER x = last; x != nullptr && x != c;) {
    const EVENTZEIGER next = x->NEXT;
    take_off(t, x);
    x = next;
  }
  ADJUST_ENVELOPE(c);
}

}  // namespace

void XML_CLIPSCONSOLIDATE(const std::string& P, const std::string& T) {
  PREPARE_TARGET_FOLDERS(P, T, false);
  const std::string folder = P + "/Audio Files/";
  g_begun = 0;
  for (TRACKZEIGER t = model::ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (t->SELECTED == 0) continue;
    // The list shrinks behind c and before it; c itself stays.
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      fade_in_test(t, c, folder);
      fade_out_test(t, c, folder);
      // A file the consolidation could not read or write ends the save.
      if (model::MEDIA_FAULTED()) return;
      model::PUMP();
      if (model::BreakFlag) return;
    }
  }
}  // XML_CLIPSCONSOLIDATE

}  // namespace audio
