// Save > Nuendo XML track archive through the save frame, with the window
// and the audio steps recorded: the ways out before anything is written,
// the runs that write, the order of the media steps, the split of
// multichannel files per channel and the mono tracks made from expanded
// multichannel tracks.
#include "app/core/options_logic.h"
#include "formats/nuendo/xml_read.h"
#include "formats/nuendo/xml_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../edl/session_build.h"
#include "model/konstanten.h"
#include "model/byte_source.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/saveliste.h"
#include "nuendo_fixture.h"
#include "nuendo_session.h"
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

class NuendoSave : public ::testing::Test {
 protected:
  void SetUp() override {
    StartNuendoSession();
    // Offline media are named as they are without the offline question.
    EXPORT_ONLY_USED_FILES = true;
    SAVESCENES_ = false;
    MARKERTOCLIP = false;
    PROJENDE = 10 * kSec;
    QUELLDATEINAME = dir.file("Reel 1.ptx");
    if (!std::filesystem::exists(dir.file("take.wav"))) {
      ASSERT_TRUE(sox({"-n", "-r", "48000", "-b", "16", "-c", "1", dir.file("take.wav"), "trim", "0", "2"}))
          << "sox is needed";
    }
  }
  void TearDown() override { EndNuendoSession(); }

  // One selected track with one clip of an online file.
  EVENTZEIGER one_clip() {
    TRACKZEIGER t = BuildTrack("Dialog");
    return BuildClip(t, dir.file("take.wav"), 0, kSec, 0, "take");
  }
  // A clip of an offline file on the first track.
  static void offline_clip(const std::string& name = "gone.wav") {
    BuildClip(ANFANGTRACKZEIGER, "/Volumes/Media/" + name, 2 * kSec, 3 * kSec, 0, "gone");
  }

  Outcome save(const std::string& name) {
    ui.save_files.push_back(dir.file(name));
    return nuendo::SAVE_NUENDO_XML();
  }

  std::vector<std::string> box_texts() const {
    std::vector<std::string> out;
    for (const auto& b : ui.boxes) out.push_back(b.text);
    return out;
  }

  TempDir dir;
  RecordingUi ui;
  RecordingSteps steps;
};

// ---- the ways out ---------------------------------------------------------------

