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
#include "model/save_ledger.h"
#include "model/saveliste.h"
#include "model/save_target.h"
#include "model/ui_port.h"
#include "model/wav_forms.h"
#include "model/zeile.h"

namespace audio {

using model::AUDIOZEIGER;
using model::SaveTarget;
using model::media::Chunk;

void PREPARE_TARGET_FOLDERS(const std::string& P, const std::string& T, bool report) {
  // A folder the save makes here goes again when the save does not end
  // as done, or ends with it empty.
  auto make = [&](const std::string& folder, const std::string& name) {
    if (!model::MAKE_SAVE_FOLDER(folder) && report) model::FEHLERSAMMELN("Cannot create the directory " + name);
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
  const Chunk* bext = nullptr;  // the source's bext chunk
  std::string bext_head;        // its payload up to the time reference
};

// The bytes of a bext payload that the channel files' iXML looks at (up to
// the end of the time reference).
constexpr std::size_t kBextHead = 346;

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
  // A compressed form codes many frames of all channels in each block: no
  // channel's samples stand apart to be taken out.
  if (model::COMPRESSED_FORM(w.sample_tag)) return model::COMPRESSED_SOUND(w.sample_tag);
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
      plan.bext = &ch;
      plan.bext_head.resize(static_cast<std::size_t>(std::min<uint64_t>(ch.size, kBextHead)));
      if (src.read_at(ch.body, plan.bext_head.data(), plan.bext_head.size()) !=
          static_cast<int64_t>(plan.bext_head.size()))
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

// The iXML chunk of channel k.
std::string ixml_of(const model::audioliste& rec, const Plan& plan, int k) {
  return IXML_CHUNK(IXML_DOCUMENT(rec, IXML_STAMP(rec, plan.bext_head), k, CHANNEL_NAME(rec.meta().TRACKNAMES, k)));
}

// The channel files' metadata chunks (bext and iXML) of channel k, from
// the source's whole bext payload.
std::string metadata_of(const model::audioliste& rec, const Plan& plan, const std::string& bext, int k) {
  return GENERATED_BEXT(rec, k, CHANNEL_NAME(rec.meta().TRACKNAMES, k), bext) + ixml_of(rec, plan, k);
}

// The RIFF sizes of the channel files and the bytes of them all, counted
// without making their metadata (a large bext times many channels is
// counted in no time); why not when a file would pass what RIFF holds.
std::string channel_sizes(const model::audioliste& rec, const Plan& plan, std::vector<uint64_t>& riff_sizes,
                          uint64_t& all) {
  const uint64_t data_size = plan.frames * plan.width;
  riff_sizes.assign(plan.channels, 0);
  all = 0;
  for (int k = 1; k <= plan.channels; ++k) {
    uint64_t total = 36;
    for (const Piece& p : plan.pieces) {
      switch (p.kind) {
        case Piece::Kind::Data: total += 8 + data_size + (data_size & 1); break;
        case Piece::Kind::Bext: total += GENERATED_BEXT_SIZE(p.chunk->size) + ixml_of(rec, plan, k).size(); break;
        case Piece::Kind::Copy: total += 8 + p.chunk->size + (p.chunk->size & 1); break;
      }
    }
    if (data_size > 0xFFFFFFFFu || total - 8 > 0xFFFFFFFFu)
      return "a channel file would be larger than a RIFF file can be (4 GB)";
    riff_sizes[static_cast<std::size_t>(k - 1)] = total - 8;
    all += total;
  }
  return {};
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

// The memory a split works in: the source block and the channel blocks,
// made once per split and never cleared (every byte is read or written
// before it is used). Small enough to stay in the processor's cache
// between the read, the de-interleaving and the writes.
struct Blocks {
  explicit Blocks(const Plan& plan)
      : frames((kSplitBlock + plan.align - 1) / plan.align),
        in(new char[frames * plan.align]),
        channels(new char[frames * plan.align]) {}
  std::size_t frames;                // source frames in a block
  std::unique_ptr<char[]> in;        // frames * align bytes of the source
  std::unique_ptr<char[]> channels;  // frames * width bytes per channel, one after another
};

// Copies n bytes of the source from offset into every channel file,
// through the source block.
Fault copy_bytes(model::MediaSource& src, uint64_t offset, uint64_t n, std::vector<std::unique_ptr<SaveTarget>>& out,
                 char* block, std::size_t block_size) {
  while (n > 0) {
    const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(n, block_size));
    if (src.read_at(offset, block, take) != static_cast<int64_t>(take)) return Fault::Read;
    for (auto& t : out)
      if (!t->write(std::string_view(block, take))) return Fault::Write;
    offset += take;
    n -= take;
  }
  return Fault::None;
}

// One sample of W bytes from each frame into the channel's block (the
// blocks of the channels follow one another, stride bytes apart).
template <std::size_t W>
void deinterleave_fixed(const char* in, std::size_t frames, std::size_t align, std::size_t channels, char* out,
                        std::size_t stride) {
  for (std::size_t c = 0; c < channels; ++c) {
    char* o = out + c * stride;
    const char* p = in + c * W;
    for (std::size_t f = 0; f < frames; ++f, o += W, p += align) std::memcpy(o, p, W);
  }
}

void deinterleave(const char* in, std::size_t frames, std::size_t align, std::size_t width, std::size_t channels,
                  char* out, std::size_t stride) {
  switch (width) {
    case 1: return deinterleave_fixed<1>(in, frames, align, channels, out, stride);
    case 2: return deinterleave_fixed<2>(in, frames, align, channels, out, stride);
    case 3: return deinterleave_fixed<3>(in, frames, align, channels, out, stride);
    case 4: return deinterleave_fixed<4>(in, frames, align, channels, out, stride);
    case 8: return deinterleave_fixed<8>(in, frames, align, channels, out, stride);
    default:
      for (std::size_t c = 0; c < channels; ++c) {
        char* o = out + c * stride;
        const char* p = in + c * width;
        for (std::size_t f = 0; f < frames; ++f, o += width, p += align) std::memcpy(o, p, width);
      }
  }
}

// Splits the data chunk block by block into the channel files.
Fault split_data(model::MediaSource& src, const Plan& plan, Blocks& blocks,
                 std::vector<std::unique_ptr<SaveTarget>>& out) {
  const std::size_t stride = blocks.frames * plan.width;
  uint64_t offset = plan.data->body;
  uint64_t left = plan.frames;
  while (left > 0) {
    const std::size_t frames = static_cast<std::size_t>(std::min<uint64_t>(left, blocks.frames));
    const std::size_t bytes = frames * plan.align;
    if (src.read_at(offset, blocks.in.get(), bytes) != static_cast<int64_t>(bytes)) return Fault::Read;
    deinterleave(blocks.in.get(), frames, plan.align, plan.width, out.size(), blocks.channels.get(), stride);
    for (std::size_t c = 0; c < out.size(); ++c)
      if (!out[c]->write(std::string_view(blocks.channels.get() + c * stride, frames * plan.width)))
        return Fault::Write;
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
// the reason. broken: the file system failed the split.
StepResult give_up(std::vector<std::unique_ptr<SaveTarget>>& out, const std::vector<std::string>& placed,
                   std::string reason, bool broken) {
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
  return broken ? StepResult::broke(std::move(reason)) : StepResult::failed(std::move(reason));
}

}  // namespace

namespace {

// A split made ready: the source open, its plan, the channel files' sizes.
struct Prepared {
  std::unique_ptr<model::MediaSource> src;
  WavWalk walk;
  Plan plan;
  std::vector<uint64_t> riff_sizes;
  uint64_t all = 0;  // bytes of every channel file
};

// Opens the record's file and plans its split; why not otherwise (broken
// when the file system is why: the file gone or shorter than at the load).
StepResult prepare(const model::audioliste& rec, Prepared& p) {
  if (StepResult opened = OPEN_AS_LOADED(rec, p.src); !opened.ok()) return opened;
  if (!WALK_WAV(*p.src, p.walk)) return StepResult::failed("no RIFF or RF64 WAVE file");
  if (std::string why = make_plan(*p.src, p.walk, p.plan); !why.empty()) return StepResult::failed(why);
  if (std::string why = channel_sizes(rec, p.plan, p.riff_sizes, p.all); !why.empty())
    return StepResult::failed(why);
  return StepResult::done(static_cast<uint8_t>(p.plan.channels));
}

}  // namespace

StepResult SPLIT_BYTES(const model::audioliste& rec, uint64_t& bytes) {
  bytes = 0;
  Prepared p;
  StepResult r = prepare(rec, p);
  if (r.ok()) bytes = p.all;
  return r;
}

StepResult SPLITAUDIO_WAV(AUDIOZEIGER file, const std::string& base_in) {
  if (file == nullptr) return StepResult::failed("no file");
  const std::string path = file->PFAD;
  Prepared prepared;
  if (StepResult r = prepare(*file, prepared); !r.ok()) return r;
  model::MediaSource* src = prepared.src.get();
  const Plan& plan = prepared.plan;
  const std::vector<uint64_t>& riff_sizes = prepared.riff_sizes;
  if (prepared.walk.form == WavForm::Rf64) model::FEHLERSAMMELN("Wav64/RF64 format in " + path);
  const int n = plan.channels;
  const uint64_t data_size = plan.frames * plan.width;

  // Every channel file counts against the free space, each with its own
  // metadata, not the source alone.
  const std::string folder = model::FOLDER_PART(model::LOCAL_PATH(base_in));
  if (std::string why = NO_ROOM(folder, prepared.all); !why.empty()) {
    model::FEHLERSAMMELN("Not enouth HD space on the current drive for this file: " + path);
    return StepResult::broke(why);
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
      return give_up(out, none, WITH_ERROR("cannot create a file in " + folder, out.back()->error()), true);
    }
    if (!out.back()->write(FILE_HEADER(plan.fmt, static_cast<uint32_t>(riff_sizes[static_cast<std::size_t>(k)]))))
      return give_up(out, none, write_error(out, folder), true);
  }
  model::ui().status(0, "split 0 " + model::FILE_NAME_PART(path));
  Blocks blocks(plan);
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
        if (fault == Fault::None) fault = split_data(*src, plan, blocks, out);
        if (fault == Fault::None && (data_size & 1)) fault = write_all(std::string_view(&kPad, 1));
        break;
      case Piece::Kind::Bext: {
        std::string bext(static_cast<std::size_t>(p.chunk->size), '\0');
        if (src->read_at(p.chunk->body, bext.data(), bext.size()) != static_cast<int64_t>(bext.size())) {
          fault = Fault::Read;
          break;
        }
        for (int k = 0; k < n && fault == Fault::None; ++k)
          if (!out[static_cast<std::size_t>(k)]->write(metadata_of(*file, plan, bext, k + 1))) fault = Fault::Write;
        break;
      }
      case Piece::Kind::Copy: {
        const Chunk& ch = *p.chunk;
        fault = write_all(CHUNK_HEADER(ch.id, static_cast<uint32_t>(ch.size)));
        if (fault == Fault::None) fault = copy_bytes(*src, ch.body, ch.size, out, blocks.in.get(), blocks.frames * plan.align);
        if (fault == Fault::None && (ch.size & 1)) fault = write_all(std::string_view(&kPad, 1));
        break;
      }
    }
  }
  if (fault == Fault::Read) return give_up(out, none, "read error in the file", true);
  if (fault == Fault::Write) return give_up(out, none, write_error(out, folder), true);
  // What was read is the file the load measured, whole: one cut, grown or
  // written to meanwhile gave channel files of mixed samples.
  if (StepResult read = AS_LOADED(*file, *src, SourceAt::Now); !read.ok()) return give_up(out, none, read.reason, true);

