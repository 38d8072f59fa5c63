// The Sequoia/Samplitude EDL writer. Writes through NEUEZEILE: the header,
// the source table of the save list, a track section per selected track
// with its fixed-width event rows, the volume and pan curves and the
// marker list.
//
// Globals read: SAMPLERATE, FRAMERATE, SOURCEEDLNAME, SAVEDAUDIODATEIEN,
// OFFSET, CLIPGAINOFFSET, AUTOMATIONGAINOFFSET, SAVE_AUTOMATION_DATA,
// SAVE_AS_VERSION15, EXPORT_ONLY_USED_FILES, EDIT_CLEAR, EXPORT_LOAD_MARKER,
// EXPORT_IMPORT_MARKER, TRACKANZAHL, ANF_SAVE_ZEIGER, ANF_MARK_ZEIGER.
// Globals written: EDL_VERSION, EINRUECK. In the session: what the save's
// clip rules make of the clips (frame::TracksAsWritten: a clip that the
// next one starts inside ends where it starts or shares a crossfade with
// it, never past its own end; clips whose fades lie apart are written as
// they lie), an empty gain becomes "0.00", an empty mute or lock "0", an
// empty marker name "Empty Marker"; the automatic fades.
//
// Each track's clips are written in start order (equal starts keep their
// list order), so a list left out of order by its reader still gives rows
// in time order; the model's list order is given back after the save.
//
// Version 1.7 names each source's kind. A file that audio and video clips
// share gets an entry per kind, so that each clip reads back as what it is.
#include "formats/edl/samplitude_write.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/edl/samplitude_read.h"
#include "formats/frame/format_names.h"
#include "formats/frame/rates.h"
#include "formats/frame/save_presets.h"
#include "formats/frame/writer_conventions.h"
#include "model/numbers.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace edl {

using namespace model;
using namespace frame;

namespace {

std::string right(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
std::string num(int64_t v, size_t width) { return right(std::to_string(v), width); }

// A name as the rows can carry it: a double quote would end it early and a
// TAB, NUL or line break end the row.
std::string safe(std::string_view s) { return FIELD_NAME(s); }

// dB less the save's reduction, rounded to hundredths half to even (the
// current rounding mode of the program is to nearest).
double hundredths(std::string_view text, double reduction) {
  double v = LESE_REAL(text);
  if (CODE != 0 || !std::isfinite(v)) v = 0.0;
  double r = std::nearbyint((v - reduction) * 100.0) / 100.0;
  if (r == 0.0) r = 0.0;  // no "-0.00"
  return r;
}

std::string decimals(double v, int places, int width) {
  return model::FIXED_TEXT(v, places, width);
}

// An event row written into one buffer whose storage is kept from row to
// row (a large session writes hundreds of thousands of rows): each field
// and its padding go straight into it, sized once for the longest row.
class Row {
 public:
  void clear() { n_ = 0; }
  std::string_view text() const { return {buf_.data(), n_}; }
  void put(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    n_ += s.size();
  }
  void put(char c) {
    *room(1) = c;
    ++n_;
  }
  void pad(size_t k) {
    std::memset(room(k), ' ', k);
    n_ += k;
  }
  void right(std::string_view s, size_t width) {
    if (s.size() < width) pad(width - s.size());
    put(s);
  }
  void left(std::string_view s, size_t width) {
    put(s);
    if (s.size() < width) pad(width - s.size());
  }
  void num(int64_t v, size_t width) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    right(std::string_view(digits, static_cast<size_t>(r.ptr - digits)), width);
  }
  // As decimals(): v with the given places, right-aligned in width.
  void fixed(double v, int places, size_t width) {
    char digits[400];
    const auto r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, places);
    if (r.ec != std::errc()) {
      put(decimals(v, places, static_cast<int>(width)));
      return;
    }
    right(std::string_view(digits, static_cast<size_t>(r.ptr - digits)), width);
  }

 private:
  char* room(size_t k) {
    if (buf_.size() - n_ < k) buf_.resize(std::max(2 * buf_.size(), n_ + k));
    return buf_.data() + n_;
  }
  std::string buf_ = std::string(256, ' ');
  size_t n_ = 0;
};

void line(OutFile& f, std::string_view text) { NEUEZEILE(f, EINRUECK, true, text); }

constexpr const char* kTitles =
    "#Source Track Play-In     Play-Out    Record-In   Record-Out  Vol(dB)  MT LK FadeIn       %     CurveType"
    "                          FadeOut      %     CurveType                          Name";
constexpr const char* kRule =
    "#------ ----- ----------- ----------- ----------- ----------- -------- -- -- ------------ ----- "
    "---------------------------------- ------------ ----- ---------------------------------- -----";

}  // namespace