TEST_F(NuendoSave, ExitsLeaveNoDocumentAndRestoreTheClips) {
  struct Row {
    const char* name;
    std::function<void(RecordingUi&)> arrange;
    const char* box;  // the last box shown ("" none)
  };
  const std::vector<Row> rows = {
      {"oversized fades answered No",
       [](RecordingUi& u) {
         offline_clip();
         OVERLOADEDFADES = 1;
         u.answers.push_back(Answer::No);
       },
       "There are oversized fades, phase-inverted or multitrack files in offline media. For correct "
       "translation they should consolidate.\r\nDo you continue saving with offline files?"},
      {"no sample rate", [](RecordingUi&) { SAMPLERATE = 0; }, "force samplerate!"},
      {"no frame rate", [](RecordingUi&) { FRAMERATE = 0; }, "force framerate!"},
      {"nothing selected", [](RecordingUi&) { ANFANGTRACKZEIGER->SELECTED = 0; }, "No Track is selected!"},
      {"options cancelled", [](RecordingUi& u) { u.option_results.push_back(OPTION_CANCEL); }, ""},
      {"offline question answered No",
       [](RecordingUi& u) {
         offline_clip();
         EXPORT_ONLY_USED_FILES = false;
         u.answers.push_back(Answer::No);  // Yes is the default button
       },
       "There are offline medias. Do you continue saving with offline files?"},
      {"save dialog cancelled", [](RecordingUi& u) { u.save_files.push_back(std::nullopt); }, ""},
      {"frame-rate question answered No",
       [](RecordingUi& u) {
         FRAMERATE = 29;
         u.answers.push_back(Answer::No);
       },
       "no supported Framerate!\r\r\nconvert to 25 fps frame rate?"},
      {"rename question answered No",
       [](RecordingUi& u) {
         FILES_UMNENNEN = true;
         COPYALL = true;
         u.answers.push_back(Answer::No);
       },
       // Copy all: the copies are renamed, the source files keep their names.
       "The copies of the audio files will be renamed!\r\nThe original audio source files keep their names.\r\n\n"
       "Do you wish to continue really?"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TearDown();
    SetUp();
    RecordingUi u;
    RecordingSteps s;
    EVENTZEIGER c = one_clip();
    const int64_t id = c->DATEIID;
    const std::string target = dir.write("old.xml", "old document");
    r.arrange(u);
    u.save_files.push_back(target);
    EXPECT_EQ(nuendo::SAVE_NUENDO_XML(), Outcome::Refused);
    if (*r.box) {
      ASSERT_FALSE(u.boxes.empty());
      EXPECT_EQ(u.boxes.back().text, r.box);
    }
    for (const std::string& step : s.names()) EXPECT_EQ(step, "CHECKPT5SHORTNAMES");
    EXPECT_EQ(ReadFile(target), "old document");
    EXPECT_FALSE(std::filesystem::exists(dir.file("old")));
    EXPECT_EQ(c->DATEIID, id);
    EXPECT_EQ(c->NAME, "take");
    EXPECT_EQ(u.log_appends, 0);
    EXPECT_EQ(u.logos, std::vector<bool>{false});  // no done mark stays
    std::filesystem::remove(target);
  }
}

TEST_F(NuendoSave, UnwritableTargetIsAnErrorWithTheLogFoot) {
  one_clip();
  ui.save_files.push_back("/nonexistent/folder/out.xml");
  EXPECT_EQ(nuendo::SAVE_NUENDO_XML(), Outcome::Failed);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_TRUE(has(ui.boxes.back().text, "Cannot create the file /nonexistent/folder/out.xml"));
  for (const std::string& t : ui.panel2) EXPECT_FALSE(has(t, "Saved."));
  EXPECT_EQ(ui.logos, std::vector<bool>{false});  // no done mark stays
  EXPECT_EQ(ui.log_appends, 1);
}

// ---- runs that write ---------------------------------------------------------------

TEST_F(NuendoSave, WritesTheDocumentWithTheOptionsAndTheEnding) {
  one_clip();
  ui.track_list_row = 2;
  ASSERT_EQ(save("out.xml"), Outcome::Done);
  const std::string doc = ReadFile(dir.file("out.xml"));
  EXPECT_TRUE(has(doc, "<int name=\"FrameType\" value=\"3\"/>"));
  ASSERT_EQ(ui.option_requests.size(), 1u);
  EXPECT_EQ(ui.option_requests[0].caption, "Set options to save Steinberg XML Track Archive");
  EXPECT_EQ(ui.option_requests[0].save_status, "1/1 Tracks selected to save, 1/1 files online, 1 used, 0 markers");
  ASSERT_EQ(ui.save_requests.size(), 1u);
  EXPECT_EQ(ui.save_requests[0].title, "Save as Steinberg XML");
  EXPECT_EQ(ui.save_requests[0].filter, "XML files (*.xml)|*.xml|All files (*.*)|*.*");
  EXPECT_EQ(ui.save_requests[0].file_name, "Reel 1.xml");
  EXPECT_EQ(ui.track_list_selected_rows, std::vector<int>{3});
  EXPECT_EQ(ui.boxes_checked[OptionBox::ExportLoadedMarker], false);
  EXPECT_EQ(ui.panel2.back(), "Saved.  ");
  EXPECT_EQ(ANFANG_FEHLERLISTE, nullptr);
  EXPECT_EQ(ui.log_appends, 1);
  EXPECT_EQ(ui.logos, std::vector<bool>{true});
  EXPECT_TRUE(has(ui.panel0.back(), "is created ! "));
  // No project notice, and the clips back on their loaded files.
  EXPECT_TRUE(ui.boxes.empty());
}

// A document past the size the whole-file loads read is saved without a
// word and opens again: the Nuendo XML load reads a block at a time, so no
// such limit applies to it. The limit is lowered for the test so that a
// small document shows it.
TEST_F(NuendoSave, ADocumentPastTheWholeFileLimitIsSavedAndOpensAgain) {
  struct Limit {
    uint64_t before;
    explicit Limit(uint64_t bytes) : before(SET_SESSION_FILE_LIMIT(bytes)) {}
    ~Limit() { SET_SESSION_FILE_LIMIT(before); }
  } limit(1024);
  one_clip();
  ASSERT_EQ(save("big.xml"), Outcome::Done);
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  const std::string doc = ReadFile(dir.file("big.xml"));
  ASSERT_GT(doc.size(), 1024u);
  // The limit holds for the whole-file reads...
  std::string again;
  EXPECT_EQ(READ_WHOLE_FILE(dir.file("big.xml"), again), EFBIG);
  // ...and the load reads the document all the same.
  TearDown();
  SetUp();
  ASSERT_EQ(nuendo::LOAD_NUENDO_XML(dir.file("big.xml")), Outcome::Done);
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  EXPECT_EQ(TRACKANZAHL, 1);
  ASSERT_EQ(CLIPANZAHL, 1);
  ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
  ASSERT_NE(ANFANGTRACKZEIGER->CLIPLISTE, nullptr);
  EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->NAME, "take");
  EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "Dialog");
}

TEST_F(NuendoSave, MessagesGiveSeeLogfile) {
  one_clip();
  FEHLERSAMMELN("something to read");
  ASSERT_EQ(save("out.xml"), Outcome::Done);
  EXPECT_EQ(ui.panel2.back(), "Saved. See logfile!");
}

TEST_F(NuendoSave, TheDocumentIsTheWritersDocument) {
  EVENTZEIGER c = one_clip();
  c->FADEIN = 480;
  AddMarker(ANF_MARK_ZEIGER, 2 * kSec, "M1", 1);
  ASSERT_EQ(save("out.xml"), Outcome::Done);
  const std::string saved = ReadFile(dir.file("out.xml"));
  BuildSaveList();
  ASSERT_TRUE(WriteNuendoXml(dir.file("direct.xml")));
  RESET_SAVELISTE();
  EXPECT_EQ(saved, ReadFile(dir.file("direct.xml")));
}

