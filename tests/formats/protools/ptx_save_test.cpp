// Save > Pro Tools session through the save frame, with the window and the
// audio steps recorded: every way out before a file is written, the target
// name and the project folder, the media steps in their order, the UMID
// chunks of the media this save wrote, a failed writer, the markers as a
// SCENES track, and the focused track-list row.
#include "formats/protools/ptx_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../edl/adl_text.h"
#include "../edl/session_build.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/cmx_read.h"
#include "formats/protools/ptx_container.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_write.h"
#include "model/byte_source.h"
#include "model/clock.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "model/registry.h"
#include "model/save_target.h"
#include "model/saveliste.h"
#include "support/file_size_limit.h"
#include "support/list_check.h"
#include "support/media_tools.h"
#include "support/recording_steps.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using namespace testing_support;
using frame::Outcome;

namespace {

constexpr int64_t kSec = 48000;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> folder_entries(const std::string& path) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::recursive_directory_iterator(path))
    v.push_back(std::filesystem::relative(e.path(), path).string());
  std::sort(v.begin(), v.end());
  return v;
}

void marker(int64_t position, const std::string& name) {
  MARKERZEIGER m = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = position;
  m->NAME = name;
}

// The lines of the session dump that tell the tracks, clips, files,
// markers and scenes.
std::string session_lists() {
  std::istringstream in(DUMP_SESSION());
  std::string out;
  for (std::string l; std::getline(in, l);)
    if (l.rfind("session ", 0) != 0 && l.rfind("message ", 0) != 0) out += l + "\n";
  return out;
}

class PtxSave : public ::testing::Test {
 protected:
  void SetUp() override {
    set_media_files(&media);
    reset_options_for_dump();
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    PROJECT_BITRATE = 24;
    DUMMYST = "/nonexistent/DUMMY.WAV";
    // Offline media are named as they are without the offline question.
    EXPORT_ONLY_USED_FILES = true;
    SAVESCENES_ = false;
    MARKERTOCLIP = false;
    AUTOFADE = false;
    QUELLDATEINAME = dir.file("Reel 1.ptx");
    const std::string wav = RiffBuilder()
                                .chunk("fmt ", fmt_body(1, 1, 48000, 24))
                                .chunk("data", std::string(3 * 2 * kSec, '\0'))
                                .bytes();
    media.put("/Volumes/Audio/S/a.wav", wav);
    media.put("/Volumes/Audio/S/b.wav", wav);
    PTX_FIX_KEY_FOR_TEST();
  }
  void TearDown() override {
    protools::PTX_FIX_KEY(std::nullopt);
    RESET_VARIABLEN();
    reset_options_for_dump();
    LOGMESSAGES.clear();
    CANCEL_REQUESTED = false;
    DOUBLEFILES = 0;
    MXF_FILE = 0;
    set_media_files(nullptr);
  }
  static void PTX_FIX_KEY_FOR_TEST() { protools::PTX_FIX_KEY(0x5A); }

  // Two selected mono tracks, one clip of each file per track.
  static void two_tracks() {
    TRACKZEIGER d = BuildTrack("Dialog");
    BuildClip(d, "/Volumes/Audio/S/a.wav", 0, kSec, 0, "one");
    TRACKZEIGER m = BuildTrack("Music");
    BuildClip(m, "/Volumes/Audio/S/b.wav", kSec, 2 * kSec, 0, "two");
    SELECTED_TRACKS = 2;
  }

  static std::vector<std::pair<int64_t, std::string>> clip_ids() {
    std::vector<std::pair<int64_t, std::string>> v;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) v.push_back({c->DATEIID, c->NAME});
    return v;
  }

  Outcome save(const std::string& name) {
    ui.save_files.push_back(dir.file(name));
    return protools::SAVE_PTX_SESSION();
  }

  MemoryMediaFiles media;
  TempDir dir;
  RecordingUi ui;
  RecordingSteps steps;
};

// ---- every way out ----------------------------------------------------------------------

struct Exit {
  const char* name;
  std::function<void(RecordingUi&, RecordingSteps&)> arrange;
  const char* box;                 // the last box shown ("" none)
  std::vector<std::string> steps;  // the audio steps that ran
};

class PtxSaveExit : public PtxSave, public ::testing::WithParamInterface<Exit> {};

TEST_P(PtxSaveExit, LeavesTheSessionAndTheTargetAsTheyWere) {
  two_tracks();
  marker(kSec, "Sc1 a");
  marker(2 * kSec, "Sc1 b");
  marker(3 * kSec, "Sc2");
  MARKERANZAHL = 3;
  SAVESCENES_ = true;
  SCENEDIGITS = "3";
  MARKERTOCLIP = true;
  TRACKZEIGER marker = BuildTrack("Cues");
  marker->TYP = "MARKER";
  BuildClip(marker, "/Volumes/Audio/S/a.wav", 0, 100, 0, "cue");
  SELECTED_TRACKS = 3;
  const std::string target = dir.write("Mix.ptx", "old");
  GetParam().arrange(ui, steps);
  // The save list sets the tracks' output numbers and the clips' channels
  // once and for good; what is compared is what a save must give back.
  SORTONLYUSEDFILES(SAVEDAUDIODATEIEN);
  RESET_SAVELISTE();
  const auto ids = clip_ids();
  const std::string lists = session_lists();
  const MARKERZEIGER markers = ANF_MARK_ZEIGER, scenes = ANF_SCENE_ZEIGER;
  const int32_t trackanzahl = TRACKANZAHL, files = AUDIODATEIANZAHL;
  const auto entries = folder_entries(dir.path());

  bool cancelled = false;
  try {
    ui.save_files.push_back(target);
    EXPECT_NE(protools::SAVE_PTX_SESSION(), Outcome::Done);
  } catch (const Cancelled&) {
    cancelled = true;
  }
  EXPECT_EQ(cancelled, std::string(GetParam().name) == "cancel_while_writing");
  if (*GetParam().box) {
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, GetParam().box);
  }
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(folder_entries(dir.path()), entries) << "no file and no folder made";
  EXPECT_EQ(clip_ids(), ids) << "the save list is undone";
  EXPECT_EQ(session_lists(), lists) << "no SCENES or A# track and no placeholder left";
  EXPECT_EQ(ANF_MARK_ZEIGER, markers);
  EXPECT_EQ(ANF_SCENE_ZEIGER, scenes);
  EXPECT_EQ(MARKERANZAHL, 3);
  EXPECT_EQ(TRACKANZAHL, trackanzahl);
  EXPECT_EQ(AUDIODATEIANZAHL, files);
  EXPECT_EQ(ui.logos, std::vector<bool>{false});  // no done mark stays
  EXPECT_EQ(ui.log_appends, 0);
  for (const std::string& t : ui.panel0) EXPECT_FALSE(has(t, "is created"));
  EXPECT_EQ(steps.names(), GetParam().steps);
}

const std::vector<std::string> kNone;
const std::vector<std::string> kNameCheck{"CHECKPT5SHORTNAMES"};

