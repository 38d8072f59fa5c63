// The AES31 ADL writer. Writes the session through NEUEZEILE into the save
// target: header blocks, then the track list, source index, event list,
// marker list and (with WRITESADIEAUTOMATION) the fader, mute and pan
// lists, every time in the AES31 timecode form.
//
// Globals read: SAMPLERATE, FRAMERATE, OFFSET, PROJECT_BITRATE,
// SOURCEEDLNAME, ANFANGTRACKZEIGER, ANF_SAVE_ZEIGER, ANF_MARK_ZEIGER,
// CLIPGAINOFFSET, AUTOMATIONGAINOFFSET and the options SET_NUENDO_MARKER,
// WRITESADIEAUTOMATION, SAVE_AUTOMATION_DATA, AES_PFAD_STEINBERG_CONFORM,
// AES_USETAPENAME, AES_USE_AUDIOTIMESTAMP, EXPORT_ONLY_USED_FILES,
// EDIT_CLEAR, EXPORT_LOAD_MARKER, EXPORT_IMPORT_MARKER.
// Globals written: SAMPLERATE_INDICATOR, FRAMERATE_INDICATOR,
// FRAME_SAMPLES, EINRUECK; in the session: an empty clip gain becomes
// "0.00", an empty marker name "Empty Marker", and the save's automatic
// fades. Crossfade partners are worked out while writing and never stored
// in the clips, so a later save cannot name a stale partner.
#include "formats/edl/aes31_write.h"
#include "formats/frame/time_limits.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "formats/edl/aes31_read.h"
#include "formats/frame/format_names.h"
#include "formats/frame/frame_text.h"
#include "formats/frame/writer_conventions.h"
#include "model/clock.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/listen.h"
#include "model/offline_search.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace edl {

using namespace model;
using namespace frame;

namespace {

std::optional<uint32_t> g_uid_seed;

// The web address of the program's maker, written as the client data.
constexpr const char* kClientData = "http://www.quarvelintor.example/";

// A text between double quotes; no byte of it can end the field or the
// line (URLs come escaped, names as FIELD_NAME makes them).
void add_quoted(std::string& line, std::string_view s) {
  line += '"';
  APPEND_FIELD_NAME(line, s);
  line += '"';
}
std::string quoted(const std::string& s) {
  std::string q;
  add_quoted(q, s);
  return q;
}

// The decimal digits of v appended to line.
void add_number(std::string& line, int64_t v) {
  char digits[24];
  line.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

std::string tc(int64_t samples) { return WANDEL_SAMPLESTOTC(true, samples, SAMPLERATE); }

// A header line: the key padded to 20 characters, then the value.
void key_line(OutFile& f, const std::string& key, const std::string& value) {
  std::string line = key;
  if (line.size() < 20) line.append(20 - line.size(), ' ');
  NEUEZEILE(f, EINRUECK, true, line + value);
}

void tag(OutFile& f, const char* text) { NEUEZEILE(f, EINRUECK, true, text); }

// The time of the save (the fixable clock) in local time with its offset,
// yyyy-mm-ddThh:mm:ss+hh:mm, the form other programs' lists carry; a list
// dated otherwise is refused whole by some readers.
std::string create_date() {
  const std::time_t now = NOW_TIME();
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[48];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &tm);
  std::string date = buf;
  // %z gives +hhmm; the date-time form separates the minutes.
  if (date.size() >= 5) date.insert(date.size() - 2, 1, ':');
  return date;
}

uint32_t clock_seed() {
  if (g_uid_seed) return *g_uid_seed;
  const std::time_t now = NOW_TIME();
  if (now == FIXED_CLOCK_TIME) return static_cast<uint32_t>(now);
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  return static_cast<uint32_t>(now) ^ static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(ticks >> 32);
}

// Running state of one save.
struct Run {
  int32_t entry = 0;  // counted over all written clips
};

// The channels a written clip plays: every channel of its online
// multichannel file, else one (a clip of one channel of its file plays
// that one).
int32_t clip_channels(EVENTZEIGER c, SAVEZEIGER a) {
  if (a == nullptr || a->OFFLINE() != 0 || c->MULTICHANNEL == 0 || a->CHANNELS < 2 || !PLAYS_EVERY_CHANNEL(*c))
    return 1;
  return a->CHANNELS;
}

// The source channel a clip of one channel plays: its CHANNEL (a clip that
// plays a file of one channel, its first), within the channels of its
// online file.
int32_t source_channel(EVENTZEIGER c, SAVEZEIGER a) {
  int32_t ch = std::max<int32_t>(c->CHANNEL, 1);
  if (a != nullptr && a->OFFLINE() == 0 && a->CHANNELS >= 1) ch = std::min<int32_t>(ch, a->CHANNELS);
  return ch;
}

// Whether a clip's file is the first channel file of a split: the clip
// plays that one channel, its further channels play on the split's
// channel tracks.
bool split_file(SAVEZEIGER a) { return a != nullptr && a->has_extra() && a->extra().PARTNERID != 0; }

// The tracks of a Pro Tools multichannel track that are written one by
// one: a head whose channel tracks are written too, and those channel
// tracks. Each of them plays one channel of the group (a stereo track of
// two mono files: the left file on the head, the right on its channel
// track), so none of them is a pair of its own.
std::unordered_set<const trackliste*> spread_channel_tracks() {
  std::unordered_set<const trackliste*> spread;
  ChannelTracks channel_tracks;
  TRACKZEIGER head = nullptr;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (!channel_tracks.follows_head(*t)) {
      head = t;
      continue;
    }
    if (head == nullptr || !WRITES_TRACK(t)) continue;
    spread.insert(head);
    spread.insert(t);
  }
  return spread;
}

