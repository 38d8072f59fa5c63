// The CMX writer. Every selected track keeps a cursor on its next clip (its
// clips in start order); each pass takes the track whose next clip starts
// first (the earlier track on equal positions) and writes that clip as one
// numbered edit: main line, the black edit of a fade-in, the outgoing edit
// of a fade-out and its dissolve to black or into the next clip. The
// cursors only move forward, so the merge is linear in the clips (times the
// log of the tracks).
//
// An edit list counts whole frames: a dissolve lasts the whole frames of
// its fade (a fade shorter than a frame is none), and every line's source
// side lasts as many frames as its record side, so that a list read and
// written again is the list it was.
//
// Every clip whose file is in the save list is written. An edit list has
// one edit at a time per channel: the save's overlap rule
// (frame::TracksAsWritten, one clip at a time; the picture tracks together
// on "V") has cut each clip that a later one starts inside back to where
// that one starts, or to the dissolve the two share, let it play on after
// the clips inside it, and told each cut in the log.
//
// Globals read: ANFANGTRACKZEIGER, ANF_SAVE_ZEIGER, ANF_MARK_ZEIGER, OFFSET,
// SAMPLERATE, FRAMERATE, SOURCEEDLNAME, EINRUECK, MARKERANZAHL and the
// options CMX_SAVE_WITH_BWFTC, CMX_SAVE_USE_FILENAMES,
// CMX_SAVE_REMOVE_OVERLAPS. Written: trackliste.CMXPOS / CMXEND; for the
// save EXPORT_ONLY_USED_FILES, REMOVENOTUSEDFILES_, SAVE_AUTOMATION_DATA,
// EXPORT_LOAD_MARKER, EXPORT_IMPORT_MARKER (cleared for the save, set
// again after it) and AUTOFADE (cleared, so the save gives no automatic
// fades).
#include "formats/edl/cmx_write.h"

#include <algorithm>
#include <queue>
#include <set>
#include <string_view>
#include <vector>

#include "formats/frame/export_file.h"
#include "formats/frame/format_names.h"
#include "formats/frame/save_steps.h"
#include "formats/frame/time_limits.h"
#include "formats/frame/writer_conventions.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/saveliste.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace edl {

using namespace model;
using namespace frame;

namespace {

std::string channel_text(int32_t outnummer) {
  return outnummer == 1 ? std::string("A") : "A" + std::to_string(outnummer);
}

// The channel a track read from a CMX list is named after: the reader
// names it "Track " + its place + " " + the channel as the list gave it
// ("A", "A4", "AA", "NONE"), with the "AUD" line of its edits where they
// had one ("AUD 3" for a "NONE" edit, "AA AUD 3" for channels 1 to 3).
// field is what goes on the edit line, aud what follows "AUD" on the line
// after it, and claims the channel numbers both name. ok is false for any
// other name (a track moved to another place, a channel track a split
// inserted, "V").
struct ReadChannel {
  bool ok = false;
  std::string field;
  std::string aud;
  std::vector<int32_t> claims;
};

// A channel number of up to four digits, no leading 0; 0 when it is none.
int32_t channel_number(std::string_view n) {
  if (n.empty() || n.size() > 4 || n[0] == '0') return 0;
  int32_t v = 0;
  for (char ch : n) {
    if (ch < '0' || ch > '9') return 0;
    v = v * 10 + (ch - '0');
  }
  return v;
}

ReadChannel read_channel(TRACKZEIGER t) {
  ReadChannel r;
  const std::string head = "Track " + std::to_string(t->POSITION) + " ";
  if (t->NAME.compare(0, head.size(), head) != 0) return r;
  std::string_view rest = std::string_view(t->NAME).substr(head.size());
  std::string_view field = rest, aud;
  if (rest.compare(0, 4, "AUD ") == 0) {
    field = "NONE";
    aud = rest.substr(4);
  } else if (const std::size_t at = rest.find(" AUD "); at != std::string_view::npos) {
    field = rest.substr(0, at);
    aud = rest.substr(at + 5);
  }
  if (field == "AA") {
    r.claims = {1, 2};
  } else if (field == "A") {
    r.claims = {1};
  } else if (field.size() > 1 && field[0] == 'A' && channel_number(field.substr(1)) > 0) {
    r.claims = {channel_number(field.substr(1))};
  } else if (field != "NONE") {
    return r;
  }
  // The numbers of the "AUD" line, parted by blanks.
  std::size_t i = 0;
  while (i < aud.size()) {
    while (i < aud.size() && aud[i] == ' ') ++i;
    std::size_t j = i;
    while (j < aud.size() && aud[j] != ' ') ++j;
    if (j > i) {
      const int32_t k = channel_number(aud.substr(i, j - i));
      if (k == 0) return r;
      r.claims.push_back(k);
    }
    i = j;
  }
  r.ok = true;
  r.field = std::string(field);
  r.aud = std::string(aud);
  return r;
}

// A track of picture: of kind "VIDEO", or every clip of it a picture clip.
// The clip's own kind counts, not its file's: a picture file may serve a
// sound clip. A CMX list carries picture on the channel "V".
bool plays_picture(TRACKZEIGER t) {
  if (t->TYP == "VIDEO") return true;
  bool any = false;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
    if (c->TYP != "VIDEO") return false;
    any = true;
  }
  return any;
}

