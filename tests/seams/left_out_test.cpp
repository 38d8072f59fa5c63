// What a save leaves out of the session is told, once, and a save that
// would write none of the session's own media is no success. Sessions
// loaded by the readers over media made by sox and ffmpeg are saved
// through every writer with the scripted UI port; its recorded boxes and
// the message list (through the session dump) show what each format has
// no place for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/edl/cmx_write.h"
#include "formats/edl/opentl_write.h"
#include "formats/edl/samplitude_read.h"
#include "formats/edl/samplitude_write.h"
#include "formats/edl/vegas.h"
#include "formats/nuendo/xml_save.h"
#include "formats/protools/pt5_write.h"
#include "formats/protools/ptx_save.h"
#include "model/konstanten.h"
#include "model/offline_search.h"
#include "model/pruefen.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::Adl;
using testing_support::COUNT_IN;
using testing_support::DUMP_SESSION;
using testing_support::LINES_OF;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

struct Writer {
  const char* name;
  frame::Outcome (*save)();
  const char* target;
  bool version15 = false;  // Samplitude EDL 1.5, which has no picture
};

const Writer kWriters[] = {
    {"aes31", edl::SAVE_AES31, "s.adl"},
    {"samplitude", edl::SAVE_SAMPLITUDE_EDL, "s.edl"},
    {"samplitude15", edl::SAVE_SAMPLITUDE_EDL, "s15.edl", true},
    {"opentl", edl::SAVE_OPENTL, "s.tl"},
    {"cmx", edl::SAVE_CMX, "c.edl"},
    {"vegas", edl::SAVE_VEGAS, "s.txt"},
    {"pt5", protools::SAVE_PT5_SESSION, "s.pt5"},
    {"ptx", protools::SAVE_PTX_SESSION, "s.ptx"},
    {"nuendo", nuendo::SAVE_NUENDO_XML, "s.xml"},
};

const Writer& writer(const std::string& name) {
  for (const Writer& w : kWriters)
    if (name == w.name) return w;
  ADD_FAILURE() << "no writer " << name;
  return kWriters[0];
}

class LeftOut : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::reset_options_for_dump();
    RESET_VARIABLEN();
    DUMMYST = std::string(QV_SUPPORT_DIR) + "/DUMMY.WAV";
  }
  void TearDown() override {
    RESET_VARIABLEN();
    testing_support::reset_options_for_dump();
  }

  // Media made by sox: name, channels.
  void sound(const std::string& name, const char* channels) {
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", channels, dir.file(name), "synth", "4",
                                      "sine", "440"}))
        << "sox is needed";
  }

  // An ADL as another program writes it, loaded through the Open command.
  void load_adl(const Adl& a) {
    ASSERT_EQ(edl::LOAD_AES31(dir.write("session.adl", a.text())), frame::Outcome::Done);
  }

  // Five markers, a second apart.
  static std::vector<std::string> markers() {
    std::vector<std::string> m;
    for (int i = 1; i <= 5; ++i) m.push_back("00.00.0" + std::to_string(i) + ".00/0000   \"cue " + std::to_string(i) + "\"");
    return m;
  }

  // Saves through w into the temporary folder; the outcome, and the path
  // chosen in the save dialog.
  frame::Outcome save(const Writer& w, std::string& target) {
    SAVE_AS_VERSION15 = w.version15;
    target = dir.file(w.target);
    fs::remove(target);
    ui.save_files.push_back(target);
    const frame::Outcome r = w.save();
    SAVE_AS_VERSION15 = false;
    return r;
  }

  TempDir dir;
  RecordingUi ui;
};

// Whether ui showed the done mark after its first from marks.
bool DONE_MARK_SINCE(const RecordingUi& ui, std::size_t from) {
  for (std::size_t i = from; i < ui.logos.size(); ++i)
    if (ui.logos[i]) return true;
  return false;
}

// A session dump without its message lines, which each save adds to.
std::string SESSION_WITHOUT_MESSAGES(const std::string& dump) {
  std::string out;
  std::size_t at = 0;
  while (at < dump.size()) {
    std::size_t end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    if (dump.compare(at, 8, "message ") != 0) out.append(dump, at, end - at + 1);
    at = end + 1;
  }
  return out;
}

