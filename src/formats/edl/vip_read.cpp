// The VIP project reader. Walks the chunks of the file through the bounded
// chunk layer (vip_chunks.h) and builds media files (through the media
// registry), tracks with their first volume and pan points, rubber-band
// points, clips (sorted into their track by start), markers and ranges.
//
// Globals written: SAMPLERATE, FRAMERATE, FRAME_SAMPLES, OFFSET, UPC,
// EDL_VERSION, VIPVERSION, SOURCEEDLNAME (an Open), IMPORT_SAMPLERATE and
// IMPORT_FRAMERATE (an Import), PROJSTART, PROJENDE, AUDIO_OFFSET,
// EVENTINDEX, the counters TRACKANZAHL, CLIPANZAHL, MARKERANZAHL,
// GAINPOINTS, STEREO_TRACK, FADEINS, FADEOUTS, HARDCUTS, and the list heads
// ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER, ANF_MARK_ZEIGER.
//
// Every chunk is read within its own size: a field past the end of its
// chunk reads as 0 or empty, a text ends at its field's width, a NUL or the
// chunk's end, and every walk moves forward, so a damaged file can neither
// make a read leave its chunk nor loop. An import keeps the session's
// OFFSET and rates and places what it reads at its position plus the
// file's start minus OFFSET, so the clips loaded before stay where they
// are; a file at another sample rate has its times brought to the
// session's first.
#include "formats/edl/vip_read.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "formats/edl/vip_chunks.h"
#include "formats/frame/clip_order.h"
#include "formats/frame/format_names.h"
#include "formats/frame/frame_text.h"
#include "formats/frame/time_limits.h"
#include "model/numbers.h"
#include "model/byte_source.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/registry.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace edl {

using namespace model;
using namespace frame;

std::string VIP_LEVEL_TEXT(double db) {
  double r = std::round(db * 1000.0) / 1000.0;
  if (r == 0.0 || !std::isfinite(r)) r = 0.0;  // no "-0.000"
  // A level is written for every clip: below 10^9 the thousandths are a
  // whole number, written here digit by digit as "%9.3f" would write them
  // (r lies far closer to them than the half thousandth the format rounds
  // at); larger values go through the formatter.
  if (std::fabs(r) < 1e9) {
    const long long k = std::llround(r * 1000.0);
    unsigned long long m = static_cast<unsigned long long>(k < 0 ? -k : k);
    char digits[32];
    char* p = digits + sizeof digits;
    for (int i = 0; i < 3; ++i, m /= 10) *--p = static_cast<char>('0' + m % 10);
    *--p = '.';
    do {
      *--p = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m != 0);
    if (k < 0) *--p = '-';
    const std::size_t n = static_cast<std::size_t>(digits + sizeof digits - p);
    std::string out(n < 9 ? 9 - n : 0, ' ');
    out.append(p, n);
    return out;
  }
  // At most 63 characters, as the format's 64-byte field holds them.
  return model::FIXED_TEXT(r, 3, 9).substr(0, 63);
}