// One selected track in the merge: its clips as written (in start order,
// one at a time), and the next one to write.
struct Lane {
  TRACKZEIGER t;
  const std::vector<WrittenClip>* clips;
  std::string channel{};
  std::string aud{};  // the numbers of the "AUD" line after each edit, if any
  std::size_t next = 0;

  const WrittenClip* after(std::size_t i) const { return i + 1 < clips->size() ? &(*clips)[i + 1] : nullptr; }
};

struct EditWriter {
  OutFile& f;
  int32_t sr;
  int32_t fr;
  mutable std::string buf{};  // the line being put together (line_of)

  std::string tc(int64_t s) const { return WANDEL_SAMPLESTOTC_AT(false, s, sr, fr); }
  // The frame's length where every frame has the same (the rate a whole
  // multiple of the frame rate, the usual case), else 0.
  int64_t even_frame = sr % fr == 0 ? sr / fr : 0;

  static int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-(a + 1)) / b) - 1; }
  // The frame a time lies in, as tc() writes it (a time before zero in the
  // frames before 0, as the 24-hour clock counts them back), and the time
  // a frame starts at: frame f of a second starts at floor(f x rate / fr),
  // frame by frame exact at any rate, as the reader turns frames into
  // samples. Within a second every product fits 64 bits.
  int64_t frame_of(int64_t s) const {
    if (even_frame > 0) return floor_div(s, even_frame);
    const int64_t second = floor_div(s, sr);
    return clamp_time(static_cast<__int128>(second) * fr + ((s - second * sr + 1) * fr - 1) / sr);
  }
  int64_t frame_start(int64_t frame) const {
    if (even_frame > 0) return clamp_time(static_cast<__int128>(frame) * even_frame);
    const int64_t second = floor_div(frame, fr);
    return clamp_time(static_cast<__int128>(second) * sr + (frame - second * fr) * sr / fr);
  }
  // The whole frames of a fade, which its dissolve lasts: none for a fade
  // shorter than a frame, which is no dissolve (a dissolve of no frames
  // from or to black would be read as a cut, the clip cut at the fade).
  int64_t fade_frames(int32_t fade) const { return fade > 0 ? frame_of(fade) : 0; }
  // A source time, shifted by the file's time stamp under
  // CMX_SAVE_WITH_BWFTC.
  int64_t shifted(int64_t s, SAVEZEIGER a) const {
    return CMX_SAVE_WITH_BWFTC && a != nullptr && a->TIMESTAMP() != 0
               ? clamp_time(static_cast<__int128>(s) + a->TIMESTAMP())
               : s;
  }
  std::string src(int64_t s, SAVEZEIGER a) const { return tc(shifted(s, a)); }
  // The source out of a line whose source starts at in and whose record
  // side runs from rec_in to rec_out (both with OFFSET), shifted as src()
  // shifts it: as many whole frames after the source in's frame as the
  // record side has. A source and a record side of one length in samples
  // cover a frame more or less where they lie off the grid in other ways;
  // a reader takes the record side, and a list whose sides differ grows or
  // shrinks a clip on its next trip.
  int64_t src_out(int64_t in, SAVEZEIGER a, int64_t rec_in, int64_t rec_out) const {
    return frame_start(frame_of(shifted(in, a)) + frame_of(rec_out) - frame_of(rec_in));
  }
  void line(const std::string& text) const { NEUEZEILE(f, EINRUECK, true, text); }
  // A line put together from its pieces in one buffer, used again for
  // every line: an edit's lines cost no allocation.
  template <class... Piece>
  void line_of(const Piece&... pieces) const {
    buf.clear();
    (buf.append(pieces), ...);
    line(buf);
  }
  // The channels beyond the edit line's field, after the lines of one
  // edit and before its comments.
  void audio_line(const Lane& lane) const {
    if (!lane.aud.empty()) line_of("AUD  ", lane.aud);
  }
  void file_name(SAVEZEIGER a) const {
    if (CMX_SAVE_USE_FILENAMES && a != nullptr) line_of("* SOURCE FILE: ", a->PFAD);
  }

  // Whether the edit of a written clip ends in a dissolve into the clip
  // after it on its lane, which writes that clip's main edit: the two
  // overlap and the fade-out lasts a frame or more.
  bool dissolves_to_next(const WrittenClip& w) const {
    return w.overlaps_next && fade_frames(w.clip->FADEOUT) > 0;
  }

  // How the end of a written clip, followed on its lane by next (or none),
  // is written.
  struct End {
    int64_t fade = 0;       // the whole frames of its fade-out's dissolve
    bool to_black = false;  // the dissolve goes to black, not into the next clip
    int64_t shift = 0;      // how far the fade and the main edit's end move up to a frame line
    int64_t main_out = 0;   // where its main edit ends on the record side (without OFFSET)
  };
  End end_of(const WrittenClip& w, const WrittenClip* next) const {
    const EVENTZEIGER c = w.clip;
    End e;
    e.fade = fade_frames(c->FADEOUT);
    e.to_black = e.fade > 0 && !w.overlaps_next;
    // A fade to black lasts the whole frames of its fade-out and ends on
    // the clip's last frame line. Where the fade's start lies in an earlier
    // frame than that (the clip's end is off the grid by less than its
    // fade), the fade and the main edit's end move up to that frame line:
    // else a reader, which ends the clip where the dissolve from the fade's
    // start ends, takes the clip a frame short.
    if (e.to_black) {
      const int64_t end = c->PLAYIN + c->RECOUT - c->RECIN + OFFSET;
      const int64_t on_grid = frame_start(frame_of(end) - e.fade);
      if (on_grid > end - c->FADEOUT) e.shift = on_grid - (end - c->FADEOUT);
    }
    // The main edit ends where the fade-out begins; without one (or with
    // one shorter than a frame) at the clip's end, or, where the clip
    // crossfaded into the next, where that one begins.
    const int64_t kept = e.fade > 0 || w.overlaps_next ? c->FADEOUT : 0;
    e.main_out = c->PLAYIN + c->RECOUT - c->RECIN - kept + e.shift;
    // A gap of a frame at most, as the list's frames give it, is closed; a
    // clip with a fade-out ends with its fade's lines, its main edit where
    // the fade begins.
    if (CMX_SAVE_REMOVE_OVERLAPS && kept == 0 && next != nullptr && next->clip->PLAYIN >= c->PLAYIN &&
        frame_of(next->clip->PLAYIN + OFFSET) - frame_of(e.main_out + OFFSET) <= 1)
      e.main_out = next->clip->PLAYIN;
    return e;
  }

  // The edit of the written clip at i on its lane, which has a file.
  void edit(int64_t n, const Lane& lane, std::size_t i, const std::string& ch) const {
    const WrittenClip& w = (*lane.clips)[i];
    const EVENTZEIGER c = w.clip;
    const SAVEZEIGER a = w.file;
    const std::string num = PAD_LEFT(std::to_string(n), 3, '0');
    const std::string reel = PAD_LEFT(std::to_string(c->DATEIID), 8, ' ');
    const End e = end_of(w, lane.after(i));
    // The source out of the main edit, where a fade-out's dissolve starts.
    const int64_t main_src_out = src_out(c->RECIN, a, c->PLAYIN + OFFSET, e.main_out + OFFSET);

    // The main edit, unless the dissolve of the clip before (written, it
    // has a file) already wrote this one as its incoming side.
    const WrittenClip* before = i > 0 ? &(*lane.clips)[i - 1] : nullptr;
    if (before == nullptr || before->file == nullptr || !dissolves_to_next(*before)) {
      std::string tr = " C        ";
      if (const int64_t fade_in = fade_frames(c->FADEIN); fade_in > 0) {
        tr = " D    " + PAD_LEFT(std::to_string(fade_in), 3, '0') + " ";
        line_of(num, "      BL", " ", ch, " C        ", src(c->RECIN, a), " ", src(c->RECIN, a), " ",
                tc(c->PLAYIN + OFFSET), " ", tc(c->PLAYIN + OFFSET));
      }
      line_of(num, reel, " ", ch, tr, src(c->RECIN, a), " ", tc(main_src_out), " ", tc(c->PLAYIN + OFFSET), " ",
              tc(e.main_out + OFFSET));
      audio_line(lane);
      line_of("* FROM CLIP NAME: ", FIELD_NAME(c->NAME, false));
      file_name(a);
    }

    if (e.fade > 0) {
      const std::string tr = " D    " + PAD_LEFT(std::to_string(e.fade), 3, '0') + " ";
      // The outgoing edit of no length, where the main edit ends.
      const std::string out_src = tc(main_src_out);
      const std::string out_rec = tc(e.main_out + OFFSET);
      line_of(num, reel, " ", ch, " C        ", out_src, " ", out_src, " ", out_rec, " ", out_rec);
      if (e.to_black) {
        const int64_t rec_out = c->PLAYIN + c->RECOUT - c->RECIN + OFFSET;
        line_of(num, "      BL", " ", ch, tr, out_src, " ",
                tc(frame_start(frame_of(main_src_out) + frame_of(rec_out) - frame_of(e.main_out + OFFSET))), " ",
                out_rec, " ", tc(rec_out));
        audio_line(lane);
        line_of("* FROM CLIP NAME: ", FIELD_NAME(c->NAME, false));
        file_name(a);
      } else {
        // Into the next clip, whose main edit this line is: it ends as the
        // next clip's own pass would end it.
        const WrittenClip& next = (*lane.clips)[i + 1];
        const EVENTZEIGER s = next.clip;
        const SAVEZEIGER sa = next.file;
        const int64_t s_out = end_of(next, lane.after(i + 1)).main_out + OFFSET;
        line_of(num, PAD_LEFT(std::to_string(s->DATEIID), 8, ' '), " ", ch, tr, src(s->RECIN, sa), " ",
                tc(src_out(s->RECIN, sa, s->PLAYIN + OFFSET, s_out)), " ", tc(s->PLAYIN + OFFSET), " ", tc(s_out));
        audio_line(lane);
        // Both names, so that a reader names the incoming clip by its own.
        line_of("* FROM CLIP NAME: ", FIELD_NAME(c->NAME, false));
        line_of("* TO CLIP NAME: ", FIELD_NAME(s->NAME, false));
        file_name(sa);
      }
    }
  }
};