// The list tracks a track takes: as many as the widest clip it plays
// (a 6-channel clip plays onto six tracks, as "1~6"), two for a track that
// plays a pair of channels, else one.
int32_t track_width(TRACKZEIGER t, const SaveMedia& media, const std::unordered_set<const trackliste*>& spread) {
  int32_t w = 1;
  // A track whose clips each play one channel of their files is no pair,
  // whatever files they play.
  bool every = false, any = false;
  for (EVENTZEIGER c : WRITTEN_CLIPS(t)) {
    any = true;
    every = every || PLAYS_EVERY_CHANNEL(*c);
    w = std::max(w, clip_channels(c, media.find(c->DATEIID)));
  }
  if (t->STEREOSPLIT && spread.count(t) == 0 && (every || !any)) w = std::max(w, 2);
  return w;
}

// A written track's place in the list: its first list track and the list
// tracks its clips play on from there. A track written only for its clips
// (a split's channel track on the list track of another) leaves the list
// track's automation to that track.
struct Placed {
  TRACKZEIGER t;
  int32_t first;
  int32_t width;
  bool automation = true;
};

// The list's tracks (list track n is names[n - 1]) and where each written
// track goes. A track plays its clips from its first list track on, over
// as many list tracks as it is wide, or as a split made channel tracks
// behind it for (SPLITCHANNEL). The further list tracks of that range are
// the tracks an AES31 list gave these channels (ADLCHANNEL), where they
// follow the track (and its split's channel tracks) and play no more than
// one channel: they keep their names and their own clips there, and a
// split's channel track plays its clips on the one of its channel, so a
// list read in is written out on the same tracks, split or not. A further
// list track no such track fills is the split's channel track under its own
// name, else named after the track ("-L" and "-R" for a pair, else the
// channel number). A track whose files the split divided and that still
// plays a file of more channels (one the split could not divide) keeps its
// range: the clips of the divided files play their one channel, each
// channel track its channel on the list track of that channel, and the
// other file all of its channels.
struct Layout {
  std::vector<std::string> names;
  std::vector<Placed> placed;
};

