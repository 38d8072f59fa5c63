// The OpenTL writer through our own reader, on media made by sox: three
// tracks saved with and without track-file extensions come back with their
// clips, fades, gains, volume points, markers and online media; a second
// save of the loaded project gives the same bytes. Also the writer's value
// forms, the track-folder error and the frame-rate question.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/edl/opentl_read.h"
#include "formats/edl/opentl_write.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tl_text.h"

using namespace model;
using testing_support::tl_event;
using testing_support::tl_project;
using testing_support::tl_trackfile;

namespace {

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> v;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// A project of three tracks on three sox-made files, written by hand in
// the form the writer uses, loaded as the session to save.
struct Session {
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;

  Session() {
    for (const char* n : {"a.wav", "b.wav", "c.wav"})
      EXPECT_TRUE(testing_support::sox({"-V1", "-n", "-r", "48000", "-b", "16", "-c", "1", dir.file(n), "synth", "2", "sine",
                                        "440"}))
          << "sox is needed";
    const std::string src = dir.file("src");
    std::filesystem::create_directories(src);
    auto media = [&](const char* n) { return "/" + dir.file(n); };
    std::vector<std::vector<std::string>> events = {
        {tl_event("EDNM(\"one\")EDPT(1000)EDLN(500)RULN(100)RUOF(100)RUSH(1)RDLN(50)RDOF(50)RDSH(3)INGN(0.5)DSOF(2000)",
                  media("a.wav")),
         tl_event("EDNM(\"two\")EDPT(48000)EDLN(9600)INGN(1)DSOF(0)EVMU(1)", media("b.wav"))},
        {tl_event("EDNM(\"three\")EDPT(0)EDLN(4800)RULN(10)RUOF(10)RUSH(0)INGN(2)DSOF(100)", media("c.wav"))},
        {tl_event("EDNM(\"four\")EDPT(500)EDLN(100)INGN(0.25)DSOF(0)", media("a.wav"))}};
    std::vector<testing_support::TlTrack> tracks;
    for (int i = 0; i < 3; ++i) {
      const std::string name = "T" + std::to_string(i + 1);
      dir.write("src/" + name, tl_trackfile(name, events[i], i == 0 ? std::vector<std::string>{"GNPT(0)GNLV(1)", "GNPT(24000)GNLV(0.5)"} : std::vector<std::string>{}));
      tracks.push_back({name, src + "/" + name});
    }
    const std::string tl = dir.write("src/in.tl", tl_project("SMRT(4)\r\nFRRT(2)\r\n", tracks,
                                                             {"MKNB(1)MKPT(100)MKNM(\"m one\")", "MKNB(2)MKPT(200)MKNM(\"m two\")"}));
    RESET_VARIABLEN();
    AUTOFADE = false;
    MARKERTOCLIP = false;
    SAVE_AUTOMATION_DATA = true;
    OPENTL_USETRACKEXTENSION = false;
    EXPECT_EQ(edl::LOAD_OPENTL(tl), frame::Outcome::Done);
  }

  frame::Outcome save(const std::string& target) {
    ui.save_files.push_back(target);
    return edl::SAVE_OPENTL();
  }
};

struct Clip {
  std::string name;
  int64_t playin, playout, recin, recout;
  int32_t fadein, fadeout, in_s, out_s;
  std::string gain, mute, lock, curve, path;
  uint8_t offline;
  bool operator==(const Clip&) const = default;
};

std::vector<std::vector<Clip>> clips_now() {
  std::vector<std::vector<Clip>> v;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t; t = t->NEXT) {
    v.emplace_back();
    for (EVENTZEIGER c = t->CLIPLISTE; c; c = c->NEXT) {
      uint8_t off = 2;
      for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a; a = a->NEXT)
        if (a->ID == c->DATEIID) off = a->OFFLINE;
      v.back().push_back({c->NAME, c->PLAYIN, c->PLAYOUT, c->RECIN, c->RECOUT, c->FADEIN, c->FADEOUT,
                          c->FADEINSTAERKE, c->FADEOUTSTAERKE, c->GAIN, c->MUTE, c->LOCK, c->FADEINKURVE, c->PFAD,
                          off});
    }
  }
  return v;
}

class OpenTlRoundTrip : public testing::TestWithParam<bool> {};

