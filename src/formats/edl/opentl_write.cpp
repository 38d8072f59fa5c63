// The OpenTL writer. The project file gets the header, one TRAK entry per
// selected track naming its track file, and the markers; each track file
// (in "Track Files" beside the project) gets the track's clips and, with
// SAVE_AUTOMATION_DATA, its volume points. Track files are written under a
// temporary name and renamed when complete, the project file last; a save
// that fails removes the track files it made.
//
// Globals read: SAMPLERATE, FRAMERATE, SOURCEEDLNAME, OFFSET, PROJSTART,
// OPENTL_USETRACKEXTENSION, SAVE_AUTOMATION_DATA, ZIELDATEINAME, the track,
// clip, save and marker lists. Written: TRKEXT, EINRUECK, TRACK_EINRUECK,
// empty marker names, the automatic fades of the save.
#include "formats/edl/opentl_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>

#include "formats/edl/opentl_read.h"
#include "formats/frame/format_names.h"
#include "formats/frame/frame_text.h"
#include "formats/frame/rates.h"
#include "formats/frame/save_target.h"
#include "formats/frame/writer_conventions.h"
#include "model/numbers.h"
#include "model/dateinamen.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/messages.h"
#include "model/platform.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace edl {

using namespace model;
using namespace frame;

std::string OPENTL_CLIPGAIN_FACTOR(const std::string& gain_db) {
  return model::FIXED_TEXT(std::pow(10.0, CLIP_GAIN_DB(gain_db) / 20.0), 6);
}

std::string OPENTL_VOLUME_FACTOR(const std::string& level_db) {
  return model::FIXED_TEXT(std::pow(10.0, AUTOMATION_GAIN_DB(level_db) / 40.0) / 1.4125375446227543, 12);
}

char OPENTL_SHAPE(int32_t strength) {
  if (strength < -74) return '1';
  if (strength >= 75) return '3';
  return '0';
}

bool OPENTL_PATH_UNWRITABLE(std::string_view path) {
  // A line break, or a double quote followed by ")", which would end the
  // value there.
  return BREAKS_LINE(path) || path.find("\")") != std::string_view::npos;
}

