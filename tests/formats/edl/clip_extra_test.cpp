// The clips of an edit list carry no side record (clip_extra): its ids,
// kinds and modes are the Pro Tools and Nuendo readers' and the rare
// tools', so a large list of edits touches no memory for them. Nor do its
// media files carry theirs (audio_extra, audio_volume): the session and
// channel ids, and the volume of a file on no volume here. Each list is
// opened through its command as the session dump runs it (the frame, the
// file links, the sort, the edit clearing, the automatic fades, for the CMX
// list also a save), then every clip list of the session is walked.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "adl_text.h"
#include "cmx_lists.h"
#include "model/konstanten.h"
#include "samplitude_text.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"
#include "tl_text.h"
#include "vip_builder.h"

using namespace model;
using testing_support::TempDir;
using testing_support::VipBuilder;

namespace {

std::string vip_project() {
  VipBuilder b;
  b.files = {"/nonexistent/a.wav", "/nonexistent/b.wav"};
  VipBuilder::Track dialog;
  VipBuilder::Clip one;
  one.fadein = 480;
  one.fadeout = 960;
  VipBuilder::Clip two;
  two.file_index = 1;
  two.playin = 96000;
  two.playout = 144000;
  dialog.clips = {one, two};
  VipBuilder::Track fx;
  fx.name = "FX";
  fx.clips = {two};
  b.tracks = {dialog, fx};
  return b.bytes();
}

std::string samplitude_list() {
  using namespace testing_support;
  return SampHeader() + "Source Table Entries: 1\r\n" + SampSource(1, "/nonexistent/a.wav") + "\r\n" +
         SampTrack(1, "Dialog") + SampRow(1, 0, 48000, 0, 48000, "one", "-3.00", 480) +
         SampRow(1, 96000, 144000, 0, 48000, "two") + "\r\n";
}

std::string vegas_rows() {
  return "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";"
         "\"Looped\";\"OnRuler\";\"MediaType\";\"FileName\";\"Stream\";\"StreamStart\";\"StreamLength\";"
         "\"FadeTimeIn\";\"FadeTimeOut\";\"SustainGain\";\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";\"Layer\";"
         "\"Color\";\"CurveInR\";\"CurveOutR\";\"PlayPitch\";\"LockPitch\";\"FirstChannel\";\"Channels\"\r\n"
         "1; 0; 1000.0000; 500.0000; 1.0000; TRUE; FALSE; 0; FALSE; FALSE; AUDIO; \"/nonexistent/a.wav\"; 0; "
         "250.0000; 99999.0000; 10.0000; 0.0000; 0.500000; -4; 0; 2; 0; 0; -1; -4; 2; 0.000000; FALSE; 0; 0\r\n"
         "2; 1; 2000.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/nonexistent/a.wav\"; 0; 0; "
         "0; 0; 20; 1.000000; 4; 0; -2; 0; 0; -1; 4; -2; 0.000000; FALSE; 0; 0\r\n\r\n";
}

// Every clip record the session's lists hold.
std::vector<const eventliste*> every_clip() {
  std::vector<const eventliste*> v;
  auto walk = [&](const eventliste* head) {
    for (const eventliste* c = head; c != nullptr; c = c->NEXT) v.push_back(c);
  };
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) walk(t->CLIPLISTE);
  for (EVENTZEIGER head : {ANFANG_CLEARED_EDITS, ANFANGCLIPPT5ZEIGER, ANFANGFADEPT5ZEIGER, ANFANGPTXREGIONZEIGER,
                           ANFANGCLIPENVELOPEZEIGER, ANFANGCLIPPTXVIDEOZEIGER})
    walk(head);
  return v;
}

// Every media file record the session's lists hold, the save list's copies
// included.
std::vector<const audioliste*> every_file() {
  std::vector<const audioliste*> v;
  for (AUDIOZEIGER head : {ANFANG_DATEI_ZEIGER, ANF_SAVE_DATEI_ZEIGER, ANFANGAUDIOFILEZEIGER, ANFANG_VIDEOFILE_ZEIGER})
    for (const audioliste* f = head; f != nullptr; f = f->NEXT) v.push_back(f);
  return v;
}