Layout LIST_LAYOUT(const SaveMedia& media) {
  Layout l;
  const auto spread = spread_channel_tracks();
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (!WRITES_TRACK(t)) continue;
    const int32_t width = track_width(t, media, spread);
    const int32_t first = static_cast<int32_t>(l.names.size()) + 1;
    l.placed.push_back({t, first, width});
    TRACKZEIGER last = t;
    // The channel tracks a split made behind t, by channel.
    std::vector<TRACKZEIGER> split(2, nullptr);
    for (TRACKZEIGER u = t->NEXT; u != nullptr && u->SPLITCHANNEL == split.size(); u = u->NEXT) {
      split.push_back(u);
      last = u;
    }
    const int32_t span = std::max(width, static_cast<int32_t>(split.size()) - 1);
    // The tracks of the list's own range behind them, by channel.
    std::vector<TRACKZEIGER> channel(static_cast<std::size_t>(span) + 1, nullptr);
    int32_t filled = 1;
    for (TRACKZEIGER u = last->NEXT; u != nullptr && span > 1; u = u->NEXT) {
      if (!WRITES_TRACK(u)) continue;
      if (u->ADLCHANNEL <= filled || u->ADLCHANNEL > span || track_width(u, media, spread) != 1) break;
      filled = u->ADLCHANNEL;
      channel[static_cast<std::size_t>(filled)] = u;
      last = u;
    }
    if (width == 2 && span == 2 && channel[2] == nullptr) {
      l.names.push_back(t->NAME + "-L");
      l.names.push_back(t->NAME + "-R");
      // The pair's right channel file, where a split made one, plays on
      // the "-R" track; the pair's automation stays as it is.
      if (split.size() > 2 && WRITES_TRACK(split[2])) l.placed.push_back({split[2], first + 1, 1, false});
    } else {
      l.names.push_back(t->NAME);
      for (int32_t k = 2; k <= span; ++k) {
        const TRACKZEIGER u = channel[static_cast<std::size_t>(k)];
        const TRACKZEIGER from_split =
            static_cast<std::size_t>(k) < split.size() ? split[static_cast<std::size_t>(k)] : nullptr;
        if (from_split != nullptr && WRITES_TRACK(from_split))
          l.placed.push_back({from_split, first + k - 1, 1, u == nullptr});
        if (u != nullptr) l.placed.push_back({u, first + k - 1, 1});
        l.names.push_back(u != nullptr ? u->NAME : from_split != nullptr ? from_split->NAME : t->NAME + " " + std::to_string(k));
      }
    }
    t = last;
  }
  return l;
}

void TRACKLIST_SCHREIBEN_AES(OutFile& f, const Layout& layout) {
  for (std::size_t i = 0; i < layout.names.size(); ++i)
    NEUEZEILE(f, EINRUECK, true, "(Track)   " + std::to_string(i + 1) + "   " + quoted(layout.names[i]));
}

void SOURCE_FILES_SCHREIBEN_AES(OutFile& f) {
  std::string path, line;  // their memory serves every file
  for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) {
    path = a->PFAD;
    for (char& ch : path)
      if (ch == '\\') ch = '/';
    const std::string url = AES_PFAD_STEINBERG_CONFORM ? AES31_URL(path, "") : AES31_URL(path, a->volume().LWNAME);
    char index[32];
    std::snprintf(index, sizeof index, "%04lld", static_cast<long long>(a->ID));
    line = "(Index)  ";
    line += index;
    line += "  (F)  ";
    add_quoted(line, url);
    line += "  _  ";
    NEUEZEILE(f, EINRUECK, true, line);

    // The file's times at its own rate where it has another one.
    const int64_t rate = a->RATE != 0 && a->RATE != SAMPLERATE ? a->RATE : SAMPLERATE;
    auto ftc = [rate](int64_t s) { return WANDEL_SAMPLESTOTC(true, s, rate); };
    if (!AES_USE_AUDIOTIMESTAMP || a->OFFLINE()) {
      line = "  ";
      line += ftc(0);
      line += "  _  ";
    } else {
      line = ftc(a->TIMESTAMP());
      line += "  ";
      line += ftc(a->LENGTH);
      line += "  ";
    }
    add_quoted(line, FILE_NAME_PART(a->PFAD));
    line += "  N";
    NEUEZEILE(f, EINRUECK, true, line);
    if (AES_USETAPENAME && !a->meta().AESTAPE.empty())
      NEUEZEILE(f, EINRUECK, true,
                "(T)  " + quoted(a->meta().AESTAPE) + "  " + ftc(a->TIMESTAMP()) + "  " + ftc(a->TIMESTAMP()) + "   1   1");
  }
}