void SCHREIBE_EVENTS_SAMP(OutFile& f, TRACKZEIGER first, const std::unordered_map<int64_t, int64_t>& video) {
  // The clips as the rows give them: in time order, the doubled edits
  // "edit clear" drops left out, overlaps cut back where one clip meets the
  // next at a hard cut or in a crossfade (clips whose fades lie apart sound
  // over one another as they lie), the automatic fades given.
  // The rows come from each track's list as written, while the object
  // lives: no value of the lists is taken.
  WrittenTrackRules rules;
  rules.play = TrackPlay::OneAtATimeFadesApartLayered;
  rules.first = first;
  rules.value = false;
  const TracksAsWritten as_written(rules);
  int32_t n = 0;
  Row row;
  std::string name;
  for (TRACKZEIGER t : WRITTEN_TRACKS(first)) {
    ++n;
    ui().status(0, "write track: " + std::to_string(n));
    ui().progress(TRACKANZAHL > 0 ? static_cast<int>(static_cast<int64_t>(n) * 100 / TRACKANZAHL) : 0);
    PUMP();
    line(f, "Track " + std::to_string(n) + ": \"" + safe(t->NAME) + "\" Solo: " + std::to_string(t->SOLO) +
                " Mute: " + std::to_string(t->MUTE));
    line(f, kTitles);
    line(f, kRule);

    for (const EVENTZEIGER c : WRITTEN_CLIPS(t)) {
      if (c->GAIN.empty()) c->GAIN = "0.00";
      if (c->MUTE.empty()) c->MUTE = "0";
      if (c->LOCK.empty()) c->LOCK = "0";
      row.clear();
      const auto entry = c->TYP == "VIDEO" ? video.find(c->DATEIID) : video.end();
      row.num(entry != video.end() ? entry->second : c->DATEIID, 7);
      row.num(n, 6);
      row.num(c->PLAYIN + OFFSET, 12);
      row.num(c->PLAYOUT + OFFSET, 12);
      row.num(c->RECIN, 12);
      row.num(c->RECOUT, 12);
      row.fixed(hundredths(c->GAIN, CLIPGAINOFFSET), 2, 9);
      row.right(c->MUTE, 3);
      row.right(c->LOCK, 3);
      row.num(c->FADEIN, 13);
      row.num(c->FADEINSTAERKE, 6);
      row.put(' ');
      row.left(c->FADEINKURVE, 34);
      row.num(c->FADEOUT, 13);
      row.num(c->FADEOUTSTAERKE, 6);
      row.put(' ');
      row.left(c->FADEOUTKURVE, 34);
      row.put(" \"");
      name.clear();
      APPEND_FIELD_NAME(name, c->NAME);
      row.put(name);
      row.put('"');
      line(f, row.text());
    }
    line(f, "");
  }
}

void GAINLISTESCHREIBEN_SAMP(OutFile& f) {
  line(f, "");
  line(f, "#Volume/Pan curves");
  line(f, "");
  int32_t k = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    ui().status(0, "write volume automation track " + std::to_string(k) + "...");
    if (!WRITES_TRACK(t)) continue;
    ++k;
    line(f, "");
    line(f, "Volume for Track " + std::to_string(k) + ":");
    line(f, "#Play-In       Vol(dB)");
    line(f, "#----------- ---------");
    if (t->GAINLISTE != nullptr && SAVE_AUTOMATION_DATA) {
      for (GAINZEIGER g = t->GAINLISTE; g != nullptr; g = g->NEXT)
        line(f, num(g->POSITION + OFFSET, 12) + " " + decimals(hundredths(g->VALUE, AUTOMATIONGAINOFFSET), 2, 9));
    } else {
      line(f, "           0    -0.000");
    }
    line(f, "");
    line(f, "Pan for Track " + std::to_string(k) + ":");
    line(f, "#Play-In      Pan(0...2)");
    line(f, "#----------- ---------");
    ui().status(0, "write panning automation track " + std::to_string(k) + "...");
    if (t->PANLISTE != nullptr && SAVE_AUTOMATION_DATA) {
      for (PANZEIGER p = t->PANLISTE; p != nullptr; p = p->NEXT) {
        double pct = LESE_REAL(p->VALUE);
        if (CODE != 0 || !std::isfinite(pct)) pct = 0.0;
        double v = 1.0 - pct / 100.0;
        if (v == 0.0) v = 0.0;
        line(f, num(p->POSITION + OFFSET, 12) + " " + decimals(v, 5, 9));
      }
    } else {
      line(f, "           0   1.00000");
    }
  }
}

