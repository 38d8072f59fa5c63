// The xls cue list reader. Despite its extension the file is read as a
// 5-byte head and 234-byte records. The only check of the head is that
// the file is no media file and that its first record, where there is
// one, has a cue number and text in its cue number and timecodes. Each record gives a clip named by its cue number on the
// one track "empty", all clips on the offline media entry "*", and a cycle
// marker over the cue's B timecodes.
//
// Globals written: TRACKANZAHL, CLIPANZAHL, MARKERANZAHL, HARDCUTS,
// EVENTINDEX, PROJSTART, PROJENDE, AUDIO_OFFSET, ANFANGTRACKZEIGER,
// ANFANG_DATEI_ZEIGER, ANF_MARK_ZEIGER, SAMPLERATE and FRAMERATE (from the
// rate chooser). Reads OFFSET.
#include "formats/edl/xls_read.h"

#include "formats/frame/clip_order.h"
#include "formats/frame/format_names.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/registry.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace edl {

using namespace model;
using namespace frame;

namespace {

constexpr int kHead = 5;

// Reads up to n bytes; the text ends at a NUL and loses its blanks at both
// ends. got counts the bytes the file had.
std::string field(ByteSource& f, int n, int& got) {
  std::string s;
  bool ended = false;
  got = 0;
  for (int i = 0; i < n; ++i) {
    const int b = f.get();
    if (b < 0) break;
    ++got;
    if (b == 0) ended = true;
    if (!ended) s += static_cast<char>(b);
  }
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A timecode's samples, kept far from the ends of 64 bits so that the
// lengths and sums below cannot overflow whatever hours a record gives.
int64_t time_of(const std::string& tc) {
  constexpr int64_t kLimit = INT64_C(1) << 60;
  const int64_t v = WANDEL_TC(tc);
  return v > kLimit ? kLimit : v < -kLimit ? -kLimit : v;
}

int skip(ByteSource& f, int n) {
  int got = 0;
  while (got < n && f.get() >= 0) ++got;
  return got;
}

void progress(ByteSource& f) {
  if (f.size() != 0) ui().progress(static_cast<int>(f.pos() * 100 / f.size()));
}

}  // namespace

bool XLS_HEADER_OK(ByteSource& f) {
  // A media file is no cue list.
  std::string magic;
  for (int i = 0; i < 4; ++i) {
    const int b = f.get();
    if (b < 0) break;
    magic += static_cast<char>(b);
  }
  f.seek(0);
  if (magic == "RIFF" || magic == "RF64" || magic == "FORM") return false;
  // What there is of the first cue record must be text up to each field's
  // NUL, and its cue number must be there: a file of zeros or any other
  // binary file is refused. A file that ends early passes (its record is
  // told as cut short); one with no record at all is an empty list.
  bool ended_file = false;
  bool shown = false;
  const auto text_field = [&f, &ended_file, &shown](int n) {
    bool ended = false;
    shown = false;
    for (int i = 0; i < n && !ended_file; ++i) {
      const int b = f.get();
      if (b < 0) ended_file = true;
      else if (b == 0) ended = true;
      else if (!ended && (b < 0x20 || b == 0x7F)) return false;
      else if (!ended && b != ' ') shown = true;
    }
    return true;
  };
  bool ok = true;
  if (skip(f, kHead) == kHead && f.get() >= 0) {
    f.unget();
    ok = text_field(6) && shown;
    if (ok && skip(f, 12) == 12) ok = text_field(12) && text_field(12);
    if (ok && skip(f, 98) == 98) ok = text_field(12) && text_field(12);
  }
  f.seek(0);
  return ok;
}

void EDICUE_XLS_LESEN(ByteSource& f) {
  skip(f, kHead);
  int got = 0;
  std::string cue = field(f, 6, got);

  ++TRACKANZAHL;
  progress(f);
  TRACKZEIGER track = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, track);
  track->NAME = "empty";
  ENTFERNE_ZEICHEN(track->NAME, '"');
  track->INDEX = TRACKANZAHL;
  track->POSITION = TRACKANZAHL;
  track->SELECTED = 1;
  track->STEREOSPLIT = 0;
  track = ANFANGTRACKZEIGER;  // the clips go to the first track