void EVENTS_SCHREIBEN_AES(OutFile& f, Run& run, const Layout& layout, const SaveMedia& media) {
  // The doubled edits "edit clear" drops left out, the automatic fades
  // given; clips over one another are written as they lie.
  const TracksAsWritten as_written(WrittenTrackRules::lists_as_they_stand(), media);
  for (const Placed& place : layout.placed) {
    const TRACKZEIGER t = place.t;
    const int32_t first_track = place.first;
    const int32_t width = place.width;
    STATUS("write track: " + std::to_string(t->POSITION));
    // A track of a pair of channels plays every clip on both; a wider one
    // plays each clip on as many tracks as the clip has channels, from its
    // first on. A clip of one channel of its file plays that channel onto
    // the track, a clip of a split file its one channel.
    auto add_channels = [&](std::string& line, EVENTZEIGER c, SAVEZEIGER a) {
      const int32_t n =
          width == 1 || split_file(a) || !PLAYS_EVERY_CHANNEL(*c) ? 1 : width == 2 ? 2 : clip_channels(c, a);
      if (n == 1) {
        line += "  ";
        add_number(line, source_channel(c, a));
        line += "  ";
        add_number(line, first_track);
        return;
      }
      line += "  1~";
      add_number(line, n);
      line += "  ";
      add_number(line, first_track);
      line += '~';
      add_number(line, first_track + n - 1);
    };

    // The clip that starts where the last written clip's fade-out starts,
    // and that clip's entry number.
    EVENTZEIGER partner_of = nullptr;
    int32_t partner_entry = 0;
    std::string line;  // its memory serves every line
    for (EVENTZEIGER c : WRITTEN_CLIPS(t)) {
      const SAVEZEIGER a = media.find(c->DATEIID);
      ++run.entry;
      const bool xfade = c == partner_of;
      const int32_t xfade_entry = partner_entry;
      partner_of = nullptr;
      const EVENTZEIGER n = c->NEXT;
      if (n != nullptr && n->FADEIN == c->FADEOUT && c->FADEOUT != 0 && c->PLAYOUT - c->FADEOUT == n->PLAYIN) {
        partner_of = n;
        partner_entry = run.entry;
      }
      if (c->GAIN.empty()) c->GAIN = "0.00";
      const std::string mute = c->MUTE == "1" ? "M" : "_";
      int64_t src = c->RECIN;
      if (AES_USE_AUDIOTIMESTAMP && a != nullptr) src = clamp_time(static_cast<__int128>(src) + a->TIMESTAMP());

      line = "(Entry)  ";
      add_number(line, run.entry);
      line += "  (Cut)  I  ";
      add_number(line, c->DATEIID);
      add_channels(line, c, a);
      for (const int64_t at : {src, c->PLAYIN, c->PLAYOUT}) {
        line += "  ";
        line += tc(at);
      }
      line += "  ";
      line += mute;
      NEUEZEILE(f, 2, true, line);
      if (c->FADEIN != 0)
        NEUEZEILE(f, 3, true,
                  "(Infade)  " + tc(c->FADEIN) + "  " + AES31_CURVE_TEXT(c->FADEINKURVE, c->FADEINSTAERKE, true) +
                      " _ _ _");
      if (xfade)
        NEUEZEILE(f, 3, true,
                  "(Xfade) " + std::to_string(xfade_entry) + "  " + tc(c->PLAYIN) + "  " +
                      tc(c->PLAYIN + c->FADEIN) + "  I  0  " + tc(0));
      if (c->FADEOUT != 0)
        NEUEZEILE(f, 3, true,
                  "(Outfade)  " + tc(c->FADEOUT) + "  " +
                      AES31_CURVE_TEXT(c->FADEOUTKURVE, c->FADEOUTSTAERKE, false) + " _ _ _");
      line = "(Gain)  _  ";
      line += GAIN_FIELD(CLIP_GAIN_DB(c->GAIN));
      NEUEZEILE(f, 3, true, line);
      line = "(Rem)  NAME  ";
      add_quoted(line, c->NAME);
      NEUEZEILE(f, 3, true, line);
    }
  }
}  // EVENTS_SCHREIBEN_AES