// The channel of each lane. Picture goes to "V". A track read from a CMX
// list keeps the channel it is named after ("A3", "AA", "NONE", "AUD 3"),
// so that a list read and written again names its channels as before (the
// first track that claims a channel has it); every other track is
// numbered by OUTNUMMER, or by the next number no track holds.
void GIVE_CHANNELS(std::vector<Lane>& lanes) {
  std::vector<int32_t> number(lanes.size(), 0);
  std::set<int32_t> taken;
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    if (plays_picture(lanes[i].t)) {
      lanes[i].channel = "V";
      number[i] = -1;
      continue;
    }
    const ReadChannel r = read_channel(lanes[i].t);
    if (!r.ok) continue;
    bool free = true;
    for (int32_t k : r.claims) free = free && taken.count(k) == 0;
    if (!free) continue;
    taken.insert(r.claims.begin(), r.claims.end());
    number[i] = -1;
    lanes[i].channel = r.field;
    lanes[i].aud = r.aud;
  }
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    if (number[i] == 0) {
      int32_t k = std::max<int32_t>(lanes[i].t->OUTNUMMER, 1);
      while (taken.count(k) != 0) ++k;
      taken.insert(k);
      number[i] = k;
    }
    if (number[i] > 0) lanes[i].channel = channel_text(number[i]);
  }
}

}  // namespace

