// The marker and edit CSV exports. Both use ";" whatever CSV_SIGN says and
// end their lines in LF. The marker list writes "Empty Marker" into
// markers without a name; the edit list writes the gains as they are.
//
// Globals read: QUELLDATEINAME, SOURCEEDLNAME, EDL_VERSION, SAMPLERATE,
// FRAMERATE, PROJSTART, PROJENDE, OFFSET, MARKERANZAHL, GAINPOINTS,
// TRACKANZAHL, CLIPANZAHL, the file counters, OFFLINE_FILES, OPEN_FILES,
// DIFFERING_FS_FILES, HARDCUTS, FADEINS, FADEOUTS, ANF_MARK_ZEIGER,
// ANFANG_DATEI_ZEIGER, ANFANGTRACKZEIGER, EXPORTCYCLEMARKER_, INHALT.
// Written: CLIPGAINOFFSET, AUTOMATIONGAINOFFSET (the edit export reads the
// gain bars), marker names.
#include "formats/edl/csv_export.h"

#include <ctime>

#include "formats/frame/export_file.h"
#include "formats/frame/writer_conventions.h"
#include "model/clock.h"
#include "model/konstanten.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace edl {

using namespace model;
using namespace frame;

namespace {

std::string tc(int64_t s) { return WANDEL_SAMPLESTOTC(false, s, SAMPLERATE); }
std::string num(int64_t v) { return std::to_string(v); }
// Names, paths and texts from the session as fields that keep the list's
// lines and columns whatever they hold.
std::string f(std::string_view text) { return CSV_FIELD(text); }

std::string clock_text(const char* format) {
  const std::time_t now = NOW_TIME();
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// The statistics lines both lists share; key_sep is "; " for the marker
// list and " " for the edit list, which also writes the file counts
// without their keys.
std::string statistics(bool marker) {
  const std::string k = marker ? ": ;" : ": ";
  std::string s;
  s += num(SAMPLERATE) + " Hz\n";
  s += num(FRAMERATE) + " fps\n";
  s += "projStart" + k + tc(PROJSTART + OFFSET) + "\n";
  s += "projEnde" + k + tc(PROJENDE + OFFSET) + "\n";
  s += "locators" + k + num(MARKERANZAHL) + " locators\n";
  s += "points" + k + num(GAINPOINTS) + " points\n";
  s += "trackanzahl" + k + num(TRACKANZAHL) + "\n";
  s += "clipanzahl" + k + num(CLIPANZAHL) + "\n";
  s += std::string(marker ? "online_files: ;" : "") + num(MONO_FILE) + " mono, " + num(STEREO_FILE) + " stereo\n";
  s += std::string(marker ? "files: ;" : "") + num(WAV_FILE) + " WAV (" + num(BWF_FILE) + " with timestamp), " +
       num(MXF_FILE) + " MXF, " + num(AIF_FILE) + " AIF (" + num(BAF_FILE) + " with timestamp) \n";
  s += "offline_files" + k + num(OFFLINE_FILES) + ", " + num(OPEN_FILES) + " currently open\n";
  s += "differing_fS_files" + k + num(DIFFERING_FS_FILES) + "\n";
  s += "offset" + k + tc(OFFSET) + "\n";
  s += "hardcuts" + k + num(HARDCUTS) + "\n";
  s += "Fadeins" + k + num(FADEINS) + "\n";
  s += "Fadeouts" + k + num(FADEOUTS) + "\n";
  return s;
}

}  // namespace

std::string CLOCK_DATE_TEXT() { return clock_text("%d.%m.%Y"); }
std::string CLOCK_TIME_TEXT() { return clock_text("%H:%M:%S"); }

std::string EXPORT_MARKERTOCSV() {
  const std::string rule(17, '-');
  std::string s = rule + "\n";
  s += "Quarvelintor Version 7  ;\n";
  s += CLOCK_DATE_TEXT() + "  ;\n";
  s += CLOCK_TIME_TEXT() + "  ;\n";
  s += rule + "\n";
  s += "marker list for file: ;" + f(QUELLDATEINAME) + "\n";
  s += f(SOURCEEDLNAME) + "\n";
  s += f(EDL_VERSION) + "\n";
  s += statistics(true);
  s += "Index; NuendoIndex; Status; TimeIn; TimeOut; Length; Name;\n";
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    const bool cycle = m->TYP == "Cycle Marker";
    if (EXPORTCYCLEMARKER_ && !cycle) continue;
    NAME_EMPTY_MARKER(m);
    s += num(m->INDEX) + ";" + num(m->MARKERID) + ";" + m->TYP + ";" + tc(m->POSITION + OFFSET) + ";" +
         (cycle ? tc(m->POSITION + OFFSET + m->LENGTH) : std::string()) + ";" +
         (cycle ? tc(m->LENGTH) : std::string()) + ";" + f(m->NAME) + ";\n";
  }
  return s;
}