TEST_F(NuendoSave, MarkersOnlyAndNoTrackAtAll) {
  AddMarker(ANF_MARK_ZEIGER, 2 * kSec, "M1", 1);
  bool shown = false;
  ui.on_options = [&](const OptionsRequest&) { shown = ui.boxes_checked[OptionBox::ExportLoadedMarker]; };
  ASSERT_EQ(save("markers.xml"), Outcome::Done);
  EXPECT_TRUE(has(ReadFile(dir.file("markers.xml")), "MMarkerTrackEvent"));
  // Ticked for the dialog, and the user's again after the save.
  EXPECT_TRUE(shown);
  EXPECT_FALSE(ui.boxes_checked[OptionBox::ExportLoadedMarker]);
  // The empty track appended for the writer is the save's: the session
  // has no track after it, as loaded.
  EXPECT_EQ(ANFANGTRACKZEIGER, nullptr);
  EXPECT_EQ(TRACKANZAHL, 0);

  // A track that is not selected is not written; the markers are.
  EndNuendoSession();
  SetUp();
  one_clip()->NAME = "unselected";
  ANFANGTRACKZEIGER->SELECTED = 0;
  AddMarker(ANF_MARK_ZEIGER, 2 * kSec, "M1", 1);
  ASSERT_EQ(save("markers2.xml"), Outcome::Done);
  EXPECT_TRUE(has(ReadFile(dir.file("markers2.xml")), "MMarkerTrackEvent"));
}

TEST_F(NuendoSave, FrameCodes) {
  struct Row {
    int fps;
    bool asked;
    int code;
  };
  for (const Row& r : {Row{29, true, 3}, Row{50, false, 14}, Row{24, false, 2}, Row{30, false, 5}}) {
    SCOPED_TRACE(r.fps);
    EndNuendoSession();
    SetUp();
    RecordingUi u;
    one_clip();
    FRAMERATE = r.fps;
    u.save_files.push_back(dir.file("fps.xml"));
    ASSERT_EQ(nuendo::SAVE_NUENDO_XML(), Outcome::Done);
    EXPECT_EQ(u.boxes.size(), r.asked ? 1u : 0u);
    EXPECT_TRUE(has(ReadFile(dir.file("fps.xml")),
                    "<int name=\"FrameType\" value=\"" + std::to_string(r.code) + "\"/>"));
  }
}

TEST_F(NuendoSave, GainBarsPresetFromTheLoudestClip) {
  struct Row {
    double clip, automation;
    int clip_bar, automation_bar;
    const char* volume;  // of a 0 dB clip
  };
  for (const Row& r : {Row{30, 0, 7, 0, "0.446683592150963"}, Row{24, 12.4, 0, 6, "1.000000000000000"}}) {
    SCOPED_TRACE(r.clip);
    EndNuendoSession();
    SetUp();
    RecordingUi u;
    one_clip()->GAIN = "0";
    MAXCLIPGAIN = r.clip;
    MAXAUTOMATIONGAIN = r.automation;
    int clip_bar = -1, automation_bar = -1;
    u.on_options = [&](const OptionsRequest&) {
      clip_bar = u.gain_bars[GainBar::ClipGainReduce];
      automation_bar = u.gain_bars[GainBar::AutomationGainReduce];
    };
    u.save_files.push_back(dir.file("gain.xml"));
    ASSERT_EQ(nuendo::SAVE_NUENDO_XML(), Outcome::Done);
    EXPECT_EQ(clip_bar, r.clip_bar);
    EXPECT_EQ(automation_bar, r.automation_bar);
    EXPECT_EQ(CLIPGAINOFFSET, r.clip_bar);
    EXPECT_EQ(AUTOMATIONGAINOFFSET, r.automation_bar);
    EXPECT_EQ(u.gain_bars[GainBar::ClipGainReduce], 0);
    EXPECT_TRUE(has(ReadFile(dir.file("gain.xml")), std::string("name=\"Volume\" value=\"") + r.volume));
  }
}

