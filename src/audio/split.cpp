// SPLITAUDIO_WAV, SPLIT_STEREO_FILES and the target folders of the save
// steps.
#include "audio/split.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

#include "audio/audio_steps.h"
#include "audio/wav_layout.h"
#include "model/dateinamen.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/platform.h"
#include "model/registry.h"
#include "model/save_target.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace audio {

using model::AUDIOZEIGER;
using model::SaveTarget;
using model::media::Chunk;

void PREPARE_TARGET_FOLDERS(const std::string& P, const std::string& T, bool report) {
  auto make = [&](const std::string& folder, const std::string& name) {
    struct stat st {};
    if (::mkdir(folder.c_str(), 0777) == 0) return;
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    if (report) model::FEHLERSAMMELN("Cannot create the directory " + name);
  };
  make(P + "/", model::FILE_NAME_PART(P));
  make(P + "/Audio Files/", "Audio Files");
  model::ZIELDATEINAME = P + "/" + model::FILE_NAME_PART(T);
}

namespace {

// What a channel file takes from one source chunk, in source order.
struct Piece {
  enum class Kind { Data, Bext, Copy } kind;
  const Chunk* chunk;
};

// The plan of one split: the channel files' fmt, the pieces and the sizes.
struct Plan {
  FmtValues fmt;             // of every channel file
  uint16_t channels = 0;
  std::size_t width = 0;     // bytes of one sample of one channel
  std::size_t align = 0;     // bytes of one source frame
  const Chunk* data = nullptr;
  uint64_t frames = 0;
  std::vector<Piece> pieces;
  std::string bext;          // the source's bext payload
};

// Whether the chunks of the walk make a split, and how. The walk takes
// the chunks in order: the fmt is replaced by the new header, the first
// data chunk of some size is split, the bext is generated anew with an
// iXML chunk behind it, iXML, UMID and ds64 are left out, every other
// chunk is copied unless it is empty; once bext and data are passed, a
// chunk over 4000 bytes ends the copying. A chunk that runs past the end
// of the file ends the walk (only the data may be short).
bool make_plan(model::MediaSource& src, const WavWalk& w, Plan& plan) {
  if (!w.has_fmt) return false;
  const FmtValues& f = w.fmt;
  if (f.channels == 0 || f.channels > 255 || f.align == 0 || f.align % f.channels != 0) return false;
  plan.channels = f.channels;
  plan.align = f.align;
  plan.width = f.align / f.channels;
  plan.fmt.tag = w.sample_tag != 0 ? w.sample_tag : 1;
  plan.fmt.channels = 1;
  plan.fmt.rate = f.rate;
  plan.fmt.bits = f.bits;
  plan.fmt.align = static_cast<uint16_t>(plan.width);
  plan.fmt.byte_rate = static_cast<uint32_t>(uint64_t{f.rate} * plan.width);

  bool seen_bext = false;
  for (std::size_t i = 0; i < w.chunks.size(); ++i) {
    const Chunk& ch = w.chunks[i];
    const std::string up = model::media::UPPER(ch.id);
    if (up == "DATA") {
      if (ch.size == 0 || plan.data != nullptr) continue;
      if (i < w.fmt_index) return false;  // samples before their format
      plan.data = &ch;
      plan.frames = std::min(ch.size, ch.avail) / plan.align;
      plan.pieces.push_back({Piece::Kind::Data, &ch});
      continue;
    }
    if (ch.avail < ch.size) break;
    if (up == "FMT " || up == "IXML" || up == "UMID" || up == "DS64") continue;
    if (up == "BEXT") {
      if (seen_bext) continue;
      seen_bext = true;
      plan.bext.resize(static_cast<std::size_t>(ch.size));
      if (src.read_at(ch.body, plan.bext.data(), plan.bext.size()) != static_cast<int64_t>(plan.bext.size()))
        return false;
      plan.pieces.push_back({Piece::Kind::Bext, &ch});
      continue;
    }
    if (ch.size == 0) continue;
    if (seen_bext && plan.data != nullptr && ch.size > 4000) break;
    plan.pieces.push_back({Piece::Kind::Copy, &ch});
  }
  return plan.data != nullptr;
}

// The channel files' metadata chunks (bext and iXML) of channel k.
std::string metadata_of(const model::audioliste& rec, const Plan& plan, int k) {
  const std::string name = CHANNEL_NAME(rec.meta().TRACKNAMES, k);
  return GENERATED_BEXT(rec, k, name, plan.bext) +
         IXML_CHUNK(IXML_DOCUMENT(rec, IXML_STAMP(rec, plan.bext), k, name));
}

// The next name to try after a name that is chosen: its number plus one.
std::string after(const std::string& chosen, const std::string& ext) {
  std::string stem = chosen.substr(0, chosen.size() - std::min(ext.size(), chosen.size()));
  const std::size_t hash = stem.rfind('#');
  if (hash != std::string::npos && hash + 1 < stem.size() &&
      stem.find_first_not_of("0123456789", hash + 1) == std::string::npos && stem.size() - hash <= 10) {
    return stem.substr(0, hash) + "#" + std::to_string(std::stoll(stem.substr(hash + 1)) + 1);
  }
  return stem + "#1";
}

// A free name from start on that none of the names chosen before has.
std::string free_name(std::string start, const std::string& ext, const std::set<std::string>& chosen) {
  for (int tries = 0; tries < 100000; ++tries) {
    std::string name = start;
    model::FINDEDATEINAMEN(name, ext);
    if (chosen.count(name) == 0) return name;
    start = after(name, ext);
  }
  return {};
}

// Copies n bytes of the source from offset into every channel file.
bool copy_bytes(model::MediaSource& src, uint64_t offset, uint64_t n, std::vector<std::unique_ptr<SaveTarget>>& out,
                std::string& buf) {
  while (n > 0) {
    const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(n, kSplitBlock));
    buf.resize(take);
    if (src.read_at(offset, buf.data(), take) != static_cast<int64_t>(take)) return false;
    for (auto& t : out)
      if (!t->write(buf)) return false;
    offset += take;
    n -= take;
  }
  return true;
}

