// The CMX writer. Every selected track keeps a cursor on its next clip and
// its next record position; each pass takes the track whose position is
// smallest (the earlier track on equal positions) and writes that clip as
// one numbered edit: main line, the black edit of a fade-in, the outgoing
// edit of a fade-out and its dissolve to black or into the next clip. The
// cursors only move forward, so the merge is linear in the clips (times the
// log of the tracks) and a clip of no length cannot hold it in place.
//
// The list ends at the largest PLAYOUT of the selected tracks' clips, so a
// stale PROJENDE neither drops clips nor ends the list early.
//
// Globals read: ANFANGTRACKZEIGER, ANF_SAVE_ZEIGER, ANF_MARK_ZEIGER, OFFSET,
// SAMPLERATE, FRAMERATE, SOURCEEDLNAME, EINRUECK, MARKERANZAHL and the
// options CMX_SAVE_WITH_BWFTC, CMX_SAVE_USE_FILENAMES,
// CMX_SAVE_REMOVE_OVERLAPS. Written: trackliste.CMXPOS / CMXEND; for the
// save EXPORT_ONLY_USED_FILES, REMOVENOTUSEDFILES_, SAVE_AUTOMATION_DATA,
// EXPORT_LOAD_MARKER, EXPORT_IMPORT_MARKER (cleared for the save, set
// again after it) and AUTOFADE (cleared). AUTOFADECHECK may add fades.
#include "formats/edl/cmx_write.h"

#include <queue>
#include <unordered_map>
#include <vector>

#include "formats/edl/export_file.h"
#include "model/konstanten.h"
#include "model/pruefen.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace edl {

using namespace model;

namespace {

// The save list's files by their id before the renumbering (ORIGID), which
// every clip still carries as ORIGDATEIID.
class FilesByOrigId {
 public:
  FilesByOrigId() {
    for (AUDIOZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) by_id_.emplace(a->ORIGID, a);
  }
  AUDIOZEIGER find(int64_t id) const {
    const auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<int64_t, AUDIOZEIGER> by_id_;  // emplace keeps the first file of an id
};

std::string channel_text(int32_t outnummer) {
  return outnummer == 1 ? std::string("A") : "A" + std::to_string(outnummer);
}

struct EditWriter {
  OutFile& f;
  int32_t sr;
  int32_t fr;
  int64_t fl;
  const FilesByOrigId& files;

  std::string tc(int64_t s) const { return WANDEL_SAMPLESTOTC_AT(false, s, sr, fr); }
  // A source time, shifted by the file's time stamp under
  // CMX_SAVE_WITH_BWFTC.
  std::string src(int64_t s, AUDIOZEIGER a) const {
    return tc(CMX_SAVE_WITH_BWFTC && a != nullptr && a->TIMESTAMP != 0 ? s + a->TIMESTAMP : s);
  }
  void line(const std::string& text) const { NEUEZEILE(f, EINRUECK, true, text); }
  void names(EVENTZEIGER c, AUDIOZEIGER a) const {
    line("* FROM CLIP NAME: " + c->NAME);
    if (CMX_SAVE_USE_FILENAMES && a != nullptr) line("* SOURCE FILE: " + a->PFAD);
  }