INSTANTIATE_TEST_SUITE_P(
    Exits, PtxSaveExit,
    ::testing::Values(
        Exit{"oversized_fades_offline_no",
             [](RecordingUi& u, RecordingSteps&) {
               OVERLOADEDFADES = 1;
               OFFLINE_FILES = 1;
               u.answers.push_back(Answer::No);
             },
             "There are MXF files, oversized fades, phase-inverted or multitrack files in offline media. For "
             "correct translation they should consolidate.\r\nDo you continue saving with offline files?",
             kNone},
        Exit{"mxf_offline_no",
             [](RecordingUi& u, RecordingSteps&) {
               MXF_FILE = 1;
               OFFLINE_FILES = 1;
               u.answers.push_back(Answer::No);
             },
             "There are MXF files, oversized fades, phase-inverted or multitrack files in offline media. For "
             "correct translation they should consolidate.\r\nDo you continue saving with offline files?",
             kNone},
        Exit{"samplerate_missing", [](RecordingUi&, RecordingSteps&) { SAMPLERATE = 0; }, "force samplerate!",
             kNone},
        Exit{"framerate_missing", [](RecordingUi&, RecordingSteps&) { FRAMERATE = 0; }, "force framerate!", kNone},
        Exit{"no_selection",
             [](RecordingUi&, RecordingSteps&) {
               for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) t->SELECTED = 0;
               ANF_MARK_ZEIGER = nullptr;
               MARKERANZAHL = 3;
             },
             "No Track is selected!", kNone},
        Exit{"options_cancel", [](RecordingUi& u, RecordingSteps&) { u.option_results.push_back(OPTION_CANCEL); }, "",
             kNameCheck},
        Exit{"offline_question_no",
             [](RecordingUi& u, RecordingSteps&) {
               BuildClip(ANFANGTRACKZEIGER, "/Volumes/Gone/x.wav", 5 * kSec, 6 * kSec, 0, "gone");
               EXPORT_ONLY_USED_FILES = false;
               u.answers.push_back(Answer::No);
             },
             "There are offline medias. Do you continue saving with offline files?", kNameCheck},
        Exit{"save_dialog_cancel",
             [](RecordingUi& u, RecordingSteps&) { u.save_files.push_back(std::nullopt); }, "", kNameCheck},
        Exit{"rename_no",
             [](RecordingUi& u, RecordingSteps&) {
               FILES_UMNENNEN = true;
               SPLIT = true;
               COPYALL = true;
               u.answers.push_back(Answer::No);
             },
             // Copy all: the copies are renamed, the source files keep their names.
             "The copies of the audio files will be renamed!\r\nThe original audio source files keep their "
             "names.\r\n\nDo you wish to continue really?",
             kNameCheck},
        Exit{"scene_digits_no_number", [](RecordingUi&, RecordingSteps&) { SCENEDIGITS = "x"; },
             "'x' is not a valid integer value", kNameCheck},
        Exit{"cancel_while_writing",
             [](RecordingUi& u, RecordingSteps&) {
               u.on_status = [](int, const std::string& text) {
                 if (text == "... write system info ") CANCEL_REQUESTED = true;
               };
             },
             "", std::vector<std::string>{"CHECKPT5SHORTNAMES", "CHECKPT5SHORTNAMES"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the target name and the project folder ------------------------------------------

TEST_F(PtxSave, TargetNamesGetTheExtensionOnce) {
  struct Row {
    const char *chosen, *file;
  };
  for (const Row& r : {Row{"y", "y.ptx"}, Row{"x.PTX", "x.PTX"}, Row{"w.Ptx", "w.Ptx"}, Row{"z.txt", "z.txt.ptx"}}) {
    SCOPED_TRACE(r.chosen);
    TearDown();
    SetUp();
    RecordingUi u;
    two_tracks();
    u.save_files.push_back(dir.file(r.chosen));
    ASSERT_EQ(protools::SAVE_PTX_SESSION(), Outcome::Done);
    EXPECT_EQ(ZIELDATEINAME, dir.file(r.file));
    EXPECT_TRUE(std::filesystem::exists(dir.file(r.file)));
    ASSERT_EQ(u.save_requests.size(), 1u);
    EXPECT_EQ(u.save_requests[0].file_name, "Reel 1.ptx");
    EXPECT_EQ(u.save_requests[0].title, "Save as PTX session");
    EXPECT_EQ(u.save_requests[0].filter, "PTX files (*.ptx)|*.ptx|All files (*.*)|*.*");
    EXPECT_EQ(u.save_requests[0].initial_dir, dir.path() + "/");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("y")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("z.txt")));
}

// Every media step the save runs, in its order with the project folder
// and the target, and the file in the project folder; the proposed name
// has no extension when a step will run.
TEST_F(PtxSave, MediaStepsInTheirOrderAndTheProjectFolder) {
  struct Row {
    const char* name;
    std::function<void(RecordingUi&)> arrange;
    std::vector<std::string> steps;  // after the short-name check of the summary
    bool in_folder;
    bool no_extension = in_folder;  // the proposed name
  };
  const std::vector<Row> rows = {
      {"nothing", [](RecordingUi&) {}, {"CHECKPT5SHORTNAMES"}, false},
      {"everything",
       [](RecordingUi& u) {
         MXF_FILE = 1;
         u.on_options = [&u](const OptionsRequest&) { u.boxes_checked[OptionBox::ConvertMXFs] = true; };
         OVERLOADEDFADES = 1;
         ANFANGTRACKZEIGER->CLIPLISTE->PHASEINVERT = 1;
         SPLIT = true;
         DOUBLEFILES = 1;
         COPYALL = true;
         CONVERT = true;
         FILES_UMNENNEN = true;
       },
       {"CONVERTMXFFILES", "XML_CLIPSCONSOLIDATE", "CLIPSPHASEINVERTING", "SPLIT_STEREO_FILES", "CHECKPT5SHORTNAMES",
        "COPYDOUBLEFILES", "COPY_ALL_FILES", "CONVERTFILES", "RENAME_FILES"},
       true},
      {"MXF files without the tick", [](RecordingUi&) { MXF_FILE = 1; }, {"CHECKPT5SHORTNAMES"}, false, true},
      {"MXF files to convert",
       [](RecordingUi& u) {
         MXF_FILE = 1;
         u.on_options = [&u](const OptionsRequest&) { u.boxes_checked[OptionBox::ConvertMXFs] = true; };
       },
       {"CONVERTMXFFILES", "CHECKPT5SHORTNAMES"},
       true},
      {"doubled names", [](RecordingUi&) { DOUBLEFILES = 2; }, {"CHECKPT5SHORTNAMES", "COPYDOUBLEFILES"}, true},
      {"split", [](RecordingUi&) { SPLIT = true; }, {"SPLIT_STEREO_FILES", "CHECKPT5SHORTNAMES"}, true},
      {"renaming alone", [](RecordingUi&) { EXT_CHANGE = 1; }, {"CHECKPT5SHORTNAMES", "RENAME_FILES"}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TearDown();
    SetUp();
    RecordingUi u;
    RecordingSteps s;
    two_tracks();
    r.arrange(u);
    u.save_files.push_back(dir.file("proj"));
    ASSERT_EQ(protools::SAVE_PTX_SESSION(), Outcome::Done);
    std::vector<std::string> names = s.names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "CHECKPT5SHORTNAMES") << "the summary's short-name check";
    names.erase(names.begin());
    EXPECT_EQ(names, r.steps);
    const std::string where = r.in_folder ? "proj/proj.ptx" : "proj.ptx";
    EXPECT_EQ(ZIELDATEINAME, dir.file(where));
    EXPECT_TRUE(std::filesystem::exists(dir.file(where)));
    EXPECT_EQ(std::filesystem::is_directory(dir.file("proj")), r.in_folder);
    // The recorded steps write no file: no empty "Audio Files" is left.
    EXPECT_FALSE(std::filesystem::exists(dir.file("proj/Audio Files")));
    ASSERT_EQ(u.save_requests.size(), 1u);
    EXPECT_EQ(u.save_requests[0].file_name, r.no_extension ? "Reel 1#1" : "Reel 1.ptx");
    for (const auto& c : s.calls) {
      if (c.args.size() == 2) {
        EXPECT_EQ(c.args, (std::vector<std::string>{dir.file("proj"), dir.file("proj.ptx")}));
      }
    }
    std::filesystem::remove_all(dir.file("proj"));
    std::filesystem::remove(dir.file("proj.ptx"));
  }
}

// ---- the UMID chunks ------------------------------------------------------------------------

// Only the media this save wrote into its folder are patched, through a
// chain of copies of their save records; an original with a UMID is told.
TEST_F(PtxSave, UmidsAreRemovedOnlyFromTheMediaThisSaveWrote) {
  two_tracks();
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT)
    if (a->PFAD == "/Volumes/Audio/S/b.wav") a->set_meta().UMID1 = 7;
  COPYALL = true;
  steps.copy_all = [](const std::string& P, const std::string&) {
    ANF_SAVE_ZEIGER->PFAD = P + "/Audio Files/a.wav";
  };
  std::vector<std::string> chain;
  bool copies = true;
  steps.remove_umid = [&](AUDIOZEIGER first) {
    for (AUDIOZEIGER f = first; f != nullptr; f = f->NEXT) {
      chain.push_back(f->PFAD);
      for (SAVEZEIGER r = ANF_SAVE_ZEIGER; r != nullptr; r = r->NEXT) copies = copies && static_cast<const void*>(r) != f && r->FILE != f;
    }
    return true;
  };
  ASSERT_EQ(save("Mix"), Outcome::Done);
  EXPECT_EQ(chain, std::vector<std::string>{dir.file("Mix/Audio Files/a.wav")});
  EXPECT_TRUE(copies) << "the save records themselves are not handed on";
  std::vector<std::string> messages;
  for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) messages.push_back(m->NAME);
  EXPECT_EQ(messages, std::vector<std::string>{"UMID kept in original media file: /Volumes/Audio/S/b.wav"});
  EXPECT_EQ(ui.panel2.back(), "Saved. See logfile!");

  // Nothing copied: no step is asked to patch anything.
  TearDown();
  SetUp();
  RecordingSteps s;
  two_tracks();
  ASSERT_EQ(save("Plain"), Outcome::Done);
  for (const std::string& n : s.names()) EXPECT_NE(n, "REMOVEUMIDCHUNK");
}