TEST_F(NuendoSave, TheForcedExtension) {
  struct Row {
    const char *chosen, *file;
  };
  for (const Row& r : {Row{"x.XML", "x.XML"}, Row{"y", "y.xml"}, Row{"z.txt", "z.txt.xml"}}) {
    SCOPED_TRACE(r.chosen);
    EndNuendoSession();
    SetUp();
    RecordingUi u;
    one_clip();
    u.save_files.push_back(dir.file(r.chosen));
    ASSERT_EQ(nuendo::SAVE_NUENDO_XML(), Outcome::Done);
    EXPECT_TRUE(std::filesystem::exists(dir.file(r.file)));
    EXPECT_EQ(ZIELDATEINAME, dir.file(r.file));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("z.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("y")));
}

TEST_F(NuendoSave, AnExistingTargetIsReplacedWhole) {
  one_clip();
  dir.write("out.xml", std::string(100000, 'x'));
  ASSERT_EQ(save("out.xml"), Outcome::Done);
  const std::string doc = ReadFile(dir.file("out.xml"));
  EXPECT_EQ(doc.rfind("<?xml", 0), 0u);
  EXPECT_EQ(doc.find('x' + std::string(20, 'x')), std::string::npos);
}

// ---- the media steps ---------------------------------------------------------------

TEST_F(NuendoSave, MediaStepsInTheirOrderAndTheProjectFolder) {
  struct Row {
    const char* name;
    std::function<void(RecordingUi&, EVENTZEIGER)> arrange;
    std::vector<std::string> steps;  // after the short-name check of the summary
    bool in_folder;
  };
  const std::vector<Row> rows = {
      {"nothing", [](RecordingUi&, EVENTZEIGER) {}, {"CHECKPT5SHORTNAMES"}, false},
      {"everything",
       [](RecordingUi& u, EVENTZEIGER c) {
         offline_clip("cam.mxf");
         EXPORT_ONLY_USED_FILES = false;
         MXFTOWAV = true;
         OVERLOADEDFADES = 1;
         c->PHASEINVERT = 1;
         COMBINEMULTIMONO = 1;
         SPLIT = true;
         COPYALL = true;
         CONVERT = true;
         FILES_UMNENNEN = true;
         u.answers = {Answer::Yes, Answer::Yes};  // oversized fades, offline media
       },
       {"CONVERTMXFFILES", "XML_CLIPSCONSOLIDATE", "CLIPSPHASEINVERTING", "COMBINEMULTITRACKS",
        "SPLIT_STEREO_FILES", "CHECKPT5SHORTNAMES", "COPY_ALL_FILES", "CONVERTFILES", "RENAME_FILES"},
       true},
      {"MXF without its option",
       [](RecordingUi& u, EVENTZEIGER) {
         offline_clip("cam.mxf");
         EXPORT_ONLY_USED_FILES = false;
         u.answers = {Answer::Yes};  // offline media
       },
       {"CHECKPT5SHORTNAMES"},
       false},
      {"MXF alone",
       [](RecordingUi& u, EVENTZEIGER) {
         offline_clip("cam.mxf");
         EXPORT_ONLY_USED_FILES = false;
         MXFTOWAV = true;
         u.answers = {Answer::Yes};  // offline media
       },
       {"CONVERTMXFFILES", "CHECKPT5SHORTNAMES"},
       true},
      {"combined split files alone",
       [](RecordingUi&, EVENTZEIGER) { COMBINEMULTIMONO = 1; },
       {"COMBINEMULTITRACKS", "CHECKPT5SHORTNAMES"},
       true},
      {"combine unticked",
       [](RecordingUi& u, EVENTZEIGER) {
         COMBINEMULTIMONO = 1;
         u.on_options = [&u](const OptionsRequest&) { u.boxes_checked[OptionBox::CombineSplitFiles] = false; };
       },
       {"CHECKPT5SHORTNAMES"},
       false},
      {"renaming alone",
       [](RecordingUi&, EVENTZEIGER) { EXT_CHANGE = 1; },
       {"CHECKPT5SHORTNAMES", "RENAME_FILES"},
       false},
      {"short names copy",
       [](RecordingUi&, EVENTZEIGER) {},
       {"CHECKPT5SHORTNAMES", "COPY_ALL_FILES"},
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EndNuendoSession();
    SetUp();
    RecordingUi u;
    RecordingSteps s;
    if (std::string(r.name) == "short names copy") {
      s.short_names = [](std::string& report) {
        report.clear();
        PT5_RENAME = true;
      };
    }
    EVENTZEIGER c = one_clip();
    r.arrange(u, c);
    u.save_files.push_back(dir.file("proj.xml"));
    ASSERT_EQ(nuendo::SAVE_NUENDO_XML(), Outcome::Done);
    std::vector<std::string> names = s.names();
    ASSERT_FALSE(names.empty());
    names.erase(names.begin());  // the summary's short-name check
    EXPECT_EQ(names, r.steps);
    EXPECT_EQ(std::filesystem::exists(dir.file("proj/proj.xml")), r.in_folder);
    EXPECT_EQ(std::filesystem::exists(dir.file("proj.xml")), !r.in_folder);
    if (r.in_folder) {
      for (const auto& c : s.calls) {
        if (c.args.size() == 2) {
          EXPECT_EQ(c.args, (std::vector<std::string>{dir.file("proj"), dir.file("proj.xml")}));
        }
      }
    }
    std::filesystem::remove_all(dir.file("proj"));
    std::filesystem::remove(dir.file("proj.xml"));
  }
}

// The model steps run at their places: the mono switch before the save
// list for the writer, the marker tracks and scenes after the renaming.
TEST_F(NuendoSave, ModelStepsAtTheirPlaces) {
  TRACKZEIGER t = BuildTrack("Stereo", true);
  BuildClip(t, dir.file("take.wav"), 0, kSec, 0, "st");
  ui.on_options = [this](const OptionsRequest&) { ui.boxes_checked[OptionBox::SplitTracks] = true; };
  std::string format_at_rename;
  int saved_at_rename = -1;
  FILES_UMNENNEN = true;
  steps.rename = [&] {
    format_at_rename = ANFANGTRACKZEIGER->FORMAT;
    saved_at_rename = SAVEDAUDIODATEIEN;
  };
  ASSERT_EQ(save("steps.xml"), Outcome::Done);
  EXPECT_EQ(format_at_rename, "mono");
  EXPECT_EQ(saved_at_rename, 1);
}

// The "A# ..." copies of a selected MARKER track and the scene list are made
// for the writer alone: the Save gives the session back without them after a written save
// and after a failed write, and leaves the rest of the session as it was.
TEST_F(NuendoSave, MarkerCopiesAndScenesGoAfterTheSave) {
  one_clip();
  TRACKZEIGER cues = BuildTrack("Cues");
  cues->TYP = "MARKER";
  BuildClip(cues, dir.file("take.wav"), kSec, 0, 0, "cue 1");
  for (const char* name : {"01 open", "01 more", "02 close"}) {
    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    m->NAME = name;
    m->POSITION = kSec;
  }
  MARKERZEIGER old_scene = nullptr;
  APPENDMARKER(ANF_SCENE_ZEIGER, old_scene);
  old_scene->NAME = "kept scene";
  --MARKERANZAHL;  // a scene of the loaded session, not counted as a marker
  MARKERTOCLIP = true;
  SAVESCENES_ = true;
  SCENEDIGITS = "2";
  const int32_t tracks = TRACKANZAHL, clips = CLIPANZAHL, markers = MARKERANZAHL;
  const MARKERZEIGER scenes = ANF_SCENE_ZEIGER, marks = ANF_MARK_ZEIGER;
  auto names = [] {
    std::vector<std::string> v;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) v.push_back(t->NAME);
    return v;
  };
  const std::vector<std::string> before = names();

  // The renaming, the last media step, runs before the copies and the
  // scenes are made; the save list is built by then.
  FILES_UMNENNEN = true;
  std::vector<std::string> at_rename;
  MARKERZEIGER scenes_at_rename = nullptr;
  int32_t saved_at_rename = -1;
  steps.rename = [&] {
    at_rename = names();
    scenes_at_rename = ANF_SCENE_ZEIGER;
    saved_at_rename = SAVEDAUDIODATEIEN;
  };
  ASSERT_EQ(save("cues.xml"), Outcome::Done);
  EXPECT_EQ(at_rename, before);
  EXPECT_EQ(scenes_at_rename, scenes);
  EXPECT_EQ(saved_at_rename, 1);
  const std::string doc = ReadFile(dir.file("cues.xml"));
  EXPECT_TRUE(has(doc, "A# Cues")) << "the writer sees the copy";
  // The session as it was before the save.
  auto as_before = [&] {
    EXPECT_EQ(names(), before);
    EXPECT_EQ(TRACKANZAHL, tracks);
    EXPECT_EQ(CLIPANZAHL, clips);
    EXPECT_EQ(MARKERANZAHL, markers);
    EXPECT_EQ(ANF_SCENE_ZEIGER, scenes);
    EXPECT_EQ(ANF_MARK_ZEIGER, marks);
    EXPECT_EQ(ANF_SCENE_ZEIGER->NAME, "kept scene");
    EXPECT_TRUE(ListIntact(ANFANGTRACKZEIGER, tracks));
  };
  as_before();

  // A second save finds the session as the first did; its write fails
  // (the folder goes while the steps run).
  std::filesystem::create_directories(dir.file("sub"));
  steps.rename = [&] { std::filesystem::remove_all(dir.file("sub")); };
  ui.save_files.push_back(dir.file("sub/cues.xml"));
  ASSERT_EQ(nuendo::SAVE_NUENDO_XML(), Outcome::Failed);
  EXPECT_TRUE(has(ui.boxes.back().text, "Cannot write the file "));
  as_before();
}

// With only used files exported, offline media are left out of the save
// list and their clips out of the document: the save tells how many clips
// it leaves out before it writes, the log tells each clip, and the
// document reads back without them. A save that would leave out every
// clip writes nothing and is not reported as done.
TEST_F(NuendoSave, OnlyUsedFilesLeaveOfflineClipsOut) {
  struct Case {
    const char* what;
    bool online_clip;
    Outcome outcome;
    const char* box;
    int clips_back;  // -1: no document
  };
  const Case cases[] = {
      {"an online and an offline clip", true, Outcome::Done,
       "There are offline medias. 1 of 2 clips will be removed.\r\nYou can changed it by deselect the option\r\n"
       "\"remove all offline media references\"!",
       1},
      {"only an offline clip", false, Outcome::Failed,
       "There are offline medias. All 1 clips would be removed: nothing is saved.\r\nTo save the list as it is, "
       "deselect the option \"remove all offline media references\" in the options dialog, or select \"use Dummy "
       "audio for offline files\".",
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    RecordingUi u;
    if (c.online_clip) one_clip();
    else BuildTrack("Dialog");
    offline_clip();
    const std::string file = dir.file("off.xml");
    std::filesystem::remove(file);
    u.save_files.push_back(file);
    ASSERT_EQ(nuendo::SAVE_NUENDO_XML(), c.outcome);
    ASSERT_FALSE(u.boxes.empty());
    EXPECT_EQ(u.boxes.back().text, c.box);
    EXPECT_EQ(u.boxes.back().caption, "Offline Files in Project!");
    ASSERT_FALSE(LOGMESSAGES.empty());
    EXPECT_EQ(LOGMESSAGES.back(), "no media for clip gone");
    if (c.clips_back < 0) {
      EXPECT_FALSE(std::filesystem::exists(file));
      EXPECT_TRUE(u.panel2.empty() || u.panel2.back().rfind("Saved", 0) != 0);
      continue;
    }
    const std::string doc = ReadFile(file);
    EXPECT_TRUE(has(doc, "MAudioEvent"));
    EXPECT_FALSE(has(doc, "gone"));
    EXPECT_EQ(u.panel2.back(), "Saved. See logfile!");
    EndNuendoSession();
    StartNuendoSession();
    ASSERT_TRUE(nuendo::READ_NUENDO_XML(doc));
    EXPECT_EQ(TRACKANZAHL, 1);
    EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "Dialog");
    EXPECT_EQ(CLIPANZAHL, c.clips_back);
  }
}

// ---- the split of multichannel files -------------------------------------------

class NuendoSplit : public NuendoSave {
 protected:
  void SetUp() override {
    NuendoSave::SetUp();
    std::filesystem::create_directories(dir.file("P/Audio Files"));
    // The test splitter: one empty mono file per channel named from the
    // base, the names in NAMENARRAY.
    steps.split_wav = [this](AUDIOZEIGER f, const std::string& base) -> uint8_t {
      bases.push_back(base);
      std::string stem = base;
      if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".wav") == 0) stem.resize(stem.size() - 4);
      NAMENARRAY.clear();
      for (int j = 1; j <= f->CHANNELS; ++j) {
        const std::string name = stem + "_" + std::to_string(j) + ".wav";
        std::ofstream(name) << "";
        NAMENARRAY.push_back(name);
      }
      return f->CHANNELS;
    };
  }

  // A selected expanded track (channel count 1) with a clip of channel ch
  // of the online stereo file path.
  EVENTZEIGER expanded_clip(const std::string& path, int ch) {
    TRACKZEIGER t = BuildTrack("T" + std::to_string(ch));
    EVENTZEIGER c = BuildClip(t, path, 0, kSec, 0, "c");
    c->CHANNEL = static_cast<int8_t>(ch);
    for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) {
      if (a->ID != c->DATEIID) continue;
      a->CHANNELS = 2;
      a->MULTICHANNEL = 1;
      a->OFFLINE = 0;
      a->TYP = "AUDIO";
    }
    return c;
  }

  AUDIOZEIGER file_of(int64_t id) {
    for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT)
      if (a->ID == id) return a;
    return nullptr;
  }

  std::vector<std::string> bases;
};

