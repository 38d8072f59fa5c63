// CONVERTFILE and CONVERTFILES: copies of WAV files at the project's bit
// depth.
//
// The copy is a new RIFF file: the 36-byte header with the target depth,
// then the source's chunks in their order, the data chunk converted block
// by block (never held whole), fmt, UMID and ds64 left out (the copy is no
// RF64 file) and every other chunk copied. The file is written under a
// hidden temporary name and takes its name only when it is complete, so a
// failure, a Stop or a cancel leaves no file and no file is ever replaced.
//
// Globals written: the save records' PFAD, BITS, FILESIZE and volume
// fields, ZIELDATEINAME, the message list, the status bar and the progress
// bar. Read: ANF_SAVE_ZEIGER, PROJECT_BITRATE, BITWEITE, BreakFlag.
#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_io.h"
#include "audio/audio_steps.h"
#include "audio/convert.h"
#include "audio/media_copy.h"
#include "audio/sample_convert.h"
#include "audio/split.h"
#include "audio/wav_layout.h"
#include "model/dateinamen.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/placeholder.h"
#include "model/platform.h"
#include "model/registry.h"
#include "model/save_ledger.h"
#include "model/save_target.h"
#include "model/ui_port.h"
#include "model/wav_forms.h"

namespace audio {

using model::AUDIOZEIGER;
using model::SaveTarget;
using model::media::Chunk;

namespace {

// The source chunks the copy takes, in order; data is the one converted.
struct CopyPlan {
  std::vector<const Chunk*> chunks;
  const Chunk* data = nullptr;
  uint64_t frames = 0;
  uint64_t data_size = 0;  // of the copy
  uint64_t riff_size = 0;  // of the copy
};

// fmt, UMID and ds64 are left out, the first data chunk behind the fmt is
// converted (a further one would not match the new fmt and is left out),
// every other chunk is copied. A chunk that runs past the end of the file
// ends the walk; only the data may be short (its whole frames are taken).
bool plan_copy(const WavWalk& w, std::size_t src_align, std::size_t out_align, CopyPlan& plan) {
  uint64_t total = 36;
  for (std::size_t i = 0; i < w.chunks.size(); ++i) {
    const Chunk& ch = w.chunks[i];
    const std::string up = model::media::UPPER(ch.id);
    if (up == "DATA") {
      if (plan.data != nullptr || i < w.fmt_index) continue;
      plan.data = &ch;
      plan.frames = std::min(ch.size, ch.avail) / src_align;
      plan.data_size = plan.frames * out_align;
      plan.chunks.push_back(&ch);
      total += 8 + plan.data_size + (plan.data_size & 1);
      continue;
    }
    if (ch.avail < ch.size) break;
    if (up == "FMT " || up == "UMID" || up == "DS64") continue;
    plan.chunks.push_back(&ch);
    total += 8 + ch.size + (ch.size & 1);
  }
  plan.riff_size = total - 8;
  return plan.data != nullptr && plan.data_size <= 0xFFFFFFFFu && plan.riff_size <= 0xFFFFFFFFu;
}

}  // namespace

std::string NOT_CONVERTED_FORM(const model::saveliste& rec) {
  if (rec.FORMAT == 2) return "AIFF";
  // A WAV file's form as the load found it (0 where no form was read).
  if (rec.FORMAT != 1 || rec.FORMATTAG == 0 || rec.FORMATTAG == 1 || rec.FORMATTAG == 3) return {};
  return model::FORM_NAME(static_cast<uint16_t>(rec.FORMATTAG));
}

bool NAME_NEW_FILE(SaveTarget& file, std::string& name) {
  for (int tries = 0; !file.commit_new(name); ++tries) {
    if (file.error() != EEXIST || tries > 1000) return false;
    model::FINDEDATEINAMEN(name, ".wav");
  }
  return true;
}

namespace {

// A conversion made ready: the source open, its converter and the plan of
// the copy.
struct Prepared {
  std::unique_ptr<model::MediaSource> src;
  WavWalk walk;
  SampleConverter convert = nullptr;
  FmtValues out_fmt;
  CopyPlan plan;
};

// Opens the record's file and plans its copy at bits; why not otherwise
// (broken when the file system is why: the file gone or shorter than at
// the load).
StepResult prepare(const model::audioliste& rec, int32_t bits, Prepared& p) {
  if (StepResult opened = OPEN_AS_LOADED(rec, p.src); !opened.ok()) return opened;
  if (!WALK_WAV(*p.src, p.walk)) return StepResult::failed("no RIFF or RF64 WAVE file");
  if (!p.walk.has_fmt) return StepResult::failed("no fmt chunk");
  const FmtValues& f = p.walk.fmt;
  if (f.channels == 0 || f.align == 0 || f.align % f.channels != 0)
    return StepResult::failed("a bad fmt chunk (" + std::to_string(f.channels) + " channels, block align " +
                              std::to_string(f.align) + ")");
  const std::size_t width = f.align / f.channels;
  if (model::COMPRESSED_FORM(p.walk.sample_tag)) return StepResult::failed(model::COMPRESSED_SOUND(p.walk.sample_tag));
  p.convert = FIND_CONVERTER({p.walk.sample_tag, static_cast<uint16_t>(width), f.bits}, bits);
  if (p.convert == nullptr)
    return StepResult::failed("samples of a format that is not converted (" + model::FORM_NAME(p.walk.sample_tag) +
                              ", " + std::to_string(f.bits) + " bits)");
  const std::size_t target = static_cast<std::size_t>(bits) / 8;
  p.out_fmt.tag = 1;
  p.out_fmt.channels = f.channels;
  p.out_fmt.rate = f.rate;
  p.out_fmt.bits = static_cast<uint16_t>(bits);
  p.out_fmt.align = static_cast<uint16_t>(target * f.channels);
  p.out_fmt.byte_rate = static_cast<uint32_t>(uint64_t{f.rate} * target * f.channels);
  if (!plan_copy(p.walk, f.align, p.out_fmt.align, p.plan))
    return StepResult::failed("no data chunk, or a copy larger than a RIFF file can be (4 GB)");
  return StepResult::done(1);
}

}  // namespace

StepResult CONVERT_BYTES(const model::audioliste& rec, int32_t bits, uint64_t& bytes) {
  bytes = 0;
  Prepared p;
  StepResult r = prepare(rec, bits, p);
  if (r.ok()) bytes = p.plan.riff_size + 8;
  return r;
}

bool CONVERTFILE(AUDIOZEIGER file, std::string& name, int32_t bits) {
  if (file == nullptr) return false;
  const std::string path = file->PFAD;
  // A failure of the file system ends the save: the copy cannot be made.
  // The step's own message names the source; the save's end says why.
  auto broke = [&path](const std::string& why) {
    model::NOTE_MEDIA_FAULT("Cannot convert this file " + path + ": " + why);
    return false;
  };
  Prepared prepared;
  if (const StepResult r = prepare(*file, bits, prepared); !r.ok()) {
    if (r.broken) model::FEHLERSAMMELN("Cannot convert this file " + path + ": " + r.reason);
    return r.broken ? broke(r.reason) : false;
  }
  model::MediaSource* src = prepared.src.get();
  const WavWalk& walk = prepared.walk;
  const FmtValues& f = walk.fmt;
  const FmtValues& out_fmt = prepared.out_fmt;
  const CopyPlan& plan = prepared.plan;
  const SampleConverter convert = prepared.convert;
  name = model::LOCAL_PATH(name);
  const std::string folder = model::FOLDER_PART(name);
  if (std::string why = NO_ROOM(folder, plan.riff_size + 8); !why.empty()) {
    model::FEHLERSAMMELN("Not enouth HD space on the current drive for this file: " + path);
    return broke(why);
  }
  model::ui().status(0, "convert file: " + path);
  if (walk.form == WavForm::Rf64) model::FEHLERSAMMELN("Wav64/RF64 format in " + path);

  // ---- the copy, under a temporary name
  model::FINDEDATEINAMEN(name, ".wav");
  SaveTarget out;
  if (!out.open_new(folder) || !out.write(FILE_HEADER(out_fmt, static_cast<uint32_t>(plan.riff_size)))) {
    model::FEHLERSAMMELN("cannot write " + name);
    return broke(WITH_ERROR("cannot write " + name, out.error()));
  }
  static const char kPad = '\0';
  std::string in, conv;
  for (const Chunk* ch : plan.chunks) {
    if (ch == plan.data) {
      if (!out.write(CHUNK_HEADER("data", static_cast<uint32_t>(plan.data_size)))) break;
      const uint64_t block_frames = std::max<uint64_t>(1, kConvertBlock / f.align);
      uint64_t offset = ch->body;
      uint64_t done = 0;
      while (done < plan.frames) {
        const std::size_t frames = static_cast<std::size_t>(std::min(block_frames, plan.frames - done));
        in.resize(frames * f.align);
        conv.resize(frames * out_fmt.align);
        if (src->read_at(offset, in.data(), in.size()) != static_cast<int64_t>(in.size())) {
          model::FEHLERSAMMELN("Error while converting 0 " + path + " " + std::to_string(out.out().bytes_written()) +
                               " " + std::to_string(ch->size + 8));
          return broke("the file could not be read to its end");
        }
        convert(reinterpret_cast<const unsigned char*>(in.data()), reinterpret_cast<unsigned char*>(conv.data()),
                frames * f.channels);
        if (!out.write(conv)) break;
        offset += in.size();
        done += frames;
        model::ui().progress(model::PROGRESS_PERCENT(static_cast<int64_t>(done), static_cast<int64_t>(plan.frames)));
        model::PUMP();
        if (model::BreakFlag) return false;
      }
      if (plan.data_size & 1) out.write(std::string_view(&kPad, 1));
      continue;
    }
    // Another chunk, byte for byte.
    if (!out.write(CHUNK_HEADER(ch->id, static_cast<uint32_t>(ch->size)))) break;
    uint64_t offset = ch->body;
    uint64_t left = ch->size;
    while (left > 0) {
      const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(left, kConvertBlock));
      in.resize(take);
      if (src->read_at(offset, in.data(), take) != static_cast<int64_t>(take)) {
        model::FEHLERSAMMELN("Error while converting 0 " + path + " " + std::to_string(out.out().bytes_written()) +
                             " " + std::to_string(ch->size + 8));
        return broke("the file could not be read to its end");
      }
      if (!out.write(in)) break;
      offset += take;
      left -= take;
    }
    if (ch->size & 1) out.write(std::string_view(&kPad, 1));
  }
  if (out.out().failed()) {
    model::FEHLERSAMMELN("cannot write " + name);
    return broke(WITH_ERROR("cannot write " + name, out.error()));
  }