// ---- the ending -----------------------------------------------------------------------------

TEST_F(PtxSave, WrittenFileWithTheOptionsAndTheEnding) {
  two_tracks();
  MAXCLIPGAIN = 30.5;
  MAXAUTOMATIONGAIN = 14.5;
  int clip_bar = -1, automation_bar = -1;
  ui.on_options = [&](const OptionsRequest&) {
    clip_bar = ui.gain_bars[GainBar::ClipGainReduce];
    automation_bar = ui.gain_bars[GainBar::AutomationGainReduce];
  };
  ASSERT_EQ(save("Mix"), Outcome::Done);
  EXPECT_EQ(clip_bar, 7) << "30.5 rounds to the even 30";
  EXPECT_EQ(automation_bar, 2);
  EXPECT_EQ(CLIPGAINOFFSET, 7);
  EXPECT_EQ(AUTOMATIONGAINOFFSET, 2);
  EXPECT_EQ(ui.gain_bars[GainBar::ClipGainReduce], 0);
  ASSERT_EQ(ui.option_requests.size(), 1u);
  EXPECT_EQ(ui.option_requests[0].caption, "Set options to save PTX Session");
  EXPECT_EQ(ui.option_requests[0].tabs, std::vector<OptionTab>{OptionTab::Save});
  EXPECT_EQ(ui.option_requests[0].save_status, "2/2 Tracks selected to save, 2/2 files online, 2 used, 0 markers");
  EXPECT_EQ(ui.panel0.back(), "... " + dir.file("Mix.ptx") + " is created ! ");
  EXPECT_EQ(ui.panel2.back(), "Saved.  ");
  EXPECT_EQ(ui.log_appends, 1);
  EXPECT_EQ(ui.logos, std::vector<bool>{true});
  EXPECT_TRUE(ui.boxes.empty()) << "no project notice";
  const std::string f = ReadFile(dir.file("Mix.ptx"));
  ASSERT_GT(f.size(), protools::PTX_HEADER_SIZE);
  EXPECT_EQ(static_cast<uint8_t>(f[19]), 0x5A);
  EXPECT_EQ(protools::PTX_REFUSAL(f), "");
  // A clip left as it was.
  EXPECT_EQ(clip_ids(), (std::vector<std::pair<int64_t, std::string>>{{1, "one"}, {2, "two"}}));
}

// A writer that fails leaves the target as it was and shows no success.
TEST_F(PtxSave, FailedWriterIsNoSuccess) {
  two_tracks();
  ANFANGTRACKZEIGER->CLIPLISTE->GAIN = "loud";
  const std::string target = dir.write("Mix.ptx", "old");
  ui.save_files.push_back(target);
  EXPECT_EQ(protools::SAVE_PTX_SESSION(), Outcome::Failed);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().text.rfind("fehler bei ptx schreiben", 0), 0u) << ui.boxes.back().text;
  EXPECT_TRUE(has(ui.boxes.back().text, "loud"));
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"Mix.ptx"});
  for (const std::string& t : ui.panel0) EXPECT_FALSE(has(t, "is created"));
  EXPECT_TRUE(ui.panel2.empty() || !has(ui.panel2.back(), "Saved"));
  EXPECT_EQ(ui.logos, std::vector<bool>{false});  // no done mark stays
  EXPECT_EQ(ui.log_appends, 0) << "no log foot after a failed write";
  EXPECT_EQ(clip_ids(), (std::vector<std::pair<int64_t, std::string>>{{1, "one"}, {2, "two"}}));

  // A folder that is no folder: the target cannot be made.
  ANFANGTRACKZEIGER->CLIPLISTE->GAIN = "0";
  ui.save_files.push_back("/nonexistent/folder/out.ptx");
  EXPECT_EQ(protools::SAVE_PTX_SESSION(), Outcome::Failed);
  EXPECT_TRUE(has(ui.boxes.back().text, "Cannot create the file /nonexistent/folder/out.ptx"));
  EXPECT_EQ(ui.logos, (std::vector<bool>{false, false}));  // no done mark stays
}

// ---- the track list's row --------------------------------------------------------------------

TEST_F(PtxSave, TheFocusedRowIsSelectedAgain) {
  for (const char* name : {"A", "B", "C", "D", "E"}) BuildClip(BuildTrack(name), "/Volumes/Audio/S/a.wav", 0, kSec, 0);
  ui.track_list_row = 2;
  ASSERT_EQ(save("Mix"), Outcome::Done);
  EXPECT_EQ(ui.track_list_selected_rows, std::vector<int>{2});
}

// ---- the markers as scenes -------------------------------------------------------------------

// The tracks and markers as read back from a written file.
struct ReadBack {
  std::vector<std::string> tracks;
  std::vector<std::pair<int64_t, std::string>> scene_clips;  // the SCENES track's clips, read as scenes
  std::vector<std::string> files;
  std::vector<std::pair<int64_t, std::string>> markers;
};

ReadBack read_back(const std::string& path) {
  RecordingUi u;
  RESET_VARIABLEN();
  ReadBack r;
  EXPECT_EQ(protools::LOAD_PTX(path), Outcome::Done);
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) r.tracks.push_back(t->NAME);
  for (MARKERZEIGER m = ANF_SCENE_ZEIGER; m != nullptr; m = m->NEXT) r.scene_clips.push_back({m->POSITION, m->NAME});
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) r.markers.push_back({m->POSITION, m->NAME});
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) r.files.push_back(a->PFAD);
  return r;
}

TEST_F(PtxSave, ScenesTrackNamesThePlaceholderAndGoesAgain) {
  DUMMYST = "/Volumes/Audio/S/DUMMY.WAV";
  media.put(DUMMYST, ReadFile(std::string(QV_SUPPORT_DIR) + "/DUMMY.WAV"));
  // The reader's own numbers 5 and 2: the number the registry gives the
  // next file (after the count) is 2 as well, b.wav's.
  std::string path = "/Volumes/Audio/S/b.wav";
  int64_t id = 5;
  uint8_t multi = 0;
  AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, path, id, multi, 0, "", "AUDIO", 0);
  path = "/Volumes/Audio/S/a.wav";
  id = 2;
  AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, path, id, multi, 0, "", "AUDIO", 0);
  two_tracks();
  marker(kSec, "Sc1 a");
  marker(2 * kSec, "Sc1 b");
  marker(4 * kSec, "Sc2");
  SAVESCENES_ = true;
  SCENEDIGITS = "3";
  SORTONLYUSEDFILES(SAVEDAUDIODATEIEN);
  RESET_SAVELISTE();
  const int32_t markers = MARKERANZAHL, files = AUDIODATEIANZAHL, tracks = TRACKANZAHL;
  const MARKERZEIGER head = ANF_MARK_ZEIGER, scenes = ANF_SCENE_ZEIGER;
  const std::string lists = session_lists();
  // What the writer sees: the SCENES clips on the placeholder's save record.
  std::vector<std::string> during;
  steps.short_names = [&](std::string& report) {
    report.clear();
    during.clear();
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
      if (t->NAME != "SCENES") continue;
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
        std::string file = "none " + std::to_string(c->DATEIID);
        for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT)
          if (a->ID == c->DATEIID) file = a->PFAD;
        during.push_back(file);
      }
    }
  };
  ASSERT_EQ(save("First"), Outcome::Done);
  EXPECT_EQ(during, (std::vector<std::string>{DUMMYST, DUMMYST}));
  EXPECT_EQ(session_lists(), lists);
  EXPECT_EQ(ANF_MARK_ZEIGER, head);
  EXPECT_EQ(ANF_SCENE_ZEIGER, scenes);
  EXPECT_EQ(MARKERANZAHL, markers);
  EXPECT_EQ(AUDIODATEIANZAHL, files);
  EXPECT_EQ(TRACKANZAHL, tracks);
  ui.save_files.push_back(dir.file("Second"));
  ASSERT_EQ(protools::SAVE_PTX_SESSION(), Outcome::Done);

  const ReadBack first = read_back(dir.file("First.ptx"));
  const ReadBack second = read_back(dir.file("Second.ptx"));
  // The SCENES track loads back as the scene list (its placeholder goes
  // with it), and the markers are written as they are.
  EXPECT_EQ(first.tracks, (std::vector<std::string>{"Dialog", "Music", "BUS"}));
  EXPECT_EQ(first.scene_clips, (std::vector<std::pair<int64_t, std::string>>{{kSec, "Sc1"}, {4 * kSec, "Sc2"}}));
  EXPECT_EQ(first.files, (std::vector<std::string>{"/Volumes/Audio/S/a.wav", "/Volumes/Audio/S/b.wav"}));
  EXPECT_EQ(first.markers,
            (std::vector<std::pair<int64_t, std::string>>{{kSec, "Sc1 a"}, {2 * kSec, "Sc1 b"}, {4 * kSec, "Sc2"}}));
  EXPECT_EQ(second.markers, first.markers) << "the second save writes the same markers";
  EXPECT_EQ(second.scene_clips, first.scene_clips);
}