void EDITS_SCHREIBEN_CMX(OutFile& f, int32_t sr, int32_t fr) {
  if (sr <= 0 || fr <= 0) return;
  // The save's one file index: a reel is found by the clip's save id, or
  // by the id its file had before the save list.
  const SaveMedia files{SaveMedia::ByLoadedId{}};
  const EditWriter w{f, sr, fr};
  // The clips of a channel one at a time, those without a file in the save
  // list aside; an edit list drops no doubled edit.
  WrittenTrackRules rules;
  rules.play = TrackPlay::OneAtATimeFadesMayFill;
  rules.edit_clear = false;
  rules.plays = [&files](EVENTZEIGER c) { return files.find(c) != nullptr; };
  // The list has one picture channel: the picture tracks' edits take it
  // one at a time, as a list read back gives them on one track.
  rules.one_channel = [](TRACKZEIGER t) { return plays_picture(t); };
  const TracksAsWritten as_written(rules, files);

  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    t->CMXEND = 0;
    t->CMXPOS = 0;
    EVENTZEIGER last = nullptr;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) last = c;
    if (last != nullptr) t->CMXEND = last->PLAYOUT;
  }
  // The written tracks with clips, in list order: their clips are in start
  // order, as the overlap rule leaves them.
  std::vector<Lane> lanes;
  for (const WrittenTrack& written : as_written.tracks()) {
    written.track->CMXPOS = written.clips.front().clip->PLAYIN;
    lanes.push_back({written.track, &written.clips});
  }
  GIVE_CHANNELS(lanes);

  // Lanes ordered by (position of their next clip, list order). Every clip
  // of a selected track is written once, in start order within its track.
  using Key = std::pair<int64_t, std::size_t>;
  std::priority_queue<Key, std::vector<Key>, std::greater<>> queue;
  for (std::size_t i = 0; i < lanes.size(); ++i) queue.push({lanes[i].t->CMXPOS, i});

  int64_t n = 0;
  std::string status_text;
  while (!queue.empty()) {
    const std::size_t li = queue.top().second;
    queue.pop();
    Lane& lane = lanes[li];
    const TRACKZEIGER t = lane.t;
    const std::size_t i = lane.next++;
    // A clip without a file in the save list is left out and takes no
    // number.
    if ((*lane.clips)[i].file != nullptr) {
      ++n;
      status_text.assign("write event: ").append(std::to_string(n));
      ui().status(0, status_text);
      ui().pump();
      w.edit(n, lane, i, lane.channel);
    }
    if (lane.next < lane.clips->size()) {
      t->CMXPOS = (*lane.clips)[lane.next].clip->PLAYIN;
      queue.push({t->CMXPOS, li});
    } else {
      t->CMXPOS = t->CMXEND;
    }
  }
}