// The options dialog's own logic behind the port: a tick runs the box's
// click handler, as the window's port does.
class OptionsLogicUi : public RecordingUi {
 public:
  static const char* name(OptionBox box) {
    switch (box) {
      case OptionBox::SplitStereoFiles: return "SplitStereoFiles";
      case OptionBox::CombineSplitFiles: return "CombineSplitFiles";
      case OptionBox::ConvertMXFs: return "ConvertMXFs";
      case OptionBox::SplitTracks: return "SplitTracks";
      case OptionBox::ExportLoadedMarker: return "ExportLoadedMarker";
      default: return "";
    }
  }
  void set_option_box(OptionBox box, bool checked) override {
    RecordingUi::set_option_box(box, checked);
    if (*name(box) != '\0') app::SET_CHECKED(name(box), checked);
  }
  bool option_box(OptionBox box) override {
    return *name(box) != '\0' ? app::OPT_CHECKED(name(box)) : RecordingUi::option_box(box);
  }
};

// Ticking SplitStereoFiles for the split per channel runs its click
// handler, which sets SPLIT for a session with stereo files: the split per
// channel and the split of stereo files both run, in that order, and the
// document goes into the project folder.
TEST_F(NuendoSplit, SplitStereoFilesTickAlsoSelectsTheStereoSplit) {
  app::RESET_OPTION_DIALOG_STATE();
  SPLIT = false;
  expanded_clip("/Volumes/Media/pair.wav", 1);
  SPLITPTX = true;
  STEREO_FILE = 1;
  OFFLINE_FILES = 0;  // the file counts online (no oversized question)
  {
    OptionsLogicUi logic;
    logic.save_files.push_back(dir.file("P.xml"));
    ASSERT_EQ(nuendo::SAVE_NUENDO_XML(), Outcome::Done);
    EXPECT_TRUE(logic.boxes_checked[OptionBox::SplitStereoFiles]);
  }
  model::set_ui(&ui);
  EXPECT_TRUE(SPLIT);
  const std::vector<std::string> names = steps.names();
  const auto at = [&](const char* step) { return std::find(names.begin(), names.end(), step) - names.begin(); };
  ASSERT_LT(at("SPLITAUDIO_WAV"), static_cast<long>(names.size()));
  ASSERT_LT(at("SPLIT_STEREO_FILES"), static_cast<long>(names.size()));
  EXPECT_LT(at("SPLITAUDIO_WAV"), at("SPLIT_STEREO_FILES"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("P/P.xml")));
  SPLIT = false;
  app::RESET_OPTION_DIALOG_STATE();
}