// One sample of W bytes from each frame into the channel's block.
template <std::size_t W>
void deinterleave_fixed(const char* in, std::size_t frames, std::size_t align, std::vector<std::string>& out) {
  for (std::size_t c = 0; c < out.size(); ++c) {
    char* o = out[c].data();
    const char* p = in + c * W;
    for (std::size_t f = 0; f < frames; ++f, o += W, p += align) std::memcpy(o, p, W);
  }
}

void deinterleave(const char* in, std::size_t frames, std::size_t align, std::size_t width,
                  std::vector<std::string>& out) {
  for (auto& o : out) o.resize(frames * width);
  switch (width) {
    case 1: return deinterleave_fixed<1>(in, frames, align, out);
    case 2: return deinterleave_fixed<2>(in, frames, align, out);
    case 3: return deinterleave_fixed<3>(in, frames, align, out);
    case 4: return deinterleave_fixed<4>(in, frames, align, out);
    case 8: return deinterleave_fixed<8>(in, frames, align, out);
    default:
      for (std::size_t c = 0; c < out.size(); ++c) {
        char* o = out[c].data();
        const char* p = in + c * width;
        for (std::size_t f = 0; f < frames; ++f, o += width, p += align) std::memcpy(o, p, width);
      }
  }
}

// Splits the data chunk block by block into the channel files.
bool split_data(model::MediaSource& src, const Plan& plan, std::vector<std::unique_ptr<SaveTarget>>& out) {
  const std::size_t block_frames = std::max<std::size_t>(1, kSplitBlock / plan.align);
  std::string in;
  std::vector<std::string> channels(plan.channels);
  uint64_t offset = plan.data->body;
  uint64_t left = plan.frames;
  while (left > 0) {
    const std::size_t frames = static_cast<std::size_t>(std::min<uint64_t>(left, block_frames));
    const std::size_t bytes = frames * plan.align;
    in.resize(bytes);
    if (src.read_at(offset, in.data(), bytes) != static_cast<int64_t>(bytes)) return false;
    deinterleave(in.data(), frames, plan.align, plan.width, channels);
    for (std::size_t c = 0; c < out.size(); ++c)
      if (!out[c]->write(channels[c])) return false;
    offset += bytes;
    left -= frames;
    model::ui().progress(static_cast<int>((plan.frames - left) * 100 / plan.frames));
    model::PUMP();
  }
  return true;
}

}  // namespace

