// The MXF branch of the media header reader and the libavformat metadata
// reader. libavformat reads the file through the media file layer (our own
// I/O callbacks), so it never opens a path or a network resource itself;
// nested opens are limited to local files as well.
//
// The library is opened at the first MXF file, not at program start: it
// pulls in every codec library of the system, which would cost each start
// (and each session_dump run) more than most loads take.
//
// Globals written: MXF_FILE, and FRAME_SAMPLES and CODE through WANDEL_TC;
// read: SAMPLERATE, FRAMERATE. Failures go to the log window's text.
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <type_traits>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
}

#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/media_header.h"
#include "model/media_internal.h"
#include "model/timecode.h"
#include "model/ui_port.h"

namespace model {

namespace {

// The libavformat and libavutil entry points this reader calls, found in
// the library of the version it was built against. ok is false when the
// library cannot be opened; nothing is then read from MXF files.
struct AvApi {
  bool ok = false;
  decltype(&::av_log_set_level) log_set_level = nullptr;
  decltype(&::avformat_alloc_context) alloc_context = nullptr;
  decltype(&::avformat_free_context) free_context = nullptr;
  decltype(&::av_malloc) malloc = nullptr;
  decltype(&::av_free) free = nullptr;
  decltype(&::av_freep) freep = nullptr;
  decltype(&::avio_alloc_context) avio_alloc = nullptr;
  decltype(&::avio_context_free) avio_free = nullptr;
  decltype(&::av_dict_set) dict_set = nullptr;
  decltype(&::av_dict_get) dict_get = nullptr;
  decltype(&::av_dict_free) dict_free = nullptr;
  decltype(&::avformat_open_input) open_input = nullptr;
  decltype(&::avformat_find_stream_info) find_stream_info = nullptr;
  decltype(&::avformat_close_input) close_input = nullptr;
  decltype(&::av_rescale_q) rescale_q = nullptr;
};

#define QV_AV_STR2(x) #x
#define QV_AV_STR(x) QV_AV_STR2(x)

const AvApi& av() {
  static const AvApi api = [] {
    AvApi a;
    void* lib = dlopen("libavformat.so." QV_AV_STR(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return a;
    // libavutil comes with libavformat; dlsym looks through both.
    bool all = true;
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      all = all && fn != nullptr;
    };
    get(a.log_set_level, "av_log_set_level");
    get(a.alloc_context, "avformat_alloc_context");
    get(a.free_context, "avformat_free_context");
    get(a.malloc, "av_malloc");
    get(a.free, "av_free");
    get(a.freep, "av_freep");
    get(a.avio_alloc, "avio_alloc_context");
    get(a.avio_free, "avio_context_free");
    get(a.dict_set, "av_dict_set");
    get(a.dict_get, "av_dict_get");
    get(a.dict_free, "av_dict_free");
    get(a.open_input, "avformat_open_input");
    get(a.find_stream_info, "avformat_find_stream_info");
    get(a.close_input, "avformat_close_input");
    get(a.rescale_q, "av_rescale_q");
    a.ok = all;
    if (a.ok) a.log_set_level(AV_LOG_QUIET);
    return a;
  }();
  return api;
}

struct IoState {
  MediaSource* src;
  uint64_t pos;
};

int read_packet(void* opaque, uint8_t* buf, int size) {
  auto* io = static_cast<IoState*>(opaque);
  if (size <= 0) return 0;
  const int64_t got = io->src->read_at(io->pos, buf, static_cast<std::size_t>(size));
  if (got < 0) return AVERROR(EIO);
  if (got == 0) return AVERROR_EOF;
  io->pos += static_cast<uint64_t>(got);
  return static_cast<int>(got);
}

int64_t seek_packet(void* opaque, int64_t offset, int whence) {
  auto* io = static_cast<IoState*>(opaque);
  const int64_t size = static_cast<int64_t>(std::min<uint64_t>(io->src->size(), INT64_MAX));
  whence &= ~AVSEEK_FORCE;
  int64_t target;
  switch (whence) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = static_cast<int64_t>(io->pos) + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return AVERROR(EINVAL);
  }
  if (target < 0) return AVERROR(EINVAL);
  io->pos = static_cast<uint64_t>(target);
  return target;
}

// A value of a metadata dictionary; keys compared in exact case unless
// any_case is set. Leaves out untouched when the key is not there.
void take(AVDictionary* dict, const char* key, std::string& out, bool any_case = false) {
  const AVDictionaryEntry* e = av().dict_get(dict, key, nullptr, any_case ? 0 : AV_DICT_MATCH_CASE);
  if (e != nullptr && e->value != nullptr) out = e->value;
}

void log_open_failure(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  ui().log_text("\n! Cannot open:\n\n  " + folder + "\n  " + name);
}

// A file opened by libavformat through the media file layer, with its
// stream information found; closed and freed on the way out.
class AvInput {
 public:
  AvInput(MediaSource& src, const std::string& path) : state_{&src, 0} {
    const AvApi& av = model::av();
    ctx_ = av.ok ? av.alloc_context() : nullptr;
    if (ctx_ == nullptr) {
      ui().log_text("! FF-Err: Cannot allocate the AV-FormatContext.");
      return;
    }
    constexpr int kBuf = 32768;
    auto* buffer = static_cast<unsigned char*>(av.malloc(kBuf));
    avio_ = buffer ? av.avio_alloc(buffer, kBuf, 0, &state_, read_packet, nullptr, seek_packet) : nullptr;
    if (avio_ == nullptr) {
      av.free(buffer);
      av.free_context(ctx_);
      ctx_ = nullptr;
      ui().log_text("! FF-Err: Cannot allocate the AV-FormatContext.");
      return;
    }
    ctx_->pb = avio_;
    ctx_->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* opts = nullptr;
    av.dict_set(&opts, "protocol_whitelist", "file", 0);
    const int opened = av.open_input(&ctx_, path.c_str(), nullptr, &opts);
    av.dict_free(&opts);
    if (opened < 0) {
      // avformat_open_input has freed the context.
      ctx_ = nullptr;
      log_open_failure(path);
    } else if (av.find_stream_info(ctx_, nullptr) < 0) {
      ui().log_text("! FF-Err: Cannot find StreamInformation.");
    } else {
      ok_ = true;
    }
  }
  ~AvInput() {
    if (ctx_ != nullptr) av().close_input(&ctx_);
    if (avio_ != nullptr) {
      av().freep(&avio_->buffer);
      av().avio_free(&avio_);
    }
  }
  AvInput(const AvInput&) = delete;
  AvInput& operator=(const AvInput&) = delete;
  // The opened file with its streams; nullptr when it could not be read.
  AVFormatContext* get() const { return ok_ ? ctx_ : nullptr; }