TEST_P(OpenTlRoundTrip, SaveLoadSave) {
  Session s;
  OPENTL_USETRACKEXTENSION = GetParam();
  const auto before = clips_now();
  ASSERT_EQ(before.size(), 3u);
  ASSERT_EQ(before[0].size(), 2u);
  EXPECT_EQ(before[0][0].offline, 0) << "the sox file is online";

  const std::string out1 = s.dir.file("o1");
  std::filesystem::create_directories(out1);
  ASSERT_EQ(s.save(out1 + "/p.tl"), frame::Outcome::Done);
  const auto files1 = entries(out1 + "/Track Files");
  ASSERT_EQ(files1.size(), 3u);
  if (GetParam()) {
    EXPECT_EQ(files1, (std::vector<std::string>{"p_Track#1.trk", "p_Track#2.trk", "p_Track.trk"}));
  } else {
    EXPECT_EQ(files1, (std::vector<std::string>{"p_Track#1", "p_Track#2", "p_Track#3"}));
  }

  ASSERT_EQ(edl::LOAD_OPENTL(out1 + "/p.tl"), frame::Outcome::Done);
  const auto after = clips_now();
  EXPECT_EQ(after, before);
  TRACKZEIGER t1 = ANFANGTRACKZEIGER;
  ASSERT_NE(t1->GAINLISTE, nullptr);
  EXPECT_EQ(t1->GAINLISTE->VALUE, "6.000");
  ASSERT_NE(t1->GAINLISTE->NEXT, nullptr);
  EXPECT_EQ(t1->GAINLISTE->NEXT->POSITION, 24000);
  EXPECT_EQ(t1->GAINLISTE->NEXT->VALUE, "-6.040");
  ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "m one");
  EXPECT_EQ(ANF_MARK_ZEIGER->TYP, "Marker");
  EXPECT_EQ(ANF_MARK_ZEIGER->NEXT->POSITION, 200);
  EXPECT_EQ(OFFLINE_FILES, 0);

  const std::string out2 = s.dir.file("o2");
  std::filesystem::create_directories(out2);
  ASSERT_EQ(s.save(out2 + "/p.tl"), frame::Outcome::Done);
  std::string p1 = slurp(out1 + "/p.tl"), p2 = slurp(out2 + "/p.tl");
  // The project names its track files by their full paths.
  for (std::size_t i; (i = p1.find("//o1//")) != std::string::npos;) p1.replace(i, 6, "//o2//");
  EXPECT_EQ(p1, p2);
  for (const std::string& f : files1)
    EXPECT_EQ(slurp(out1 + "/Track Files/" + f), slurp(out2 + "/Track Files/" + f)) << f;
}

INSTANTIATE_TEST_SUITE_P(TrackExtension, OpenTlRoundTrip, testing::Bool());

TEST(OpenTlWrite, ValueForms) {
  EXPECT_EQ(edl::OPENTL_CLIPGAIN_FACTOR("0"), "1.000000");
  EXPECT_EQ(edl::OPENTL_CLIPGAIN_FACTOR("-6"), "0.501187");
  EXPECT_EQ(edl::OPENTL_VOLUME_FACTOR("0"), "0.707945784384");
  EXPECT_EQ(edl::OPENTL_VOLUME_FACTOR("6"), "1.000000000000");
  const std::pair<int, char> shapes[] = {{-75, '1'}, {-74, '0'}, {0, '0'}, {74, '0'}, {75, '3'}};
  for (auto [s, ch] : shapes) EXPECT_EQ(edl::OPENTL_SHAPE(s), ch) << s;
  EXPECT_EQ(edl::OPENTL_SAMPLERATE_CODE(48000), 4);
  EXPECT_EQ(edl::OPENTL_SAMPLERATE_CODE(96000), 68);
  EXPECT_EQ(edl::OPENTL_FRAMERATE_CODE(24), 3);
  EXPECT_EQ(edl::OPENTL_SAMPLERATE_CODE(32000), -1);
}

// A double quote in a name would end the value early and spill the rest
// into the next key.
TEST(OpenTlWrite, QuoteInANameIsWrittenAsAnApostrophe) {
  Session s;
  EVENTZEIGER c = ANFANGTRACKZEIGER->CLIPLISTE;
  c->NAME = "say \")EDPT(5";
  const int64_t playin = c->PLAYIN;
  const std::string out = s.dir.file("o");
  std::filesystem::create_directories(out);
  ASSERT_EQ(s.save(out + "/p.tl"), frame::Outcome::Done);
  ASSERT_EQ(edl::LOAD_OPENTL(out + "/p.tl"), frame::Outcome::Done);
  EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->NAME, "say ')EDPT(5");
  EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->PLAYIN, playin);
}