// The boxes of ui from index from on whose caption is one of the save's
// notices of what it leaves out.
std::vector<RecordingUi::Box> left_out_boxes(const RecordingUi& ui, std::size_t from) {
  std::vector<RecordingUi::Box> v;
  for (std::size_t i = from; i < ui.boxes.size(); ++i)
    if (ui.boxes[i].caption == "Clips left out!" || ui.boxes[i].caption == "Left out!") v.push_back(ui.boxes[i]);
  return v;
}

// A session with everything (sound clips with a gain, volume, mute and pan
// automation, a stereo track's second pan lane, markers, a picture clip)
// saved through every writer: each tells, once in a box and once in the
// log, each thing its format has no place for and how much of it, and
// nothing else; with "set dummy audioclip to cut point" the picture clip
// is no such thing.
TEST_F(LeftOut, EveryWriterTellsOnceWhatItsFormatHasNoPlaceFor) {
  sound("DIA.wav", "1");
  sound("MUS.wav", "2");
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=4", "-c:v", "mpeg4",
                                       dir.file("PIC.mov")}))
      << "ffmpeg is needed";
  // This program's own list: the pair's "-R" track carries its second pan
  // lane.
  Adl a;
  a.tracks = {"Dialog", "Music-L", "Music-R"};
  a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("DIA.wav")),
               Adl::source(2, "URL:file://localhost" + dir.file("MUS.wav"))};
  a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.02.00/0000",
                         {"(Gain)  _       -3.00", "(Rem)  NAME  \"line\""}),
              Adl::event(2, 2, "2~3", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.02.00/0000",
                         {"(Rem)  NAME  \"theme\""})};
  a.fader = {"(FP)  1  00.00.00.00/0000  -6.00", "(FP)  1  00.00.01.00/0000  -3.00"};
  a.mute = {"(MP)  1  00.00.00.10/0000  1", "(MP)  1  00.00.00.20/0000  0"};
  a.pan = {"(PP)  1  00.00.00.00/0000  -20", "(PP)  2  00.00.00.00/0000  -50", "(PP)  3  00.00.00.00/0000  +50",
           "(PP)  3  00.00.01.00/0000  +40"};
  a.markers = markers();
  load_adl(a);
  // A picture track beside them, from a Samplitude EDL that names kinds.
  const std::string picture = dir.write(
      "picture.edl",
      "Samplitude EDL File Format Version 1.7\nSoftware Audio Workstation\nSoftversion 1500\nTitle: \"Cut\"\n"
      "Sample Rate: 48000\nOutput Channels: 2\n\nSource Table Entries: 1\n   1 \"" + dir.file("PIC.mov") +
          "\" VIDEO\n\nTrack 1: \"Picture\" Solo: 0 Mute: 0\n#Source Track Play-In     Play-Out    Record-In   "
          "Record-Out  Vol(dB)  MT LK FadeIn       %     CurveType                          FadeOut      %     "
          "CurveType                          Name\n#------\n      1     1           0       96000           0       "
          "96000     0.00  0  0            0     0 \"*default\"            0     0 \"*default\"  \"shot\"\n\n");
  ASSERT_EQ(edl::IMPORT_SAMPLITUDE_EDL(picture), frame::Outcome::Done);
  const std::string before = DUMP_SESSION();

  const char* const pictures = "1 picture clip(s)";
  const char* const markers5 = "5 marker(s)";
  const char* const volume = "2 volume automation point(s)";
  const char* const mute = "2 mute automation point(s)";
  const char* const pan_all = "4 pan automation point(s)";
  const char* const pan_second = "2 pan automation point(s)";
  const char* const gain = "1 clip gain(s)";
  struct Case {
    const char* writer;
    std::vector<const char*> told;  // each told as "... will be left out: ..."
  };
  const Case cases[] = {
      {"aes31", {pictures}},
      {"samplitude", {mute, pan_second}},
      {"samplitude15", {pictures, mute, pan_second}},
      {"opentl", {pictures, mute, pan_all}},
      {"cmx", {markers5, volume, mute, pan_all, gain}},
      {"vegas", {markers5, volume, mute, pan_all}},
      {"pt5", {pictures, pan_second, gain}},
      {"ptx", {pictures}},
      {"nuendo", {}},
  };
  // With "set dummy audioclip to cut point" a format without picture
  // writes the picture clip as a cut point instead: it is told once in
  // the log, and not as left out.
  const std::string cut_point_line = "Saving: 1 picture clip(s) written as silent clips of the placeholder";
  for (const bool cut_points : {false, true}) {
    CMX_SET_AUDIOCLIP = cut_points;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.writer) + (cut_points ? ", cut points" : ", pictures left out"));
      std::vector<const char*> expected;
      for (const char* t : c.told)
        if (!(cut_points && std::string(t) == pictures)) expected.push_back(t);
      const bool cut_point = expected.size() < c.told.size();
      const std::size_t boxes_before = ui.boxes.size();
      const std::string log_before = DUMP_SESSION();
      std::string target;
      EXPECT_EQ(save(writer(c.writer), target), frame::Outcome::Done);
      EXPECT_EQ(COUNT_IN(DUMP_SESSION(), cut_point_line) - COUNT_IN(log_before, cut_point_line), cut_point ? 1 : 0);
      const std::vector<RecordingUi::Box> told = left_out_boxes(ui, boxes_before);
      if (expected.empty()) {
        EXPECT_TRUE(told.empty()) << told.front().text;
        continue;
      }
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].kind, MsgKind::Notice);
      for (const char* t : expected) {
        EXPECT_EQ(COUNT_IN(told[0].text, std::string(t) + " will be left out: "), 1) << told[0].text;
        // Once in the log of this save.
        const std::string line = std::string("Saving: ") + t + " left out: ";
        EXPECT_EQ(COUNT_IN(DUMP_SESSION(), line) - COUNT_IN(log_before, line), 1) << t;
      }
      EXPECT_EQ(COUNT_IN(told[0].text, "will be left out"), static_cast<int>(expected.size())) << told[0].text;
      EXPECT_EQ(told[0].caption, std::string(expected.front()) == pictures ? "Clips left out!" : "Left out!");
    }
    // The saves gave the session back as they found it.
    EXPECT_EQ(SESSION_WITHOUT_MESSAGES(DUMP_SESSION()), SESSION_WITHOUT_MESSAGES(before));
  }
}