 private:
  IoState state_;
  AVFormatContext* ctx_ = nullptr;
  AVIOContext* avio_ = nullptr;
  bool ok_ = false;
};

}  // namespace

void READ_BWF_METADATA_FROM(MediaSource& src, const std::string& path, audioliste& rec,
                            std::string& timecode) {
  AvInput input(src, path);
  AVFormatContext* ctx = input.get();
  if (ctx == nullptr) return;
  AVStream* audio = nullptr;
  AVStream* video = nullptr;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    AVStream* st = ctx->streams[i];
    if (st == nullptr || st->codecpar == nullptr) continue;
    if (audio == nullptr && st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) audio = st;
    if (video == nullptr && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) video = st;
  }
  if (audio == nullptr) return;
  const AVCodecParameters* par = audio->codecpar;
  rec.RATE = par->sample_rate;
  rec.CHANNELS = static_cast<uint8_t>(par->ch_layout.nb_channels & 0xFF);
  rec.BITS = par->bits_per_coded_sample;
  int64_t length = 0;
  if (audio->duration != AV_NOPTS_VALUE && audio->duration > 0) {
    length = audio->duration;
    // The duration counts the stream's time base; for MXF audio that
    // is one sample, otherwise it is brought to samples.
    if (par->sample_rate > 0 && (audio->time_base.num != 1 || audio->time_base.den != par->sample_rate))
      length = av().rescale_q(length, audio->time_base, AVRational{1, par->sample_rate});
  }
  rec.LENGTH = length;