TEST(OpenTlWrite, SecondSaveNumbersOnAndKeepsTheCurrentFolder) {
  Session s;
  OPENTL_USETRACKEXTENSION = true;
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::string out = s.dir.file("o");
  std::filesystem::create_directories(out);
  ASSERT_EQ(s.save(out + "/p.tl"), frame::Outcome::Done);
  ASSERT_EQ(s.save(out + "/p.tl"), frame::Outcome::Done);
  EXPECT_EQ(entries(out + "/Track Files").size(), 6u);
  char cwd2[4096];
  ASSERT_NE(::getcwd(cwd2, sizeof cwd2), nullptr);
  EXPECT_STREQ(cwd, cwd2);
}

TEST(OpenTlWrite, TrackFolderThatCannotBeMadeStopsTheSave) {
  Session s;
  const std::string out = s.dir.file("o");
  std::filesystem::create_directories(out);
  const std::string target = s.dir.write("o/p.tl", "old\r\n");
  s.dir.write("o/Track Files", "a file in the way");
  EXPECT_NE(s.save(target), frame::Outcome::Done);
  EXPECT_EQ(slurp(target), "old\r\n");
  EXPECT_EQ(entries(out), (std::vector<std::string>{"Track Files", "p.tl"}));
  ASSERT_FALSE(s.ui.boxes.empty());
  EXPECT_NE(s.ui.boxes.back().text.find("FEHLER !! Kann keinen Ordner \\Track Files\\ auf " + out + "/ anlegen."),
            std::string::npos);
}

// The project file cannot take its place when everything is written (here
// a folder of its name appears meanwhile): the track files written for it
// go again, and nothing else in the folder changes.
TEST(OpenTlWrite, ProjectFileThatCannotBeCommittedTakesItsTrackFiles) {
  Session s;
  const std::string out = s.dir.file("o");
  std::filesystem::create_directories(out + "/Track Files");
  s.dir.write("o/Track Files/keep", "x");
  const std::string target = out + "/p.tl";
  int created = 0;
  s.ui.on_status = [&](int panel, const std::string& text) {
    if (panel == 0 && text.rfind("creating " + out, 0) == 0 && ++created == 3)
      std::filesystem::create_directories(target);
  };
  EXPECT_EQ(s.save(target), frame::Outcome::Failed);
  EXPECT_EQ(created, 3);
  EXPECT_EQ(entries(out + "/Track Files"), (std::vector<std::string>{"keep"}));
  EXPECT_EQ(entries(out), (std::vector<std::string>{"Track Files", "p.tl"}));
  EXPECT_TRUE(std::filesystem::is_directory(target));
}

// A clip whose id names no file of the save list names the file "_" on no
// volume.
TEST(OpenTlWrite, ClipWithoutASaveRecord) {
  Session s;
  ANFANGTRACKZEIGER->CLIPLISTE->DATEIID = 0;
  const std::string out = s.dir.file("o");
  std::filesystem::create_directories(out);
  ASSERT_EQ(s.save(out + "/p.tl"), frame::Outcome::Done);
  const std::string track = slurp(out + "/Track Files/p_Track#1");
  EXPECT_NE(track.find("      EDNM(\"one\")\r\n"), std::string::npos);
  EXPECT_NE(track.find("      SNTY(\"_\")\r\n      EVDS\r\n      {\r\n         FILE\r\n         {\r\n"
                       "            VLTY(\"\")\r\n            VLNM(\"\")\r\n            DSNM(\"_\")\r\n"),
            std::string::npos)
      << track;
}

// A sample rate without a code stops the save right after the dialog,
// before any file; the frame rate is not asked about then.
TEST(OpenTlWrite, SampleRateWithoutACode) {
  Session s;
  SAMPLERATE = 32000;
  FRAMERATE = 50;
  const std::string out = s.dir.file("o");
  std::filesystem::create_directories(out);
  EXPECT_EQ(s.save(out + "/p.tl"), frame::Outcome::Refused);
  ASSERT_EQ(s.ui.boxes.size(), 1u);
  EXPECT_EQ(s.ui.boxes[0].text.rfind("force Samplerate.\r\n", 0), 0u) << s.ui.boxes[0].text;
  EXPECT_TRUE(entries(out).empty());
}

struct ConvertCase {
  bool yes;
  bool split;  // SplitStereoFiles ticked in the options dialog
  std::vector<std::string> in_target_folder;
};

class OpenTlConvert : public testing::TestWithParam<ConvertCase> {};