  // ---- all complete: the final names, none replacing a file
  std::vector<std::string> placed;
  for (int k = 0; k < n; ++k) {
    SaveTarget& t = *out[static_cast<std::size_t>(k)];
    std::string& name = names[static_cast<std::size_t>(k)];
    int tries = 0;
    while (!t.commit_new(name)) {
      const int err = t.error();
      if (err != EEXIST || ++tries > 1000) {
        if (err == EEXIST) return give_up(out, placed, "no free name for channel " + std::to_string(k + 1), false);
        return give_up(out, placed, WITH_ERROR("cannot write " + name, err), true);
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

bool SPLIT_MADE(StepResult r, const std::string& path, bool takes) {
  if (r.ok() && (r.files == 0 || model::NAMENARRAY.size() < r.files)) r = StepResult::failed("no channel files");
  if (r.ok()) return true;
  if (takes || r.broken) STEP_FAULT(r, "Cannot split stereo file " + path, SPLIT_WAY_ON);
  else model::FEHLERSAMMELN(r.told("Cannot split stereo file " + path));
  return false;
}

void SPLIT_STEREO_FILES(const std::string& P, const std::string& T) {
  using model::ANF_SAVE_ZEIGER;
  using model::SAVEZEIGER;
  auto poly = [](SAVEZEIGER f) { return f->MULTICHANNEL != 0 && f->TYP == "AUDIO"; };
  auto takes = [](SAVEZEIGER f) { return SPLIT_TAKES(f->FORMAT, f->OFFLINE() != 0); };
  // Before any file is written: every file to split is still there as the
  // load saw it, the split can divide it, and the drive holds all the
  // channel files together, each counted with its headers, bext and iXML.
  // Otherwise nothing is split and the save fails, naming each file and
  // why: a file left whole would be played undivided by a session that
  // asked for mono files (the save ended as done so), and file by file the
  // drive would fill up only after many files were written.
  std::vector<SAVEZEIGER> taken;
  for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT)
    if (poly(f) && takes(f)) taken.push_back(f);
  const auto bytes_of = [](const model::saveliste& r, uint64_t& bytes) { return SPLIT_BYTES(r.as_file(), bytes); };
  if (!FITS_BEFORE_ANY_FILE(taken, bytes_of, P, "Cannot split stereo file ",
                            "Not enouth HD space on the current drive for this file: " + P, "to split",
                            SPLIT_WAY_ON))
    return;
  PREPARE_TARGET_FOLDERS(P, T, true);

  if (ANF_SAVE_ZEIGER == nullptr) return;
  auto tail = [] { return ANF_SAVE_ZEIGER->LAST != nullptr ? ANF_SAVE_ZEIGER->LAST : ANF_SAVE_ZEIGER; };
  // The records appended for further channels are mono; the walk ends at
  // the last record of the list as it was.
  const SAVEZEIGER last_before = tail();
  for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) {
    if (poly(f)) {
      model::PUMP();
      std::string name = model::FILE_NAME_PART(f->PFAD);
      model::ENTFERNE_ZEICHEN(name, '"');
      // The whole stem with "#1" and the extension: a stem's own dots stay.
      const std::string stem = model::WITHOUT_EXTENSION(name);
      const std::string base = P + "/Audio Files/" + stem + "#1" + name.substr(stem.size());
      model::NAMENARRAY.clear();
      // The step reads the file as the save has it, in a working copy.
      model::audioliste work = f->as_file();
      const StepResult r = STEPS().SPLITAUDIO_WAV(&work, base);
      f->take_step_fields(work);
      if (model::BreakFlag) return;
      // A file the split takes and cannot divide ends it here: the save
      // cannot go on without its channels.
      if (!SPLIT_MADE(r, f->PFAD, takes(f))) {
        if (model::MEDIA_FAULTED()) return;
      } else {
        const uint8_t n = r.files;
        // The record stands for channel 1 now; each further channel gets
        // a record of its own, chained through PARTNERID. It measures its
        // new file, so that a later step finds it as long as it is.
        f->PFAD = model::EXCHANGE_PATH(model::NAMENARRAY[0]);
        f->CHANNELS = 1;
        STAMP_FILE(*f, model::NAMENARRAY[0]);
        if (f->STAMP.known()) f->FILESIZE = f->STAMP.bytes;
        SAVEZEIGER prev = f;
        for (int k = 2; k <= n; ++k) {
          ++model::SAVEDAUDIODATEIEN;
          const SAVEZEIGER before = tail();
          int64_t id = before->ID + 1;
          uint8_t multichannel = 0;
          // The channel file gets a file record of the save's own, which
          // its save record refers to.
          const SAVEZEIGER added =
              model::SAVE_FILE_NEU(model::NAMENARRAY[static_cast<std::size_t>(k - 1)], id, multichannel, "AUDIO");
          if (added == nullptr) break;
          added->ID = before->ID + 1;
          prev->set_extra().PARTNERID = added->ID;
          prev = added;
        }
      }
    }
    if (f == last_before) break;
  }
}  // SPLIT_STEREO_FILES

}  // namespace audio