  take(audio->metadata, "timecode", timecode, true);
  take(audio->metadata, "reel_name", rec.set_meta().TAPE);
  take(ctx->metadata, "comment_UBITS", rec.set_meta().UBITS);
  take(ctx->metadata, "comment_TapeID", rec.set_meta().TAG);
  take(ctx->metadata, "comment_Scene", rec.set_meta().SCENE);
  take(ctx->metadata, "comment_Take", rec.set_meta().TAKE);
  take(ctx->metadata, "comment_Comments", rec.set_meta().NOTE);
  take(ctx->metadata, "comment_Shoot Date", rec.set_meta().BWFDATE);
  take(ctx->metadata, ("comment_TRK" + std::to_string(audio->id & 0xFF)).c_str(), rec.set_meta().TRACKNAMES);

  // Without a timecode of its own the audio takes the container's, then
  // the picture's.
  if (timecode.empty()) take(ctx->metadata, "timecode", timecode, true);
  if (timecode.empty() && video != nullptr) take(video->metadata, "timecode", timecode, true);
}

bool COUNT_AUDIO_STREAMS(const std::string& path, int& streams, int& channels) {
  streams = channels = 0;
  std::unique_ptr<MediaSource> src;
  if (media_files().open(path, src) != OpenResult::Ok) return false;
  bool ok = false;
  {
    AvInput input(*src, path);
    if (AVFormatContext* ctx = input.get()) {
      ok = true;
      for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st == nullptr || st->codecpar == nullptr || st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        ++streams;
        channels += std::max(0, st->codecpar->ch_layout.nb_channels);
      }
    }
  }
  src->close();
  return ok;
}

void READ_BWF_METADATA(const std::string& path, audioliste& rec, std::string& timecode) {
  std::unique_ptr<MediaSource> src;
  if (media_files().open(path, src) != OpenResult::Ok) {
    log_open_failure(path);
    return;
  }
  READ_BWF_METADATA_FROM(*src, path, rec, timecode);
  src->close();
}

void READ_QUICKTIME_SOUND(media::HeaderIo& io, const std::string& path, audioliste& rec) {
  // Picture editors and cameras hand over their sound in these files: a
  // clip that plays it needs its channels, rate and length as a sound
  // file's. Only the sound stream's parameters are taken; the container's
  // metadata belongs to the picture.
  AvInput input(io.source(), path);
  AVFormatContext* ctx = input.get();
  if (ctx == nullptr) return;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVStream* st = ctx->streams[i];
    if (st == nullptr || st->codecpar == nullptr || st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    const AVCodecParameters* par = st->codecpar;
    if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0) continue;
    rec.RATE = par->sample_rate;
    rec.CHANNELS = static_cast<uint8_t>(std::min(par->ch_layout.nb_channels, 255));
    rec.BITS = par->bits_per_coded_sample > 0 ? par->bits_per_coded_sample : par->bits_per_raw_sample;
    int64_t length = 0;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      length = av().rescale_q(st->duration, st->time_base, AVRational{1, par->sample_rate});
    else if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
      length = av().rescale_q(ctx->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, par->sample_rate});
    rec.LENGTH = length;
    rec.MULTICHANNEL = rec.CHANNELS > 1 ? 1 : 0;
    return;
  }
}

void READ_MXF_BRANCH(media::HeaderIo& io, const std::string& path, audioliste& rec) {
  ++MXF_FILE;
  rec.FORMAT = 3;
  rec.FILESIZE = static_cast<int64_t>(std::min<uint64_t>(io.size(), INT64_MAX));
  std::string timecode;
  READ_BWF_METADATA_FROM(io.source(), path, rec, timecode);
  // The time stamp is the timecode at the session's rates, as every other
  // time of the session: a picture's frame rate or the file's sample rate
  // play no part (a session without rates gives 0, or the tolerant rates).
  rec.TIMESTAMP = timecode.empty() ? 0 : WANDEL_TC(timecode);
  rec.MULTICHANNEL = rec.CHANNELS > 1 ? 1 : 0;
}

}  // namespace model