uint8_t SPLITAUDIO_WAV(AUDIOZEIGER file, const std::string& base_in) {
  if (file == nullptr) return 0;
  const std::string path = file->PFAD;
  std::unique_ptr<model::MediaSource> src;
  if (model::media_files().open(path, src) != model::OpenResult::Ok) return 0;
  const std::string base = model::LOCAL_PATH(base_in);
  const std::string folder = model::FOLDER_PART(base);

  WavWalk walk;
  if (!WALK_WAV(*src, walk)) return 0;
  if (walk.form == WavForm::Rf64) model::FEHLERSAMMELN("Wav64/RF64 format in " + path);
  Plan plan;
  if (!make_plan(*src, walk, plan)) return 0;
  const int n = plan.channels;

  // ---- sizes: every file is a RIFF file, so none may pass 32 bits. The
  // metadata chunks of a channel are made when its size is counted and
  // again when they are written, so only one channel's are held at a time
  // (a large bext times many channels would not fit in memory).
  const uint64_t data_size = plan.frames * plan.width;
  std::vector<uint64_t> riff_sizes(static_cast<std::size_t>(n));
  uint64_t all_files = 0;
  for (int k = 1; k <= n; ++k) {
    uint64_t total = 36;
    for (const Piece& p : plan.pieces) {
      switch (p.kind) {
        case Piece::Kind::Data: total += 8 + data_size + (data_size & 1); break;
        case Piece::Kind::Bext: total += metadata_of(*file, plan, k).size(); break;
        case Piece::Kind::Copy: total += 8 + p.chunk->size + (p.chunk->size & 1); break;
      }
    }
    if (data_size > 0xFFFFFFFFu || total - 8 > 0xFFFFFFFFu) return 0;
    riff_sizes[static_cast<std::size_t>(k - 1)] = total - 8;
    all_files += total;
  }
  // Every channel file counts against the free space, not the source alone.
  const int64_t free = SaveTarget::FREE_SPACE(folder);
  if (free >= 0 && all_files > static_cast<uint64_t>(free)) {
    model::FEHLERSAMMELN("Not enouth HD space on the current drive for this file: " + path);
    return 0;
  }

  // ---- names, in channel order; a name chosen counts as taken
  const std::string ext = [&] {
    const std::string name = model::FILE_NAME_PART(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
  }();
  std::vector<std::string> names;
  std::set<std::string> chosen;
  std::string start = base;
  for (int k = 0; k < n; ++k) {
    std::string name = free_name(start, ext, chosen);
    if (name.empty()) return 0;
    chosen.insert(name);
    names.push_back(name);
    start = after(name, ext);
  }

  // ---- the channel files, under temporary names
  std::vector<std::unique_ptr<SaveTarget>> out;
  for (int k = 0; k < n; ++k) {
    out.push_back(std::make_unique<SaveTarget>());
    if (!out.back()->open_new(folder)) return 0;
    if (!out.back()->write(FILE_HEADER(plan.fmt, static_cast<uint32_t>(riff_sizes[static_cast<std::size_t>(k)]))))
      return 0;
  }
  model::ui().status(0, "split 0 " + model::FILE_NAME_PART(path));
  std::string buf;
  static const char kPad = '\0';
  for (const Piece& p : plan.pieces) {
    switch (p.kind) {
      case Piece::Kind::Data: {
        const std::string head = CHUNK_HEADER("data", static_cast<uint32_t>(data_size));
        for (auto& t : out)
          if (!t->write(head)) return 0;
        if (!split_data(*src, plan, out)) return 0;
        if (data_size & 1)
          for (auto& t : out)
            if (!t->write(std::string_view(&kPad, 1))) return 0;
        break;
      }
      case Piece::Kind::Bext:
        for (int k = 0; k < n; ++k)
          if (!out[static_cast<std::size_t>(k)]->write(metadata_of(*file, plan, k + 1))) return 0;
        break;
      case Piece::Kind::Copy: {
        const Chunk& ch = *p.chunk;
        const std::string head = CHUNK_HEADER(ch.id, static_cast<uint32_t>(ch.size));
        for (auto& t : out)
          if (!t->write(head)) return 0;
        if (!copy_bytes(*src, ch.body, ch.size, out, buf)) return 0;
        if (ch.size & 1)
          for (auto& t : out)
            if (!t->write(std::string_view(&kPad, 1))) return 0;
        break;
      }
    }
  }

  // ---- all complete: the final names, none replacing a file
  std::vector<std::string> placed;
  auto undo = [&]() {
    for (const std::string& p : placed) ::unlink(p.c_str());
  };
  for (int k = 0; k < n; ++k) {
    SaveTarget& t = *out[static_cast<std::size_t>(k)];
    std::string& name = names[static_cast<std::size_t>(k)];
    int tries = 0;
    while (!t.commit_new(name)) {
      if (t.error() != EEXIST || ++tries > 1000) {
        undo();
        return 0;
      }
      // The name was taken after all: the next free number.
      chosen.insert(name);
      name = free_name(after(name, ext), ext, chosen);
      if (name.empty()) {
        undo();
        return 0;
      }
      chosen.insert(name);
    }
    placed.push_back(name);
  }
  model::NAMENARRAY = names;
  for (int k = 1; k <= n; ++k) model::ui().progress(k * 100 / n);
  return static_cast<uint8_t>(n);
}  // SPLITAUDIO_WAV

void SPLIT_STEREO_FILES(const std::string& P, const std::string& T) {
  int64_t free = SaveTarget::FREE_SPACE(P);
  if (free < 0) free = SaveTarget::FREE_SPACE(model::FOLDER_PART(P));
  if (free >= 0 && free < model::STEREOFILESPACE)
    model::FEHLERSAMMELN("Not enouth HD space on the current drive for this file: " + P);
  PREPARE_TARGET_FOLDERS(P, T, true);

  using model::ANF_SAVE_ZEIGER;
  if (ANF_SAVE_ZEIGER == nullptr) return;
  auto tail = [] { return ANF_SAVE_ZEIGER->LAST != nullptr ? ANF_SAVE_ZEIGER->LAST : ANF_SAVE_ZEIGER; };
  // The records appended for further channels are mono; the walk ends at
  // the last record of the list as it was.
  const AUDIOZEIGER last_before = tail();
  for (AUDIOZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) {
    if (f->MULTICHANNEL != 0 && f->TYP == "AUDIO") {
      model::PUMP();
      std::string name = model::FILE_NAME_PART(f->PFAD);
      model::ENTFERNE_ZEICHEN(name, '"');
      const std::string base = P + "/Audio Files/" + model::WITHOUT_EXTENSION(name) + "#1";
      model::NAMENARRAY.clear();
      const uint8_t n = STEPS().SPLITAUDIO_WAV(f, base);
      if (model::BreakFlag) return;
      if (n == 0 || model::NAMENARRAY.size() < n) {
        model::FEHLERSAMMELN("Cannot split stereo file " + f->PFAD);
      } else {
        // The record stands for channel 1 now; each further channel gets
        // a record of its own, chained through PARTNERID.
        f->PFAD = model::EXCHANGE_PATH(model::NAMENARRAY[0]);
        f->CHANNELS = 1;
        AUDIOZEIGER prev = f;
        for (int k = 2; k <= n; ++k) {
          ++model::SAVEDAUDIODATEIEN;
          const AUDIOZEIGER before = tail();
          int64_t id = before->ID + 1;
          uint8_t multichannel = 0;
          model::AUDIODATEI_NEU(ANF_SAVE_ZEIGER, model::NAMENARRAY[static_cast<std::size_t>(k - 1)], id,
                                multichannel, 0, "", "AUDIO", 0);
          const AUDIOZEIGER added = tail();
          if (added == before) break;
          model::SET_FILE_ID(added, before->ID + 1);
          prev->set_extra().PARTNERID = added->ID;
          prev = added;
        }
      }
    }
    if (f == last_before) break;
  }
}  // SPLIT_STEREO_FILES

}  // namespace audio
