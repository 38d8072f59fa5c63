// The marker import from Nuendo project files. The whole file is in memory
// and read through one bounded cursor, big-endian; every walk moves forward
// and ends at the end of the data, so a damaged project can neither make a
// read leave the file nor loop.
#include "formats/nuendo/npr_read.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "formats/frame/format_names.h"
#include "formats/frame/rates.h"
#include "formats/frame/time_limits.h"
#include "model/byte_cursor.h"
#include "model/byte_source.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/path_parts.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace nuendo {

using namespace model;

namespace {

constexpr std::string_view kMarkerClass = "MMarkerEvent";

void report(const std::string& text) {
  SET_IORESULT(0);
  FEHLER(true, text);
}

// The bytes up to the next NUL (or the end of the data); the cursor moves
// past the NUL.
std::string_view upto_nul(ByteCursor& f) {
  if (f.failed()) return {};
  const std::string_view rest(reinterpret_cast<const char*>(f.data() + f.pos()), f.remaining());
  const std::size_t nul = rest.find('\0');
  const std::string_view field = nul == std::string_view::npos ? rest : rest.substr(0, nul);
  f.skip(nul == std::string_view::npos ? rest.size() : nul + 1);
  return field;
}

// A name as the token reader takes it: leading blanks, TABs and CRs
// skipped, ended by LF or TAB, trailing blanks dropped, UTF-8 checked.
std::string token(std::string_view raw) {
  MemorySource src(raw);
  return LESE_SAMP(src, '\0');
}

// One object header of the stream: class id, the length of the class name
// (not used: the name ends at its NUL), the name and a 2-byte version.
struct ObjectHeader {
  int32_t id = 0;
  std::string name;
};

bool read_header(ByteCursor& f, ObjectHeader& h) {
  h.id = f.i32be();
  f.skip(4);
  h.name = token(upto_nul(f));
  f.skip(2);
  return f.ok();
}

// What the walk finds: the setup's fields and the stored content size.
struct Setup {
  uint32_t stored_size = 0;
  int64_t start = 0;  // seconds x 100000
  int32_t frame_code = 0;
  int32_t framerate = 0;
  float rate = 0;
};

int32_t frames_per_second(int32_t code) {
  switch (code) {
    case 0: return 29;
    case 2: return 24;
    case 3: return 25;
    case 4: return 29;
    case 5: return 30;
    default: return 0;
  }
}

enum class Refusal { None, Header, Format, Framerate };

// The head, the object walk and the setup. The header is reported by the
// caller, so that a check can run without touching the session.
Refusal read_setup(std::string_view bytes, Setup& s) {
  ByteCursor f(bytes);
  const std::string_view riff = f.bytes(4);
  s.stored_size = f.u32be();
  const std::string_view nund = f.bytes(4);
  const std::string_view root = f.bytes(4);
  if (f.failed() || riff != "RIFF" || nund != "NUND" || root != "ROOT") return Refusal::Header;
  // A project cut before the end its head states is no whole project.
  if (bytes.size() - 8 < s.stored_size) return Refusal::Format;
  const uint32_t root_size = f.u32be();
  f.skip(root_size);
  if (f.bytes(4) != "ARCH") return Refusal::Header;
  f.skip(4);  // the ARCH chunk's size

  // To the arrangement; each header is at least 10 bytes, so the walk
  // moves forward.
  ObjectHeader h;
  do {
    if (!read_header(f, h)) return Refusal::Format;
  } while (h.name != "PArrangement");
  f.skip(4);

  // To its setup: the payloads of the classes defined on the way are
  // skipped by their sizes, which must lie ahead within the file.
  for (;;) {
    if (!read_header(f, h)) return Refusal::Format;
    if (h.id != -1) {
      if (h.name == "PArrangeSetup") break;
      continue;
    }
    const int32_t size = f.i32be();
    if (f.failed()) return Refusal::Format;
    if (h.name == "PArrangeSetup") break;
    if (size < 0 || !f.skip(static_cast<uint64_t>(size))) return Refusal::Format;
  }

  // The setup: start, 36 bytes, frame code, sample rate. A setup cut
  // before its rate is no setup.
  if (!f.has(8 + 36 + 4 + 4)) return Refusal::Format;
  s.start = READFLOAT64BIG(f);
  f.skip(36);
  s.frame_code = f.i32be();
  s.framerate = frames_per_second(s.frame_code);
  if (s.framerate == 0) return Refusal::Framerate;
  s.rate = f.f32be();
  return Refusal::None;
}

void report_refusal(Refusal r) {
  switch (r) {
    case Refusal::Header: report("force Nuendo Header!"); break;
    case Refusal::Format: report("force Nuendo Format!"); break;
    case Refusal::Framerate: frame::HEADER_ERROR("ERROR ! force Framerate.", "force framerate.\r\n"); break;
    case Refusal::None: break;
  }
}

// The sample rate as a whole number of Hz. A pulled rate stored with a
// fraction is the accepted rate within 1 Hz of it, any other fraction is
// rounded; what is no positive rate at all gives 0.
int32_t whole_rate(float stored) {
  const double r = stored;
  if (!std::isfinite(r) || r < 0.5 || r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return 0;
  if (r == std::floor(r)) return static_cast<int32_t>(r);
  for (int64_t accepted = static_cast<int64_t>(std::floor(r)) - 1; accepted <= static_cast<int64_t>(r) + 1;
       ++accepted)
    if (std::fabs(r - static_cast<double>(accepted)) < 1.0 && frame::READABLE_SAMPLERATE(accepted))
      return static_cast<int32_t>(accepted);
  return static_cast<int32_t>(std::lround(r));
}

// Seconds x 100000 at the session's rate, in samples (toward zero).
int64_t samples(int64_t hundred_thousandths) {
  return frame::clamp_time(static_cast<__int128>(hundred_thousandths) * SAMPLERATE / 100000);
}

// The class definitions that open an entry: each is a name length (not
// used), the name, a version and an int32 whose bytes, read little-endian,
// say whether another definition follows (at most 3 does).
void skip_class_definitions(ByteCursor& f) {
  int32_t next = 0;
  do {
    f.skip(4);
    upto_nul(f);
    f.skip(2);
    next = f.i32le();
  } while (f.ok() && next <= 3);
}

// The marker's name field: the name up to its NUL. A name shorter than the
// length announced leaves the rest of the field behind; a longer one runs
// to its NUL.
std::string marker_name(ByteCursor& f, int32_t announced) {
  if (announced <= 0) return {};
  const std::size_t start = f.pos();
  const std::string name = token(upto_nul(f));
  const uint64_t read = f.pos() - start;
  if (f.ok() && read < static_cast<uint64_t>(announced)) f.skip(static_cast<uint64_t>(announced) - read);
  return name;
}

// "Cycle Marker" when the id's last byte is 0 and the byte before it at
// most 127, as the ids of the cycle markers are stored.
std::string marker_type(std::string_view id) {
  const auto b2 = static_cast<uint8_t>(id[2]), b3 = static_cast<uint8_t>(id[3]);
  return b3 == 0 && b2 <= 127 ? "Cycle Marker" : "Marker";
}

// The entries of the marker list, from its head at pos.
void read_markers(std::string_view bytes, std::size_t pos) {
  ByteCursor f(bytes);
  f.seek(pos);
  const int32_t count = f.i32be();
  int last_progress = -1;
  for (int32_t i = 0; i < count && f.ok() && !f.at_end(); ++i) {
    const int32_t ref = f.i32be();
    if (ref > -3 && ref < 3) skip_class_definitions(f);
    const int32_t length = f.i32be();
    std::string name = marker_name(f, length);
    const std::string_view id = f.bytes(4);
    f.skip(2);
    const int64_t start = READFLOAT64BIG(f);
    const int64_t len = READFLOAT64BIG(f);
    // An entry cut before its times makes no marker.
    if (f.failed()) break;

    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    ENTFERNE_ZEICHEN(name, '"');
    m->NAME = std::move(name);
    m->INDEX = MARKERANZAHL;
    m->MARKERID = static_cast<int32_t>(ByteCursor(id).u32be());
    m->IMPORTED = 0;
    m->POSITION = samples(start);
    m->LENGTH = samples(len);
    m->TYP = marker_type(id);
    const int percent = static_cast<int>(f.pos() * 100 / bytes.size());
    if (percent != last_progress) {
      last_progress = percent;
      ui().progress(percent);
    }

    // The rest of the entry, and the class reference of the next one.
    f.skip(15);
    if (f.u8() == 1) f.skip(14);
    const int32_t next = f.i32be();
    if (next == 0) {
      f.skip(4);
    } else if (next == -1) {
      f.skip(4);
      upto_nul(f);
      f.skip(2);
    }
  }
}

}  // namespace

std::size_t TEST_MARKERLIST(std::string_view bytes, uint32_t stored_size) {
  const std::size_t limit = std::min<uint64_t>(stored_size > 0 ? stored_size - 1u : 0u, bytes.size());
  const std::string_view area = bytes.substr(0, limit);
  for (std::size_t i = 2; i + kMarkerClass.size() <= area.size(); ++i) {
    if ((area[i] | 0x20) != 'm') continue;
    bool same = true;
    for (std::size_t k = 1; k < kMarkerClass.size() && same; ++k)
      same = (area[i + k] | 0x20) == (kMarkerClass[k] | 0x20);
    if (!same) continue;
    CHPOS = static_cast<int64_t>(i);
    // The list's head lies 12 bytes before the class name.
    return i >= 12 ? i - 12 : 0;
  }
  return 0;
}

bool NUENDO_PROJECT_OK(std::string_view bytes) {
  Setup s;
  const Refusal r = read_setup(bytes, s);
  report_refusal(r);
  return r == Refusal::None;
}

bool LOADNUENDOMARKER(std::string_view bytes) {
  Setup s;
  const Refusal r = read_setup(bytes, s);
  if (r != Refusal::None) {
    if (r == Refusal::Framerate) FRAMERATE = 0;
    report_refusal(r);
    return false;
  }
  FRAMERATE = s.framerate;
  SAMPLERATE = whole_rate(s.rate);
  OFFSET = samples(s.start);

  const std::size_t list = TEST_MARKERLIST(bytes, s.stored_size);
  if (list == 0) {
    if (ANF_MARK_ZEIGER == nullptr) ui().status(0, "no marker in  Nuendo Session!");
    return true;
  }
  read_markers(bytes, list);
  return true;
}

frame::Outcome LOAD_NUENDO_MARKER(const std::string& drop_file) {
  frame::LoadParams p;
  p.select_text = "select a Nuendo Arrangement...     ";
  p.filter = frame::NUENDO_ARRANGEMENT.open_filter;
  p.title = "Open Nuendo Arrangements";
  p.options_caption = "Set options to load EDL";
  p.working_text = "loading Nuendo Session...";
  // No offline search (there is no media), no "loaded!".
  p.offer_offline_search = false;
  p.loaded_state = false;
  p.clear_copyall = true;
  // Before the session is reset: the file is read whole, and its head, the
  // walk to the setup and the frame code must pass.
  p.whole_check = NUENDO_PROJECT_OK;
  // The session log's head names the project and the format (the
  // arrangement tells no version).
  p.format_name = frame::NUENDO_ARRANGEMENT.name;
  p.header_test = [](ByteSource&) {
    SOURCEEDLNAME = FILE_NAME_PART(QUELLDATEINAME);
    return true;
  };
  return frame::RUN_LOAD(p, drop_file, [](std::string& bytes) {
    SOURCEEDLNAME = FILE_NAME_PART(QUELLDATEINAME);
    EDL_VERSION = frame::NUENDO_ARRANGEMENT.name;
    return LOADNUENDOMARKER(bytes);
  });
}

}  // namespace nuendo
