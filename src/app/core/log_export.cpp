// The log export report. Built whole in memory, then written through a
// temporary file renamed over the target, so a failed write never leaves
// half a report over an older file. Every text field goes through
// REPORT_FIELD: a ";" or a line end in a name, a broadcast-wave date or a
// message never breaks a line of the report.
//
// Globals read: the session counters, OFFSET, SAMPLERATE, FRAMERATE,
// TCVALUE, V1..V4, LOCAL_WINDOWS, DRIVE, DRIVEANZAHL, QUELLDATEINAME,
// SOURCEEDLNAME, EDL_VERSION, EDL_IS_LOADED, ANFANGTRACKZEIGER,
// ANFANG_CLEARED_EDITS, ANF_MARK_ZEIGER, ANF_RECONF_ZEIGER,
// ANFANG_BAND_ZEIGER, ANFANG_FEHLERLISTE. Written: CODE, ZIELDATEINAME.
#include "app/core/log_export.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "model/clock.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/out_file.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace app {

using namespace model;

namespace {

// The separator line that frames the report's head: 49 dashes.
const std::string kRule(49, '-');

std::string n(int64_t v) { return std::to_string(v); }
// A timecode at the session rate, used wherever the report shows timecode whatever the mode.
std::string tc(int64_t s) { return WANDEL_SAMPLESTOTC(false, s, SAMPLERATE); }

std::string clock_text(const char* fmt) {
  const std::time_t now = NOW_TIME();
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  // strftime returns 0 when the result does not fit, which gives an empty string here.
  const std::size_t len = std::strftime(buf, sizeof buf, fmt, &tm);
  return std::string(buf, len);
}

std::string file_name_part(const std::string& path) {
  // Only '/' counts as a separator in these paths.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// samples chooses decimal sample counts over timecode for the times that follow the report's mode.
// out collects the whole report.
struct Report {
  bool samples;
  std::string out;

  // Each line ends with a bare LF.
  void line(const std::string& s) { out += s + "\n"; }
  // A time in the report's mode at the session rate, or at rate.
  std::string T(int64_t s) const { return samples ? n(s) : tc(s); }
  // Media file times are counted in the file's own samples, so they are converted at that file's
  // rate rather than SAMPLERATE.
  std::string F(int64_t s, int32_t rate) const {
    return samples ? n(s) : WANDEL_SAMPLESTOTC(false, s, rate);
  }

  std::string candidate(AUDIOZEIGER a) const {
    return REPORT_FIELD(a->PFAD) + " TC: " + F(a->TIMESTAMP, a->RATE) + " date: " + REPORT_FIELD(a->meta().BWFDATE) + " time: " + REPORT_FIELD(a->meta().BWFTIME) +
           " lenght: " + F(a->LENGTH, a->RATE) + " ubit: " + REPORT_FIELD(a->meta().UBITS) + " scene: " + REPORT_FIELD(a->meta().SCENE) + " take: " + REPORT_FIELD(a->meta().TAKE) +
           " tape: " + REPORT_FIELD(a->meta().TAPE) + " speed: " + REPORT_FIELD(a->meta().SPEED) + " tag: " + REPORT_FIELD(a->meta().TAG) + " originator: " + REPORT_FIELD(a->meta().ORIGINATOR) +
           " reference: " + REPORT_FIELD(a->meta().ORIGINATORREF);
  }

  void clip(EVENTZEIGER c) {
    const auto f = [](std::string_view text) { return REPORT_FIELD(text); };
    const int64_t resample = (c->PLAYOUT - c->PLAYIN) - (c->RECOUT - c->RECIN);
    // Timecode layout: positions include OFFSET, the fields are separated by blanks and a tab, and
    // no envelope points are listed.
    if (!samples) {
      line("index: " + n(c->CLIPINDEX) + "  editnumber: " + n(c->DATEIID) + "  typ: " + REPORT_FIELD(c->TYP) + "  " + f(c->NAME) +
           "\tplayin w/ offset: " + tc(c->PLAYIN + OFFSET) + "  playout w/ offset: " + tc(c->PLAYOUT + OFFSET) +
           "  recin: " + tc(c->RECIN) + "  recout: " + tc(c->RECOUT) + "  initgain: " + REPORT_FIELD(c->GAIN) +
           "  editmute: " + REPORT_FIELD(c->MUTE) + "  fadein: " + tc(c->FADEIN) + "  fadeout: " + tc(c->FADEOUT) +
           "  pfadname: " + f(c->PFAD) + "  reconform: " + f(c->extra().ORIGSOURCE) + "  resample: " + n(resample) + "  ");
      return;
    }
    // Sample layout: fields separated by ';', play positions shown without OFFSET.
    line("index: ;" + n(c->CLIPINDEX) + ";  editnumber: ;" + n(c->DATEIID) + ";  " + f(c->NAME) +
         " ;playin w/o offset: ;" + n(c->PLAYIN) + ";  playout w/o offset: ;" + n(c->PLAYOUT) + ";  recin: ;" +
         n(c->RECIN) + ";  recout: ;" + n(c->RECOUT) + ";  initgain: ;" + REPORT_FIELD(c->GAIN) + ";  editmute: ;" + REPORT_FIELD(c->MUTE) +
         ";  fadein: ;" + n(c->FADEIN) + ";  fadeout: ;" + n(c->FADEOUT) + ";  pfadname: ;" + f(c->PFAD) +
         ";  reconform: ;" + f(c->extra().ORIGSOURCE) + ";  resample: ;" + n(resample) + ";  ");
    // Envelope points are listed only in sample mode and only when a clip has more than one.
    if (c->ENVELOPEANZAHL > 1)
      for (GAINZEIGER g = c->ENVELOPE; g != nullptr; g = g->NEXT)
        line("\tEnvelope Gain " + n(g->POSITION) + " " + REPORT_FIELD(g->VALUE));
  }
};

}  // namespace

bool LOG_SAMPLE_MODE(const std::string& path) {
  std::string base = path;
  const std::size_t dot = base.rfind('.');
  // Drops everything from the last '.' on, then keeps only the file name.
  if (dot != std::string::npos) base = base.substr(0, dot);
  base = file_name_part(base);
  const std::string tail = "_sample";
  if (base.size() >= tail.size()) {
    bool same = true;
    for (std::size_t i = 0; i < tail.size(); ++i) {
      const char ch = base[base.size() - tail.size() + i];
      // Folds upper case, so "Mix_SAMPLE.log" ends in "_sample" and selects sample mode.
      same &= (ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch) == tail[i];
    }
    if (same) return true;
  }
  // Any other name follows the time display: sample mode when TCVALUE is off.
  return !TCVALUE;
}

std::string LOG_REPORT_TEXT(AUDIOZEIGER files, bool sample_mode) {
  Report r{sample_mode, {}};
  // head
  r.line(kRule);
  r.line("Quarvelintor Version " + n(V1) + "." + n(V2) + "." + n(V3) + "." + n(V4));
  r.line("System: " + REPORT_FIELD(LOCAL_WINDOWS));
  // Date and time come from two separate clock reads.
  r.line(clock_text("%Y-%m-%d") + "  " + clock_text("%H:%M:%S") + "  ");
  r.line(kRule);
  r.line("logfile for file: " + REPORT_FIELD(QUELLDATEINAME));
  r.line("Project Name: " + REPORT_FIELD(SOURCEEDLNAME));
  r.line("EDL Version: " + REPORT_FIELD(EDL_VERSION));
  r.line("");
  // statistics
  r.line(n(SAMPLERATE) + " Hz");
  r.line(n(FRAMERATE) + " fps");
  // Project start and end include OFFSET; the offset line further down shows OFFSET alone.
  r.line("projStart: " + r.T(PROJSTART + OFFSET));
  r.line("projEnde: " + r.T(PROJENDE + OFFSET));
  r.line("locators: " + n(MARKERANZAHL) + " locators");
  r.line("points: " + n(GAINPOINTS) + " points");
  r.line("trackanzahl: " + n(TRACKANZAHL));
  r.line("clipanzahl: " + n(CLIPANZAHL));
  r.line(n(MONO_FILE) + " mono, " + n(STEREO_FILE) + " stereo");
  r.line(n(WAV_FILE) + " WAV (" + n(BWF_FILE) + " with timestamp), " + n(MXF_FILE) + " MXF, " + n(AIF_FILE) +
         " AIF (" + n(BAF_FILE) + " with timestamp) ");
  r.line("offline_files: " + n(OFFLINE_FILES) + ", " + n(OPEN_FILES) + " currently open");
  r.line("differing_fS_files: " + n(DIFFERING_FS_FILES));
  r.line("offset: " + r.T(OFFSET));
  r.line("hardcuts: " + n(HARDCUTS));
  r.line("Fadeins: " + n(FADEINS));
  r.line("Fadeouts: " + n(FADEOUTS));
  r.line("");
  // volumes
  r.line("Mounted Volumes: " + n(DRIVEANZAHL));
  for (const DriveEntry& d : DRIVE)
    if (d.NAME != "_") r.line(REPORT_FIELD(d.LETTER) + " " + REPORT_FIELD(d.NAME) + " " + REPORT_FIELD(d.ID) + " " + REPORT_FIELD(d.TYP) + " " + REPORT_FIELD(d.EXTRA));
  r.line("");
  // media files
  r.line("Sourcefiles:");
  for (AUDIOZEIGER a = files; a != nullptr; a = a->NEXT) {
    // Only FORMAT 1 and 2 have names here; every other value prints as "other".
    const char* format = a->FORMAT == 1 ? " WAV ;" : (a->FORMAT == 2 ? " AIF ;" : "  other ;");
    const char* channels = a->CHANNELS == 1 ? " mono ;" : (a->CHANNELS == 2 ? " stereo ;" : " other ;");
    r.line("audioindex: ;" + n(a->ID) + " ;" +
           (a->PREV != nullptr ? "Pre Index: ;" + n(a->PREV->ID) + " ;" : std::string("Pre Index: ; ;")) +
           "NuendoID: ;" + REPORT_FIELD(a->extra().NUENDOID) + " ;" + "NuendoPathID: ;" + n(a->extra().NUENDOPATHID) + " ;" +
           REPORT_FIELD(a->PFAD) + " ;" +
           " min: ;" + r.T(a->MINRECIN) + " ;" + " max: ;" + r.T(a->MAXRECOUT) + " ;" + " TC: ;" +
           r.F(a->TIMESTAMP, a->RATE) + " ;" + format + channels + n(a->RATE) + " Hz ;" + n(a->BITS) + " Bits ;" +
           REPORT_FIELD(a->meta().BWFDATE) + " ;" + REPORT_FIELD(a->meta().BWFTIME) + " ;" + n(a->REFCOUNT) + " ;");
  }
  r.line("");
  // tracks
  r.line("Tracklist:");
  r.line("");
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    r.line("Track:" + REPORT_FIELD(t->NAME));
    // Each track lists its clips, then volume, mute and pan points. The automation times are
    // always timecode with OFFSET, whatever the mode.
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) r.clip(c);
    for (GAINZEIGER g = t->GAINLISTE; g != nullptr; g = g->NEXT)
      r.line("Automation Volume: " + tc(g->POSITION + OFFSET) + " " + REPORT_FIELD(g->VALUE));
    for (MUTEZEIGER m = t->MUTELISTE; m != nullptr; m = m->NEXT)
      r.line("Mute Volume: " + tc(m->POSITION + OFFSET) + " " + REPORT_FIELD(m->VALUE));
    for (PANZEIGER p = t->PANLISTE; p != nullptr; p = p->NEXT)
      r.line("Pan Volume: " + tc(p->POSITION + OFFSET) + " " + REPORT_FIELD(p->VALUE));
    r.line("");
  }
  r.line("");
  // cleared clips, always in timecode
  r.line("Cleared Clips:");
  // Cleared clips use the timecode layout with OFFSET in both modes, and also name their track.
  for (EVENTZEIGER c = ANFANG_CLEARED_EDITS; c != nullptr; c = c->NEXT)
    r.line("index: " + n(c->CLIPINDEX) + "  editnumber: " + n(c->DATEIID) + "  " + REPORT_FIELD(c->NAME) + "\tTrackname: " +
           REPORT_FIELD(c->ORIGNAME) + "  playin w/ offset: " + tc(c->PLAYIN + OFFSET) + "  playout w/ offset: " +
           tc(c->PLAYOUT + OFFSET) + "  recin: " + tc(c->RECIN) + "  recout: " + tc(c->RECOUT) + "  initgain: " +
           REPORT_FIELD(c->GAIN) + "  editmute: " + REPORT_FIELD(c->MUTE) + "  fadein: " + tc(c->FADEIN) + "  fadeout: " + tc(c->FADEOUT) +
           "  pfadname: " + REPORT_FIELD(c->PFAD) + "  resample: " + n((c->PLAYOUT - c->PLAYIN) - (c->RECOUT - c->RECIN)) + "  ");
  r.line("");
  // markers
  r.line("Markerlist:");
  // Marker times follow the report's mode and include OFFSET.
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT)
    r.line(n(m->INDEX) + "  " + r.T(m->POSITION + OFFSET) + "  " + REPORT_FIELD(m->NAME) + "  ");
  r.line("");
  // reconform
  r.line("Reconform Filelist:");
  r.line("");
  r.line("all files in Directory:");
  for (AUDIOZEIGER a = ANF_RECONF_ZEIGER; a != nullptr; a = a->NEXT) r.line(r.candidate(a));
  r.line("");
  r.line("Reconform takes:");
  for (BANDZEIGER b = ANFANG_BAND_ZEIGER; b != nullptr; b = b->NEXT) {
    r.line(REPORT_FIELD(b->FOUNDPATH));
    r.line("foundfiles: " + n(b->FOUNDFILES));
    r.line("righttakes: " + n(b->RIGHTTAKES));
    r.line("maxtracks: " + n(b->MAXTRACKS));
    r.line("foundpath: " + REPORT_FIELD(b->FOUNDPATH));
    r.line("timestamp: " + n(b->TIMESTAMP));
    r.line("missingtakes: " + n(b->MISSINGTAKES));
    r.line("minin: " + r.T(b->MININ));
    r.line("maxout: " + r.T(b->MAXOUT));
    r.line("name: " + REPORT_FIELD(b->DATEINAME));
    // Each take is followed by its candidate files, each with its original track and take.
    for (TAKEZEIGER k = b->TAKES; k != nullptr; k = k->NEXT) {
      r.line("TAKE: " + REPORT_FIELD(k->NAME) + " recin: " + r.T(k->RECIN) + " recout: " + r.T(k->RECOUT) + " tracks:  " +
             n(k->TRACKS));
      for (AUDIOZEIGER a = k->FILES; a != nullptr; a = a->NEXT)
        r.line(r.candidate(a) + " Orig-Track: " + REPORT_FIELD(a->meta().ORIGTRACK) + " Orig-Take: " + REPORT_FIELD(a->meta().ORIGTAKE));
      r.line("");
    }
    r.line("");
  }
  r.line("");
  // messages
  r.line("Error Messages:");
  for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT)
    EACH_SAVE_LOG_LINE(m, [&](const std::string& line) { r.line(REPORT_FIELD(line)); });
  return r.out;
}