void NUENDOMARKER_SCHREIBEN_AES(OutFile& f) {
  const std::string gap(3 * 2 + 4, ' ');
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    NAME_EMPTY_MARKER(m);
    if (!WRITES_MARKER(m)) continue;
    NEUEZEILE(f, EINRUECK, true, tc(m->POSITION) + gap + quoted(m->NAME));
  }
}

enum class Automation { Volume, Mute, Pan };

std::string pan_text(const std::string& value) {
  double v = LESE_REAL(value);
  if (CODE != 0 || !std::isfinite(v)) v = 0.0;
  if (v > 1e9) v = 1e9;
  if (v < -1e9) v = -1e9;
  const long long r = std::llround(v);
  return (r > 0 ? "+" : "") + std::to_string(r);
}

void AUTOMATION_SCHREIBEN_AES(OutFile& f, Automation kind, const Layout& layout) {
  if (!SAVE_AUTOMATION_DATA) return;
  static const char* const kStatus[] = {"write volume automation track ", "write mute automation track ",
                                        "write panning automation track "};
  const std::string pad(3 * 2, ' ');
  // A point names its track by the number the track list gave it (a
  // stereo track's "-L" number, its second pan lane the "-R" number), so a
  // loader finds the same track also behind a stereo track or an
  // unselected one.
  for (const Placed& place : layout.placed) {
    if (!place.automation) continue;
    const TRACKZEIGER t = place.t;
    STATUS(kStatus[static_cast<int>(kind)] + std::to_string(t->POSITION) + "...");
    const std::string num = std::to_string(place.first);
    const int32_t width = place.width;
    if (kind == Automation::Volume) {
      for (GAINZEIGER g = t->GAINLISTE; g != nullptr; g = g->NEXT)
        NEUEZEILE(f, EINRUECK, true,
                  "(FP)  " + num + "  " + tc(g->POSITION) + "  " + GAIN_FIELD(AUTOMATION_GAIN_DB(g->VALUE)));
    } else if (kind == Automation::Pan) {
      for (PANZEIGER p = t->PANLISTE; p != nullptr; p = p->NEXT)
        NEUEZEILE(f, EINRUECK, true, "(PP)  " + num + "  " + tc(p->POSITION) + "  " + pan_text(p->VALUE));
      // The second lane of a track that plays a pair of channels pans the
      // right channel: the "-R" track's pan.
      if (width >= 2) {
        const std::string right = std::to_string(place.first + 1);
        for (PANZEIGER p = t->PANLISTE2; p != nullptr; p = p->NEXT)
          NEUEZEILE(f, EINRUECK, true, "(PP)  " + right + "  " + tc(p->POSITION) + "  " + pan_text(p->VALUE));
      }
    } else {
      for (MUTEZEIGER m = t->MUTELISTE; m != nullptr; m = m->NEXT)
        NEUEZEILE(f, EINRUECK, true, "(MP)  " + pad + num + "  " + pad + tc(m->POSITION) + "  " + pad + m->VALUE);
    }
  }
}

// The three automation lists, one writer behind them.
void VOLUME_SCHREIBEN_AES(OutFile& f, const Layout& l) { AUTOMATION_SCHREIBEN_AES(f, Automation::Volume, l); }
void MUTE_SCHREIBEN_AES(OutFile& f, const Layout& l) { AUTOMATION_SCHREIBEN_AES(f, Automation::Mute, l); }
void PAN_SCHREIBEN_AES(OutFile& f, const Layout& l) { AUTOMATION_SCHREIBEN_AES(f, Automation::Pan, l); }

// A section: its tag at level 1, its lines at level 2.
template <class F>
void section(OutFile& f, const char* open, const char* close, F&& body) {
  EINRUECK = 1;
  tag(f, open);
  EINRUECK = 2;
  body();
  EINRUECK = 1;
  tag(f, close);
}

}  // namespace