// A Vegas EDL has no markers: a session of clips and markers is saved with
// its clips and the markers told; a session of markers alone is not saved
// at all (a header without rows), where a format with markers saves them.
TEST_F(LeftOut, AVegasSaveOfMarkersTellsThemAndWritesNoListOfMarkersAlone) {
  sound("DIA.wav", "1");
  struct Case {
    const char* what;
    bool clips;
    const char* writer;
    frame::Outcome outcome;
  };
  const Case cases[] = {
      {"clips and markers", true, "vegas", frame::Outcome::Done},
      {"markers alone", false, "vegas", frame::Outcome::Failed},
      {"markers alone, into a format with markers", false, "aes31", frame::Outcome::Done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    Adl a;
    a.creator = "Audio Station";
    if (c.clips) {
      a.tracks = {"Dialog"};
      a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("DIA.wav"))};
      a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.02.00/0000")};
    }
    a.markers = markers();
    load_adl(a);
    const std::size_t boxes_before = ui.boxes.size();
    const std::size_t logos_before = ui.logos.size();
    std::string target;
    EXPECT_EQ(save(writer(c.writer), target), c.outcome);
    const std::vector<RecordingUi::Box> told = left_out_boxes(ui, boxes_before);
    if (std::string(c.writer) != "vegas") {
      EXPECT_TRUE(told.empty());
      EXPECT_TRUE(fs::exists(target));
      continue;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(COUNT_IN(told[0].text, "5 marker(s) will be left out: this format has no markers."), 1) << told[0].text;
    EXPECT_EQ(COUNT_IN(DUMP_SESSION(), "Saving: 5 marker(s) left out: this format has no markers"), 1);
    if (c.clips) {
      EXPECT_EQ(told[0].kind, MsgKind::Notice);
      // The header and the clip's row.
      EXPECT_EQ(COUNT_IN(testing_support::ReadFile(target), "\r\n"), 2);
    } else {
      EXPECT_EQ(told[0].kind, MsgKind::Error);
      EXPECT_EQ(COUNT_IN(told[0].text, "nothing is saved"), 1) << told[0].text;
      EXPECT_FALSE(fs::exists(target));
      EXPECT_FALSE(DONE_MARK_SINCE(ui, logos_before));
    }
  }
}

