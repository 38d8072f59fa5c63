// CLIPSPHASEINVERTING and the negated copy of one file.
#include "audio/phase_invert.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "audio/audio_io.h"
#include "audio/audio_steps.h"
#include "audio/split.h"
#include "model/dateinamen.h"
#include "model/id_index.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/registry.h"
#include "model/save_ledger.h"
#include "model/save_target.h"
#include "model/ui_port.h"

namespace audio {

// Makes a phase-inverted copy of the file behind each flagged clip on the selected tracks, and
// points that clip at the copy. CLIPSPHASEINVERTING walks the tracks, finds each clip's file
// record through an index built once, and hands it to INVERTIEREPHASE. That function checks the
// file against its load record, walks its RIFF chunks and sizes the copy before writing anything.
// It then streams the chunks into a SaveTarget and passes the data chunk through INVERT_SAMPLES
// block by block, using the kind SAMPLE_KIND chose from the fmt values. The assertion lets samples
// be copied into native integers and floats without swapping bytes.
static_assert(std::endian::native == std::endian::little, "samples are handled in the file's byte order");

using model::FEHLERSAMMELN;
using model::media::Chunk;

SampleKind SAMPLE_KIND(const WavWalk& w) {
  // The zero checks keep the division below from dividing by zero. The modulo check refuses an
  // align that is not a whole sample per channel: align 6 with 2 channels gives width 3
  // (Signed24), but align 5 with 2 channels is Unknown.
  if (!w.has_fmt || w.fmt.channels == 0 || w.fmt.align == 0 || w.fmt.align % w.fmt.channels != 0)
    return SampleKind::Unknown;
  const unsigned width = w.fmt.align / w.fmt.channels;
  // Tag 1 is chosen by container width, not by declared bits, so 20-bit samples in 3 bytes are
  // handled as Signed24.
  if (w.sample_tag == 1) {
    switch (width) {
      case 1: return SampleKind::Unsigned8;
      case 2: return SampleKind::Signed16;
      case 3: return SampleKind::Signed24;
      case 4: return SampleKind::Signed32;
      default: return SampleKind::Unknown;
    }
  }
  // Tag 3 is float; any other width falls through to Unknown.
  if (w.sample_tag == 3) {
    if (width == 4) return SampleKind::Float32;
    if (width == 8) return SampleKind::Float64;
  }
  return SampleKind::Unknown;
}

namespace {

// Returns 0 for Unknown, which makes INVERT_SAMPLES return without touching the block.
std::size_t width_of(SampleKind kind) {
  switch (kind) {
    case SampleKind::Unsigned8: return 1;
    case SampleKind::Signed16: return 2;
    case SampleKind::Signed24: return 3;
    case SampleKind::Signed32:
    case SampleKind::Float32: return 4;
    case SampleKind::Float64: return 8;
    case SampleKind::Unknown: break;
  }
  return 0;
}

template <class T>
void negate_ints(char* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, p += sizeof(T)) {
    T v;
    std::memcpy(&v, p, sizeof v);
    // Negating the minimum would overflow, so int16 -32768 becomes 32767. memcpy is used because p
    // need not be aligned for T.
    v = v == std::numeric_limits<T>::min() ? std::numeric_limits<T>::max() : static_cast<T>(-v);
    std::memcpy(p, &v, sizeof v);
  }
}

}  // namespace

void INVERT_SAMPLES(char* p, std::size_t bytes, SampleKind kind) {
  const std::size_t width = width_of(kind);
  if (width == 0) return;
  const std::size_t count = bytes / width;
  switch (kind) {
    case SampleKind::Unsigned8:
      for (std::size_t i = 0; i < count; ++i) {
        const auto u = static_cast<uint8_t>(p[i]);
        // Unsigned 8-bit audio is centred on 128, so 256 - u mirrors a sample about the centre:
        // 100 becomes 156 and 128 stays 128. For 0 the result 256 does not fit in a byte, so it
        // becomes 255.
        p[i] = static_cast<char>(u == 0 ? 255 : 256 - u);
      }
      break;
    case SampleKind::Signed16: negate_ints<int16_t>(p, count); break;
    case SampleKind::Signed24:
      for (std::size_t i = 0; i < count; ++i, p += 3) {
        const auto* b = reinterpret_cast<const uint8_t*>(p);
        // Builds the low 24 bits from the three little-endian bytes; the bytes 00 00 80 give
        // 0x800000.
        int32_t v = static_cast<int32_t>(b[0] | (b[1] << 8) | (static_cast<uint32_t>(b[2]) << 16));
        v = (v ^ 0x800000) - 0x800000;  // sign of bit 23
        // After sign extension, 0xFFFFFF is -1 and 0x800000 is -8388608. The latter has no
        // positive 24-bit counterpart, so it becomes 0x7FFFFF, as the wider integer kinds do.
        v = v == -0x800000 ? 0x7FFFFF : -v;
        // Only the low three bytes are stored; for a negative v they are its 24-bit two's
        // complement, so -1 writes FF FF FF.
        p[0] = static_cast<char>(v & 0xFF);
        p[1] = static_cast<char>((v >> 8) & 0xFF);
        p[2] = static_cast<char>((v >> 16) & 0xFF);
      }
      break;
    case SampleKind::Signed32: negate_ints<int32_t>(p, count); break;
    case SampleKind::Float32:
      // In little-endian order, the sign bit is the top bit of each sample's last byte; flipping
      // it negates the value exactly, zero included.
      for (std::size_t i = 0; i < count; ++i) p[i * 4 + 3] = static_cast<char>(p[i * 4 + 3] ^ 0x80);
      break;
    case SampleKind::Float64:
      for (std::size_t i = 0; i < count; ++i) p[i * 8 + 7] = static_cast<char>(p[i * 8 + 7] ^ 0x80);
      break;
    case SampleKind::Unknown: break;
  }
}