TEST_F(NuendoSplit, SplitsOnceAndRelinksThroughTheChain) {
  const std::string src = "/Volumes/Media/dia,log.wav";
  EVENTZEIGER left = expanded_clip(src, 1);
  EVENTZEIGER right = expanded_clip(src, 2);
  EVENTZEIGER zero = expanded_clip(src, 0);
  const int64_t stereo_id = left->DATEIID;
  AUDIOZEIGER stereo = file_of(stereo_id);
  const int32_t refs = stereo->REFCOUNT;
  nuendo::SPLITREPLACEEVENTSPTX(dir.file("P"), dir.file("P.xml"));
  ASSERT_EQ(bases.size(), 1u);
  // The comma becomes "-" in the file name; the folder stays as it is.
  EXPECT_EQ(bases[0], dir.file("P/Audio Files/dia-log#1.wav"));
  EXPECT_EQ(left->PFAD, dir.file("P/Audio Files/dia-log#1_1.wav"));
  EXPECT_EQ(right->PFAD, dir.file("P/Audio Files/dia-log#1_2.wav"));
  // A clip of channel 0 plays every channel of its file: it keeps the file.
  EXPECT_EQ(zero->PFAD, src);
  EXPECT_EQ(zero->DATEIID, stereo_id);
  EXPECT_EQ(left->MULTICHANNEL, 0);
  EXPECT_EQ(left->ORIGDATEIID, left->DATEIID);
  AUDIOZEIGER one = file_of(left->DATEIID);
  AUDIOZEIGER two = file_of(right->DATEIID);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(stereo->extra().NEXTCHANNELID, one->ID);
  EXPECT_EQ(one->extra().NEXTCHANNELID, two->ID);
  EXPECT_EQ(stereo->REFCOUNT, refs - 1);
}