// The A# tracks of the MARKER tracks are written and taken out again.
TEST_F(PtxSave, MarkerTracksBecomeAudioTracksForTheSaveOnly) {
  two_tracks();
  TRACKZEIGER cues = BuildTrack("Cues");
  cues->TYP = "MARKER";
  BuildClip(cues, "/Volumes/Audio/S/a.wav", 0, 100, 0, "cue");
  MARKERTOCLIP = true;
  SELECTED_TRACKS = 3;
  const int32_t tracks = TRACKANZAHL, selected = SELECTED_TRACKS, clips = CLIPANZAHL;
  ASSERT_EQ(save("Mix"), Outcome::Done);
  EXPECT_EQ(TRACKANZAHL, tracks);
  EXPECT_EQ(SELECTED_TRACKS, selected);
  EXPECT_EQ(CLIPANZAHL, clips);
  const ReadBack back = read_back(dir.file("Mix.ptx"));
  // The MARKER track itself is no audio track and is not written; its
  // "A# Cues" copy loads back as the MARKER track "Cues".
  EXPECT_EQ(back.tracks, (std::vector<std::string>{"Dialog", "Music", "Cues", "BUS"}));
}

}  // namespace

namespace {

// ---- the plain image of a tiny session ---------------------------------------------------

// Two mono tracks, two files, one crossfade, one marker and one clip gain.
class PtxSaveImage : public PtxSave {
 protected:
  void tiny() {
    TRACKZEIGER d = BuildTrack("Dialog");
    EVENTZEIGER a = BuildClip(d, "/Volumes/Audio/S/a.wav", 0, kSec, 0, "one");
    EVENTZEIGER b = BuildClip(d, "/Volumes/Audio/S/b.wav", kSec - 4800, 2 * kSec, 0, "two");
    a->FADEOUT = 4800;
    b->FADEIN = 4800;
    b->GAIN = "-6";
    TRACKZEIGER m = BuildTrack("Music");
    BuildClip(m, "/Volumes/Audio/S/b.wav", 0, kSec, kSec, "three");
    SELECTED_TRACKS = 2;
    marker(kSec / 2, "Start");
  }
};

// The top-level chunks of the plain image, by the rows of the writer's
// chunk order: content type, kind and size (the size counts from the
// content type on). Each chunk starts where the one before ends, the first
// right after the header chunk. Template chunks have the sizes their
// templates give them (RAWDATA_01 2138 bytes from 0x2058 to 0x2031,
// RAWDATA_2E24 44 bytes, RAWDATA_05 498 bytes from 0x2507 to 0x2516), and
// their chunks stand at the template's offsets (0x1040 at +158, 0x104d at
// +835 ... 0x2031 at +2090; 0x2508 at +36 ... 0x2516 at +457); the
// empty lists (0x2632, 0x2504, 0x262e, 0x1055, 0x2424, 0x2426) hold a count
// of 0.
struct ChunkRow {
  uint16_t type;
  int kind;
  uint32_t size;
};
struct FamilyRow {
  int row;
  std::vector<ChunkRow> chunks;
};
const std::vector<FamilyRow> kTinyChunks = {
    {1, {{0x0003, 4, 126}, {0x2067, 9, 325}}},
    {2, {{0x2519, 5, 275}}},
    {3, {{0x1028, 9, 32}, {0x2026, 4, 22}, {0x2032, 2, 21}}},
    {4, {{0x0F3D, 1, 28}}},
    {5, {{0x1004, 2, 503}, {0x2096, 1, 19}, {0x1006, 2, 19}}},
    {6, {{0x2027, 2, 6}, {0x2025, 1, 20}}},
    {7, {{0x2058, 1, 151}, {0x1040, 1, 670}, {0x104D, 1, 36}, {0x207E, 1, 5}, {0x2047, 1, 10}, {0x2049, 1, 22},
         {0x206E, 1, 113}, {0x2073, 1, 14}, {0x204A, 1, 316}, {0x2511, 1, 477}, {0x2056, 1, 43}, {0x2024, 1, 106},
         {0x2063, 1, 36}, {0x2031, 1, 41}}},
    {8, {{0x204D, 4, 42}}},
    {9, {{0x2637, 1, 36}, {0x262C, 1, 10}, {0x2632, 1, 6}, {0x262A, 1, 302}, {0x2504, 1, 6}}},
    {10, {{0x2630, 1, 53}}},
    {11, {{0x262E, 1, 6}}},
    {12, {{0x1054, 1, 257}, {0x1015, 1, 93}, {0x1055, 1, 6}}},
    // 13: the I/O setup with its one bus, then RAWDATA_02 from 0x2033 on.
    {13, {{0x1018, 1, 6}, {0x2603, 1, 142}, {0x1022, 2, 10}, {0x2033, 1, 522}, {0x2000, 1, 6}, {0x2634, 1, 6},
         {0x1058, 1, 6}, {0x2004, 1, 23}, {0x2028, 1, 95}, {0x2029, 1, 25}, {0x2433, 1, 6}, {0x2055, 1, 31},
         {0x2023, 1, 134}, {0x2437, 1, 6}, {0x2604, 1, 17}}},
    {14, {{0x2624, 1, 2059}}},
    // 15 and 16: the groups and RAWDATA_03 (0x2013 to 0x242f), the markers
    // and RAWDATA_04 (0x2550 to 0x2501).
    {15, {{0x202B, 4, 242}, {0x2013, 1, 45}, {0x2050, 1, 206}, {0x207B, 1, 11}, {0x2016, 1, 865}, {0x2017, 1, 64},
         {0x2019, 1, 30}, {0x2018, 1, 15}, {0x201A, 1, 34}, {0x201B, 1, 31}, {0x201C, 1, 29}, {0x201D, 1, 29},
         {0x201E, 1, 29}, {0x201F, 1, 45}, {0x205E, 1, 33}, {0x205F, 1, 29}, {0x206A, 1, 219}, {0x209F, 1, 31},
         {0x206C, 1, 29}, {0x258F, 1, 29}, {0x259B, 1, 53}, {0x259C, 1, 33}, {0x206B, 1, 29}, {0x2068, 1, 29},
         {0x2069, 1, 29}, {0x2595, 1, 3}, {0x2066, 1, 289}, {0x2071, 1, 174}, {0x2072, 1, 174}, {0x202D, 1, 6},
         {0x202E, 1, 6}, {0x242F, 1, 6}}},
    {16, {{0x271A, 1, 383}, {0x2030, 4, 217}, {0x2550, 1, 9}, {0x2597, 1, 274}, {0x2587, 1, 946}, {0x206D, 1, 90},
         {0x2510, 1, 542}, {0x1049, 1, 6}, {0x208F, 1, 23}, {0x2302, 1, 6}, {0x230A, 1, 1675}, {0x2305, 1, 6},
         {0x20A0, 1, 65}, {0x20A2, 1, 40}, {0x2505, 1, 197}, {0x252A, 1, 29}, {0x2501, 1, 147}}},
    {17, {{0x2428, 1, 15}, {0x242E, 1, 15}, {0x2430, 1, 15}, {0x2424, 1, 6}, {0x2426, 1, 6}}},
    {18, {{0x2507, 1, 29}, {0x2508, 1, 56}, {0x25C0, 1, 55}, {0x2530, 1, 289}, {0x2516, 1, 34}}},
};

// The fooder entries: path, entry flag, entry number and the listed
// offsets, each as the position of a top-level chunk of the content type
// given plus a distance (the registrations inside templates and the
// sub-chunks of tracks and playlists).
struct FooderRow {
  const char* path;
  int flag, number;
  std::vector<std::pair<uint16_t, uint32_t>> at;
};
const std::vector<FooderRow> kTinyFooder = {
    {"0003", 0, 0, {{0x0003, 0}}},
    {"0F3D", 1, 0, {{0x0F3D, 0}}},
    {"1004", 0, 0, {{0x1004, 0}}},
    {"1006", 0, 0, {{0x1006, 0}}},
    {"1015", 1, 0, {{0x1015, 0}, {0x1015, 13}, {0x1015, 57}}},  // the chunk and its two tracks,
    {"1018", 0, 0, {{0x1018, 0}}},
    {"1022", 0, 0, {{0x1022, 0}}},
    {"1028", 0, 0, {{0x1028, 0}}},
    {"1040", 0, 0, {{0x1040, 0}}},
    {"1040/1041/1042", 0, 0, {{0x2058, 618}, {0x2058, 784}}},  // RAWDATA_01 +618, +784,
    {"1049", 0, 0, {{0x1049, 0}}},
    {"104D", 0, 0, {{0x104D, 0}}},
    {"1054", 1, 0, {{0x1054, 0}, {0x1054, 13}, {0x1054, 190}}},
    {"1055", 1, 0, {{0x1055, 0}}},
    {"1058", 1, 0, {{0x1058, 0}}},
    {"2000", 0, 0, {{0x2000, 0}}},
    {"2004", 0, 0, {{0x2004, 0}}},
    {"2013", 0, 0, {{0x2013, 0}}},
    {"2016", 0, 0, {{0x2016, 0}}},
    {"2016/258B/2501", 0, 0, {{0x2016, 401}}},
    {"2016/258B/258A/2581/2056", 0, 0, {{0x2016, 606}}},
    {"2016/258B/258A/2581/2066", 0, 0, {{0x2016, 660}}},
    {"2017", 0, 0, {{0x2017, 0}}},
    {"2018", 0, 0, {{0x2018, 0}}},
    {"2019", 0, 0, {{0x2019, 0}}},
    {"201A", 0, 0, {{0x201A, 0}}},
    {"201B", 0, 0, {{0x201B, 0}}},
    {"201C", 0, 0, {{0x201C, 0}}},
    {"201D", 0, 0, {{0x201D, 0}}},
    {"201E", 0, 0, {{0x201E, 0}}},
    {"201F", 0, 0, {{0x201F, 0}}},
    {"2023", 0, 0, {{0x2023, 0}}},
    {"2024", 0, 0, {{0x2024, 0}}},
    {"2025", 0, 0, {{0x2025, 0}}},
    {"2026", 0, 0, {{0x2026, 0}}},
    {"2027", 0, 0, {{0x2027, 0}}},
    {"2028", 0, 0, {{0x2028, 0}}},
    {"2029", 0, 0, {{0x2029, 0}}},
    {"202B", 0, 0, {{0x202B, 0}}},
    {"202D", 0, 0, {{0x202D, 0}}},
    {"202E", 0, 0, {{0x202E, 0}}},
    {"2030", 0, 0, {{0x2030, 0}}},
    {"2031", 0, 0, {{0x2031, 0}}},
    {"2032", 0, 0, {{0x2032, 0}}},
    {"2033", 0, 0, {{0x2033, 0}}},
    {"2047", 0, 0, {{0x2047, 0}}},
    {"2049", 0, 0, {{0x2049, 0}}},
    {"204A", 0, 0, {{0x204A, 0}}},
    {"204D", 0, 0, {{0x204D, 0}}},
    {"2050", 0, 0, {{0x2050, 0}}},
    {"2055", 0, 0, {{0x2055, 0}}},
    {"2056", 0, 0, {{0x2056, 0}}},
    {"2058", 0, 0, {{0x2058, 0}}},
    {"205E", 0, 0, {{0x205E, 0}}},
    {"205F", 0, 0, {{0x205F, 0}}},
    {"2063", 0, 0, {{0x2063, 0}}},
    {"2066", 0, 0, {{0x2066, 0}}},
    {"2067", 0, 0, {{0x2067, 0}}},
    {"2068", 0, 0, {{0x2068, 0}}},
    {"2069", 0, 0, {{0x2069, 0}}},
    {"206A", 0, 0, {{0x206A, 0}}},
    {"206A/2074", 0, 0, {{0x206A, 45}}},
    {"206B", 0, 0, {{0x206B, 0}}},
    {"206C", 0, 0, {{0x206C, 0}}},
    {"206D", 0, 0, {{0x206D, 0}}},
    {"206E", 0, 0, {{0x206E, 0}}},
    {"2071", 0, 0, {{0x2071, 0}}},
    {"2072", 0, 0, {{0x2072, 0}}},
    {"2073", 0, 0, {{0x2073, 0}}},
    {"207B", 0, 0, {{0x207B, 0}}},
    {"207E", 0, 0, {{0x207E, 0}}},
    {"208F", 0, 0, {{0x208F, 0}}},
    {"2096", 0, 0, {{0x2096, 0}}},
    {"209F", 0, 0, {{0x209F, 0}}},
    {"20A0", 0, 0, {{0x20A0, 0}}},
    {"20A2", 0, 0, {{0x20A2, 0}}},
    {"2302", 0, 0, {{0x2302, 0}}},
    {"2305", 0, 0, {{0x2305, 0}}},
    {"230A", 0, 0, {{0x230A, 0}}},
    {"2424", 0, 0, {{0x2424, 0}}},
    {"2426", 0, 0, {{0x2426, 0}}},
    {"2428", 0, 0, {{0x2428, 0}}},
    {"242E", 0, 0, {{0x242E, 0}}},
    {"242E/1058", 0, 0, {{0x242E, 9}}},
    {"242F", 0, 0, {{0x242F, 0}}},
    {"2430", 0, 0, {{0x2430, 0}}},
    {"2430/1055", 0, 0, {{0x2430, 9}}},
    {"2433", 0, 0, {{0x2433, 0}}},
    {"2437", 0, 0, {{0x2437, 0}}},
    {"2501", 0, 0, {{0x2501, 0}}},
    {"2504", 0, 0, {{0x2504, 0}}},
    {"2505", 0, 0, {{0x2505, 0}}},
    {"2507", 0, 0, {{0x2507, 0}}},
    {"2508", 0, 0, {{0x2508, 0}}},
    {"2510", 0, 0, {{0x2510, 0}}},
    {"2511", 0, 0, {{0x2511, 0}}},
    {"2516", 0, 0, {{0x2516, 0}}},
    {"2519", 1, 0, {{0x2519, 0}, {0x2519, 183}, {0x2519, 227}}},  // the chunk and its two tracks,
    {"2519/251A", 0, 0, {{0x2519, 92}, {0x2519, 136}}},
    {"2519/251A", 1, 1, {{0x2519, 183}}},
    {"2519/251A", 1, 2, {{0x2519, 227}}},
    {"252A", 0, 0, {{0x252A, 0}}},
    {"2530", 0, 0, {{0x2530, 0}}},
    {"2550", 0, 0, {{0x2550, 0}}},
    {"2587", 0, 0, {{0x2587, 0}}},
    {"2587/2551/258B/2501", 0, 0, {{0x2587, 233}}},
    {"2587/2551/258B/258A/2581/2056", 0, 0, {{0x2587, 438}}},
    {"2587/2551/258B/258A/2581/2066", 0, 0, {{0x2587, 492}}},
    {"258F", 0, 0, {{0x258F, 0}}},
    {"2595", 0, 0, {{0x2595, 0}}},
    {"2597", 0, 0, {{0x2597, 0}}},
    {"2597/2588/2056", 0, 0, {{0x2597, 62}}},
    {"2597/2588/2066", 0, 0, {{0x2597, 112}}},
    {"259B", 0, 0, {{0x259B, 0}}},
    {"259C", 0, 0, {{0x259C, 0}}},
    {"25C0", 0, 0, {{0x25C0, 0}}},
    {"2603", 0, 0, {{0x2603, 0}}},
    {"2604", 0, 0, {{0x2604, 0}}},
    {"2624", 1, 0, {{0x2624, 0}, {0x2624, 13}, {0x2624, 1040}}},
    {"2624/261C/261B/2627", 1, 1, {{0x2624, 88}}},
    {"2624/261C/261B/2627", 1, 2, {{0x2624, 1114}}},
    {"262A", 0, 0, {{0x262A, 0}}},
    {"262C", 0, 0, {{0x262C, 0}}},
    {"262E", 0, 0, {{0x262E, 0}}},
    {"2630", 0, 0, {{0x2630, 0}}},
    {"2632", 0, 0, {{0x2632, 0}}},
    {"2634", 0, 0, {{0x2634, 0}}},
    {"2637", 0, 0, {{0x2637, 0}}},
    {"271A", 0, 0, {{0x271A, 0}}},
};

std::string type_text(uint16_t t) {
  return protools::HEX2(t >> 8) + protools::HEX2(t & 0xFF);
}

TEST_F(PtxSaveImage, TopLevelChunksAndFooderOfATinySession) {
  tiny();
  ASSERT_EQ(save("Tiny"), Outcome::Done);
  const DumpRun r = dump({"ptx", dir.file("Tiny.ptx"), "--chunks"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(testing_support::LINES_OF(r.out, "message").empty()) << "the reader's walk and fooder check tell nothing";

  std::vector<std::string> expected;
  std::map<uint16_t, uint32_t> at;
  uint32_t pos = protools::PTX_FIRST_CHUNK;
  for (const FamilyRow& f : kTinyChunks)
    for (const ChunkRow& c : f.chunks) {
      expected.push_back("chunk POS=" + std::to_string(pos) + " KIND=" + std::to_string(c.kind) +
                         " SIZE=" + std::to_string(c.size) + " TYPE=" + type_text(c.type));
      at[c.type] = pos;
      pos += 7 + c.size;
    }
  std::vector<std::string> chunks = testing_support::LINES_OF(r.out, "chunk");
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks.back().rfind("chunk POS=" + std::to_string(pos) + " KIND=2 ", 0), 0u) << chunks.back();
  EXPECT_NE(chunks.back().find(" TYPE=0002"), std::string::npos) << "the fooder last";
  chunks.pop_back();
  EXPECT_EQ(chunks, expected);

  std::vector<std::string> fooder;
  for (const FooderRow& f : kTinyFooder) {
    std::string offsets, verdicts;
    for (const auto& [type, delta] : f.at) {
      offsets += (offsets.empty() ? "" : ",") + std::to_string(at[type] + delta);
      const bool top = delta == 0 || std::string(f.path).find('/') != std::string::npos;
      verdicts += (verdicts.empty() ? "" : ",") + std::string(top ? "ok" : "sub");
    }
    fooder.push_back("fooder PATH=" + std::string(f.path) + " FLAG=" + std::to_string(f.flag) +
                     " NUMBER=" + std::to_string(f.number) + " OFFSETS=" + offsets + " VERDICTS=" + verdicts);
  }
  EXPECT_EQ(testing_support::LINES_OF(r.out, "fooder"), fooder);
}

// The same session saved twice to the same target: the plain images are
// equal, the files differ in the key byte and the scrambled body only.
TEST_F(PtxSaveImage, TwoSavesGiveEqualPlainImages) {
  tiny();
  std::string files[2];
  const uint8_t keys[2] = {0x21, 0x77};
  for (int k = 0; k < 2; ++k) {
    protools::PTX_FIX_KEY(keys[k]);
    ASSERT_EQ(save("Twice"), Outcome::Done);
    files[k] = ReadFile(dir.file("Twice.ptx"));
  }
  ASSERT_EQ(files[0].size(), files[1].size());
  EXPECT_EQ(files[0].substr(0, 19), files[1].substr(0, 19));
  EXPECT_EQ(static_cast<uint8_t>(files[0][19]), keys[0]);
  EXPECT_EQ(static_cast<uint8_t>(files[1][19]), keys[1]);
  EXPECT_NE(files[0].substr(20), files[1].substr(20));
  for (int k = 0; k < 2; ++k)
    protools::PTX_SCRAMBLE(files[k].data(), files[k].size(), protools::PTX_BLOCK_SCRAMBLE, keys[k]);
  EXPECT_EQ(files[0].substr(20), files[1].substr(20));
}

}  // namespace

namespace {

// ---- load, save and load again ------------------------------------------------------------

// One record of the session dump: its kind and its fields.
struct Rec {
  std::string kind;
  std::map<std::string, std::string> f;
};

std::vector<Rec> records(const std::string& dump) {
  std::vector<Rec> out;
  std::istringstream in(dump);
  for (std::string l; std::getline(in, l);) {
    Rec r;
    std::size_t i = l.find(' ');
    r.kind = l.substr(0, i);
    while (i != std::string::npos && i < l.size()) {
      const std::size_t eq = l.find('=', i + 1);
      if (eq == std::string::npos) break;
      const std::string key = l.substr(i + 1, eq - i - 1);
      std::size_t end = eq + 1;
      if (end < l.size() && l[end] == '"') {
        for (++end; end < l.size() && l[end] != '"'; ++end)
          if (l[end] == '\\') ++end;
        ++end;
      } else {
        end = l.find(' ', end);
      }
      r.f[key] = l.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
      i = end;
    }
    out.push_back(std::move(r));
  }
  return out;
}

// The fields a load fills from its own numbering, not from the session:
// the reader's ids and indices, reference counts and the save list's
// output numbers.
bool bookkeeping(const std::string& field) {
  static const std::vector<std::string> kFields = {
      "PTXTRACKID", "TRACKTAG", "OUTNUMMER", "CLIPINDEX", "ENVELOPEID", "FADEINID", "FADEOUTID", "EVENTID",
      "CLIPID", "REFCOUNT", "ORIGNAME", "ORIGDATEIID", "AUTOID", "FLOATVALUE", "MINRECIN", "MAXRECOUT", "INDEX"};
  return std::find(kFields.begin(), kFields.end(), field) != kFields.end();
}

// A difference the writer and the reader predict: the record (kind and
// its number among the records of that kind), the field, the value read
// back.
struct Predicted {
  const char* kind;
  int n;
  const char* field;
  const char* value;
  const char* why;
};

// Every family the writer writes: tracks with names made unique, a
// multichannel track, files, clips with a crossfade, fades, a clip gain and
// a clip envelope, markers with a cycle marker, a long name and a dialog,
// the SCENES track, and the selected stereo "GROUP" track "BUS" that every
// written track routes to.
TEST_F(PtxSave, HandBuiltSessionSavedAndLoadedBack) {
  DUMMYST = "/Volumes/Audio/S/DUMMY.WAV";
  media.put(DUMMYST, ReadFile(std::string(QV_SUPPORT_DIR) + "/DUMMY.WAV"));
  media.put("/Volumes/Audio/S/st.wav", RiffBuilder()
                                           .chunk("fmt ", fmt_body(1, 2, 48000, 24))
                                           .chunk("data", std::string(6 * 2 * kSec, '\0'))
                                           .bytes());
  TRACKZEIGER d = BuildTrack("A");
  EVENTZEIGER a = BuildClip(d, "/Volumes/Audio/S/a.wav", 0, kSec, 0, "one");
  EVENTZEIGER b = BuildClip(d, "/Volumes/Audio/S/b.wav", kSec - 4800, 2 * kSec, 0, "two");
  a->FADEOUT = 4800;  // the crossfade into "two"
  for (const auto& [pos, value] : {std::pair<int64_t, const char*>{0, "-3"}, {24000, "0"}}) {
    GAINZEIGER g = nullptr;
    APPENDGAIN(a->ENVELOPE, g);
    g->POSITION = pos;
    g->VALUE = value;
  }
  a->ENVELOPEANZAHL = 2;
  b->FADEIN = 4800;
  b->FADEOUT = 1000;
  b->FADEOUTSTAERKE = 50;
  b->GAIN = "-6";
  TRACKZEIGER m = BuildTrack("A");
  BuildClip(m, "/Volumes/Audio/S/b.wav", 0, kSec, kSec, "three");
  TRACKZEIGER st = BuildTrack("Stereo");
  st->FORMAT = "stereo";
  BuildClip(st, "/Volumes/Audio/S/st.wav", 2 * kSec, 3 * kSec, 0, "st")->MULTICHANNEL = 1;
  SELECTED_TRACKS = 3;
  MARKERZEIGER mk = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, mk);
  mk->POSITION = kSec / 2;
  mk->NAME = "A marker whose name is longer than thirty-one characters";
  mk->DIALOG = "line";
  mk->TYP = "Marker";
  APPENDMARKER(ANF_MARK_ZEIGER, mk);
  mk->POSITION = 3 * kSec;
  mk->NAME = "Cycle";
  mk->TYP = "Cycle Marker";
  mk->LENGTH = kSec;
  SAVESCENES_ = true;
  SCENEDIGITS = "99";
  QUELLDATEINAME = dir.file("Round.ptx");
  SORTONLYUSEDFILES(SAVEDAUDIODATEIEN);
  RESET_SAVELISTE();
  const std::vector<Rec> before = records(DUMP_SESSION());
  ASSERT_EQ(save("Round"), Outcome::Done);
  const std::vector<Rec> saved = records(DUMP_SESSION());
  RESET_VARIABLEN();
  ASSERT_EQ(protools::LOAD_PTX(dir.file("Round.ptx")), Outcome::Done);
  const std::vector<Rec> after = records(DUMP_SESSION());
  for (const Rec& r : after) EXPECT_NE(r.kind, "message") << r.f.at("NAME");