// With every medium offline and its removal answered, the formats without
// picture would write only the region clips the save makes of the
// markers, on the placeholder, where the picture clip is left out ("set
// dummy audioclip to cut point" off): no clip of the list. Such a save
// fails with a box that says so and names the option that keeps the
// picture's cut point, writes no file and leaves the session as it was.
// With the option the picture clip's cut point is saved.
TEST_F(LeftOut, ASaveOfTheMarkersPlaceholderClipsAloneIsNoSuccess) {
  const std::string list = dir.write(
      "rows.txt",
      "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";\"Looped\";"
      "\"OnRuler\";\"MediaType\";\"FileName\";\"Stream\";\"StreamStart\";\"StreamLength\";\"FadeTimeIn\";"
      "\"FadeTimeOut\";\"SustainGain\";\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";\"Layer\";\"Color\";"
      "\"CurveInR\";\"CurveOutR\";\"PlayPitch\";\"LockPitch\";\"FirstChannel\";\"Channels\"\r\n"
      "1; 0; 0.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; VIDEO; \"" + dir.file("gone/REEL1.mov") +
          "\"; 0; 0.0000; 1000.0000; 0.0000; 0.0000; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n"
          "2; 1; 0.0000; 2000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"" + dir.file("gone/dia.wav") +
          "\"; 0; 0.0000; 2000.0000; 0.0000; 0.0000; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n");
  ASSERT_EQ(edl::LOAD_VEGAS(list), frame::Outcome::Done);
  Adl m;
  m.creator = "Audio Station";
  m.markers = markers();
  ASSERT_EQ(edl::IMPORT_AES31(dir.write("markers.adl", m.text())), frame::Outcome::Done);
  ASSERT_EQ(LINES_OF(DUMP_SESSION(), "marker").size(), 5u);
  EXPORT_ONLY_USED_FILES = true;
  const std::string before = DUMP_SESSION();
  for (const bool cut_points : {false, true}) {
    CMX_SET_AUDIOCLIP = cut_points;
    for (const char* name : {"aes31", "samplitude15", "opentl", "ptx", "pt5"}) {
      SCOPED_TRACE(std::string(name) + (cut_points ? ", cut points" : ", pictures left out"));
      const std::size_t boxes_before = ui.boxes.size();
      const std::size_t logos_before = ui.logos.size();
      std::string target;
      // The removal of the offline media answered OK, before and after the
      // options dialog.
      ui.answers = {Answer::Ok, Answer::Ok};
      EXPECT_EQ(save(writer(name), target), cut_points ? frame::Outcome::Done : frame::Outcome::Failed);
      ui.answers.clear();
      const std::vector<RecordingUi::Box> told = left_out_boxes(ui, boxes_before);
      EXPECT_EQ(SESSION_WITHOUT_MESSAGES(DUMP_SESSION()), SESSION_WITHOUT_MESSAGES(before));
      if (cut_points) {
        EXPECT_TRUE(told.empty()) << told.front().text;
        // (A Pro Tools 5 session goes into a project folder of its own.)
        EXPECT_EQ(testing_support::FilesNamedBelow(dir.path(), fs::path(target).filename().string()).size(), 1u);
        EXPECT_TRUE(DONE_MARK_SINCE(ui, logos_before));
        continue;
      }
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].kind, MsgKind::Error);
      EXPECT_EQ(COUNT_IN(told[0].text,
                         "None of the 2 clips of the selected tracks is a clip this format writes: nothing is "
                         "saved.\r\nThe 1 picture clip(s) are left out: this format has no picture tracks. To keep "
                         "their cut points as silent clips, select \"set dummy audioclip to cut point\" on the CMX "
                         "tab of the preferences.\r\nThe file would hold only the "),
                1)
          << told[0].text;
      EXPECT_EQ(COUNT_IN(told[0].text, " region clip(s) made of the markers, on the placeholder file."), 1)
          << told[0].text;
      EXPECT_FALSE(fs::exists(target));
      EXPECT_FALSE(DONE_MARK_SINCE(ui, logos_before));
    }
  }
}

