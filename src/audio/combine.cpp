// COMBINEMULTITRACKS, the test of a split group and the interleaving.
#include "audio/combine.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/audio_io.h"
#include "audio/audio_steps.h"
#include "audio/split.h"
#include "audio/wav_layout.h"
#include "model/dateinamen.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/platform.h"
#include "model/registry.h"
#include "model/save_ledger.h"
#include "model/save_target.h"
#include "model/ui_port.h"
#include "model/wav_forms.h"
#include "model/zeile.h"

namespace audio {

using model::AUDIOZEIGER;
using model::EVENTZEIGER;
using model::FEHLERSAMMELN;
using model::TRACKZEIGER;

namespace {

AUDIOZEIGER file_by_id(int64_t id) {
  return model::FIND_FILE(model::ANFANG_DATEI_ZEIGER, std::string(), id, std::string());
}

// One channel file, opened and walked.
struct Channel {
  AUDIOZEIGER rec = nullptr;
  std::string path;
  SourceFile src;
  WavWalk walk;
  uint64_t body = 0;    // position of its samples
  uint64_t frames = 0;  // samples there are
};

// The mono files converted from MXF for one combination; they go with it.
struct Converted {
  std::vector<std::string> paths;
  ~Converted() {
    for (const std::string& p : paths) ::unlink(p.c_str());
  }
};

template <std::size_t W>
void interleave_fixed(const std::vector<std::string>& in, std::size_t frames, char* out) {
  const std::size_t n = in.size();
  for (std::size_t k = 0; k < n; ++k) {
    const char* p = in[k].data();
    char* o = out + k * W;
    for (std::size_t f = 0; f < frames; ++f, p += W, o += n * W) std::memcpy(o, p, W);
  }
}

void interleave(const std::vector<std::string>& in, std::size_t frames, std::size_t width, char* out) {
  switch (width) {
    case 1: return interleave_fixed<1>(in, frames, out);
    case 2: return interleave_fixed<2>(in, frames, out);
    case 3: return interleave_fixed<3>(in, frames, out);
    case 4: return interleave_fixed<4>(in, frames, out);
    default: {
      const std::size_t n = in.size();
      for (std::size_t k = 0; k < n; ++k)
        for (std::size_t f = 0; f < frames; ++f) std::memcpy(out + (f * n + k) * width, in[k].data() + f * width, width);
    }
  }
}

}  // namespace

bool SPLITFILETEST(TRACKZEIGER t, EVENTZEIGER c, int& n) {
  n = 1;
  AUDIOZEIGER f = file_by_id(c->DATEIID);
  if (f == nullptr || f->OFFLINE != 0) return false;
  TRACKZEIGER u = t;
  for (int i = 1; i <= t->CHANNELINDEX; ++i) {
    u = u != nullptr ? u->NEXT : nullptr;
    EVENTZEIGER d = u != nullptr ? u->CLIPLISTE : nullptr;
    while (d != nullptr && d->PLAYIN < c->PLAYIN) d = d->NEXT;
    if (d == nullptr || d->PLAYIN != c->PLAYIN || d->PLAYOUT != c->PLAYOUT || d->RECIN != c->RECIN ||
        d->RECOUT != c->RECOUT) {
      if (f->has_extra()) f->set_extra().PARTNERID = 0;
      continue;
    }
    if (f->extra().NEXTCHANNELID == 0) {
      const AUDIOZEIGER g = file_by_id(d->DATEIID);
      if (g == nullptr) return false;
      f->set_extra().PARTNERID = g->ID;
      f = g;
    } else if (f->extra().PARTNERID == 0) {
      f->set_extra().PARTNERID = d->DATEIID;
    } else if (d->CHANNEL >= 3) {
      // The reader's chain names the channels in order: channel k - 1
      // learns its partner, channel k.
      AUDIOZEIGER r = f;
      for (int j = 1; j <= d->CHANNEL - 2 && r != nullptr; ++j) r = file_by_id(r->extra().NEXTCHANNELID);
      if (r == nullptr) return false;
      r->set_extra().PARTNERID = r->extra().NEXTCHANNELID;
    }
    if (f->OFFLINE != 0) return false;
    ++n;
  }
  return true;
}  // SPLITFILETEST

bool COMBINEAUDIO(AUDIOZEIGER first, std::string& name, int n) {
  if (first == nullptr || n < 1 || n > 255) return false;
  // The whole name is given, extension and all: a stem's own dots stay.
  model::FINDEDATEINAMEN(name, EXTENSION_OF(name));
  const std::string folder = model::FOLDER_PART(name);

  // A channel's file that is not as the load measured it, a read or a
  // write that fails and a drive without room fail the save; a file of a
  // form that cannot be combined leaves the clip as it is.
  const auto fault = [](const std::string& path, const StepResult& r) {
    model::MEDIA_FAULT(r.told("Can not combine this file " + path));
    return false;
  };

  // ---- the channel files along PARTNERID, MXF files converted first
  Converted converted;
  std::vector<std::unique_ptr<Channel>> ch;
  AUDIOZEIGER rec = first;
  for (int k = 1; k <= n; ++k) {
    auto c = std::make_unique<Channel>();
    c->rec = rec;
    c->path = rec->PFAD;
    if (rec->FORMAT == 3) {
      std::string wav = folder + model::FILE_NAME_PART(rec->PFAD);
      model::FINDEDATEINAMEN(wav, ".wav");
      if (!STEPS().CONVERTMXFFILE(rec, wav)) {
        // The conversion named the file and why.
        if (!model::MEDIA_FAULTED()) model::MEDIA_FAULT("Can not convert this MXF file to WAV " + rec->PFAD);
        return false;
      }
      converted.paths.push_back(model::LOCAL_PATH(wav));
      c->path = wav;
    }
    // The file as the load measured it first (a converted MXF file is the
    // conversion's own, its source checked there), then its form.
    if (c->path == rec->PFAD) {
      if (StepResult opened = OPEN_AS_LOADED(*rec, c->src); !opened.ok()) return fault(c->path, opened);
    } else if (!c->src.open(c->path)) {
      return fault(c->path, StepResult::broke(WITH_ERROR("the file cannot be opened", c->src.error())));
    }
    if (!WALK_WAV(c->src, c->walk) || c->walk.form != WavForm::Riff) {
      FEHLERSAMMELN("Can not the next channel WAV " + c->path);
      return false;
    }
    if (k < n) {
      const AUDIOZEIGER next = file_by_id(rec->extra().PARTNERID);
      if (next == nullptr || next->OFFLINE != 0) {
        FEHLERSAMMELN("Can not the next channel WAV " + c->path);
        return false;
      }
      rec = next;
    }
    ch.push_back(std::move(c));
  }

  // ---- every channel a mono file of the first one's format
  const WavWalk& w1 = ch[0]->walk;
  std::string bext;
  for (auto& c : ch) {
    const WavWalk& w = c->walk;
    const model::media::Chunk* data = nullptr;
    for (const auto& chunk : w.chunks) {
      if (IS_CHUNK(chunk, "DATA") && data == nullptr) data = &chunk;
      if (c == ch[0] && IS_CHUNK(chunk, "BEXT") && bext.empty() && chunk.avail == chunk.size) {
        bext.resize(static_cast<std::size_t>(chunk.size));
        if (c->src.read_at(chunk.body, bext.data(), bext.size()) != static_cast<int64_t>(bext.size())) {
          FEHLERSAMMELN("Error CmbAud-01 in File: " + name);
          return fault(c->path, StepResult::broke("read error in the file"));
        }
      }
    }
    if (!w.has_fmt || data == nullptr || w.fmt.channels != 1 || w.fmt.align == 0 || w.fmt.rate != w1.fmt.rate ||
        w.fmt.bits != w1.fmt.bits || w.fmt.align != w1.fmt.align || w.sample_tag != w1.sample_tag) {
      FEHLERSAMMELN("Can not the next channel WAV " + c->path);
      return false;
    }
    // A compressed form codes many frames in each block: its blocks laid
    // side by side are no frames of several channels.
    // The combination was asked for: the save fails and its box says the
    // way on.
    if (model::COMPRESSED_FORM(w.sample_tag)) {
      STEP_FAULT(StepResult::failed(model::COMPRESSED_SOUND(w.sample_tag)), "Can not the next channel WAV " + c->path,
                 COMBINE_WAY_ON);
      return false;
    }
    c->body = data->body;
    c->frames = std::min(data->size, data->avail) / w.fmt.align;
  }

  // ---- sizes and space
  const std::size_t width = w1.fmt.align;
  const uint64_t frames = ch[0]->frames;
  const uint64_t data_size = frames * width * static_cast<uint64_t>(n);
  const std::string ixml =
      IXML_CHUNK(IXML_DOCUMENT(*first, IXML_STAMP(*first, bext), 1, first->meta().TRACKNAMES));
  const uint64_t bext_bytes = bext.empty() ? 0 : 8 + bext.size() + (bext.size() & 1);
  const uint64_t total = 36 + bext_bytes + ixml.size() + 8 + data_size + (data_size & 1);
  if (total > kMaxRiffFile) {
    FEHLERSAMMELN("Error CmbAud-03 in File: " + name);
    return false;
  }
  if (std::string why = NO_ROOM(folder, total); !why.empty()) {
    FEHLERSAMMELN("Not enouth HD space on the current drive for this file: " + name);
    return fault(first->PFAD, StepResult::broke(why));
  }

  // ---- the file
  FmtValues fmt;
  fmt.tag = w1.sample_tag != 0 ? w1.sample_tag : 1;
  fmt.channels = static_cast<uint16_t>(n);
  fmt.rate = w1.fmt.rate;
  fmt.bits = w1.fmt.bits;
  fmt.align = static_cast<uint16_t>(width * static_cast<std::size_t>(n));
  fmt.byte_rate = static_cast<uint32_t>(uint64_t{fmt.rate} * fmt.align);
  model::SaveTarget out;
  auto failed = [&](const std::string& path, const std::string& why) {
    FEHLERSAMMELN("Error CmbAud-03 in File: " + name);
    return fault(path, StepResult::broke(why));
  };
  const auto write_error = [&] { return WITH_ERROR("write error in " + folder, out.error()); };
  if (!out.open_new(folder)) return failed(first->PFAD, WITH_ERROR("cannot create a file in " + folder, out.error()));
  static const char kPad = '\0';
  bool ok = out.write(FILE_HEADER(fmt, static_cast<uint32_t>(total - 8)));
  if (ok && !bext.empty()) {
    ok = out.write(CHUNK_HEADER("bext", static_cast<uint32_t>(bext.size()))) && out.write(bext);
    if (ok && (bext.size() & 1)) ok = out.write(std::string_view(&kPad, 1));
  }
  ok = ok && out.write(ixml) && out.write(CHUNK_HEADER("data", static_cast<uint32_t>(data_size)));
  if (!ok) return failed(first->PFAD, write_error());

  const std::size_t block_frames = std::max<std::size_t>(1, kStreamBlock / (width * static_cast<std::size_t>(n)));
  std::vector<std::string> in(static_cast<std::size_t>(n));
  std::string mixed;
  for (uint64_t at = 0; at < frames;) {
    const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(block_frames, frames - at));
    for (int k = 0; k < n; ++k) {
      Channel& c = *ch[static_cast<std::size_t>(k)];
      std::string& b = in[static_cast<std::size_t>(k)];
      b.resize(take * width);
      // A channel that has run out gives silence.
      const uint64_t have = c.frames > at ? std::min<uint64_t>(take, c.frames - at) : 0;
      const std::size_t bytes = static_cast<std::size_t>(have) * width;
      if (bytes > 0 && c.src.read_at(c.body + at * width, b.data(), bytes) != static_cast<int64_t>(bytes))
        return failed(c.path, "read error in the file");
      if (bytes < b.size()) std::memset(b.data() + bytes, 0, b.size() - bytes);
    }
    mixed.resize(take * width * static_cast<std::size_t>(n));
    interleave(in, take, width, mixed.data());
    if (!out.write(mixed)) return failed(first->PFAD, write_error());
    at += take;
    model::PUMP();
  }
  if ((data_size & 1) && !out.write(std::string_view(&kPad, 1))) return failed(first->PFAD, write_error());
  // What was read is each file as the load measured it, whole (a
  // converted MXF file is the conversion's own).
  for (const auto& c : ch)
    if (c->path == c->rec->PFAD)
      if (StepResult read = AS_LOADED(*c->rec, c->src, SourceAt::Now); !read.ok()) return fault(c->path, read);
  if (!PLACE_NEW_FILE(out, name)) return failed(first->PFAD, WITH_ERROR("cannot write " + name, out.error()));