TEST_F(NuendoSplit, TakenNamesAndChannelsBeyondTheFile) {
  std::ofstream(dir.file("P/Audio Files/take#1.wav")) << "";
  std::ofstream(dir.file("P/Audio Files/take-1#1.wav")) << "";
  EVENTZEIGER a = expanded_clip("/Volumes/Media/take.wav", 1);
  EVENTZEIGER far = expanded_clip("/Volumes/Media/take.wav", 5);
  const int64_t old = far->DATEIID;
  nuendo::SPLITREPLACEEVENTSPTX(dir.file("P"), dir.file("P.xml"));
  ASSERT_EQ(bases.size(), 1u);
  EXPECT_EQ(bases[0], dir.file("P/Audio Files/take-2#1"));
  EXPECT_EQ(a->PFAD, dir.file("P/Audio Files/take-2#1_1.wav"));
  // Channel 5 of a stereo file: the clip keeps its file, and it is told.
  EXPECT_EQ(far->DATEIID, old);
  ASSERT_NE(ANFANG_FEHLERLISTE, nullptr);
  bool told = false;
  for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT)
    told = told || has(m->NAME, "Splitting: force channel ident: ");
  EXPECT_TRUE(told);
}

// The clip whose channel lies beyond the file is the one that splits it:
// the channel files are made and chained, the clip keeps its file, and the
// message names the first channel file, the channel, the file and the
// clip's start.
TEST_F(NuendoSplit, ChannelBeyondTheFileAtItsSplit) {
  EVENTZEIGER far = expanded_clip("/Volumes/Media/wide.wav", 3);
  EVENTZEIGER a = expanded_clip("/Volumes/Media/wide.wav", 2);
  const int64_t old = far->DATEIID;
  nuendo::SPLITREPLACEEVENTSPTX(dir.file("P"), dir.file("P.xml"));
  ASSERT_EQ(bases.size(), 1u);
  EXPECT_EQ(far->DATEIID, old);
  EXPECT_EQ(far->PFAD, "/Volumes/Media/wide.wav");
  EXPECT_EQ(a->PFAD, dir.file("P/Audio Files/wide#1_2.wav"));
  const AUDIOZEIGER f = file_of(old);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->extra().NEXTCHANNELID, 0);
  const std::vector<std::string> told = LOGMESSAGES;
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "Splitting: force channel ident: " + std::to_string(f->extra().NEXTCHANNELID) + " 3 " +
                         std::to_string(old) + " /Volumes/Media/wide.wav 00.00.00.00/0000");
}

TEST_F(NuendoSplit, UnselectedAndMatchingTracksAreLeft) {
  EVENTZEIGER c = expanded_clip("/Volumes/Media/s.wav", 1);
  TRACKZEIGER t = ANFANGTRACKZEIGER;
  t->SELECTED = 0;
  nuendo::SPLITREPLACEEVENTSPTX(dir.file("P"), dir.file("P.xml"));
  EXPECT_TRUE(bases.empty());
  t->SELECTED = 1;
  t->CHANNELINDEX = 1;  // a stereo track plays the stereo file as it is
  nuendo::SPLITREPLACEEVENTSPTX(dir.file("P"), dir.file("P.xml"));
  EXPECT_TRUE(bases.empty());
  EXPECT_EQ(c->PFAD, "/Volumes/Media/s.wav");
  EXPECT_EQ(file_of(c->DATEIID)->USED, 1);
}

// ---- mono tracks from expanded multichannel tracks --------------------------------