namespace {

// A text value: a double quote inside a name would end it early, so it is
// written as an apostrophe, and a line break as a blank (FIELD_NAME).
// The items are built from their key in place: a key is a literal, made
// into no string of its own for each clip.
std::string text_item(std::string_view key, const std::string& value) {
  std::string s(key);
  s += "(\"";
  s += FIELD_NAME(value);
  s += "\")";
  return s;
}

// A path value as it stands: the reader takes everything between the outer
// double quotes, inner ones included. Paths it cannot take back (OPENTL_
// PATH_UNWRITABLE) are refused before the save writes anything.
std::string path_item(std::string_view key, const std::string& path) {
  std::string s(key);
  s += "(\"";
  s += path;
  s += "\")";
  return s;
}

std::string item(std::string_view key, int64_t v) {
  std::string s(key);
  s += '(';
  s += std::to_string(v);
  s += ')';
  return s;
}

void line(OutFile& f, int level, std::string_view text) { NEUEZEILE(f, static_cast<uint8_t>(level), true, text); }

void file_block(OutFile& f, int level, const std::string& vlty, const std::string& vlnm, const std::string& path) {
  line(f, level, "FILE");
  line(f, level, "{");
  line(f, level + 1, text_item("VLTY", vlty));
  line(f, level + 1, text_item("VLNM", vlnm));
  line(f, level + 1, path_item("DSNM", OPENTLPFAD(path)));
  line(f, level, "}");
}

void GAINLISTSCHREIBEN_TL(OutFile& f, GAINZEIGER points) {
  if (!SAVE_AUTOMATION_DATA) return;
  const int t = TRACK_EINRUECK;
  line(f, t, "GNLS");
  line(f, t, "{");
  for (GAINZEIGER g = points; g != nullptr; g = g->NEXT) {
    line(f, t + 1, "GNEV");
    line(f, t + 1, "{");
    line(f, t + 2, item("GNPT", ABSOLUTE_TIME(g->POSITION)));
    line(f, t + 2, "GNLV(" + OPENTL_VOLUME_FACTOR(g->VALUE) + ")");
    line(f, t + 1, "}");
  }
  line(f, t, "}");
}

void write_track_file(OutFile& f, TRACKZEIGER track, const SaveMedia& media) {
  const int t = TRACK_EINRUECK;
  line(f, t, text_item("TKNM", track->NAME));
  line(f, t, item("STTM", ABSOLUTE_TIME(PROJSTART)));
  line(f, t, "EDLS");
  line(f, t, "{");
  for (EVENTZEIGER c : WRITTEN_CLIPS(track)) {
    SAVEZEIGER a = media.find(c->DATEIID);
    // A clip whose file is not in the save list names no file.
    const std::string path = a != nullptr ? a->PFAD : "_";
    const std::string dsnm = OPENTLPFAD(path);
    const std::string gain = OPENTL_CLIPGAIN_FACTOR(c->GAIN);
    line(f, t + 1, "EVNT");
    line(f, t + 1, "{");
    line(f, t + 2, text_item("EDNM", c->NAME));
    line(f, t + 2, item("EDPT", ABSOLUTE_TIME(c->PLAYIN)));
    line(f, t + 2, item("EDLN", c->PLAYOUT - c->PLAYIN));
    line(f, t + 2, item("RULN", c->FADEIN));
    line(f, t + 2, item("RUOF", c->FADEIN));
    line(f, t + 2, std::string("RUSH(") + OPENTL_SHAPE(c->FADEINSTAERKE) + ")");
    line(f, t + 2, item("RDLN", c->FADEOUT));
    line(f, t + 2, item("RDOF", c->FADEOUT));
    line(f, t + 2, std::string("RDSH(") + OPENTL_SHAPE(c->FADEOUTSTAERKE) + ")");
    line(f, t + 2, "INGN(" + gain + ")");
    line(f, t + 2, "FNGN(" + gain + ")");
    line(f, t + 2, "EVMU(" + c->MUTE + ")");
    line(f, t + 2, item("DSOF", c->RECIN));
    line(f, t + 2, text_item("SNTY", LETZTE(dsnm, 3)));
    line(f, t + 2, "EVDS");
    line(f, t + 2, "{");
    file_block(f, t + 3, a != nullptr ? a->volume().LWTYP : "", a != nullptr ? a->volume().LWID : "", path);
    line(f, t + 2, "}");
    line(f, t + 1, "}");
  }
  line(f, t, "}");
  GAINLISTSCHREIBEN_TL(f, track->GAINLISTE);
  line(f, t, "#");
}

// The track files made by this save, removed again unless it completes.
class MadeFiles {
 public:
  ~MadeFiles() {
    if (!keep)
      for (const std::string& p : paths) ::unlink(p.c_str());
  }
  std::vector<std::string> paths;
  bool keep = false;
};

// Every selected track: its entry in the project file and its track file.
bool TRACKSCHREIBEN_TL(OutFile& project, const std::string& folder, const std::string& target_path,
                       MadeFiles& made, const SaveMedia& media) {
  const int e = EINRUECK;
  TRKEXT = OPENTL_USETRACKEXTENSION ? ".trk" : "";
  TRACK_EINRUECK = 0;
  const std::string base = folder + FILE_NAME_PART(WITHOUT_EXTENSION(target_path)) + "_Track";
  for (TRACKZEIGER t : WRITTEN_TRACKS()) {
    std::string name = base + TRKEXT;
    FINDEDATEINAMEN(name, TRKEXT);
    SaveTarget file;
    if (!file.open(name)) {
      SET_IORESULT(file.error());
      FEHLER(true, "Cannot create the file " + name);
      return false;
    }
    write_track_file(file.out(), t, media);
    if (!file.commit()) {
      SET_IORESULT(file.error());
      FEHLER(true, "Cannot write the file " + name);
      return false;
    }
    made.paths.push_back(name);
    STATUS("creating " + name);

    line(project, e, "TRAK");
    line(project, e, "{");
    line(project, e + 1, text_item("TKNM", t->NAME));
    line(project, e + 1, item("TKIN", t->POSITION - 1));
    line(project, e + 1, item("TKOI", t->POSITION - 1));
    line(project, e + 1, "TKDS");
    line(project, e + 1, "{");
    // The project names its track file from anywhere: a target named
    // without its folder has its track files in the current one.
    file_block(project, e + 2, "", "", ABSOLUTE_PATH(name));
    line(project, e + 1, "}");
    line(project, e, "}");
  }
  return true;
}

void MARKERLISTSCHREIBEN_TL(OutFile& f) {
  line(f, EINRUECK, "MKLS");
  line(f, EINRUECK, "{");
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    NAME_EMPTY_MARKER(m);
    if (!WRITES_MARKER(m)) continue;
    line(f, EINRUECK + 1, "MARK");
    line(f, EINRUECK + 1, "{");
    line(f, EINRUECK + 2, item("MKNB", m->INDEX));
    line(f, EINRUECK + 2, item("MKPT", ABSOLUTE_TIME(m->POSITION)));
    line(f, EINRUECK + 2, text_item("MKNM", m->NAME));
    line(f, EINRUECK + 1, "}");
  }
  line(f, EINRUECK, "}");
}