namespace {

// 20 x log10(quotient); -90 dB when the quotient is 0 or below.
std::string level_of_word(int64_t word) {
  const double q = static_cast<double>(word + 32768) / 65535.0;
  return VIP_LEVEL_TEXT(q <= 0.0 ? -90.0 : 20.0 * std::log10(q));
}

std::string pan_text(double percent) { return VIP_LEVEL_TEXT(percent); }

std::string without_leading_blanks(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// The text of a field the way the token readers take it: leading blanks,
// TABs and CRs skipped, ended by NUL, LF or TAB, trailing blanks dropped.
std::string field_text(std::string_view raw, bool skip_lf = false) {
  MemorySource src(raw);
  return skip_lf ? LESE_CMX(src, '\0') : LESE_SAMP(src, '\0');
}

void report(const std::string& text) {
  SET_IORESULT(0);
  FEHLER(true, text);
}

class VipReader {
 public:
  VipReader(std::string_view bytes, bool import) : f_(bytes), import_(import) {}
  bool run();

 private:
  bool header();
  void VIPWAVLESEN(const VipChunk& list);
  bool VIPTRACKLESEN(const VipChunk& list);
  void VIPVOLUMELESEN(GAINZEIGER& head, uint64_t& pos, uint64_t limit);
  void VIPPANNINGLESEN(PANZEIGER& head, uint64_t& pos, uint64_t limit);
  bool VIPEVENTLESEN(TRACKZEIGER track, const VipChunk& objs);
  void VIPMARKERLESEN(const VipChunk& list);
  void VIPBEREICHELESEN(const VipChunk& list);

  int64_t at(uint32_t file_position) const { return scale_(file_position) + shift_; }
  void progress(uint64_t pos) {
    const int percent = f_.size() == 0 ? 0 : static_cast<int>(pos * 100 / f_.size());
    if (percent != last_progress_) {
      last_progress_ = percent;
      ui().progress(percent);
    }
  }

  VipFile f_;
  bool import_;
  int64_t shift_ = 0;
  // An import at another sample rate: its times at the session's rate.
  ImportScale scale_;
  int last_progress_ = -1;
  // The records registered for this file's "file" chunks, by file index.
  std::vector<AUDIOZEIGER> files_;
  ClipOrder order_;
};

// ---- header, rates, start ------------------------------------------------------------

bool VipReader::header() {
  if (!VIP_HEADER_OK(f_.bytes())) {
    report("force Samplitude EDL Header!");
    return false;
  }
  const VipProject p = VIP_PROJECT(f_);
  const int64_t start = VIP_START(p.start_ms, p.start_rate);

  if (!import_) {
    SAMPLERATE = p.samplerate;
    if (!VIP_SAMPLERATE_OK(SAMPLERATE)) {
      HEADER_ERROR("ERROR !  force samplerate.", "force Samplerate.\r\n");
      SAMPLERATE = 0;
      return false;
    }
    const uint16_t code = p.frame_code;
    if (code == 14 || code == 15 || code == 20) report("Framerate intepolated.\r\n");
    switch (code) {
      case 7: FRAMERATE = 75; break;
      case 9: case 13: FRAMERATE = 25; break;
      case 12: case 20: FRAMERATE = 24; break;
      case 14: case 16: FRAMERATE = 30; break;
      case 15: FRAMERATE = 29; break;
      default:
        HEADER_ERROR("ERROR ! force Framerate.", "force framerate. Set to 25 fps.\r\n");
        FRAMERATE = 25;
    }
    FRAME_SAMPLES = SAMPLERATE / FRAMERATE;
    UPC = p.upc;
    OFFSET = start;
    if (p.version == 12000) {
      HEADER_ERROR("ERROR ! force VIP Version.", "force VIP version.\r\n");
      FRAMERATE = 0;
      return false;
    }
    std::string digits = std::to_string(p.version);
    if (digits.size() > 2) digits.insert(2, ".");
    EDL_VERSION = digits;
    VIPVERSION = p.version < 12000 ? 11 : 12;
    shift_ = 0;
    return true;
  }

  // Import: the session keeps its rates and offset.
  IMPORT_SAMPLERATE = p.samplerate;
  if (!VIP_SAMPLERATE_OK(IMPORT_SAMPLERATE)) {
    HEADER_ERROR("ERROR !  force samplerate.", "force Samplerate.\r\n");
    IMPORT_FRAMERATE = 0;
    return false;
  }
  if (!ASK_DIFFERENT_SAMPLERATE()) return false;
  switch (p.frame_index) {
    case 2: IMPORT_FRAMERATE = 30; break;
    case 3: IMPORT_FRAMERATE = 29; break;
    case 4: IMPORT_FRAMERATE = 25; break;
    case 5: IMPORT_FRAMERATE = 24; break;
    case 6: IMPORT_FRAMERATE = 29; break;
    default:
      HEADER_ERROR("ERROR ! force Framerate.", "force framerate.\r\n");
      IMPORT_FRAMERATE = 0;
      return false;
  }
  if (FRAMERATE != 0) FRAME_SAMPLES = SAMPLERATE / FRAMERATE;
  scale_ = ImportScale{IMPORT_SAMPLERATE, SAMPLERATE};
  shift_ = scale_(start) - OFFSET;
  return true;
}

// ---- media list -------------------------------------------------------------------------

void VipReader::VIPWAVLESEN(const VipChunk& list) {
  int64_t n = 0;
  for (uint64_t pos = list.data + 4; pos < list.end;) {
    const VipChunk c = f_.chunk_at(pos, list.end);
    if (!c.ok) break;
    if (c.id == "file") {
      ++n;
      const std::string path = field_text(f_.field(c, 260, c.avail()));
      if (SETDUMMY) {
        std::string dummy = DUMMYST;
        int64_t id = n;
        uint8_t multichannel = 0;
        int64_t sourceoffset = 0;
        PROOF_EXIST(ANFANG_DATEI_ZEIGER, dummy, id, multichannel, sourceoffset, 0, 0, "AUDIO", 0);
      }
      int64_t id = n;
      uint8_t multichannel = 0;
      AUDIOZEIGER before = ANFANG_DATEI_ZEIGER == nullptr
                               ? nullptr
                               : (ANFANG_DATEI_ZEIGER->LAST ? ANFANG_DATEI_ZEIGER->LAST : ANFANG_DATEI_ZEIGER);
      AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, path, id, multichannel, 0, std::string(), "AUDIO", 0);
      AUDIOZEIGER made = ANFANG_DATEI_ZEIGER == nullptr
                             ? nullptr
                             : (ANFANG_DATEI_ZEIGER->LAST ? ANFANG_DATEI_ZEIGER->LAST : ANFANG_DATEI_ZEIGER);
      files_.push_back(made != before ? made : nullptr);
    }
    pos = f_.after_padded(c, list.end);
  }
}

// ---- tracks -------------------------------------------------------------------------------

bool VipReader::VIPTRACKLESEN(const VipChunk& list) {
  const uint64_t limit = list.end;
  const VipChunk trci = f_.chunk_at(list.data + 4, limit);
  if (!trci.ok || trci.id != "trci") {
    report("force Samplitude track!");
    return false;
  }
  const uint8_t flags = f_.u8(trci, 0);
  const std::string volume = level_of_word(f_.s32(trci, 36));
  ++GAINPOINTS;
  const std::string pan = pan_text(f_.s32(trci, 76) / 327.68);
  ++GAINPOINTS;
  std::string name = field_text(f_.field(trci, 136, trci.avail()));

  ++TRACKANZAHL;
  progress(trci.start);
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->INDEX = TRACKANZAHL;
  t->POSITION = TRACKANZAHL;
  t->TYP = "AUDIO";
  t->FORMAT = "mono";
  t->SELECTED = 1;
  t->MUTE = (flags & 2) != 0 ? 1 : 0;
  t->SOLO = (flags & 4) != 0 ? 1 : 0;
  ENTFERNE_ZEICHEN(name, '"');
  t->NAME = name;
  GAINZEIGER g = nullptr;
  APPENDGAIN(t->GAINLISTE, g);
  g->POSITION = 0;
  g->VALUE = volume;
  PANZEIGER p = nullptr;
  APPENDPAN(t->PANLISTE, p);
  p->POSITION = 0;
  p->VALUE = pan;

  // The chunks of the track: controllers with their rubber bands, the
  // clip lists and anything else, passed by its own size.
  for (uint64_t pos = f_.after_padded(trci, limit); pos < limit;) {
    const VipChunk c = f_.chunk_at(pos, limit);
    if (!c.ok) break;
    pos = f_.after_padded(c, limit);
    if (c.id == "LIST") {
      if (f_.list_type(c) == "objs" && !VIPEVENTLESEN(t, c)) break;
    } else if (c.id == "cntr") {
      const uint32_t kind = f_.u32(c, 0);
      if (kind == 0) VIPVOLUMELESEN(t->GAINLISTE, pos, limit);
      else if (kind == 1) VIPPANNINGLESEN(t->PANLISTE, pos, limit);
    }
  }
  if (t->STEREOSPLIT != 0) {
    ++STEREO_TRACK;
    t->FORMAT = "stereo";
  }
  return true;
}

// The "rubb" chunks behind a controller, up to the next "LIST" or "cntr";
// pos is left at that chunk.
void VipReader::VIPVOLUMELESEN(GAINZEIGER& head, uint64_t& pos, uint64_t limit) {
  while (pos < limit) {
    const VipChunk c = f_.chunk_at(pos, limit);
    if (!c.ok || c.id == "LIST" || c.id == "cntr") return;
    pos = f_.after_padded(c, limit);
    if (c.id != "rubb") continue;
    ++GAINPOINTS;
    const std::string value = level_of_word(f_.s32(c, 8));
    GAINZEIGER g = nullptr;
    APPENDGAIN(head, g);
    g->POSITION = at(f_.u32(c, 0));
    g->VALUE = value;
    PROOFMAXAUTOMATIONGAIN(value);
  }
}

void VipReader::VIPPANNINGLESEN(PANZEIGER& head, uint64_t& pos, uint64_t limit) {
  while (pos < limit) {
    const VipChunk c = f_.chunk_at(pos, limit);
    if (!c.ok || c.id == "LIST" || c.id == "cntr") return;
    pos = f_.after_padded(c, limit);
    if (c.id != "rubb") continue;
    ++GAINPOINTS;
    PANZEIGER p = nullptr;
    APPENDPAN(head, p);
    p->POSITION = at(f_.u32(c, 0));
    // The rubber band keeps pan with the opposite sign of the track's word.
    p->VALUE = pan_text(-static_cast<double>(f_.s32(c, 8)) / 327.68);
  }
}

// ---- clips ------------------------------------------------------------------------------------

// One "LIST" "objs": its first chunk must be the clip ("objc"). False when
// it is not: the track's clip reading ends there.
bool VipReader::VIPEVENTLESEN(TRACKZEIGER track, const VipChunk& objs) {
  const VipChunk c = f_.chunk_at(objs.data + 4, objs.end);
  if (!c.ok || c.id != "objc") {
    report("force Samplitude track");
    return false;
  }
  ++CLIPANZAHL;
  progress(c.start);
  PUMP();

  EVENTZEIGER e = nullptr;
  NEWCLIP(e);
  if (e->has_volume()) e->set_volume().LWNAME.clear();
  e->PFAD.clear();
  e->TYP = "AUDIO";
  e->USED = 1;
  e->PHASEINVERT = 0;

  const uint32_t index = f_.u32(c, 0);
  e->DATEIID = static_cast<int64_t>(index) + 1;
  e->RECIN = scale_(f_.u32(c, 8));
  e->RECOUT = scale_(f_.u32(c, 12));
  const int64_t playin = scale_(f_.u32(c, 16));
  int64_t playout = scale_(f_.u32(c, 24));
  const int64_t source_length = e->RECOUT - e->RECIN;
  const int64_t d = (playout - playin) - source_length;
  // One or two samples apart: the rounding of the editing program, or of
  // an import at another rate.
  if (d != 0 && d >= -2 && d <= 2) playout = playin + source_length;
  e->PLAYIN = playin + shift_;
  e->PLAYOUT = playout + shift_;

  const uint32_t flags = f_.u32(c, 48);
  e->MUTE = (flags & 0x80u) != 0 && (flags & 0x200000u) != 0 ? "1" : "0";
  e->LOCK = (flags & 0xCu) == 0xCu ? "1" : "0";
  e->FADEINKURVE = (flags & 0x2000000u) != 0 ? CURVE_DEFAULT2 : CURVE_DEFAULT;
  e->FADEOUTKURVE = (flags & 0x4000000u) != 0 ? CURVE_DEFAULT2 : CURVE_DEFAULT;

  if (CLIPANZAHL == 1 || e->PLAYIN < PROJSTART) PROJSTART = e->PLAYIN;
  if (e->PLAYOUT > PROJENDE) PROJENDE = e->PLAYOUT;

  // The file: the record this VIP's own media list registered for the
  // index; an index the list does not hold names the placeholder.
  uint8_t multichannel = 0;
  if (index < files_.size() && files_[index] != nullptr) {
    PROOF_RECORD(files_[index], e->PFAD, e->DATEIID, multichannel, AUDIO_OFFSET, e->RECIN, e->RECOUT);
  } else {
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, e->PFAD, e->DATEIID, multichannel, AUDIO_OFFSET, e->RECIN, e->RECOUT, "",
                0);
  }
  const int64_t diff = (e->PLAYOUT - e->PLAYIN) - source_length;
  if (diff != 0) {
    FEHLERSAMMELN("Loading: Resampling at " + std::to_string(e->DATEIID) + " " + e->PFAD + " " +
                  WANDEL_SAMPLESTOTC(false, e->PLAYIN + OFFSET, SAMPLERATE) + " " + std::to_string(diff));
  }
  e->ORIGDATEIID = e->DATEIID;
  e->MULTICHANNEL = multichannel;
  if (multichannel != 0) track->STEREOSPLIT = 1;

