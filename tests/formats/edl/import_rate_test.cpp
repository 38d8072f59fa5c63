// Imports at another sample rate: the Samplitude EDL, OpenTL and VIP
// imports of a list written at 44.1 kHz into a 48 kHz session land where
// the same list written at 48 kHz lands (positions, lengths, fades, source
// offsets, volume and pan points, markers), the session's own offset
// taken off after the file's times are brought to the session's rate.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/edl/opentl_read.h"
#include "formats/edl/samplitude_read.h"
#include "formats/edl/vip_read.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "samplitude_text.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"
#include "tl_text.h"
#include "vip_builder.h"

using namespace model;
using namespace testing_support;

namespace {

constexpr int32_t kSession = 48000;
constexpr int64_t kOffset = 10 * kSession;  // the session starts at 10 s

// A time in hundredths of a second at rate r.
int64_t cs(int64_t hundredths, int64_t r) { return hundredths * r / 100; }
std::string cs_text(int64_t hundredths, int64_t r) { return std::to_string(cs(hundredths, r)); }

// Every list below: one clip at 13.00 s to 14.50 s (absolute), from 0.25 s
// of its file, fades of 0.10 s and 0.20 s, volume points at 13.00 s and
// 14.00 s, a pan point at 13.50 s and a marker at 15.00 s. Each writes its
// file(s) at rate r into the folder and imports it through the command.
struct RateCase {
  const char* name;
  std::function<frame::Outcome(const TempDir& dir, int32_t r)> import;
};

frame::Outcome import_samplitude(const TempDir& dir, int32_t r) {
  const auto row = [&](int64_t at, const std::string& tail) {
    const std::string p = cs_text(at, r);
    return std::string(12 - p.size(), ' ') + p + tail + "\r\n";
  };
  const std::string text =
      SampHeader(r) + "Source Table Entries: 1\r\n" + SampSource(1, "/nonexistent/rate.wav") + "\r\n" +
      SampTrack(1, "Imported") +
      SampRow(1, cs(1300, r), cs(1450, r), cs(25, r), cs(175, r), "clip", "0.00", cs(10, r), "\"*default\"",
              cs(20, r)) +
      "\r\n\r\n#Volume/Pan curves\r\n\r\n" +
      SampVolumeBlock(1, row(1300, "     -6.00") + row(1400, "      0.00"), row(1350, "   0.50000")) +
      SampMarkers(row(1500, "      0                      \"cue\""));
  return edl::IMPORT_SAMPLITUDE_EDL(dir.write("import.edl", text));
}

frame::Outcome import_opentl(const TempDir& dir, int32_t r) {
  // The event's start is its position less the fade-in's offset; its
  // length runs to the fade-out's end.
  const std::string event = tl_event("      EDNM(\"clip\")\r\n      EDPT(" + cs_text(1300, r) + ")\r\n      EDLN(" +
                                         cs_text(150, r) + ")\r\n      RUOF(" + cs_text(10, r) + ")\r\n      RULN(" +
                                         cs_text(10, r) + ")\r\n      RDOF(" + cs_text(20, r) +
                                         ")\r\n      RDLN(" + cs_text(20, r) + ")\r\n      DSOF(" + cs_text(25, r) +
                                         ")\r\n",
                                     "/nonexistent/rate.wav");
  const std::string track = dir.write(
      "Imported", tl_trackfile("Imported", {event},
                               {"      GNPT(" + cs_text(1300, r) + ")\r\n      GNLV(0.5)\r\n",
                                "      GNPT(" + cs_text(1400, r) + ")\r\n      GNLV(1)\r\n"}));
  const std::string code = r == 44100 ? "1" : "4";
  const std::string project = tl_project("SMRT(" + code + ")\r\nFRRT(2)\r\n", {{"Imported", track}},
                                         {"      MKNB(1)\r\n      MKPT(" + cs_text(1500, r) +
                                          ")\r\n      MKNM(\"cue\")\r\n"});
  return edl::IMPORT_OPENTL(dir.write("import.tl", project));
}

frame::Outcome import_vip(const TempDir& dir, int32_t r) {
  // The project starts at 10 s; its times count from there.
  VipBuilder b;
  b.samplerate = r;
  b.start_rate = r;
  b.start_ms = 10000;
  b.files = {"/nonexistent/rate.wav"};
  VipBuilder::Clip c;
  c.playin = static_cast<uint32_t>(cs(300, r));
  c.playout = static_cast<uint32_t>(cs(450, r));
  c.recin = static_cast<uint32_t>(cs(25, r));
  c.recout = static_cast<uint32_t>(cs(175, r));
  c.fadein = static_cast<uint32_t>(cs(10, r));
  c.fadeout = static_cast<uint32_t>(cs(20, r));
  VipBuilder::Track t;
  t.name = "Imported";
  t.clips = {c};
  t.bands = {{0, {{static_cast<uint32_t>(cs(300, r)), 0}, {static_cast<uint32_t>(cs(400, r)), 100}}},
             {1, {{static_cast<uint32_t>(cs(350, r)), 3277}}}};
  b.tracks = {t};
  b.markers = std::vector<VipBuilder::Marker>{{static_cast<uint32_t>(cs(500, r)), 0, "", "cue"}};
  return edl::IMPORT_VIP(dir.write("import.vip", b.bytes()));
}

const RateCase kCases[] = {
    {"SamplitudeEdl", import_samplitude},
    {"OpenTl", import_opentl},
    {"Vip", import_vip},
};

class ImportRate : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    set_media_files(&no_files);
    DUMMYST = "/nonexistent/DUMMY.WAV";
    SETDUMMY = false;
    PREFIX_IMPORT = false;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    set_media_files(nullptr);
  }

  // A loaded 48 kHz session at 25 fps without tracks, starting at 10 s;
  // the list at rate r imported into it. The dump of what the import made,
  // without the rates of the imported file.
  std::string imported_at(int32_t r) {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    SAMPLERATE = kSession;
    FRAMERATE = 25;
    OFFSET = kOffset;
    EDL_IS_LOADED = 1;
    QUELLDATEINAME = dir.file("loaded.edl");
    EXPECT_EQ(GetParam().import(dir, r), frame::Outcome::Done);
    EXPECT_EQ(IMPORT_SAMPLERATE, r);
    std::istringstream in(DUMP_SESSION());
    std::string out;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("session ", 0) == 0) continue;
      out += line + "\n";
    }
    return out;
  }

  TempDir dir;
  RecordingUi ui;  // "Different samplerate!" answered with its default, Yes
  MemoryMediaFiles no_files;
};

TEST_P(ImportRate, A44100ListLandsWhereThe48000ListLands) {
  const std::string at48 = imported_at(48000);
  ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
  const EVENTZEIGER c = ANFANGTRACKZEIGER->CLIPLISTE;
  ASSERT_NE(c, nullptr);
  // 13.00 s on a session that starts at 10 s.
  EXPECT_EQ(c->PLAYIN, 3 * kSession);
  EXPECT_EQ(c->PLAYOUT - c->PLAYIN, c->RECOUT - c->RECIN);
  ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, 5 * kSession);

  const std::string at44 = imported_at(44100);
  EXPECT_EQ(at44, at48);
  for (const std::string& m : LOGMESSAGES) EXPECT_EQ(m.rfind("Loading: Resampling", 0), std::string::npos) << m;
}

INSTANTIATE_TEST_SUITE_P(Readers, ImportRate, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