StepResult INVERTIEREPHASE(const std::string& source, std::string& name, const model::audioliste* loaded) {
  // ---- the name: the source's, with "_Inv" before the extension
  const std::string file = model::FILE_NAME_PART(source);
  const std::string ext = EXTENSION_OF(file);
  // On entry name holds only the target folder; it is kept here because name is overwritten with
  // the copy's full path.
  const std::string folder = name;
  // The whole name is given, extension and all: a stem's own dots stay.
  name = folder + model::WITHOUT_EXTENSION(file) + "_Inv" + ext;
  model::FINDEDATEINAMEN(name, ext);

  // The file as the load measured it first, then its form.
  SourceFile src;
  if (loaded != nullptr) {
    if (StepResult opened = OPEN_AS_LOADED(*loaded, src, source); !opened.ok()) return opened;
  } else if (!src.open(source)) {
    return StepResult::broke(WITH_ERROR("the file cannot be opened", src.error()));
  }
  // Room is checked against the source's whole size, on the drive of the target folder, before the
  // form is read.
  if (std::string why = NO_ROOM(model::FOLDER_PART(name), src.size()); !why.empty()) {
    FEHLERSAMMELN("Not enouth HD space on the current drive for this file: " + source);
    return StepResult::broke(why);
  }
  WavWalk walk;
  // Only the plain RIFF form is accepted; an RF64 walk is refused as failed, not broken.
  if (!WALK_WAV(src, walk) || walk.form != WavForm::Riff) return StepResult::failed("no RIFF WAVE file");
  if (!walk.has_fmt) {
    FEHLERSAMMELN("no FMT chunk in file: " + source);
    return StepResult::failed("no fmt chunk");
  }
  const SampleKind kind = SAMPLE_KIND(walk);
  if (kind == SampleKind::Unknown)
    return StepResult::failed("samples of format " + std::to_string(walk.sample_tag) + " in " +
                              std::to_string(walk.fmt.bits) + " bits cannot be inverted");

  // ---- the copy's size: every chunk whole, the UMID left out
  uint64_t total = 12;
  // The starting 12 counts the RIFF id, size and WAVE tag. Each kept chunk adds its 8-byte header,
  // its body and a pad byte when the size is odd, so a 5-byte chunk adds 14.
  for (const Chunk& ch : walk.chunks) {
    // A chunk declared longer than the file holds, or an id containing NUL, refuses the file
    // before anything is written.
    if (ch.avail < ch.size || ch.id.find('\0') != std::string::npos) {
      FEHLERSAMMELN("invert error in file: " + source);
      return StepResult::failed("a chunk runs past the end of the file");
    }
    if (IS_CHUNK(ch, "UMID")) continue;
    total += 8 + ch.size + (ch.size & 1);
  }
  // The RIFF size field holds total - 8 in 32 bits, so the total is capped before the output is
  // opened.
  if (total > kMaxRiffFile) return StepResult::failed("the copy would be larger than a RIFF file can be (4 GB)");

  model::SaveTarget out;
  if (!out.open_new(model::FOLDER_PART(name)))
    return StepResult::broke(WITH_ERROR("cannot create a file in " + model::FOLDER_PART(name), out.error()));
  static const char kPad = '\0';
  std::string head = "RIFF";
  PUT32(head, static_cast<uint32_t>(total - 8));
  head += "WAVE";
  bool ok = out.write(head);
  // Each block is a whole number of frames, at least one: with align 6 it is the largest multiple
  // of 6 not above kStreamBlock. A buffer therefore never splits a sample, and only the last take
  // may be shorter.
  const std::size_t block = std::max<std::size_t>(1, kStreamBlock / walk.fmt.align) * walk.fmt.align;
  std::string buf;
  for (const Chunk& ch : walk.chunks) {
    if (!ok) break;
    if (IS_CHUNK(ch, "UMID")) continue;
    // The source's id and size are kept, since negating samples in place leaves the data's length
    // unchanged.
    ok = out.write(CHUNK_HEADER(ch.id, static_cast<uint32_t>(ch.size)));
    if (ok && IS_CHUNK(ch, "DATA")) {
      for (uint64_t at = 0; ok && at < ch.size;) {
        const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(block, ch.size - at));
        buf.resize(take);
        if (src.read_at(ch.body + at, buf.data(), take) != static_cast<int64_t>(take)) {
          FEHLERSAMMELN("Error InvPh-01 in File: " + source);
          return StepResult::broke("read error in the data");
        }
        INVERT_SAMPLES(buf.data(), take, kind);
        ok = out.write(buf);
        at += take;
        model::PUMP();
      }
    } else if (ok) {
      ok = out.copy_from(src.fd(), ch.body, ch.size);
    }
    // One zero byte follows each odd-sized chunk so the next one starts on an even offset; this
    // matches the pad counted into total.
    if (ok && (ch.size & 1)) ok = out.write(std::string_view(&kPad, 1));
  }
  if (!ok) return StepResult::broke(WITH_ERROR("write error in " + model::FOLDER_PART(name), out.error()));
  // What was read is the file the load measured, whole.
  if (loaded != nullptr)
    if (StepResult read = AS_LOADED(*loaded, src, SourceAt::Now); !read.ok()) return read;
  if (!PLACE_NEW_FILE(out, name)) return StepResult::broke(WITH_ERROR("cannot write " + name, out.error()));
  return StepResult::done(1);
}  // INVERTIEREPHASE