std::string AES31_CURVE_TEXT(const std::string& curve, int32_t s, bool in) {
  auto pick = [in](const char* fade_in, const char* fade_out) { return std::string(in ? fade_in : fade_out); };
  if (curve == CURVE_DEFAULT) {
    if (s > 75) return pick("CURVE -0007.2 -0002.5 -0000.6", "CURVE -0000.6 -0002.5 -0007.2");
    if (s >= 26) return pick("CURVE -0009.0 -0004.5 -0001.9", "CURVE -0001.9 -0004.5 -0009.0");
    if (s >= -25) return "LIN _ _ _";
    if (s >= -75) return pick("CURVE -0018.1 -0009.0 -0003.7", "CURVE -0003.7 -0009.0 -0018.1");
    return pick("CURVE -0024.1 -0012.0 -0005.0", "CURVE -0005.0 -0012.0 -0024.1");
  }
  // Other curves know three shapes: a strength from 26 up counts as the
  // strong one, from -26 down as the weak one.
  if (s >= 26) return pick("CURVE -0019.0 -0006.0 -0001.0", "CURVE -0001.0 -0006.0 -0019.0");
  if (s >= -25) return "CURVE _ _ _";
  return pick("CURVE -0009.8 -0006.0 -0003.8", "CURVE -0003.8 -0006.0 -0009.8");
}

