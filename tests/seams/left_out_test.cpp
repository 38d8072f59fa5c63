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