  e->FADEIN = scale_.length32(f_.u32(c, 72));
  e->FADEOUT = scale_.length32(f_.u32(c, 80));
  const uint32_t g = f_.u32(c, 88);
  e->GAIN = without_leading_blanks(VIP_LEVEL_TEXT(g == 0 ? 0.0 : 20.0 * std::log10(g / 65535.0)));
  e->FADEINSTAERKE = f_.s32(c, 112);
  e->FADEOUTSTAERKE = f_.s32(c, 116);
  std::string name = field_text(f_.field(c, 204, c.avail()));
  if (e->FADEIN == 0) ++HARDCUTS; else ++FADEINS;
  if (e->FADEOUT == 0) ++HARDCUTS; else ++FADEOUTS;
  PROOFMAXGAIN(e->GAIN);
  ENTFERNE_ZEICHEN(name, '"');
  e->NAME = name;
  e->ORIGNAME = name;

  if (track->CLIPLISTE == nullptr) EVENTINDEX = 0;
  else ++EVENTINDEX;
  e->CLIPINDEX = EVENTINDEX;
  EINFUEGEN_CLIP_SORTIERT(order_, track, e);
  return true;
}

// ---- markers and ranges ----------------------------------------------------------------------

std::string marker_type(uint16_t t) {
  switch (t) {
    case 0: return "Marker";
    case 512: return "CD Track";
    case 1024: return "CD Sub ID";
    case 2048: return "CD Pause";
    case 4096: return "CD End";
    default: return "other Marker";
  }
}

