// The frame of the media header reader: entry, existence test, opening,
// dispatch by content, and the QuickTime/MP4 and other-file steps. The
// WAV, AIFF and MXF branches have files of their own.
//
// Globals written: OTHERFORMATS, CODE (the result of the close); the
// branches write the format counters.
#include "model/media_header.h"
#include "model/time_limit.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/media_internal.h"
#include "model/messages.h"
#include "model/registry.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace model {

namespace media {

void UPPER_IN_PLACE(std::string& s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
}

std::string UPPER(std::string s) {
  UPPER_IN_PLACE(s);
  return s;
}

std::string LOWER(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

std::string EXTENSION(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return LOWER(path.substr(dot));
}

void DESCRIPTION_KEY(std::string_view line, std::string& key, std::string_view& value) {
  key.clear();
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    value = line;
    return;
  }
  if (eq > 1) {
    key.assign(line.substr(1, eq - 1));
    UPPER_IN_PLACE(key);
  }
  value = line.substr(eq + 1);
}

uint8_t CHANNELS_OF(uint64_t channels, const std::string& path) {
  if (channels <= 255) return static_cast<uint8_t>(channels);
  FEHLERSAMMELN("More than 255 channels (" + std::to_string(channels) + ") in " + path);
  return 255;
}

void BAD_HEADER(audioliste& rec, const std::string& path, uint64_t rate, uint64_t channels, uint64_t bits) {
  // The branches call it before they take any value of the header: the
  // record keeps the cleared fields of the read.
  if (!HEADER_VALUES_OK(rate, channels))
    NO_MEDIA(rec, "Bad file format! Rate " + std::to_string(rate) + ", channels " + std::to_string(channels) +
                      ": " + path);
  else
    NO_MEDIA(rec, "Bad file format! Bits per sample " + std::to_string(bits) + ": " + path);
}

void NO_MEDIA(audioliste& rec, const std::string& why) {
  if (!why.empty()) FEHLERSAMMELN(why);
  ++OTHERFORMATS;
  rec.FORMAT = 9;
  rec.FILESIZE = 0;
}

// The originator fields are cleaned as names read from files are, with the
// line feed as the character to replace.
void CLEAN_ORIGINATOR(std::string& s) { ENTFERNE_ZEICHEN(s, '\n'); }

}  // namespace media

int64_t TIMESTAMP_TO_SESSION_RATE(uint64_t stamp, int32_t file_rate) {
  if (SAMPLERATE == 0 || file_rate <= 0 || file_rate == SAMPLERATE) {
    return stamp > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(stamp);
  }
  const unsigned __int128 num = static_cast<unsigned __int128>(stamp) * static_cast<uint32_t>(SAMPLERATE);
  const unsigned __int128 den = static_cast<uint32_t>(file_rate);
  unsigned __int128 q = num / den;
  const unsigned __int128 r = num % den;
  if (2 * r > den || (2 * r == den && (q & 1))) ++q;
  return q > static_cast<unsigned __int128>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(q);
}

namespace {

void clear_fields(audioliste& r) {
  r.MULTICHANNEL = 0;
  r.CHANNELS = 0;
  r.FORMAT = 0;
  r.FILESIZE = 0;
  r.STAMP = {};
  r.RATE = 0;
  r.FORMATTAG = 0;
  r.BITS = 0;
  r.LENGTH = 0;
  r.TIMESTAMP = 0;
  r.HASIXML = 0;
  // A file without a volume keeps having none.
  if (r.has_volume()) r.set_volume() = audio_volume{};
  // A file without metadata keeps having none.
  if (r.has_meta()) {
    audio_meta& m = r.set_meta();
    m.UMID1 = 0;
    m.UMID2 = 0;
    m.BWFDATE.clear();
    m.BWFTIME.clear();
    m.UBITS.clear();
    m.SCENE.clear();
    m.TAKE.clear();
    m.TAPE.clear();
    m.TAG.clear();
    m.SPEED.clear();
    m.TRACKNAMES.clear();
    m.NOTE.clear();
    m.ORIGINATOR.clear();
    m.ORIGINATORREF.clear();
    m.DESCRIPTOR.clear();
    m.TAKEID.clear();
  }
}

// Dispatch by content (the extension only picks out QuickTime/MP4 and
// MXF): RIFF/RF64 WAVE, FORM AIF*, else MXF by name or another file.
void dispatch(media::HeaderIo& io, const std::string& path, audioliste& rec) {
  std::string buf;
  // The extension as EXTENSION gives it, compared without a copy.
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  const std::string_view ext = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                   ? std::string_view()
                                   : std::string_view(path).substr(dot);
  const auto ext_is = [&ext](std::string_view lower) {
    if (ext.size() != lower.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
      const char ch = ext[i] >= 'A' && ext[i] <= 'Z' ? static_cast<char>(ext[i] - 'A' + 'a') : ext[i];
      if (ch != lower[i]) return false;
    }
    return true;
  };
  uint64_t at = 0;
  if (ext_is(".mov") || ext_is(".mp4")) {
    ByteCursor atom = io.view(0, 12, buf);
    if (atom.size() < 12) return;
    atom.skip(4);
    if (media::LOWER(atom.fourcc()) == "ftyp") {
      READ_QUICKTIME_SOUND(io, path, rec);
      return;
    }
    at = 12;  // a QuickTime file without ftyp: the next 12 bytes decide
  }
  ByteCursor c = io.view(at, 12, buf);
  if (c.size() < 12) return;
  const std::string_view id = c.bytes(4);
  const uint32_t size = c.u32le();
  const std::string_view form = c.bytes(4);
  rec.FILESIZE = size;
  if (size & 1) FEHLERSAMMELN("odd file size of " + path);
  if ((id == "RIFF" || id == "RF64") && form == "WAVE") {
    READ_WAV_BRANCH(io, path, rec, id == "RF64");
  } else if (id == "FORM" && form.substr(0, 3) == "AIF") {
    READ_AIFF_BRANCH(io, path, rec);
  } else if (ext_is(".mxf")) {
    READ_MXF_BRANCH(io, path, rec);
  } else {
    media::NO_MEDIA(rec);
  }
}

}  // namespace