  const std::vector<Predicted> predicted = {
      {"track", 0, "NAME", "A1", "track names made unique"},
      {"clip", 1, "GAIN", "-6.00", "the clip gain as the gain list gives it"},
      {"clip", 1, "ENVELOPEANZAHL", "1", "the clip gain read as a one-point envelope"},
      {"clip", 1, "FADEOUTSTAERKE", "0", "fade strengths 100, -100 or 0"},
      {"track", 2, "CHANNELINDEX", "1", "a multichannel track comes back with a track per channel"},
      {"clip", 3, "NAME", "st.L", "the channel name of a multichannel track's clip"},
      {"envelope", 0, "VALUE", "-3.00", "envelope levels as the gain list gives them"},
      {"envelope", 1, "VALUE", "0.00", "envelope levels as the gain list gives them"},
      {"marker", 0, "NAME", "\"A marker whose name is longer t\"", "marker names at 31 characters"},
      {"marker", 0, "DIALOG", "\"line; \"", "DIALOG + \"; \""},
  };
  // Every written track routes to the one bus.
  std::vector<Predicted> routed = predicted;
  // A Pro Tools clip names the channel of its file it plays: a clip that
  // played every channel of a mono file, or a multichannel track's clip,
  // comes back as a clip of its (track's) first channel.
  for (int c = 0; c < 4; ++c)
    routed.push_back({"clip", c, "CHANNEL", "1", "a Pro Tools clip names the channel it plays"});
  for (int t = 0; t < 3; ++t) {
    routed.push_back({"track", t, "OUTPUT", "1001", "every written track routes to the bus"});
    routed.push_back({"track", t, "OUTFORMAT", "stereo", "the bus is stereo"});
  }
  // The records that a load gives besides: the drive table, and the
  // scenes of the SCENES track of region clips the save wrote for the
  // markers (it loads back as the scene list, not as a track).
  std::map<std::string, int> extra_kinds;
  std::map<std::string, std::vector<const Rec*>> of_before, of_after;
  for (const Rec& r : before)
    if (r.kind != "session" && r.kind != "message") of_before[r.kind].push_back(&r);
  for (const Rec& r : after)
    if (r.kind != "session" && r.kind != "message") of_after[r.kind].push_back(&r);
  // The stereo track's second channel and the bus.
  EXPECT_EQ(of_after["track"].size(), of_before["track"].size() + 2);
  ASSERT_GE(of_after["track"].size(), 5u);
  EXPECT_EQ(of_after["track"][3]->f.at("NAME"), "Stereo");
  EXPECT_FALSE(of_after["scene"].empty()) << "the SCENES track's clips as scenes";
  const auto& bus = of_after["track"][4]->f;
  EXPECT_EQ(bus.at("NAME"), "BUS");
  EXPECT_EQ(bus.at("TYP"), "GROUP");
  EXPECT_EQ(bus.at("FORMAT"), "stereo");
  EXPECT_EQ(bus.at("SELECTED"), "1");
  EXPECT_EQ(bus.at("INID"), "1001");
  ASSERT_GE(of_after["clip"].size(), 5u);
  EXPECT_EQ(of_after["clip"][4]->f.at("NAME"), "st.R");
  EXPECT_EQ(of_after["file"].size(), of_before["file"].size()) << "no placeholder: no region clips are left";
  for (const auto& [kind, list] : of_before) {
    SCOPED_TRACE(kind);
    ASSERT_LE(list.size(), of_after[kind].size());
    for (std::size_t n = 0; n < list.size(); ++n) {
      for (const auto& [field, value] : list[n]->f) {
        if (bookkeeping(field)) continue;
        const auto it = of_after[kind][n]->f.find(field);
        const std::string back = it == of_after[kind][n]->f.end() ? "(none)" : it->second;
        const Predicted* p = nullptr;
        for (const Predicted& q : routed)
          if (kind == q.kind && static_cast<int>(n) == q.n && field == q.field) p = &q;
        if (p != nullptr) EXPECT_EQ(back, p->value) << p->why;
        else EXPECT_EQ(back, value) << kind << " " << n << " " << field;
      }
    }
  }
  // What the save keeps: nothing; the names made unique are the written
  // file's, the session keeps its own.
  ASSERT_EQ(saved.size(), before.size());
  for (std::size_t n = 0; n < before.size(); ++n) {
    if (before[n].kind == "session" || before[n].kind == "message") continue;
    std::map<std::string, std::string> expected = before[n].f;
    for (const auto& [field, value] : expected) {
      if (!bookkeeping(field)) {
        EXPECT_EQ(saved[n].f.at(field), value) << before[n].kind << " " << field;
      }
    }
  }
  // The session's name: the file read, in the folder the reader gives it.
  const std::string name = records(DUMP_SESSION()).front().f.at("SOURCEEDLNAME");
  EXPECT_EQ(name.size() >= 27 ? name.substr(name.size() - 27) : name, "/aAbBcCdDeEfFgGhH/Round.ptx");
}

}  // namespace