  for (std::size_t k = 1; k < ch.size(); ++k) --ch[k]->rec->REFCOUNT;
  return true;
}  // COMBINEAUDIO

void COMBINEMULTITRACKS(const std::string& P, const std::string& T) {
  PREPARE_TARGET_FOLDERS(P, T, false);
  const std::string folder = P + "/Audio Files/";
  int count = 0;
  // The channel tracks of a multichannel track keep their clips: the head
  // combines their files with its own (a channel track's own format would
  // otherwise make it a head of one channel, and its file a second,
  // one-channel copy).
  model::ChannelTracks channel_tracks;
  for (TRACKZEIGER t = model::ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (channel_tracks.follows_head(*t)) continue;
    if (t->SELECTED == 0 || t->TYP != "AUDIO" || t->FORMAT.empty() || t->FORMAT == "mono" || t->FORMAT == "not" ||
        t->FORMAT == "0")
      continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      int n = 1;
      if (c->MULTICHANNEL != 0 || !SPLITFILETEST(t, c, n)) continue;
      ++count;
      const AUDIOZEIGER f = file_by_id(c->DATEIID);
      if (f == nullptr) {
        FEHLERSAMMELN("Error CmbMul-01 File not combined: " + c->PFAD);
        continue;
      }
      std::string file = model::FILE_NAME_PART(f->PFAD);
      model::ENTFERNE_ZEICHEN(file, ',');
      std::string name = folder + model::WITHOUT_EXTENSION(file) + "_Cmb" + EXTENSION_OF(f->PFAD);
      if (f->OFFLINE != 0) continue;
      model::ui().status(0, "...combine file " + model::FILE_NAME_PART(c->PFAD));
      model::ui().status(2, std::to_string(count) + "/" + std::to_string(model::ALLE));
      model::ui().progress(model::PROGRESS_PERCENT(count, model::ALLE));
      model::PUMP();

      std::string path;
      int64_t id = 0;
      uint8_t multichannel = 0;
      int64_t sourceoffset = 0;
      // The group's file serves a later clip that has the same channels; a
      // clip without partners (a channel track plays nothing at its place)
      // gets a file of its own and leaves the group's file to the others.
      const AUDIOZEIGER group_file = f->extra().COMBINEDID != 0 ? file_by_id(f->extra().COMBINEDID) : nullptr;
      if (group_file == nullptr || f->extra().PARTNERID == 0 || group_file->CHANNELS != n) {
        if (!COMBINEAUDIO(f, name, n)) {
          // A file the combination could not read or write ends the save.
          if (model::MEDIA_FAULTED()) return;
          FEHLERSAMMELN("Error CmbMul-02 File not combined: " + c->PFAD);
          continue;
        }
        path = model::EXCHANGE_PATH(name);
        model::PROOF_EXIST(model::ANFANG_DATEI_ZEIGER, path, id, multichannel, sourceoffset, c->RECIN, c->RECOUT,
                           "AUDIO", 0);
        if (n > 1 || group_file == nullptr) f->set_extra().COMBINEDID = id;
        if (!f->PFAD.empty()) {
          std::string drive(1, f->PFAD[0]);
          model::SETZLAUFWERK(drive, *f);
        }
      } else {
        // The group was combined for an earlier clip: its file serves.
        id = f->extra().COMBINEDID;
        model::PROOF_EXIST(model::ANFANG_DATEI_ZEIGER, path, id, multichannel, sourceoffset, c->RECIN, c->RECOUT,
                           "AUDIO", 0);
      }
      c->DATEIID = id;
      c->PFAD = path;
      c->NAME += "_comb";
      --f->REFCOUNT;
    }
  }
}  // COMBINEMULTITRACKS

}  // namespace audio