void READ_FILE_PROPERTIES_FROM(MediaSource& src, const std::string& path, audioliste& rec, Arena* side_arena) {
  rec.OFFLINE = 0;
  // The file as it stood when it was opened for this read: a step that
  // reads it later takes it only as it stands here.
  rec.STAMP = src.opened_as();
  media::HeaderIo io(src);
  io.set_side_arena(side_arena);
  rec.FILESIZE = static_cast<int64_t>(std::min<uint64_t>(io.size(), INT64_MAX));
  // Fewer than 10 bytes: online with its size, nothing more to read.
  if (io.size() < 10) return;
  dispatch(io, path, rec);
  // A time stamp past the session's time limit (a time reference of 2^63
  // and more) is taken at the limit and told.
  if (rec.TIMESTAMP > kTimeLimit || rec.TIMESTAMP < -kTimeLimit) {
    FEHLERSAMMELN("time stamp out of range in " + path);
    rec.TIMESTAMP = clamp_time(rec.TIMESTAMP);
  }
}

void READ_FILE_PROPERTIES(const std::string& path_in, audioliste& rec, Arena* side_arena) {
  // The path is read where it is (usually rec.PFAD itself, which the read
  // leaves alone); a path held in a field the read writes (the volume
  // fields, the metadata, both in side records) is copied first.
  const auto at = reinterpret_cast<uintptr_t>(&path_in);
  const auto inside = [at](bool made, const auto& side) {
    const auto from = reinterpret_cast<uintptr_t>(&side);
    return made && at >= from && at < from + sizeof(side);
  };
  const bool written = inside(rec.has_volume(), rec.volume()) || inside(rec.has_meta(), rec.meta());
  const std::string copy = written ? path_in : std::string();
  const std::string& path = written ? copy : path_in;
  rec.OFFLINE = 1;
  PUMP();
  if (BreakFlag || path.empty()) return;
  clear_fields(rec);

  std::string drive(1, path[0]);
  SETZLAUFWERK(drive, rec);

  const char first = path[0];
  const bool good_start = first == '/' || first == '\\' || (first >= 'A' && first <= 'Z');
  const audio_volume& v = rec.volume();
  if (!good_start || (v.LWID == "00000000" && v.LWTYP.empty() && v.LWNAME.empty())) return;

  std::unique_ptr<MediaSource> src;
  const OpenResult opened = media_files().open(path, src);
  if (opened != OpenResult::Ok) {
    if (opened == OpenResult::Denied) FEHLERSAMMELN("Access denieded. Or: file is in use: " + path);
    return;
  }
  READ_FILE_PROPERTIES_FROM(*src, path, rec, side_arena);
  CODE = src->close();
}

FormatCountsKept::FormatCountsKept()
    : wav_(WAV_FILE),
      bwf_(BWF_FILE),
      aif_(AIF_FILE),
      baf_(BAF_FILE),
      mxf_(MXF_FILE),
      other_(OTHERFORMATS),
      differing_(DIFFERING_FS_FILES),
      frame_samples_(FRAME_SAMPLES) {}

FormatCountsKept::~FormatCountsKept() {
  WAV_FILE = wav_;
  BWF_FILE = bwf_;
  AIF_FILE = aif_;
  BAF_FILE = baf_;
  MXF_FILE = mxf_;
  OTHERFORMATS = other_;
  DIFFERING_FS_FILES = differing_;
  FRAME_SAMPLES = frame_samples_;
}

}  // namespace model