void EXPORT_LOGFILE(const std::string& path, AUDIOZEIGER files) {
  ui().status(0, "creating log files ...");
  // IORESULT is taken before the write, so the PEEK_IORESULT check below looks at the state left
  // by this export.
  IORESULT();
  // Whether the file exists is asked without opening it: opening it for
  // appending would make it.
  struct stat st {};
  // Only an existing file triggers the question. Answering No sets CODE to 999, which the caller
  // reads as a cancel, and nothing is written.
  if (::stat(path.c_str(), &st) == 0 &&
      ui().ask(MsgKind::QuestionNoDefault, "Do you want overwrite this file?", "Overwrite") == Answer::No) {
    CODE = 999;
    return;
  }
  // The whole report is built before the target is opened, so the file is only opened once the
  // text is ready.
  const std::string text = LOG_REPORT_TEXT(files, LOG_SAMPLE_MODE(path));
  OutFile f;
  if (f.create_replacing(path)) {
    f.write(text);
    f.close();
  }
  // Success needs all three: the file closed, no pending I/O result and no write failure flagged.
  if (!f.is_open() && PEEK_IORESULT() == 0 && !f.failed()) {
    CODE = 0;
  } else {
    FEHLER(true, "Cannot write the file " + path);  // sets CODE
  }
  // This final status is shown after a failure too.
  ui().status(0, "creating log files ...  ready with " + path);
}