namespace {

// The bytes that would end the quoted URL field or its line (and the
// escape byte itself) as percent escapes; the reader decodes them.
std::string url_escaped(const std::string& url) {
  std::string out;
  out.reserve(url.size());
  for (char ch : url) {
    switch (ch) {
      case '%': out += "%25"; break;
      case '"': out += "%22"; break;
      case '\r': out += "%0D"; break;
      case '\n': out += "%0A"; break;
      case '\t': out += "%09"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string plain_url(const std::string& path, const std::string& volume_name) {
  // A path from the root is the standard file URL as it is.
  if (!path.empty() && path[0] == '/') return "URL:file://localhost" + path;
  std::string p = path;
  if (!volume_name.empty()) {
    // A drive-letter path loses its drive for the volume's name.
    if (p.size() >= 3 && p[1] == ':' && p[2] == '/') p = p.substr(2);
    if (p.empty() || p[0] != '/') p = "/" + p;
    return "URL:file://localhost/" + volume_name + p;
  }
  return "URL:file://localhost/" + p;
}

}  // namespace

std::string AES31_URL(const std::string& path, const std::string& volume_name) {
  return url_escaped(plain_url(path, volume_name));
}

std::string AES31_UID(uint32_t seed) {
  std::mt19937 gen(seed);
  std::string hex;
  for (int i = 0; i < 8; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(gen() % 65535u));
    hex += buf;
  }
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20, 12);
}

void AES31_FIX_UID_SEED(std::optional<uint32_t> seed) { g_uid_seed = seed; }

void WRITE_AES31(OutFile& f) {
  SAMPLERATE_INDICATOR = AES31_SAMPLERATE_INDICATOR(SAMPLERATE);
  FRAMERATE_INDICATOR = AES31_FRAMERATE_INDICATOR(FRAMERATE);
  FRAME_SAMPLES = FRAMERATE != 0 ? SAMPLERATE / FRAMERATE : 0;
  EINRUECK = 0;

  tag(f, "<ADL>");
  EINRUECK = 1;
  tag(f, "<VERSION>");
  EINRUECK = 2;
  key_line(f, "(ADL_ID)", quoted("06,64,43,52,01,01,01,04,01,02,03,04,"));
  key_line(f, "(ADL_UID)", AES31_UID(clock_seed()));
  key_line(f, "(VER_ADL_VERSION)", "01.01.00.00.03");
  key_line(f, "(VER_CREATOR)", quoted(AES31_CREATOR));
  key_line(f, "(VER_CRTR)", "7");
  EINRUECK = 1;
  tag(f, "</VERSION>");
  tag(f, "<PROJECT>");
  EINRUECK = 2;
  key_line(f, "(PROJ_TITLE)", quoted(SOURCEEDLNAME));
  key_line(f, "(PROJ_ORIGINATOR)", quoted("Quarvelintor user"));
  key_line(f, "(PROJ_CREATE_DATE)", create_date());
  key_line(f, "(PROJ_NOTES)", quoted("converted by Quarvelintor"));
  key_line(f, "(PROJ_CLIENT_DATA)", quoted(kClientData));
  EINRUECK = 1;
  tag(f, "</PROJECT>");
  tag(f, "<SEQUENCE>");
  EINRUECK = 2;
  key_line(f, "(SEQ_TITLE)", quoted("source file: " + SOURCEEDLNAME));
  key_line(f, "(SEQ_SAMPLE_RATE)", "S" + std::to_string(SAMPLERATE));
  key_line(f, "(SEQ_FRAME_RATE)", std::to_string(FRAMERATE));
  key_line(f, "(SEQ_ADL_LEVEL)", "1");
  key_line(f, "(SEQ_CLEAN)", "FALSE");
  key_line(f, "(SEQ_SORT)", "0");
  key_line(f, "(SEQ_MULTICHAN)", "FALSE");
  key_line(f, "(SEQ_DEST_START)", tc(OFFSET));
  EINRUECK = 1;
  tag(f, "</SEQUENCE>");
  tag(f, "<SYSTEM>");
  EINRUECK = 2;
  key_line(f, "(SYS_SRC_OFFSET)", tc(OFFSET));
  key_line(f, "(SYS_BIT_DEPTH)", std::to_string(PROJECT_BITRATE));
  key_line(f, "(SYS_XFADE_LEN)", tc(0));
  key_line(f, "(SYS_GAIN)", "0.0");
  EINRUECK = 1;
  tag(f, "</SYSTEM>");

  Run run;
  const SaveMedia media;
  const Layout layout = LIST_LAYOUT(media);
  section(f, "<TRACKLIST>", "</TRACKLIST>", [&] { TRACKLIST_SCHREIBEN_AES(f, layout); });
  section(f, "<SOURCE_INDEX>", "</SOURCE_INDEX>", [&] { SOURCE_FILES_SCHREIBEN_AES(f); });
  section(f, "<EVENT_LIST>", "</EVENT_LIST>", [&] { EVENTS_SCHREIBEN_AES(f, run, layout, media); });
  if (SET_NUENDO_MARKER) section(f, "<NUENDO_CUELIST>", "</NUENDO_CUELIST>", [&] { NUENDOMARKER_SCHREIBEN_AES(f); });
  if (WRITESADIEAUTOMATION) {
    section(f, "<FADER_LIST>", "</FADER_LIST>", [&] { VOLUME_SCHREIBEN_AES(f, layout); });
    section(f, "<MUTE_LIST>", "</MUTE_LIST>", [&] { MUTE_SCHREIBEN_AES(f, layout); });
    section(f, "<PAN_LIST>", "</PAN_LIST>", [&] { PAN_SCHREIBEN_AES(f, layout); });
  }
  EINRUECK = 0;
  tag(f, "</ADL>");
}

Outcome SAVE_AES31() {
  SaveParams p;
  // No picture tracks, and every event plays a media file.
  p.leaves_out = LeftOutKinds{true, true};
  // A list track pans with one lane: a track of a pair has two.
  p.leaves_out.pan_lanes = 2;
  p.options_caption = "Set options to save AES31 EDL";
  p.format_tab = OptionTab::AES31;
  p.save_text = "save as AES31 file...          ";
  p.filter = frame::AES31.save_filter;
  p.title = "Save as AES31 EDL";
  p.creating_text = "creating AES31 file ...";
  p.aes31_summary = true;
  // Offline media are told once, after the options (a second box before
  // them only asked the same).
  p.offline_check_before_options = false;
  p.ask_short_names = true;
  // Rates without an indicator are told before any file is made; the
  // session keeps its rates.
  p.check = [] { return AES31_RATES_WRITABLE(); };
  return RUN_SAVE(p, [](SaveTarget& target) {
    WRITE_AES31(target.out());
    return true;
  });
}

}  // namespace edl