namespace {

// ---- other formats saved as PTX --------------------------------------------------------

// The clips of every track as (track name, in, out) in track order.
std::vector<std::tuple<std::string, int64_t, int64_t>> placed_clips() {
  std::vector<std::tuple<std::string, int64_t, int64_t>> v;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) v.emplace_back(t->NAME, c->PLAYIN, c->PLAYOUT);
  return v;
}

// Names in UTF-8, Latin-1 and GBK bytes are the session's bytes: a PTX
// keeps them, track, clip and marker names come back as they were.
TEST_F(PtxSave, NamesInAnyBytesComeBackAsTheyWere) {
  struct Case {
    const char* what;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "r\xC3\xA4tsel \xE5\xB0\x8F"},
      {"Latin-1", "r\xE4tsel"},
      {"GBK", "\xC4\xE3\xBA\xC3"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    PROJECT_BITRATE = 24;
    QUELLDATEINAME = dir.file("Reel 1.ptx");
    TRACKZEIGER t = BuildTrack(c.name);
    BuildClip(t, "/Volumes/Audio/S/a.wav", 0, kSec, 0, c.name);
    SELECTED_TRACKS = 1;
    marker(kSec / 2, c.name);
    const std::string name = "Names" + std::to_string(n++);
    ASSERT_EQ(save(name), Outcome::Done);
    RESET_VARIABLEN();
    ASSERT_EQ(protools::LOAD_PTX(dir.file(name + ".ptx")), Outcome::Done);
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    EXPECT_EQ(ANFANGTRACKZEIGER->NAME, c.name);
    ASSERT_NE(ANFANGTRACKZEIGER->CLIPLISTE, nullptr);
    EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->NAME, c.name);
    ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
    EXPECT_EQ(ANF_MARK_ZEIGER->NAME, c.name);
  }
}