Outcome SAVE_CMX() {
  SaveParams p;
  p.options_caption = "Set options to save CMX EDL";
  p.format_tab = OptionTab::CMX;
  p.save_text = "save as CMX-EDL file...          ";
  p.filter = frame::CMX_EDL.save_filter;
  p.title = "Save as CMX EDL";
  p.creating_text = "creating CMX EDL ...";
  p.ask_short_names = false;
  // The overlaps the save cut back or played on are shown in the log.
  p.ending.log_foot = true;
  // An edit is a cut or a dissolve of a reel: no markers (cycle markers
  // have a list of their own), no automation, no clip gain.
  p.leaves_out.markers = true;
  p.leaves_out.volume_automation = true;
  p.leaves_out.mute_automation = true;
  p.leaves_out.pan_lanes = 0;
  p.leaves_out.clip_gain = true;
  // An edit names a record channel, never a channel of its source file.
  p.leaves_out.channels_of_files = true;
  // Offline media are asked about only after the options, where the
  // user has seen "remove all offline media references".
  p.offline_check_before_options = false;
  // The boxes that mean nothing to a CMX list are cleared for the save
  // (with the globals their clicks store) and checked again after it.
  static constexpr OptionBox kCleared[] = {OptionBox::ExportOnlyUsedFiles, OptionBox::RemoveNotUsedFiles,
                                           OptionBox::SaveAutomationData, OptionBox::ExportLoadedMarker,
                                           OptionBox::ExportImportMarker, OptionBox::use_autofade};
  p.before_options = [] {
    for (OptionBox b : kCleared) ui().set_option_box(b, false);
    EXPORT_ONLY_USED_FILES = false;
    REMOVENOTUSEDFILES_ = false;
    SAVE_AUTOMATION_DATA = false;
    EXPORT_LOAD_MARKER = false;
    EXPORT_IMPORT_MARKER = false;
    AUTOFADE = false;
  };
  // Before the options: no selected track ends the save (markers do not
  // count here); more than eight are told once and the save goes on.
  bool told_file32 = false;
  const auto selection = [&told_file32] {
    if (SELECTED_TRACKS == 0) {
      ui().ask(MsgKind::Notice, "No track selected.", "");
      return false;
    }
    if (SELECTED_TRACKS > 8 && !told_file32) {
      told_file32 = true;
      ui().ask(MsgKind::Notice, "To many tracks selected!\r\nCMX will be stored as file32 format.", "");
    }
    return true;
  };
  // The file names go on comment lines: one with a line break in it would
  // end its line and start an edit of its own.
  p.check = [] { return !CMX_SAVE_USE_FILENAMES || PATHS_FIT("CMX EDL", BREAKS_LINE); };
  const Writer write = [](SaveTarget& target) {
    NEUEZEILE(target.out(), EINRUECK, true, "TITLE: " + FIELD_NAME(SOURCEEDLNAME, false));
    EDITS_SCHREIBEN_CMX(target.out(), SAMPLERATE, FRAMERATE);
    return true;
  };
  // The frame's order, with the selection tested by the list's own rule
  // before the options and after the save dialog.
  const Outcome r = [&] {
    Save save(p);
    if (!save.opening_question() || !save.oversized_fades() || !save.rates_and_selection(selection) ||
        !save.offline_before_options() || !save.summary() || !save.options() || !save.after_options() ||
        !save.save_dialog() || !save.checks(selection) || !save.rename_question() || !save.project_folder() ||
        !save.target() || !save.steps(FRAME_SAVE_ORDER()) || !save.write(write))
      return save.ended();
    return save.done();
  }();
  if (r == Outcome::Done) {
    // use_autofade stays cleared. SaveAutomationData is stored by the
    // dialog's OK, so its global waits for the next options dialog.
    for (OptionBox b : kCleared)
      if (b != OptionBox::use_autofade) ui().set_option_box(b, true);
    EXPORT_ONLY_USED_FILES = true;
    REMOVENOTUSEDFILES_ = true;
    EXPORT_LOAD_MARKER = true;
    EXPORT_IMPORT_MARKER = true;
  }
  return r;
}