  void edit(int64_t n, EVENTZEIGER c, AUDIOZEIGER a, const std::string& ch) const {
    const std::string num = PAD_LEFT(std::to_string(n), 3, '0');
    const std::string reel = PAD_LEFT(std::to_string(c->DATEIID), 8, ' ');
    AUTOFADECHECK(c);

    // The main edit, unless the clip before overlaps this one (then it is
    // only the incoming side of that clip's dissolve).
    if (c->PREV == nullptr || c->PREV->PLAYOUT <= c->PLAYIN) {
      std::string tr = " C        ";
      if (c->FADEIN >= 1) {
        tr = " D    " + PAD_LEFT(std::to_string(c->FADEIN / fl), 3, '0') + " ";
        line(num + "      BL" + " " + ch + " C        " + src(c->RECIN, a) + " " + src(c->RECIN, a) + " " +
             tc(c->PLAYIN + OFFSET) + " " + tc(c->PLAYIN + OFFSET));
      }
      int64_t rec_out = c->PLAYIN + c->RECOUT - c->RECIN - c->FADEOUT;
      if (CMX_SAVE_REMOVE_OVERLAPS && c->NEXT != nullptr && c->NEXT->PLAYIN - c->PLAYOUT <= fl)
        rec_out = c->NEXT->PLAYIN;
      line(num + reel + " " + ch + tr + src(c->RECIN, a) + " " + src(c->RECOUT - c->FADEOUT, a) + " " +
           tc(c->PLAYIN + OFFSET) + " " + tc(rec_out + OFFSET));
      names(c, a);
    }

    if (c->FADEOUT > 0) {
      const std::string tr = " D    " + PAD_LEFT(std::to_string(c->FADEOUT / fl), 3, '0') + " ";
      const int64_t out_src = c->RECOUT - c->FADEOUT;
      const int64_t out_rec = c->PLAYOUT - c->FADEOUT + OFFSET;
      line(num + reel + " " + ch + " C        " + src(out_src, a) + " " + src(out_src, a) + " " + tc(out_rec) +
           " " + tc(out_rec));
      EVENTZEIGER s = c->NEXT;
      AUDIOZEIGER named = a;
      if (s == nullptr || c->PLAYOUT <= s->PLAYIN) {
        line(num + "      BL" + " " + ch + tr + src(out_src, a) + " " + src(c->RECOUT, a) + " " +
             tc(c->PLAYIN + c->RECOUT - c->RECIN - c->FADEOUT + OFFSET) + " " +
             tc(c->PLAYIN + c->RECOUT - c->RECIN + OFFSET));
      } else {
        // Into the next clip: its source out is corrected so that source
        // and record lengths agree in whole frames.
        AUDIOZEIGER sa = files.find(s->ORIGDATEIID);
        const int64_t T = sa != nullptr ? sa->TIMESTAMP : 0;
        const int64_t X = ((s->RECOUT - s->FADEOUT + T) / fl) * fl - ((s->RECIN + T) / fl) * fl;
        const int64_t Y = ((s->PLAYIN + s->RECOUT - s->RECIN - s->FADEOUT + OFFSET) / fl) * fl -
                          ((s->PLAYIN + OFFSET) / fl) * fl;
        line(num + PAD_LEFT(std::to_string(s->DATEIID), 8, ' ') + " " + ch + tr + src(s->RECIN, sa) + " " +
             src(s->RECOUT + (Y - X) - s->FADEOUT, sa) + " " + tc(s->PLAYIN + OFFSET) + " " +
             tc(s->PLAYIN + s->RECOUT - s->RECIN - s->FADEOUT + OFFSET));
        named = sa;
      }
      names(c, named);
    }
  }
};

// One selected track in the merge.
struct Lane {
  TRACKZEIGER t;
  EVENTZEIGER next;  // the first clip not yet passed
};

}  // namespace

void EDITS_SCHREIBEN_CMX(OutFile& f, int32_t sr, int32_t fr) {
  if (sr <= 0 || fr <= 0) return;
  const int64_t fl = sr / fr > 0 ? sr / fr : 1;
  const FilesByOrigId files;
  const EditWriter w{f, sr, fr, fl, files};

  std::vector<Lane> lanes;
  int64_t end = 0;  // the largest PLAYOUT of the selected tracks' clips
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    t->CMXEND = 0;
    t->CMXPOS = 0;
    EVENTZEIGER last = nullptr;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      last = c;
      if (t->SELECTED != 0 && c->PLAYOUT > end) end = c->PLAYOUT;
    }
    if (last != nullptr) t->CMXEND = last->PLAYOUT;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
      if (c->PLAYIN >= 0 && c->PLAYOUT - c->FADEOUT >= 0) {
        t->CMXPOS = c->PLAYIN;
        break;
      }
    if (t->SELECTED != 0 && t->CLIPLISTE != nullptr) lanes.push_back({t, t->CLIPLISTE});
  }

  // Lanes ordered by (position, list order); a lane is in the queue while
  // it has clips left, and is taken only while its position is before the
  // end and it is not at its own last PLAYOUT.
  using Key = std::pair<int64_t, std::size_t>;
  std::priority_queue<Key, std::vector<Key>, std::greater<>> queue;
  auto enqueue = [&](std::size_t i) {
    const TRACKZEIGER t = lanes[i].t;
    if (lanes[i].next != nullptr && t->CMXPOS < end && t->CMXPOS != t->CMXEND) queue.push({t->CMXPOS, i});
  };
  for (std::size_t i = 0; i < lanes.size(); ++i) enqueue(i);

  int64_t n = 0;
  while (!queue.empty()) {
    const std::size_t i = queue.top().second;
    queue.pop();
    Lane& lane = lanes[i];
    const TRACKZEIGER t = lane.t;
    const int64_t pos = t->CMXPOS;
    EVENTZEIGER c = lane.next;
    while (c->NEXT != nullptr && (c->PLAYIN < pos || c->PLAYOUT - c->FADEOUT < pos)) c = c->NEXT;
    lane.next = c->NEXT;

    AUDIOZEIGER a = files.find(c->ORIGDATEIID);
    if (a == nullptr) {
      // No file in the save list: the clip is left out and takes no number.
      t->CMXPOS = c->PLAYOUT;
      enqueue(i);
      continue;
    }
    ++n;
    ui().status(0, "write event: " + std::to_string(n));
    ui().pump();
    w.edit(n, c, a, channel_text(t->OUTNUMMER));
    if (c->NEXT == nullptr) {
      t->CMXPOS = end;
    } else {
      t->CMXPOS = c->NEXT->PLAYIN;
      enqueue(i);
    }
  }
}