// A 50 fps session: the question comes before any audio step and any file.
// Yes writes FRRT(2) and keeps the session at 50 fps; No leaves the target
// folder as it was, also when splitting (which makes the project folder
// and its "Audio Files") was chosen.
TEST_P(OpenTlConvert, FiftyFps) {
  const ConvertCase& c = GetParam();
  Session s;
  FRAMERATE = 50;
  s.ui.on_options = [&](const OptionsRequest&) { SPLIT = c.split; };
  s.ui.answers.push_back(c.yes ? Answer::Yes : Answer::No);
  const std::string out = s.dir.file("o");
  std::filesystem::create_directories(out);
  const frame::Outcome r = s.save(out + "/p.tl");
  const bool split_done = SPLIT_DAKTIVIERT == 1;
  SPLIT = false;
  EXPECT_EQ(FRAMERATE, 50) << "the session keeps its rate";
  ASSERT_FALSE(s.ui.boxes.empty());
  EXPECT_EQ(s.ui.boxes[0].text, "no supported Framerate!\r\r\nconvert to 25 fps frame rate?");
  EXPECT_EQ(s.ui.boxes[0].caption, "convert?");
  EXPECT_EQ(r, c.yes ? frame::Outcome::Done : frame::Outcome::Refused);
  EXPECT_EQ(entries(out), c.in_target_folder);
  EXPECT_EQ(split_done, c.yes && c.split);
  if (c.yes) {
    const std::string project = c.split ? out + "/p/p.tl" : out + "/p.tl";
    EXPECT_NE(slurp(project).find("FRRT(2)\r\n"), std::string::npos);
    // The session's files are mono: the split writes nothing, and leaves
    // no empty "Audio Files".
    EXPECT_EQ(entries(c.split ? out + "/p" : out), (std::vector<std::string>{"Track Files", "p.tl"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenTlConvert,
                         testing::Values(ConvertCase{true, false, {"Track Files", "p.tl"}},
                                         ConvertCase{false, false, {}}, ConvertCase{true, true, {"p"}},
                                         ConvertCase{false, true, {}}));

// Markers become region clips on a MARKER track for the save: their events
// name the placeholder file, which the save lists like any used file, and
// the track goes again when the save ends, so a second save writes one
// MARKER track, not two.
TEST(OpenTlWrite, MarkerClipsNameThePlaceholderAndGoAfterTheSave) {
  Session s;
  MARKERTOCLIP = true;
  DUMMYST = s.dir.file("a.wav");  // an online file stands in for the placeholder
  const int32_t tracks = TRACKANZAHL;
  const std::string out = s.dir.file("o");
  std::filesystem::create_directories(out);
  for (int save = 0; save < 2; ++save) {
    ASSERT_EQ(s.save(out + "/p" + std::to_string(save) + ".tl"), frame::Outcome::Done);
    EXPECT_EQ(TRACKANZAHL, tracks) << "the MARKER track stayed after save " << save;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t; t = t->NEXT) EXPECT_NE(t->NAME, "MARKER");
  }
  const std::string second = slurp(out + "/p1.tl");
  std::size_t markers = 0;
  for (std::size_t i = second.find("TKNM(\"MARKER\")"); i != std::string::npos;
       i = second.find("TKNM(\"MARKER\")", i + 1))
    ++markers;
  EXPECT_EQ(markers, 1u);

  // Read back, the MARKER track of region clips on the placeholder is the
  // markers again, not a track of audio clips.
  MARKERTOCLIP = false;
  ASSERT_EQ(edl::LOAD_OPENTL(out + "/p1.tl"), frame::Outcome::Done);
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t; t = t->NEXT) EXPECT_NE(t->NAME, "MARKER");
  std::vector<std::string> names;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m; m = m->NEXT) names.push_back(m->NAME);
  EXPECT_EQ(names, (std::vector<std::string>{"m one", "m two"}));
}

// The time, gain and shape items of one clip as written, with the
// session's start offset added to the timeline positions only. The clip
// was read with INGN(0.5), kept as -6.02 dB, so its factor comes back
// rounded.
TEST(OpenTlWrite, ClipItemsAsWritten) {
  Session s;
  OFFSET = 1000000;
  const std::string out = s.dir.file("o");
  std::filesystem::create_directories(out);
  ASSERT_EQ(s.save(out + "/p.tl"), frame::Outcome::Done);
  const std::string track = slurp(out + "/Track Files/p_Track#1");
  const std::string expected =
      "   EVNT\r\n   {\r\n      EDNM(\"one\")\r\n      EDPT(1001000)\r\n      EDLN(500)\r\n"
      "      RULN(100)\r\n      RUOF(100)\r\n      RUSH(1)\r\n      RDLN(50)\r\n      RDOF(50)\r\n"
      "      RDSH(3)\r\n      INGN(0.500035)\r\n      FNGN(0.500035)\r\n      EVMU(0)\r\n"
      "      DSOF(2000)\r\n      SNTY(\"wav\")\r\n      EVDS\r\n";
  EXPECT_NE(track.find(expected), std::string::npos) << track;
  EXPECT_EQ(track.rfind("TKNM(\"T1\")\r\nSTTM(1000000)\r\nEDLS\r\n{\r\n", 0), 0u) << track.substr(0, 60);
  EXPECT_NE(track.find("GNPT(1024000)"), std::string::npos);
  EXPECT_NE(slurp(out + "/p.tl").find("MKPT(1000100)"), std::string::npos);
}

// Without SAVE_AUTOMATION_DATA no track file has a GNLS block; a session
// whose tracks are all deselected writes an empty TKLS block and its
// markers.
TEST(OpenTlWrite, NoAutomationAndNoSelectedTrack) {
  Session s;
  SAVE_AUTOMATION_DATA = false;
  const std::string out = s.dir.file("o");
  std::filesystem::create_directories(out);
  ASSERT_EQ(s.save(out + "/p.tl"), frame::Outcome::Done);
  for (const std::string& f : entries(out + "/Track Files"))
    EXPECT_EQ(slurp(out + "/Track Files/" + f).find("GNLS"), std::string::npos) << f;

  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t; t = t->NEXT) t->SELECTED = 0;
  const std::string out2 = s.dir.file("o2");
  std::filesystem::create_directories(out2);
  ASSERT_EQ(s.save(out2 + "/p.tl"), frame::Outcome::Done);
  const std::string p = slurp(out2 + "/p.tl");
  EXPECT_NE(p.find("TKLS\r\n{\r\n}\r\nMKLS\r\n{\r\n   MARK\r\n"), std::string::npos) << p;
  EXPECT_TRUE(entries(out2 + "/Track Files").empty());
}

}  // namespace