std::vector<const saveliste*> every_save_record() {
  std::vector<const saveliste*> v;
  for (const saveliste* s = ANF_SAVE_ZEIGER; s != nullptr; s = s->NEXT) v.push_back(s);
  return v;
}

// A project file and the track file it names.
std::string opentl_project(const TempDir& dir) {
  using namespace testing_support;
  const std::string ev1 = tl_event("EDNM(\"a\")EDPT(1000)EDLN(500)RULN(10)RUOF(10)RUSH(1)DSOF(0)INGN(1)SNTY(\"wav\")",
                                   "/nonexistent/a.wav");
  const std::string ev2 = tl_event("EDNM(\"b\")EDPT(0)EDLN(100)DSOF(50)INGN(0.5)SNTY(\"wav\")", "/nonexistent/b.wav");
  dir.write("t1", tl_trackfile("One", {ev2, ev1}, {"GNPT(0)GNLV(1)"}));
  return tl_project("SMRT(4)\r\nFRRT(2)\r\n", {{"One", dir.file("t1")}}, {});
}

struct Case {
  const char* name;
  const char* file;  // written to the temporary folder as the list
  std::string (*text)(const TempDir& dir);
  std::vector<std::string> args;  // "<LIST>" and "<DIR>" stand for the list and the folder
  std::size_t min_clips;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

template <std::string (*Text)()>
std::string only(const TempDir&) {
  return Text();
}

const Case kCases[] = {
    {"Cmx", "list.edl", only<testing_support::CmxSampleList>, {"cmx", "<LIST>", "--answer", "yes"}, 6},
    {"CmxSaved",
     "list.edl",
     only<testing_support::CmxSampleList>,
     {"cmx", "<LIST>", "--answer", "yes", "--set", "export_Only_Used_Files=0", "--save", "cmx", "<DIR>/out.edl"},
     6},
    {"Aes31", "list.adl", only<testing_support::AdlSampleSession>, {"aes31", "<LIST>", "--answer", "yes"}, 4},
    {"Vip", "project.vip", only<vip_project>, {"vip", "<LIST>", "--answer", "yes"}, 3},
    {"Samplitude", "list.edl", only<samplitude_list>, {"samplitude", "<LIST>", "--answer", "yes"}, 2},
    {"OpenTl", "p.tl", opentl_project, {"opentl", "<LIST>", "--answer", "yes"}, 2},
    {"Vegas", "rows.txt", only<vegas_rows>, {"vegas", "<LIST>", "--answer", "yes"}, 2},
};

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

class ClipExtra : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { RESET_VARIABLEN(); }
  TempDir dir;
};

TEST_P(ClipExtra, NoClipOfAnEditListMakesTheSideRecord) {
  const Case& c = GetParam();
  const std::string list = dir.write(c.file, c.text(dir));
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(replace_all(replace_all(a, "<LIST>", list), "<DIR>", dir.path()));

  // The session stays as the run leaves it, to be walked.
  std::ostringstream out, err;
  ASSERT_EQ(testing_support::RunSessionDump(args, out, err), 0) << err.str();
  const std::vector<const eventliste*> clips = every_clip();
  ASSERT_GE(clips.size(), c.min_clips) << out.str();
  for (const eventliste* e : clips) EXPECT_FALSE(e->has_extra()) << e->NAME << " at " << e->PLAYIN;
  const std::vector<const audioliste*> files = every_file();
  ASSERT_FALSE(files.empty()) << out.str();
  for (const audioliste* f : files) {
    EXPECT_FALSE(f->has_extra()) << f->PFAD << " id " << f->ID;
    EXPECT_FALSE(f->has_volume()) << f->PFAD << " id " << f->ID;
  }
  for (const saveliste* s : every_save_record()) {
    EXPECT_FALSE(s->has_extra()) << s->PFAD << " id " << s->ID;
    EXPECT_FALSE(s->has_volume()) << s->PFAD << " id " << s->ID;
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, ClipExtra, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