TEST_F(PtxSave, Aes31SessionSavedAsPtxLoadsBack) {
  Adl a;
  a.tracks = {"Dialog", "Music"};
  a.sources = {Adl::source(1, "URL:file:///Volumes/Audio/S/a.wav"), Adl::source(2, "URL:file:///Volumes/Audio/S/b.wav")};
  a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000"),
              Adl::event(2, 2, "2", "00.00.00.00/0000", "00.00.03.00/0000", "00.00.04.00/0000")};
  const std::string adl = a.text();
  MemorySource src(adl);
  ASSERT_TRUE(edl::READ_AES31(src, false));
  SELECTED_TRACKS = TRACKANZAHL;
  // Offline media are named as they are: the offline question is answered Yes.
  EXPORT_ONLY_USED_FILES = false;
  ui.answers.push_back(Answer::Yes);
  const auto before = placed_clips();
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(save("Reel"), Outcome::Done);
  RESET_VARIABLEN();
  ASSERT_EQ(protools::LOAD_PTX(dir.file("Reel.ptx")), Outcome::Done);
  EXPECT_EQ(placed_clips(), before);
  ASSERT_NE(ANFANG_DATEI_ZEIGER, nullptr);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->PFAD, "/Volumes/Audio/S/a.wav");
}

TEST_F(PtxSave, CmxSessionSavedAsPtxLoadsBack) {
  const std::string cmx =
      "TITLE: Reel\r\nFCM: NON-DROP FRAME\r\n\r\n"
      "001  a        A     C        00:00:00:00 00:00:01:00 00:00:01:00 00:00:02:00\r\n"
      "* FROM CLIP NAME: a.wav\r\n"
      "002  b        A2    C        00:00:00:00 00:00:01:00 00:00:03:00 00:00:04:00\r\n"
      "* FROM CLIP NAME: b.wav\r\n";
  QUELLPFAD = "/Volumes/Audio/S/";
  ASSERT_TRUE(edl::READ_CMX(cmx, false));
  SELECTED_TRACKS = TRACKANZAHL;
  EXPORT_ONLY_USED_FILES = false;
  ui.answers.push_back(Answer::Yes);
  const auto before = placed_clips();
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(save("Cmx"), Outcome::Done);
  RESET_VARIABLEN();
  ASSERT_EQ(protools::LOAD_PTX(dir.file("Cmx.ptx")), Outcome::Done);
  EXPECT_EQ(placed_clips(), before);
}