void MARKERLISTESCHREIBEN_SAMP(OutFile& f) {
  line(f, "");
  line(f, "Markerlist:");
  line(f, "#Play-In     Type-ID CP EM ISRC           Name");
  line(f, "#----------- ------- -- -- -------------- ----");
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    NAME_EMPTY_MARKER(m);
    if (!WRITES_MARKER(m)) continue;
    const std::string pos = num(m->POSITION + OFFSET, 12);
    if (m->IMPORTED) {
      line(f, pos + "      0                      \"" + safe(m->NAME) + "\"");
      continue;
    }
    int type = 0;
    if (m->TYP == "CD Track") type = 1;
    else if (m->TYP == "CD Sub ID") type = 2;
    else if (m->TYP == "CD Pause") type = 3;
    else if (m->TYP == "CD End") type = 4;
    const std::string isrc = m->ISRC.empty() ? std::string(15, ' ') : "\"" + safe(m->ISRC) + "\" ";
    line(f, pos + "      " + std::to_string(type) + "       " + isrc + "\"" + safe(m->NAME) + "\"");
  }
}

void WRITE_SAMPLITUDE_EDL(OutFile& f) {
  EINRUECK = 0;
  const bool v15 = SAVE_AS_VERSION15;
  EDL_VERSION = v15 ? "Samplitude EDL version 1.5" : "Samplitude EDL version 1.7";
  if (v15) {
    line(f, "Samplitude EDL File Format Version 1.5");
  } else {
    line(f, "Samplitude EDL File Format Version 1.7");
    line(f, SAMPLITUDE_SOFTWARE_HERE);
    line(f, "Softversion 6300");
  }
  line(f, "Title: \"" + safe(SOURCEEDLNAME) + "\"");
  line(f, "Sample Rate: " + std::to_string(SAMPLERATE));
  line(f, "Output Channels: 2");
  line(f, "");
  // Version 1.5 names no kinds: one entry per file.
  const auto video = v15 ? std::unordered_map<int64_t, int64_t>()
                         : PICTURE_ENTRIES(ANFANGTRACKZEIGER, SAVEDAUDIODATEIEN);
  line(f, "Source Table Entries: " + std::to_string(SAVEDAUDIODATEIEN + static_cast<int64_t>(video.size())));
  for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) {
    const auto both = video.find(a->ID);
    const std::string kind = v15 ? std::string() : (both != video.end() ? std::string("AUDIO") : a->TYP);
    line(f, "   " + std::to_string(a->ID) + " \"" + a->PFAD + "\" " + kind);
  }
  for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) {
    const auto both = video.find(a->ID);
    if (both != video.end()) line(f, "   " + std::to_string(both->second) + " \"" + a->PFAD + "\" VIDEO");
  }
  line(f, "");
  SCHREIBE_EVENTS_SAMP(f, ANFANGTRACKZEIGER, video);
  GAINLISTESCHREIBEN_SAMP(f);
  MARKERLISTESCHREIBEN_SAMP(f);
}

Outcome SAVE_SAMPLITUDE_EDL() {
  SaveParams p = TRACK_LIST_SAVE();
  // Every event plays a media file (picture files have a source entry of
  // their own in version 1.7; version 1.5 names no kinds, and its reader
  // takes every file for sound).
  p.leaves_out = LeftOutKinds{false, true, &SAVE_AS_VERSION15};
  // Volume and one pan curve per track.
  p.leaves_out.mute_automation = true;
  p.leaves_out.pan_lanes = 1;
  // An object plays its source file with every channel.
  p.leaves_out.channels_of_files = true;
  p.options_caption = "Set options to save Samplitude EDL";
  p.format_tab = OptionTab::Samplitude;
  p.save_text = "save as SAMPLITUDE-EDL file...          ";
  p.filter = frame::SAMPLITUDE_EDL.save_filter;
  p.title = "Save as Samplitude EDL";
  p.creating_text = "creating Samplitude EDL ...";
  p.empty_track_by_append = true;
  // The overlaps the save cut back or played on are shown in the log.
  p.ending.log_foot = true;
  p.before_options = [] {
    ui().set_gain_reduce(GainBar::AutomationGainReduce, frame::GAIN_BAR_PRESET(MAXAUTOMATIONGAIN, 6, 6));
  };
  // The media boxes as this session calls for them, for this save only: a
  // box the user ticked for the saves after it stays so.
  p.dialog_presets = {{OptionBox::SplitStereoFiles, [] { return MULTITRACK > 0 || SPLITPTX; }},
                      {OptionBox::CombineSplitFiles, [] { return COMBINEMULTIMONO > 0; }},
                      {OptionBox::ConvertMXFs, [] { return MXFFILESTOCONVERT != 0; }}};
  // The source list names each file on a line of its own, between double
  // quotes (the reader takes everything from the first to the last one):
  // only a line break cannot be written.
  p.check = [] { return PATHS_FIT("Samplitude EDL", BREAKS_LINE); };
  return RUN_SAVE(p, [](SaveTarget& target) {
    WRITE_SAMPLITUDE_EDL(target.out());
    return true;
  });
}

}  // namespace edl
