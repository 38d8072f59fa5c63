// SPLITAUDIO_WAV, SPLIT_STEREO_FILES and the target folders of the save
// steps.
#include "audio/split.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

#include "audio/audio_io.h"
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

// Whether the chunks of the walk make a split, and how: empty, or why they
// do not. The walk takes the chunks in order: the fmt is replaced by the
// new header, the first data chunk of some size is split, the bext is
// generated anew with an iXML chunk behind it, iXML, UMID and ds64 are
// left out, every other chunk is copied unless it is empty; once bext and
// data are passed, a chunk over 4000 bytes ends the copying. A chunk that
// runs past the end of the file ends the walk (only the data may be short).
std::string make_plan(model::MediaSource& src, const WavWalk& w, Plan& plan) {
  if (!w.has_fmt) return "no fmt chunk";
  const FmtValues& f = w.fmt;
  if (f.channels == 0) return "no channels in the fmt chunk";
  if (f.channels > 255) return std::to_string(f.channels) + " channels, more than 255";
  if (f.align == 0) return "block align 0";
  if (f.align % f.channels != 0)
    return "block align " + std::to_string(f.align) + " is no whole sample for " + std::to_string(f.channels) +
           " channels";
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
      if (i < w.fmt_index) return "data chunk before the fmt chunk";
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
        return "read error in the bext chunk";
      plan.pieces.push_back({Piece::Kind::Bext, &ch});
      continue;
    }
    if (ch.size == 0) continue;
    if (seen_bext && plan.data != nullptr && ch.size > 4000) break;
    plan.pieces.push_back({Piece::Kind::Copy, &ch});
  }
  return plan.data != nullptr ? std::string() : "no data chunk with samples";
}

// The channel files' metadata chunks (bext and iXML) of channel k.
std::string metadata_of(const model::audioliste& rec, const Plan& plan, int k) {
  const std::string name = CHANNEL_NAME(rec.meta().TRACKNAMES, k);
  return GENERATED_BEXT(rec, k, name, plan.bext) +
         IXML_CHUNK(IXML_DOCUMENT(rec, IXML_STAMP(rec, plan.bext), k, name));
}

// A free name from wanted (a path with its extension) that none of the
// names chosen before has.
std::string free_name(const std::string& wanted, const std::string& ext, const std::set<std::string>& chosen) {
  std::string name = wanted;
  model::FINDEDATEINAMEN(name, ext, [&](const std::string& n) { return chosen.count(n) != 0; });
  return name;
}

// Why a write to the channel files failed.
std::string write_error(const std::vector<std::unique_ptr<SaveTarget>>& out, const std::string& folder) {
  for (const auto& t : out)
    if (t->error() != 0) return WITH_ERROR("write error in " + folder, t->error());
  return "write error in " + folder;
}

// What went wrong while the channel files were written.
enum class Fault { None, Read, Write };

// Copies n bytes of the source from offset into every channel file.
Fault copy_bytes(model::MediaSource& src, uint64_t offset, uint64_t n, std::vector<std::unique_ptr<SaveTarget>>& out,
                 std::string& buf) {
  while (n > 0) {
    const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(n, kSplitBlock));
    buf.resize(take);
    if (src.read_at(offset, buf.data(), take) != static_cast<int64_t>(take)) return Fault::Read;
    for (auto& t : out)
      if (!t->write(buf)) return Fault::Write;
    offset += take;
    n -= take;
  }
  return Fault::None;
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
Fault split_data(model::MediaSource& src, const Plan& plan, std::vector<std::unique_ptr<SaveTarget>>& out) {
  const std::size_t block_frames = std::max<std::size_t>(1, kSplitBlock / plan.align);
  std::string in;
  std::vector<std::string> channels(plan.channels);
  uint64_t offset = plan.data->body;
  uint64_t left = plan.frames;
  while (left > 0) {
    const std::size_t frames = static_cast<std::size_t>(std::min<uint64_t>(left, block_frames));
    const std::size_t bytes = frames * plan.align;
    in.resize(bytes);
    if (src.read_at(offset, in.data(), bytes) != static_cast<int64_t>(bytes)) return Fault::Read;
    deinterleave(in.data(), frames, plan.align, plan.width, channels);
    for (std::size_t c = 0; c < out.size(); ++c)
      if (!out[c]->write(channels[c])) return Fault::Write;
    offset += bytes;
    left -= frames;
    model::ui().progress(static_cast<int>((plan.frames - left) * 100 / plan.frames));
    model::PUMP();
  }
  return Fault::None;
}

}  // namespace