std::string EXPORT_EDITSTOCSV() {
  const std::string rule(49, '-');
  std::string s = rule + "\n";
  s += "Quarvelintor Version 7\n";
  s += CLOCK_DATE_TEXT() + "  " + CLOCK_TIME_TEXT() + "  \n";
  s += rule + "\n";
  s += "edit list for file: " + f(QUELLDATEINAME) + "\n";
  s += f(SOURCEEDLNAME) + "\n";
  s += f(EDL_VERSION) + "\n";
  s += statistics(false);
  s += "\nSourcefiles:\n";
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) {
    const char* kind = a->FORMAT == 1 ? "WAV" : (a->FORMAT == 2 ? "AIF" : "  other");
    const char* channels = a->CHANNELS == 1 ? "mono" : (a->CHANNELS == 2 ? "stereo" : " other");
    s += num(a->ID) + ";" + f(a->PFAD) + ";" + " min: " + tc(a->MINRECIN) + ";" + " max: " + tc(a->MAXRECOUT) + ";" +
         " TC: " + WANDEL_SAMPLESTOTC(false, a->TIMESTAMP, a->RATE) + ";" + kind + ";" + channels + ";" +
         num(a->RATE) + " Hz;" + num(a->BITS) + " Bits;" + f(a->meta().BWFDATE) + ";" + f(a->meta().BWFTIME) + ";\n";
  }
  s += "\nTracklist:\n";
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    s += "\nTrack:;" + f(t->NAME) + "\n";
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      s += "editnumber;" + num(c->DATEIID) + ";" + f(c->NAME) + ";recin;" + tc(c->RECIN) + ";recout;" + tc(c->RECOUT) +
           ";playin;" + tc(c->PLAYIN + OFFSET) + ";playout;" + tc(c->PLAYOUT + OFFSET) + ";initgain;" + f(c->GAIN) +
           ";editmute;" + f(c->MUTE) + ";fadein;" + tc(c->FADEIN) + ";fadeout;" + tc(c->FADEOUT) + ";pfadname;" +
           f(c->PFAD) + ";reconform;" + f(c->extra().ORIGSOURCE) + ";resample;" +
           num((c->PLAYOUT - c->PLAYIN) - (c->RECOUT - c->RECIN)) + ";\n";
    }
  }
  s += "\n\n";
  return s;
}

Outcome EXPORT_MARKER_CSV() {
  if (!EXPORT_RATES_OK()) return Outcome::Refused;
  if (ANF_MARK_ZEIGER == nullptr) {
    ui().ask(MsgKind::Notice, "No markers in Project! Can not export marker!", "");
    return Outcome::Refused;
  }
  ExportParams p;
  p.options_caption = "Set options to save Marker";
  p.save_status = std::to_string(MARKERANZAHL) + " locators";
  p.save_text = "save Marker to CSV file...          ";
  p.extension = ".csv";
  p.filter = "CSV file (*.csv)|*.csv|text file (*.txt)|*.txt|All files (*.*)|*.*";
  p.title = "Save as CSV file";
  p.creating_text = "creating CSV file ...";
  return RUN_EXPORT(p, EXPORT_MARKERTOCSV);
}

Outcome EXPORT_EDITS_CSV() {
  if (!EXPORT_RATES_OK()) return Outcome::Refused;
  if (ANFANGTRACKZEIGER == nullptr) {
    ui().ask(MsgKind::Notice, "No track in Project! Can not export edits!", "");
    return Outcome::Refused;
  }
  ExportParams p;
  p.options_caption = "Set options to save edits";
  p.save_status.clear();  // the label keeps what it holds
  p.save_text = "save edits to CSV file...          ";
  p.extension = ".csv";
  p.filter = "CSV file (*.csv)|*.csv|text file (*.txt)|*.txt|All files (*.*)|*.*";
  p.title = "Save as CSV file";
  p.creating_text = "creating CSV file ...";
  const Outcome done = RUN_EXPORT(p, [] {
    // The gain reductions chosen in the options dialog apply to this list.
    CLIPGAINOFFSET = ui().gain_reduce(GainBar::ClipGainReduce);
    AUTOMATIONGAINOFFSET = ui().gain_reduce(GainBar::AutomationGainReduce);
    ui().set_gain_reduce(GainBar::ClipGainReduce, 0);
    std::string text = EXPORT_EDITSTOCSV();
    // The writer's last word; the export's own "is created" follows it.
    ui().status(0, "creating edit files ...  ready with " + INHALT);
    return text;
  });
  return done;
}

}  // namespace edl