  ClipOrder order;
  while (got > 0) {
    int record = got;
    ++CLIPANZAHL;
    progress(f);
    EVENTZEIGER c = nullptr;
    NEWCLIP(c);
    c->NAME = cue;
    ENTFERNE_ZEICHEN(c->NAME, '"');
    c->ORIGNAME = c->NAME;
    c->DATEIID = STRTOVAL(cue);

    int n = 0;
    record += skip(f, 12);
    const std::string a_in = field(f, 12, n);
    record += n;
    const std::string a_out = field(f, 12, n);
    record += n;
    record += skip(f, 98);
    const std::string b_in = field(f, 12, n);
    record += n;
    const std::string b_out = field(f, 12, n);
    record += n;
    c->PLAYIN = time_of(a_in);
    c->PLAYOUT = time_of(a_out);
    c->RECIN = time_of(b_in);
    c->RECOUT = time_of(b_out);

    // A length off by one or two samples is rounding of the cue list: the
    // source's length holds.
    const int64_t len_b = c->RECOUT - c->RECIN;
    int64_t diff = (c->PLAYOUT - c->PLAYIN) - len_b;
    if (diff >= -2 && diff <= 2 && diff != 0) {
      c->PLAYOUT = c->PLAYIN + len_b;
      diff = 0;
    }
    if (CLIPANZAHL == 1 || c->PLAYIN < PROJSTART) PROJSTART = c->PLAYIN;
    if (c->PLAYOUT > PROJENDE) PROJENDE = c->PLAYOUT;

    c->PFAD = "*";
    uint8_t multichannel = 0;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, c->PFAD, c->DATEIID, multichannel, AUDIO_OFFSET, c->RECIN, c->RECOUT, "AUDIO",
                0);
    if (diff != 0)
      FEHLERSAMMELN("Loading: Resampling at " + std::to_string(c->DATEIID) + " " + c->PFAD + " " +
                    WANDEL_SAMPLESTOTC(false, c->PLAYIN + OFFSET, SAMPLERATE) + " " + std::to_string(diff));

    c->TYP.clear();
    if (c->has_volume()) c->set_volume().LWNAME.clear();
    c->USED = 1;
    c->PHASEINVERT = 0;
    c->GAIN = "0";
    c->MUTE = "0";
    c->LOCK = "0";
    c->FADEIN = c->FADEOUT = 0;
    c->FADEINSTAERKE = c->FADEOUTSTAERKE = 0;
    c->FADEINKURVE = CURVE_DEFAULT;
    c->FADEOUTKURVE = CURVE_DEFAULT;
    HARDCUTS += 2;
    c->ORIGDATEIID = c->DATEIID;
    c->MULTICHANNEL = multichannel;
    EVENTINDEX = track->CLIPLISTE == nullptr ? 0 : EVENTINDEX + 1;
    c->CLIPINDEX = EVENTINDEX;
    EINFUEGEN_CLIP_SORTIERT(order, track, c);

    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    progress(f);
    m->TYP = "Cycle Marker";
    m->POSITION = c->RECIN;
    m->LENGTH = c->RECOUT - c->RECIN;
    m->NAME = cue;
    ENTFERNE_ZEICHEN(m->NAME, '"');
    m->INDEX = MARKERANZAHL;
    m->MARKERID = 0;
    m->IMPORTED = 0;

    record += skip(f, 70);
    if (record < 234) FEHLERSAMMELN("Loading: xls record cut short: " + cue);
    cue = field(f, 6, got);
  }
}

Outcome LOAD_XLS(const std::string& file) {
  LoadParams p;
  p.select_text = "select a xls file...          ";
  p.filter = frame::XLS_CUE_LIST.open_filter;
  p.title = "Open xls files";
  p.options_caption = "Set options to load EdiCue xls";
  p.working_text = "loading xls ...";
  p.offer_offline_search = false;
  p.loaded_state = false;
  // The list tells no version: the log's head and the session name the
  // format.
  p.format_name = frame::XLS_CUE_LIST.name;
  p.before_reset = [](ByteSource& s) {
    if (XLS_HEADER_OK(s)) return true;
    HEADER_ERROR("ERROR !! force xls Header.", "force xls Header!");
    return false;
  };
  return RUN_LOAD(p, file, [](ByteSource& s) {
    // The file holds no rates: the user gives both.
    FRAMERATE = 0;
    RateRequest req{"Select samplerate and framerate:", true};
    int samplerate = SAMPLERATE, framerate = FRAMERATE;
    if (!ui().choose_rates(req, samplerate, framerate)) return false;
    SAMPLERATE = samplerate;
    FRAMERATE = framerate;
    EDICUE_XLS_LESEN(s);
    return true;
  });
}

}  // namespace edl