namespace {

// The channel files given up: their temporary files removed, and those
// that could not be removed (a folder made read-only meanwhile) named in
// the reason.
StepResult give_up(std::vector<std::unique_ptr<SaveTarget>>& out, const std::vector<std::string>& placed,
                   std::string reason) {
  std::vector<std::string> left;
  for (auto& t : out) {
    t->discard();
    if (!t->left_behind().empty()) left.push_back(t->left_behind());
  }
  for (const std::string& p : placed)
    if (::unlink(p.c_str()) != 0 && errno != ENOENT) left.push_back(p);
  if (!left.empty()) {
    reason += "; files that could not be removed:";
    for (const std::string& p : left) reason += " " + p;
  }
  return StepResult::failed(std::move(reason));
}

}  // namespace

StepResult SPLITAUDIO_WAV(AUDIOZEIGER file, const std::string& base_in) {
  if (file == nullptr) return StepResult::failed("no file");
  const std::string path = file->PFAD;
  std::unique_ptr<model::MediaSource> src;
  switch (model::media_files().open(path, src)) {
    case model::OpenResult::Ok: break;
    case model::OpenResult::Missing: return StepResult::failed("the file is missing");
    case model::OpenResult::Denied: return StepResult::failed("no access to the file");
    case model::OpenResult::Failed: return StepResult::failed("the file cannot be opened");
  }
  const std::string folder = model::FOLDER_PART(model::LOCAL_PATH(base_in));

  // A first bound before the walk: the channel files hold at least the
  // source's samples. The exact count of every file follows the plan.
  if (!HAS_ROOM(folder, src->size())) {
    model::FEHLERSAMMELN("Not enouth HD space on the current drive for this file: " + path);
    return StepResult::failed("not enough space on the drive");
  }
  WavWalk walk;
  if (!WALK_WAV(*src, walk)) return StepResult::failed("no RIFF or RF64 WAVE file");
  if (walk.form == WavForm::Rf64) model::FEHLERSAMMELN("Wav64/RF64 format in " + path);
  Plan plan;
  if (std::string why = make_plan(*src, walk, plan); !why.empty()) return StepResult::failed(why);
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
    if (data_size > 0xFFFFFFFFu || total - 8 > 0xFFFFFFFFu)
      return StepResult::failed("a channel file would be larger than a RIFF file can be (4 GB)");
    riff_sizes[static_cast<std::size_t>(k - 1)] = total - 8;
    all_files += total;
  }
  // Every channel file counts against the free space, not the source alone.
  if (!HAS_ROOM(folder, all_files)) {
    model::FEHLERSAMMELN("Not enouth HD space on the current drive for this file: " + path);
    return StepResult::failed("not enough space on the drive");
  }

  // ---- names, in channel order; a name chosen counts as taken. The base
  // is a path and stem, given with the source's extension or without it;
  // a stem's own dots stay.
  const std::string ext = EXTENSION_OF(path);
  const std::string base = model::LOCAL_PATH(base_in);
  const std::string wanted = !ext.empty() && model::ENDS_WITH_NOCASE(base, ext) ? base : base + ext;
  std::vector<std::string> names;
  std::set<std::string> chosen;
  for (int k = 0; k < n; ++k) {
    const std::string name = free_name(wanted, ext, chosen);
    if (chosen.count(name) != 0) return StepResult::failed("no free name for channel " + std::to_string(k + 1));
    chosen.insert(name);
    names.push_back(name);
  }

  // ---- the channel files, under temporary names
  std::vector<std::unique_ptr<SaveTarget>> out;
  const std::vector<std::string> none;
  for (int k = 0; k < n; ++k) {
    out.push_back(std::make_unique<SaveTarget>());
    if (!out.back()->open_new(folder)) {
      return give_up(out, none, WITH_ERROR("cannot create a file in " + folder, out.back()->error()));
    }
    if (!out.back()->write(FILE_HEADER(plan.fmt, static_cast<uint32_t>(riff_sizes[static_cast<std::size_t>(k)]))))
      return give_up(out, none, write_error(out, folder));
  }
  model::ui().status(0, "split 0 " + model::FILE_NAME_PART(path));
  std::string buf;
  static const char kPad = '\0';
  Fault fault = Fault::None;
  auto write_all = [&](std::string_view bytes) {
    for (auto& t : out)
      if (!t->write(bytes)) return Fault::Write;
    return Fault::None;
  };
  for (const Piece& p : plan.pieces) {
    if (fault != Fault::None) break;
    switch (p.kind) {
      case Piece::Kind::Data:
        fault = write_all(CHUNK_HEADER("data", static_cast<uint32_t>(data_size)));
        if (fault == Fault::None) fault = split_data(*src, plan, out);
        if (fault == Fault::None && (data_size & 1)) fault = write_all(std::string_view(&kPad, 1));
        break;
      case Piece::Kind::Bext:
        for (int k = 0; k < n && fault == Fault::None; ++k)
          if (!out[static_cast<std::size_t>(k)]->write(metadata_of(*file, plan, k + 1))) fault = Fault::Write;
        break;
      case Piece::Kind::Copy: {
        const Chunk& ch = *p.chunk;
        fault = write_all(CHUNK_HEADER(ch.id, static_cast<uint32_t>(ch.size)));
        if (fault == Fault::None) fault = copy_bytes(*src, ch.body, ch.size, out, buf);
        if (fault == Fault::None && (ch.size & 1)) fault = write_all(std::string_view(&kPad, 1));
        break;
      }
    }
  }
  if (fault == Fault::Read) return give_up(out, none, "read error in the file");
  if (fault == Fault::Write) return give_up(out, none, write_error(out, folder));

  // ---- all complete: the final names, none replacing a file
  std::vector<std::string> placed;
  for (int k = 0; k < n; ++k) {
    SaveTarget& t = *out[static_cast<std::size_t>(k)];
    std::string& name = names[static_cast<std::size_t>(k)];
    int tries = 0;
    while (!t.commit_new(name)) {
      const int err = t.error();
      if (err != EEXIST || ++tries > 1000) {
        if (err == EEXIST) return give_up(out, placed, "no free name for channel " + std::to_string(k + 1));
        return give_up(out, placed, WITH_ERROR("cannot write " + name, err));
      }
      // The name was taken after all: the next free number.
      name = free_name(name, ext, chosen);
      chosen.insert(name);
    }
    placed.push_back(name);
  }
  model::NAMENARRAY = names;
  for (int k = 1; k <= n; ++k) model::ui().progress(k * 100 / n);
  return StepResult::done(static_cast<uint8_t>(n));
}  // SPLITAUDIO_WAV