// A Vegas list numbers its picture files apart from its sound files, so a
// picture file and a sound file may share a number. The search for the
// offline .mov ends with the post-load check of every clip's file: the
// picture clips of the .mov stay on it and the sound clips on their files,
// and a Vegas save writes each row with its own file. (The check took the first file of a number
// whatever its kind: the picture clips went out as picture rows of a sound
// file, the sound clip as a row of the offline .mov.)
TEST_F(LeftOut, PictureClipsOfAnOfflineMovKeepTheirFileThroughTheOfflineSearch) {
  sound("DIA.wav", "1");
  sound("MUS.wav", "2");
  const std::string mov = dir.file("gone/REEL1.mov");
  const auto row = [](int id, int track, const char* start, const char* kind, const std::string& file,
                      const char* source) {
    return std::to_string(id) + "; " + std::to_string(track) + "; " + start +
           "; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; " + kind + "; \"" + file + "\"; 0; " + source +
           "; 1000.0000; 0.0000; 0.0000; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n";
  };
  const std::string head =
      "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";\"Looped\";"
      "\"OnRuler\";\"MediaType\";\"FileName\";\"Stream\";\"StreamStart\";\"StreamLength\";\"FadeTimeIn\";"
      "\"FadeTimeOut\";\"SustainGain\";\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";\"Layer\";\"Color\";"
      "\"CurveInR\";\"CurveOutR\";\"PlayPitch\";\"LockPitch\";\"FirstChannel\";\"Channels\"\r\n";
  struct Case {
    const char* what;
    std::string rows;
  };
  const Case cases[] = {
      {"sound rows first",
       head + row(1, 0, "0.0000", "AUDIO", dir.file("DIA.wav"), "0.0000") +
           row(2, 0, "2000.0000", "AUDIO", dir.file("MUS.wav"), "0.0000") +
           row(3, 1, "0.0000", "VIDEO", mov, "0.0000") + row(4, 1, "2000.0000", "VIDEO", mov, "3000.0000")},
      {"picture rows first",
       head + row(1, 0, "0.0000", "VIDEO", mov, "0.0000") + row(2, 0, "2000.0000", "VIDEO", mov, "3000.0000") +
           row(3, 1, "0.0000", "AUDIO", dir.file("DIA.wav"), "0.0000")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    ASSERT_EQ(edl::LOAD_VEGAS(dir.write("rows.txt", c.rows)), frame::Outcome::Done);
    // The search for offline media in the list's folder, as the File page
    // (or a load with offline sound) starts it.
    SEARCH_OFFLINE(dir.path() + "/", false);
    CHECK_EVENTS();
    std::string target;
    ASSERT_EQ(save(writer("vegas"), target), frame::Outcome::Done);
    // Each row as its kind (column 11) and file (column 12), in order.
    const auto rows_of = [](const std::string& text) {
      std::vector<std::string> v;
      std::size_t at = text.find("\r\n");
      while (at != std::string::npos && at + 2 < text.size()) {
        const std::size_t end = text.find("\r\n", at + 2);
        std::vector<std::string> fields;
        const std::string line = text.substr(at + 2, end - at - 2);
        for (std::size_t from = 0, semi; from <= line.size(); from = semi + 2) {
          semi = line.find("; ", from);
          if (semi == std::string::npos) semi = line.size();
          fields.push_back(line.substr(from, semi - from));
        }
        if (fields.size() > 11 && fields[11].size() >= 2)
          v.push_back(fields[10] + " " + fs::path(fields[11].substr(1, fields[11].size() - 2)).filename().string());
        at = end;
      }
      return v;
    };
    const std::vector<std::string> read = rows_of(c.rows);
    ASSERT_EQ(read.size(), std::string(c.what) == "sound rows first" ? 4u : 3u);
    EXPECT_EQ(rows_of(testing_support::ReadFile(target)), read);
  }
}

}  // namespace