TEST_F(NuendoSave, SplitPtxMultitracksMakesMonoTracks) {
  for (bool split_ticked : {true, false}) {
    SCOPED_TRACE(split_ticked);
    EndNuendoSession();
    SetUp();
    RecordingUi u;
    u.boxes_checked[OptionBox::SplitTracks] = split_ticked;
    TRACKZEIGER before = BuildTrack("Before");
    before->OUTID = 7;
    before->OUTPUT = 3;
    before->OUTFORMAT = "5.1";
    TRACKZEIGER group = BuildTrack("5.1");
    group->FORMAT = "5.1";
    group->CHANNELINDEX = 5;
    BuildClip(group, "/Volumes/Media/mono.wav", 0, kSec, 0, "m");
    for (int k = 1; k <= 5; ++k) {
      TRACKZEIGER ch = BuildTrack("ch" + std::to_string(k));
      ch->TYP = "";
      ch->FORMAT = "5.1";
    }
    for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) a->CHANNELS = 1;
    TRACKZEIGER after = BuildTrack("After", true);
    after->SELECTED = 0;
    nuendo::SPLITPTXMULTITRACKS();
    int n = 0;
    for (TRACKZEIGER t = group; t != after; t = t->NEXT, ++n) {
      EXPECT_EQ(t->FORMAT, "mono");
      EXPECT_EQ(t->CHANNELINDEX, 0);
      EXPECT_EQ(t->STEREOSPLIT, 0);
      EXPECT_EQ(t->TYP, "AUDIO");
      EXPECT_EQ(t->OUTID, 7);
      EXPECT_EQ(t->OUTPUT, 3);
      EXPECT_EQ(t->OUTFORMAT, "5.1");
    }
    EXPECT_EQ(n, 6);
    EXPECT_EQ(after->FORMAT, "stereo");
  }
}

TEST_F(NuendoSave, SplitPtxMultitracksKeepsWideFilesWithoutTheTick) {
  TRACKZEIGER st = BuildTrack("St", true);
  st->CHANNELINDEX = 1;
  BuildClip(st, "/Volumes/Media/st.wav", 0, kSec, 0, "s");
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) a->CHANNELS = 2;
  nuendo::SPLITPTXMULTITRACKS();
  EXPECT_EQ(st->FORMAT, "stereo");
  EXPECT_EQ(ui.panel0.back(), "split PTX Multitracks ...");
}

}  // namespace

// ---- the round trip through the session dump -----------------------------------

namespace {

// The dump with the name of the file read replaced by "X".
std::string without_name(std::string dump, const std::string& name) {
  for (std::size_t at = dump.find(name); at != std::string::npos; at = dump.find(name, at)) {
    dump.replace(at, name.size(), "X");
    ++at;
  }
  return dump;
}

TEST(NuendoSaveDump, ReadSavedAndReadAgainIsAFixedPoint) {
  TempDir dir;
  const std::string a = std::string(QV_NUENDO_GOLDEN_DIR) + "/overlapping_clips.xml";
  const std::string b = dir.file("B.xml"), c = dir.file("C.xml");
  // Offline media are kept, as the document names them.
  const DumpRun first = dump({"nuendo", a, "--answer", "yes", "--set", "export_Only_Used_Files=0", "--save", "nuendo", b});
  ASSERT_EQ(first.status, 0) << first.err;
  const DumpRun second = dump({"nuendo", b, "--answer", "yes", "--set", "export_Only_Used_Files=0", "--save", "nuendo", c});
  ASSERT_EQ(second.status, 0) << second.err;
  const DumpRun third = dump({"nuendo", c, "--answer", "yes"});
  ASSERT_EQ(third.status, 0) << third.err;
  const DumpRun of_b = dump({"nuendo", b, "--answer", "yes"});
  EXPECT_EQ(without_name(of_b.out, "B.xml"), without_name(third.out, "C.xml"));
  EXPECT_NE(of_b.out.find("\nclip "), std::string::npos);
  EXPECT_NE(of_b.out.find("NAME=\"take 1b\""), std::string::npos);
}

}  // namespace

namespace {

// The channel format of the dumped track named name.
std::string track_format(const std::string& dumped, const std::string& name) {
  const std::size_t at = dumped.find(" NAME=" + name + " ");
  if (at == std::string::npos) return "?";
  const std::size_t line_end = dumped.find('\n', at);
  const std::size_t f = dumped.find(" FORMAT=", at);
  if (f == std::string::npos || f > line_end) return "?";
  return dumped.substr(f + 8, dumped.find(' ', f + 8) - f - 8);
}

// The options dialog's SplitTracks box, ticked from the command line, makes
// the selected multichannel tracks mono tracks of the written document.
TEST(NuendoSaveDump, CheckedSplitTracksWritesMonoTracks) {
  TempDir dir;
  const std::string a = std::string(QV_NUENDO_GOLDEN_DIR) + "/track_kinds.xml";
  for (const char* tick : {"0", "1"}) {
    SCOPED_TRACE(tick);
    const std::string b = dir.file(std::string("B") + tick + ".xml");
    const DumpRun save = dump({"nuendo", a, "--answer", "yes", "--set", "export_Only_Used_Files=0", "--check",
                               std::string("SplitTracks=") + tick, "--save", "nuendo", b});
    ASSERT_EQ(save.status, 0) << save.err;
    const DumpRun read = dump({"nuendo", b});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(track_format(read.out, "Mono"), "mono");
    EXPECT_EQ(track_format(read.out, "Stereo"), std::string(tick) == "1" ? "mono" : "stereo");
  }
}

}  // namespace