void CLIPSPHASEINVERTING(const std::string& P, const std::string& T) {
  // The false argument means a folder that cannot be made is not reported here.
  PREPARE_TARGET_FOLDERS(P, T, false);
  const std::string folder = P + "/Audio Files/";
  int count = 0;
  // The loaded files by number, made at the first flagged clip (the copies
  // this step registers are never looked up: their clips are done).
  std::optional<model::MediaIdIndex> files;
  for (model::TRACKZEIGER t = model::ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (t->SELECTED == 0) continue;
    for (model::EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (c->PHASEINVERT == 0) continue;
      if (!files) files.emplace(model::ANFANG_DATEI_ZEIGER, &model::audioliste::ID);
      ++count;
      model::ui().status(0, "...invert phase of file " + model::FILE_NAME_PART(c->PFAD));
      // Shows progress as clips done over PHASENINVERTED.
      model::ui().status(2, std::to_string(count) + "/" + std::to_string(model::PHASENINVERTED));
      model::ui().progress(model::PROGRESS_PERCENT(count, model::PHASENINVERTED));
      model::PUMP();

      // Picture and sound files may be numbered apart: the clip's file is
      // the one of its kind, never a picture file of the same number.
      const model::AUDIOZEIGER f = files->find_of_kind(c->DATEIID, c->TYP == "VIDEO");
      // A missing record logs this message and the offline one below, then the clip is skipped.
      if (f == nullptr) FEHLERSAMMELN("Error! No Audio found, File not phase inverted: " + c->PFAD);
      if (f == nullptr || f->OFFLINE != 0) {
        FEHLERSAMMELN("File is offline! File not phase inverted:" + c->PFAD + " at " + MESSAGE_TC(c->PLAYIN));
        continue;
      }
      std::string name = folder;
      if (const StepResult r = INVERTIEREPHASE(f->PFAD, name, f); !r.ok()) {
        // A broken result ends the whole step at once; a failed one is only logged, and the next
        // clip is tried.
        if (r.broken) {
          // The file system failed the copy (the file gone or changed
          // since the load, a read or a write that failed, no room): the
          // save cannot go on without it.
          model::MEDIA_FAULT(r.told("Error! File not phase inverted:" + c->PFAD));
          return;
        }
        FEHLERSAMMELN(r.told("Error! File not phase inverted:" + c->PFAD));
        continue;
      }
      FEHLERSAMMELN("Checked! File phase inverted: " + c->PFAD);
      std::string path = model::EXCHANGE_PATH(name);
      int64_t id = 0;
      uint8_t multichannel = 0;
      int64_t sourceoffset = 0;
      // Registers the copy's exchange path in the file list with the clip's record range, and
      // gives back the id the clip then takes.
      model::PROOF_EXIST(model::ANFANG_DATEI_ZEIGER, path, id, multichannel, sourceoffset, c->RECIN, c->RECOUT,
                         "AUDIO", 0);
      c->DATEIID = id;
      c->PFAD = path;
      c->NAME += "_PhaseInv";
      // Clearing the flag makes a later pass over the tracks skip this clip, so it is not inverted
      // twice.
      c->PHASEINVERT = 0;
      ++model::SAVEDAUDIODATEIEN;
    }
  }
}  // CLIPSPHASEINVERTING

}  // namespace audio