// The load writes a line per clip, file, fade, marker and index entry to
// the session log. A port that keeps no lines (the session dump, the
// benchmarks) gets none of them, and the session it loads is the one a
// port with a log loads: the lines are built for a log only.
TEST_F(PtxSave, LogLinesAreBuiltOnlyForAPortThatKeepsThem) {
  const std::string cmx =
      "TITLE: Reel\r\nFCM: NON-DROP FRAME\r\n\r\n"
      "001  a        A     C        00:00:00:00 00:00:01:00 00:00:01:00 00:00:02:00\r\n"
      "* FROM CLIP NAME: a.wav\r\n"
      "002  a        A     C        00:00:01:00 00:00:01:00 00:00:02:00 00:00:02:00\r\n"
      "002  b        A     D    010 00:00:00:00 00:00:01:00 00:00:02:00 00:00:03:00\r\n"
      "* FROM CLIP NAME: b.wav\r\n"
      "003  b        A2    C        00:00:00:00 00:00:01:00 00:00:03:00 00:00:04:00\r\n"
      "* FROM CLIP NAME: b.wav\r\n"
      "004  c        V     C        00:00:00:00 00:00:01:00 00:00:05:00 00:00:06:00\r\n"
      "* FROM CLIP NAME: Scene 4\r\n";
  QUELLPFAD = "/Volumes/Audio/S/";
  CMX_SET_MARKER = true;
  ASSERT_TRUE(edl::READ_CMX(cmx, false));
  ASSERT_GT(MARKERANZAHL, 0);
  SELECTED_TRACKS = TRACKANZAHL;
  EXPORT_ONLY_USED_FILES = false;
  ui.answers.push_back(Answer::Yes);
  ASSERT_EQ(save("Logged"), Outcome::Done);
  const std::string file = dir.file("Logged.ptx");

  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  ui.session_log_lines.clear();
  ASSERT_EQ(protools::LOAD_PTX(file), Outcome::Done);
  const std::string logged = session_lists();
  const std::vector<std::string> messages = LOGMESSAGES;
  const std::vector<std::string> lines = ui.session_log_lines;
  const auto has = [&lines](const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(has("Clip:  ")) << "a line per clip definition";
  EXPECT_TRUE(has("  Fd ") || has("  XF ")) << "a line per fade element";
  EXPECT_TRUE(has(" ID ") || has(" XFd ID ")) << "a line per fade";

  struct Dropping : RecordingUi {
    bool takes_log_lines() const override { return false; }
  };
  {
    Dropping quiet;
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    ASSERT_EQ(protools::LOAD_PTX(file), Outcome::Done);
    EXPECT_TRUE(quiet.session_log_lines.empty()) << quiet.session_log_lines.front();
    EXPECT_EQ(session_lists(), logged);
    EXPECT_EQ(LOGMESSAGES, messages);
  }
  set_ui(&ui);
}

// A picture editor's list of n cuts, each on a file of its own, on four
// channels one after another (no crossfades), loaded by the CMX reader
// with the save list built: its PTX file is larger than a block the
// writer hands on.
void long_cmx_session(int n) {
  const auto tc = [](int frames) {
    char b[48];  // room for four numbers of any size
    std::snprintf(b, sizeof b, "%02d:%02d:%02d:%02d", frames / 90000, frames / 1500 % 60, frames / 25 % 60,
                  frames % 25);
    return std::string(b);
  };
  static const char* const kChannels[] = {"A", "A2", "A3", "A4"};
  std::string cmx = "TITLE: Long\r\nFCM: NON-DROP FRAME\r\n\r\n";
  for (int e = 1; e <= n; ++e) {
    const int rec = 90000 + (e / 4) * 50;
    char line[160];
    std::snprintf(line, sizeof line, "%06d  R%-7d %-5s C        %s %s %s %s\r\n", e, e % 500, kChannels[e % 4],
                  tc(100).c_str(), tc(150).c_str(), tc(rec).c_str(), tc(rec + 50).c_str());
    cmx += line;
    cmx += "* FROM CLIP NAME:  take_" + std::to_string(e) + ".wav\r\n";
  }
  QUELLPFAD = "/Volumes/Audio/S/";
  ASSERT_TRUE(edl::READ_CMX(cmx, false));
  SELECTED_TRACKS = TRACKANZAHL;
  EXPORT_ONLY_USED_FILES = false;
  SORTONLYUSEDFILES(SAVEDAUDIODATEIEN);
}

TEST_F(PtxSave, FileWrittenAsItIsMadeIsTheImageInMemory) {
  long_cmx_session(3000);
  const protools::PtxWriteResult in_memory = protools::SAVE_PTX();
  ASSERT_TRUE(in_memory.image.has_value()) << in_memory.reason;
  ASSERT_GT(in_memory.image->size(), protools::PtxImage::kStreamBlock + 4096);
  const std::string path = dir.write("Long.ptx", "old");
  SaveTarget target;
  ASSERT_TRUE(target.open(path));
  std::string reason;
  ASSERT_TRUE(protools::SAVE_PTX(target, reason)) << reason;
  ASSERT_TRUE(target.commit());
  const std::string written = ReadFile(path);
  EXPECT_EQ(written.size(), in_memory.image->size());
  EXPECT_TRUE(written == *in_memory.image)
      << "first difference at "
      << std::mismatch(written.begin(), written.end(), in_memory.image->begin()).first - written.begin();
  RESET_SAVELISTE();
}

// A write that fails past the first block (a file size limit, as on a
// full disk): the old file stays as it was and no half file is left.
TEST_F(PtxSave, FileWrittenAsItIsMadeFailsAsAWhole) {
  long_cmx_session(3000);
  const std::string path = dir.write("Long.ptx", "old");
  const auto entries = folder_entries(dir.path());
  const bool failed = RUN_WITH_FILE_SIZE_LIMIT(protools::PtxImage::kStreamBlock + 100000, [&] {
    SaveTarget target;
    std::string reason;
    return target.open(path) && protools::SAVE_PTX(target, reason) && !target.commit() && target.error() == EFBIG;
  });
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(folder_entries(dir.path()), entries);
  RESET_SAVELISTE();
}

// A picture editor's list names a channel's edits in the order they were
// cut in. The save takes them in time order: no clip is cut to nothing by
// the crossfade rule, the written session holds every clip where it was,
// and the session in memory keeps its clips and their list order.
TEST_F(PtxSave, EditsOutOfTimeOrderKeepTheirPlaceAndLength) {
  const std::string cmx =
      "TITLE: Reel\r\nFCM: NON-DROP FRAME\r\n\r\n"
      "001  a        A     C        01:00:10:00 01:00:15:00 00:00:10:00 00:00:15:00\r\n"
      "* FROM CLIP NAME: a.wav\r\n"
      "002  b        A     C        01:00:00:00 01:00:05:00 00:00:00:00 00:00:05:00\r\n"
      "* FROM CLIP NAME: b.wav\r\n"
      "003  a        A     C        01:00:05:00 01:00:08:00 00:00:05:00 00:00:08:00\r\n"
      "* FROM CLIP NAME: a.wav\r\n";
  QUELLPFAD = "/Volumes/Audio/S/";
  ASSERT_TRUE(edl::READ_CMX(cmx, false));
  SELECTED_TRACKS = TRACKANZAHL;
  EXPORT_ONLY_USED_FILES = false;
  ui.answers.push_back(Answer::Yes);
  const auto before = placed_clips();
  ASSERT_EQ(before, (std::vector<std::tuple<std::string, int64_t, int64_t>>{
                        {"Track 1 A", 10 * kSec, 15 * kSec}, {"Track 1 A", 0, 5 * kSec}, {"Track 1 A", 5 * kSec, 8 * kSec}}));
  ASSERT_EQ(save("Order"), Outcome::Done);
  EXPECT_EQ(placed_clips(), before) << "the session in memory as it was, in its list order";
  EXPECT_TRUE(ListIntact(ANFANGTRACKZEIGER->CLIPLISTE, 3));
  RESET_VARIABLEN();
  ASSERT_EQ(protools::LOAD_PTX(dir.file("Order.ptx")), Outcome::Done);
  auto sorted = before;
  std::sort(sorted.begin(), sorted.end());
  auto back = placed_clips();
  std::sort(back.begin(), back.end());
  EXPECT_EQ(back, sorted);
}

}  // namespace