void EXPORT_LOG_COMMAND() {
  // Does nothing unless an EDL is loaded.
  if (EDL_IS_LOADED == 0) return;
  ui().status(0, "save Log file ...          ");
  // The user's home folder: the program's own folder is not writable on an
  // installed system.
  const char* home = std::getenv("HOME");
  // Falls back to the current folder when HOME is unset or empty.
  const std::string folder = home != nullptr && *home != '\0' ? std::string(home) + "/" : std::string("./");
  // The default name is the source file name plus ".log", so "/x/proj.edl" gives "proj.edl.log".
  const std::string name = QUELLDATEINAME.empty() ? "Quarvelintor.log" : file_name_part(QUELLDATEINAME) + ".log";
  FileDialogRequest req{"Save as Log file", "log file (*.log)|*.log|text file (*.txt)|*.txt|All files (*.*)|*.*",
                        folder, name, false};
  // The dialog's own overwrite prompt is turned off because EXPORT_LOGFILE asks, so the user is
  // asked only once.
  req.no_overwrite_prompt = true;
  std::string chosen;
  if (!ui().save_dialog(req, chosen) || chosen.empty()) return;
  ui().status(0, "creating Log file ...");
  // The chosen path stays in ZIELDATEINAME after the export.
  ZIELDATEINAME = chosen;
  EXPORT_LOGFILE(ZIELDATEINAME, ANFANG_DATEI_ZEIGER);
  if (CODE == 999) {
    ui().status(0, "canceled creating Log file!");
    return;
  }
  // The report is opened only after a successful write; a failure has already been reported
  // through FEHLER.
  if (CODE == 0) ui().open_with_default_app(ZIELDATEINAME);
}

}  // namespace app