void SPLIT_STEREO_FILES(const std::string& P, const std::string& T) {
  using model::ANF_SAVE_ZEIGER;
  // The channel files of all the save's multichannel files together hold
  // at least their sources' bytes: a drive without that room is told so
  // at once, before any file is written, and nothing is split (file by
  // file, the drive would fill up only after many files were written).
  uint64_t needed = 0;
  for (AUDIOZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT)
    if (f->MULTICHANNEL != 0 && f->TYP == "AUDIO") needed += static_cast<uint64_t>(std::max<int64_t>(0, f->FILESIZE));
  if (!HAS_ROOM(P, std::max<uint64_t>(needed, static_cast<uint64_t>(std::max<int64_t>(0, model::STEREOFILESPACE))))) {
    model::FEHLERSAMMELN("Not enouth HD space on the current drive for this file: " + P);
    if (!HAS_ROOM(P, needed)) return;
  }
  PREPARE_TARGET_FOLDERS(P, T, true);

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
      // The whole stem with "#1" and the extension: a stem's own dots stay.
      const std::string stem = model::WITHOUT_EXTENSION(name);
      const std::string base = P + "/Audio Files/" + stem + "#1" + name.substr(stem.size());
      model::NAMENARRAY.clear();
      StepResult r = STEPS().SPLITAUDIO_WAV(f, base);
      if (model::BreakFlag) return;
      if (r.ok() && (r.files == 0 || model::NAMENARRAY.size() < r.files)) r = StepResult::failed("no channel files");
      const uint8_t n = r.files;
      if (!r.ok()) {
        model::FEHLERSAMMELN(r.told("Cannot split stereo file " + f->PFAD));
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