std::string EXPORT_CYCLEMARKERTOCMX() {
  auto tc = [](int64_t s) { return WANDEL_SAMPLESTOTC(false, s, SAMPLERATE); };
  std::string out = "TITLE: " + FIELD_NAME(SOURCEEDLNAME, false) + "\n";
  int64_t n = 0;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    if (m->TYP != "Cycle Marker" || m->LENGTH == 0) continue;
    ++n;
    out += PAD_LEFT(std::to_string(n), 3, '0') + "  TAPE      V     C        " + tc(0) + " " + tc(m->LENGTH) + " " +
           tc(m->POSITION + OFFSET) + " " + tc(m->POSITION + m->LENGTH + OFFSET) + " \n";
    out += "* " + FIELD_NAME(m->NAME, false) + " \n";
  }
  return out;
}

Outcome EXPORT_CYCLEMARKER_CMX() {
  if (!EXPORT_RATES_OK()) return Outcome::Refused;
  if (ANF_MARK_ZEIGER == nullptr) {
    ui().ask(MsgKind::Notice, "No markers in Project! Can not export marker!", "");
    return Outcome::Refused;
  }
  // A list of no cycle marker would hold its title only: nothing is
  // written, and the mark of a save before does not stay as if it were.
  bool cycles = false;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr && !cycles; m = m->NEXT)
    cycles = m->TYP == "Cycle Marker" && m->LENGTH != 0;
  if (!cycles) {
    ui().checked_logo(false);
    ui().status(2, "");
    ui().status(0, "no cycle marker exported.");
    ui().ask(MsgKind::Notice, "No cycle markers in Project! Can not export cycle marker!", "");
    return Outcome::Refused;
  }
  ExportParams p;
  p.options_caption = "Set options to export cycle marker to CMX";
  p.save_status = std::to_string(MARKERANZAHL) + " locators";
  p.save_text = "export Cycle Marker to CMX EDL file...          ";
  p.extension = ".edl";
  p.filter = "EDL file (*.edl)|*.edl|*.txt|All files (*.*)|*.*";
  p.title = "export as CMX EDL file";
  p.creating_text = "creating CMX file ...";
  return RUN_EXPORT(p, EXPORT_CYCLEMARKERTOCMX);
}

}  // namespace edl