Outcome SAVE_CMX() {
  SaveParams p;
  p.options_caption = "Set options to save CMX EDL";
  p.format_tab = OptionTab::CMX;
  p.save_text = "save as CMX-EDL file...          ";
  p.filter = "EDL files (*.edl)|*.edl|All files (*.*)|*.*";
  p.title = "Save as CMX EDL";
  p.creating_text = "creating CMX EDL ...";
  p.ask_short_names = false;
  // Offline media are asked about only after the options, where the
  // user has seen "Export only used files".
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
  p.selection_check = [&told_file32] {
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
  const Outcome r = RUN_SAVE(p, [](SaveTarget& target) {
    NEUEZEILE(target.out(), EINRUECK, true, "TITLE: " + SOURCEEDLNAME);
    EDITS_SCHREIBEN_CMX(target.out(), SAMPLERATE, FRAMERATE);
    return true;
  });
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
  std::string out = "TITLE: " + SOURCEEDLNAME + "\n";
  int64_t n = 0;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    if (m->TYP != "Cycle Marker" || m->LENGTH == 0) continue;
    ++n;
    out += PAD_LEFT(std::to_string(n), 3, '0') + "  TAPE      V     C        " + tc(0) + " " + tc(m->LENGTH) + " " +
           tc(m->POSITION + OFFSET) + " " + tc(m->POSITION + m->LENGTH + OFFSET) + " \n";
    out += "* " + m->NAME + " \n";
  }
  return out;
}

Outcome EXPORT_CYCLEMARKER_CMX() {
  if (!EXPORT_RATES_OK()) return Outcome::Refused;
  if (ANF_MARK_ZEIGER == nullptr) {
    ui().ask(MsgKind::Notice, "No markers in Project! Can not export marker!", "");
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