  // What was read is the file the load measured, whole: one cut, grown or
  // written to meanwhile gave a copy of mixed samples.
  if (StepResult read = AS_LOADED(*file, *src, SourceAt::Now); !read.ok()) {
    model::FEHLERSAMMELN("Cannot convert this file " + path + ": " + read.reason);
    return broke(read.reason);
  }

  // ---- complete: its name, never replacing a file
  if (!NAME_NEW_FILE(out, name)) {
    model::FEHLERSAMMELN("cannot write " + name);
    return broke(WITH_ERROR("cannot write " + name, out.error()));
  }
  file->FILESIZE = static_cast<int64_t>(plan.riff_size + 8);
  file->BITS = bits;
  STAMP_FILE(*file, name);
  return true;
}  // CONVERTFILE

void CONVERTFILES(const std::string& P, const std::string& T) {
  const int32_t target = model::PROJECT_BITRATE & 0xFF;
  // The placeholder is the program's own file, played as it is.
  const model::Placeholder placeholder;
  auto at_other_depth = [target, &placeholder](model::SAVEZEIGER r) {
    return r->OFFLINE() == 0 && r->BITS != target && r->TYP == "AUDIO" && !placeholder.is(*r);
  };
  // A file the media reader did not recognise has no depth to convert: it
  // is named and played as it is, and the other files are still converted.
  auto converts = [&at_other_depth](model::SAVEZEIGER r) { return at_other_depth(r) && MEDIA_FILE(*r); };
  // Before any file is written: every file to convert is still there as
  // the load saw it, the conversion can read its samples, and the drive
  // holds all the copies. Otherwise nothing is converted and the save
  // fails, naming each file and why: a file left at its depth would leave
  // the session at two depths, which is what the conversion is asked to
  // end (the files after it were left unconverted too, under a save
  // that ended as done).
  std::vector<model::SAVEZEIGER> taken;
  for (model::SAVEZEIGER r = model::ANF_SAVE_ZEIGER; r != nullptr; r = r->NEXT)
    if (converts(r)) taken.push_back(r);
  const auto bytes_of = [target](const model::saveliste& r, uint64_t& bytes) {
    return CONVERT_BYTES(r.as_file(), target, bytes);
  };
  if (!FITS_BEFORE_ANY_FILE(taken, bytes_of, P, "Cannot convert this file ",
                            "Not enouth HD space on the current drive for this file: " + P, "to convert",
                            CONVERT_WAY_ON))
    return;
  PREPARE_TARGET_FOLDERS(P, T, false);
  int32_t count = 0;
  // The save list holds the files the writers write, each once; a
  // converted record carries the project depth, so it is never taken again.
  for (model::SAVEZEIGER r = model::ANF_SAVE_ZEIGER; r != nullptr; r = r->NEXT) {
    if (!converts(r)) {
      if (at_other_depth(r)) model::FEHLERSAMMELN("Not a media file, not converted: " + r->PFAD);
      continue;
    }
    ++count;
    model::ui().status(0, "...convert file " + r->PFAD);
    if (model::BITWEITE > 0) model::ui().progress(model::PROGRESS_PERCENT(count, model::BITWEITE));
    if (model::BreakFlag) return;
    // The copy is a WAV file whatever the source's extension; CONVERTFILE
    // makes the name free.
    const std::string file_name = model::FILE_NAME_PART(r->PFAD);
    std::string name = P + "/Audio Files/" + file_name.substr(0, file_name.rfind('.')) + "_Res.wav";
    // The step reads the file as the save has it and writes its new
    // size and depth into a working copy.
    model::audioliste work = r->as_file();
    const bool converted = STEPS().CONVERTFILE(&work, name, target);
    r->take_step_fields(work);
    if (!converted) {
      model::FEHLERSAMMELN("Cannot convert this file " + r->PFAD);
      // Unless the user stopped it, the save fails with the step: the
      // files after this one would stay at their depth too.
      if (!model::BreakFlag && !model::MEDIA_FAULTED()) model::NOTE_MEDIA_FAULT("Cannot convert this file " + r->PFAD);
      return;
    }
    r->PFAD = model::EXCHANGE_PATH(name);
    VOLUME_OF(r);
  }
}  // CONVERTFILES

}  // namespace audio