namespace {

// The current folder for as long as one lives.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(before_); }

 private:
  std::filesystem::path before_;
};

int clips_of_session() {
  int n = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t; t = t->NEXT)
    for (EVENTZEIGER c = t->CLIPLISTE; c; c = c->NEXT) ++n;
  return n;
}

// A project named without its folder (from the command line, in the
// current folder): the save names its track files by their whole path,
// so the project reads back from any folder; and a project that names
// them without their folder (as saves made so once did, "//p_Track")
// finds them below its own folder when it is opened by its bare name.
TEST(OpenTlWrite, AProjectNamedWithoutItsFolder) {
  Session s;
  const int clips = clips_of_session();
  ASSERT_EQ(clips, 4);
  const std::string out = s.dir.file("bare");
  std::filesystem::create_directories(out);
  {
    InFolder in(out);
    ASSERT_EQ(s.save("p.tl"), frame::Outcome::Done);
  }
  const std::string project = slurp(out + "/p.tl");
  const std::string folder = OPENTLPFAD(out + "/Track Files/");
  EXPECT_NE(project.find("DSNM(\"" + folder + "p_Track#1\")"), std::string::npos) << project;

  ASSERT_EQ(edl::LOAD_OPENTL(out + "/p.tl"), frame::Outcome::Done);
  EXPECT_EQ(clips_of_session(), clips);
  EXPECT_TRUE(s.ui.open_requests.empty());

  std::string named_bare = project;
  for (std::size_t at = named_bare.find(folder); at != std::string::npos; at = named_bare.find(folder, at))
    named_bare.replace(at, folder.size(), "//");
  std::ofstream(out + "/p.tl", std::ios::binary) << named_bare;
  LOGMESSAGES.clear();
  {
    InFolder in(out);
    ASSERT_EQ(edl::LOAD_OPENTL("p.tl"), frame::Outcome::Done);
  }
  EXPECT_EQ(clips_of_session(), clips);
  EXPECT_TRUE(s.ui.open_requests.empty());
  for (const std::string& m : LOGMESSAGES) EXPECT_EQ(m.find("find no file"), std::string::npos) << m;
  ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
  EXPECT_EQ(ANFANGTRACKZEIGER->TRACKDATEI, out + "/Track Files/p_Track#1");
}

}  // namespace