void VipReader::VIPMARKERLESEN(const VipChunk& list) {
  if (import_ && MARKERANZAHL > 0 && !ASK_MARKER_MERGE()) return;
  for (uint64_t pos = list.data + 4; pos < list.end;) {
    const VipChunk c = f_.chunk_at(pos, list.end);
    if (!c.ok) break;
    pos = f_.after_padded(c, list.end);
    if (c.id != "crsr") continue;
    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    progress(c.start);
    m->INDEX = MARKERANZAHL;
    m->POSITION = at(f_.u32(c, 0));
    m->LENGTH = 0;
    m->ISRC = field_text(f_.field(c, 42, 12));
    m->MARKERID = 0;
    m->TYP = marker_type(f_.u16(c, 8));
    std::string name = field_text(f_.field(c, 76, 128));
    ENTFERNE_ZEICHEN(name, '"');
    if (import_ && PREFIX_IMPORT) name = "IMPORT " + name;
    m->NAME = name;
    m->IMPORTED = import_ ? 1 : 0;
  }
}

void VipReader::VIPBEREICHELESEN(const VipChunk& list) {
  if (import_ && MARKERANZAHL > 0 && !ASK_MARKER_MERGE()) return;
  for (uint64_t pos = list.data + 4; pos < list.end;) {
    const VipChunk c = f_.chunk_at(pos, list.end);
    if (!c.ok) break;
    pos = f_.after_padded(c, list.end);
    if (c.id != "rnge") continue;
    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    progress(c.start);
    const int64_t start = f_.u32(c, 0);
    const int64_t end = f_.u32(c, 8);
    m->INDEX = MARKERANZAHL;
    m->TYP = "Cycle Marker";
    m->POSITION = at(static_cast<uint32_t>(start));
    m->LENGTH = end - start;
    m->MARKERID = 0;
    std::string name = field_text(f_.field(c, 40, c.avail()), true);
    ENTFERNE_ZEICHEN(name, '"');
    if (import_ && PREFIX_IMPORT) name = "IMPORT " + name;
    m->NAME = name;
    m->IMPORTED = import_ ? 1 : 0;
  }
}