// "Track Files" beside the target, made when missing. The current folder
// is never changed.
// The folder this save made, removed again when the save fails.
std::string g_made_folder;

bool track_folder(const std::string& target_path, std::string& folder) {
  folder = FOLDER_PART(target_path) + "Track Files/";
  struct stat st {};
  if (::mkdir(folder.c_str(), 0777) == 0) {
    g_made_folder = folder;
    return true;
  }
  // The number of the mkdir that failed, not of the look that follows.
  const int err = errno;
  if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  SET_IORESULT(err == 0 ? EIO : err);
  FEHLER(true, "FEHLER !! Kann keinen Ordner \\Track Files\\ auf " + FOLDER_PART(target_path) + " anlegen.");
  return false;
}

// The frame-rate code to write, asked for right after the save dialog.
int g_frrt = -1;

bool rates_writable() {
  if (OPENTL_SAMPLERATE_CODE(SAMPLERATE) < 0) {
    SET_IORESULT(0);
    FEHLER(true, "force Samplerate.\r\n");
    return false;
  }
  g_frrt = OPENTL_FRAMERATE_CODE(FRAMERATE);
  if (g_frrt < 0) {
    if (!frame::ASK_FRAMERATE_AS_25()) return false;
    g_frrt = OPENTL_FRAMERATE_CODE(25);  // the session keeps its rate
  }
  return true;
}

}  // namespace

bool WRITE_OPENTL(OutFile& f, const std::string& target_path, int frrt, std::vector<std::string>* made_out) {
  std::string folder;
  if (!track_folder(target_path, folder)) return false;
  MadeFiles made;
  EINRUECK = 0;
  line(f, 0, text_item("PJNM", SOURCEEDLNAME));
  line(f, 0, item("SMRT", OPENTL_SAMPLERATE_CODE(SAMPLERATE)));
  line(f, 0, item("FRRT", frrt));
  line(f, 0, "SASI(2)");
  line(f, 0, text_item("SNTY", "WAV"));
  line(f, 0, "PUSQ(0)");
  line(f, 0, "TKSQ(0)");
  line(f, 0, "TKLS");
  line(f, 0, "{");
  EINRUECK = 1;
  {
    // The doubled edits "edit clear" drops left out, the automatic fades
    // given; clips over one another are written as they lie.
    const SaveMedia media;
    const TracksAsWritten as_written(WrittenTrackRules::lists_as_they_stand(), media);
    if (!TRACKSCHREIBEN_TL(f, folder, target_path, made, media)) return false;
  }
  EINRUECK = 0;
  line(f, 0, "}");
  MARKERLISTSCHREIBEN_TL(f);
  line(f, 0, "#");
  if (f.failed()) return false;
  made.keep = true;
  if (made_out != nullptr) *made_out = made.paths;
  return true;
}

Outcome SAVE_OPENTL() {
  SaveParams p;
  // No picture tracks, and every event plays a media file.
  p.leaves_out = LeftOutKinds{true, true};
  // A track file holds a gain list only.
  p.leaves_out.mute_automation = true;
  p.leaves_out.pan_lanes = 0;
  // An event plays its source file with every channel.
  p.leaves_out.channels_of_files = true;
  p.options_caption = "Set options to save OpenTL EDL";
  p.format_tab = OptionTab::OpenTL;
  p.save_text = "save as OpenTL file...          ";
  p.filter = frame::OPENTL.save_filter;
  p.title = "Save as OpenTL EDL";
  p.creating_text = "creating OpenTL file ...";
  p.project_from_target = true;
  // Offline media are told once, after the options.
  p.offline_check_before_options = false;
  p.check = [] {
    if (!rates_writable()) return false;
    if (!PATHS_FIT("OpenTL", OPENTL_PATH_UNWRITABLE)) return false;
    // Where the target stays where it was chosen, its track folder is
    // checked before anything is written.
    std::string folder;
    return AUDIO_STEPS_SELECTED() || track_folder(ZIELDATEINAME, folder);
  };
  // The project file is renamed into place after the writer is done; when
  // that fails, the track files written for it go too.
  std::vector<std::string> made;
  g_made_folder.clear();
  const Outcome outcome = RUN_SAVE(
      p, [&made](SaveTarget& target) { return WRITE_OPENTL(target.out(), ZIELDATEINAME, g_frrt, &made); });
  if (outcome != Outcome::Done) {
    for (const std::string& path : made) ::unlink(path.c_str());
    // A "Track Files" folder this save made goes too (when nothing else
    // is in it).
    if (!g_made_folder.empty()) ::rmdir(g_made_folder.c_str());
  }
  g_made_folder.clear();
  return outcome;
}

}  // namespace edl