bool VipReader::run() {
  if (!header()) return false;
  // A file shorter than its RIFF size says was cut short: what is there is
  // read, and the loss is said once.
  const VipChunk riff = f_.chunk_at(0, f_.size());
  if (riff.ok && riff.data + riff.size > f_.size())
    FEHLERSAMMELN(frame::CUT_FILE_TEXT(std::to_string(f_.size()) + " of " + std::to_string(riff.data + riff.size) +
                                       " bytes"));

  const VipChunk phys = f_.find_list(12, "phys");
  if (phys.ok) {
    VIPWAVLESEN(phys);
    const VipChunk trks = f_.find_list(VipFile::after_rounded(phys), "trks");
    if (trks.ok) {
      for (uint64_t pos = trks.data + 4; pos < trks.end;) {
        const VipChunk c = f_.chunk_at(pos, trks.end);
        if (!c.ok || c.id != "LIST" || f_.list_type(c) != "trck") break;
        if (!VIPTRACKLESEN(c)) break;
        pos = f_.after_padded(c, trks.end);
      }
    }
  }
  const VipChunk crss = f_.find_list(12, "crss");
  if (crss.ok) VIPMARKERLESEN(crss);
  if (!import_) {
    const VipChunk rngs = f_.find_list(12, "rngs");
    if (rngs.ok) VIPBEREICHELESEN(rngs);
  }
  return true;
}

LoadParams vip_params(bool import) {
  LoadParams p;
  p.filter = frame::SAMPLITUDE_VIP.open_filter;
  p.format_tab = OptionTab::Samplitude;
  p.clear_copyall = true;
  if (!import) {
    p.select_text = "select a Samplitude/Sequoia VIP...     ";
    p.title = "Open Samplitude/Sequoia VIP";
    p.options_caption = "Set options to load EDL";
    p.working_text = "loading VIP...";
  } else {
    p.select_text = "select a Samplitude/Sequoia VIP to import...     ";
    p.title = "import Samplitude/Sequoia VIP";
    p.options_caption = "Set options to load VIP";
    p.working_text = "import VIP...";
    p.imported_prefix = "importing ";
    p.imported_suffix = "";
  }
  return p;
}

}  // namespace

bool READ_VIP(std::string_view bytes, bool import) {
  // A project of the editor itself: this program writes only markers into
  // a copy of one.
  if (!import) LOADED_FILE_MAKER = FileMaker::OtherProgram;
  VipReader reader(bytes, import);
  return reader.run();
}

// ---- commands ------------------------------------------------------------------------------------

Outcome LOAD_VIP(const std::string& drop_file) {
  LoadParams p = vip_params(false);
  // Before the session is reset: the file must be a VIP.
  p.whole_check = [](std::string_view bytes) {
    if (VIP_HEADER_OK(bytes)) return true;
    report("force Samplitude EDL Header!");
    return false;
  };
  // The project is named after its file (for the log's head too); the head
  // names the format, the body its version.
  p.format_name = frame::SAMPLITUDE_VIP.name;
  p.header_test = [](ByteSource&) {
    SOURCEEDLNAME = FILE_NAME_PART(QUELLDATEINAME);
    return true;
  };
  const WholeReader read = [](std::string& bytes) {
    SOURCEEDLNAME = FILE_NAME_PART(QUELLDATEINAME);
    EDL_VERSION.clear();
    return READ_VIP(bytes, false);
  };

  // The usual order; the session log file is closed before "loaded!".
  Load load(p, drop_file, read);
  if (!load.ask_replace() || !load.choose_files() || !load.options()) return Outcome::Refused;
  if (!load.read_and_check()) return Outcome::Failed;
  load.disable_window();
  load.reset();
  load.log_head(LogFoot::Frame);
  if (!load.body()) return Outcome::Failed;
  load.complete();
  load.fill();
  load.info_page();
  load.end_protected();
  load.show_loaded();
  ui().close_session_log();
  load.loaded();
  return Outcome::Done;
}

Outcome IMPORT_VIP(const std::string& file) {
  // A source that does not open or is no VIP leaves the session as it was,
  // the import flag included.
  LoadParams p = vip_params(true);
  p.header_test = [](ByteSource& source) {
    if (VIP_HEADER_OK(READ_SOURCE_BYTES(source))) return true;
    report("force Samplitude EDL Header!");
    return false;
  };
  const uint8_t import_before = IMPORT;
  return RUN_IMPORT(
      p,
      [import_before](ByteSource& source) {
        const std::string bytes = READ_SOURCE_BYTES(source);
        if (!VIP_HEADER_OK(bytes)) IMPORT = import_before;
        return READ_VIP(bytes, true);
      },
      file);
}

}  // namespace edl
