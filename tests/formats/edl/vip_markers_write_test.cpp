// The marker export into a copy of a VIP: markers land on their samples
// when the copy is read back (44.1 and 96 kHz with a 10-hour start, a start
// with milliseconds), the merge order with the VIP's own markers, a VIP
// without a marker list, chunks outside the list copied byte for byte,
// name fields, the source chosen as the target, an unwritable folder, and
// the command's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/edl/cmx_write.h"
#include "formats/edl/csv_export.h"
#include "formats/edl/vip_chunks.h"
#include "formats/edl/vip_markers_write.h"
#include "formats/edl/vip_read.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "model/byte_source.h"
#include "support/file_size_limit.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "vip_builder.h"

using namespace model;
using testing_support::VipBuilder;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class VipMarkers : public ::testing::Test {
 protected:
  void SetUp() override {
    set_media_files(&no_files);
    RESET_VARIABLEN();
    ANFANG_FEHLERLISTE = nullptr;
    LOGMESSAGES.clear();
    DUMMYST = "/nonexistent/DUMMY.WAV";
    SAMPLERATE = 48000;
    FRAMERATE = 25;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    set_media_files(nullptr);
  }
  static MARKERZEIGER add_marker(int64_t pos, const std::string& name) {
    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    m->POSITION = pos;
    m->NAME = name;
    m->TYP = "Marker";
    return m;
  }
  // Reads a VIP into a fresh session: its markers (position + OFFSET, name).
  static std::vector<std::pair<int64_t, std::string>> reload(const std::string& bytes) {
    RESET_VARIABLEN();
    EXPECT_TRUE(edl::READ_VIP(bytes, false));
    std::vector<std::pair<int64_t, std::string>> v;
    for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) v.emplace_back(m->POSITION + OFFSET, m->NAME);
    return v;
  }
  // The chunks of the copy's marker list, as (id, position) pairs.
  static std::vector<std::pair<std::string, uint32_t>> marker_list(const std::string& bytes) {
    edl::VipFile f(bytes);
    edl::VipChunk l = f.find_list(12, "crss");
    std::vector<std::pair<std::string, uint32_t>> v;
    for (uint64_t p = l.data + 4; l.ok && p < l.end;) {
      edl::VipChunk c = f.chunk_at(p, l.end);
      if (!c.ok) break;
      v.emplace_back(c.id, f.u32(c, 0));
      p = f.after_padded(c, l.end);
    }
    return v;
  }
  // Runs the command with the given source and target.
  frame::Outcome run(const std::string& source, const std::string& target) {
    ui.open_files.push_back(std::vector<std::string>{source});
    ui.save_files.push_back(target);
    return edl::MARKER_TO_VIP();
  }

  MemoryMediaFiles no_files;
  testing_support::RecordingUi ui;
  testing_support::TempDir dir;
};

TEST_F(VipMarkers, MarkersLandOnTheirSamples) {
  struct Case {
    int32_t rate;
    uint32_t start_ms;
  } cases[] = {{44100, 36000000}, {96000, 36000000}, {48000, 36000480}, {48000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    SetUp();
    VipBuilder b;
    b.samplerate = c.rate;
    b.start_rate = c.rate;
    b.start_ms = c.start_ms;
    const std::string src = dir.write("src.vip", b.bytes());
    // The session is the VIP itself: its start becomes OFFSET.
    ASSERT_TRUE(edl::READ_VIP(b.bytes(), false));
    const std::vector<int64_t> at = {0, 1, 123457, static_cast<int64_t>(c.rate) * 3600 * 3};
    for (int64_t p : at) add_marker(p, "m" + std::to_string(p));
    ASSERT_EQ(run(src, dir.file("out.vip")), frame::Outcome::Done);
    auto got = reload(slurp(dir.file("out.vip")));
    ASSERT_EQ(got.size(), at.size());
    const std::vector<int64_t>& want = at;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].first, want[i] + OFFSET);
      EXPECT_EQ(got[i].second, "m" + std::to_string(want[i]));
    }
    EXPECT_TRUE(LOGMESSAGES.empty());
  }
}

TEST_F(VipMarkers, MergeOrderAndOtherChunksKept) {
  VipBuilder b;
  b.markers = std::vector<VipBuilder::Marker>{{100, 0, "", "old100"}, {300, 0, "", "old300"}};
  b.marker_list_extra = VipBuilder::chunk("note", "abcde");  // another id inside the list
  b.before_lists = VipBuilder::chunk("odd1", "xyz");          // odd-sized, with its pad byte
  b.tail = VipBuilder::chunk("tail", "123");
  const std::string source = b.bytes();
  add_marker(200, "new200");
  add_marker(300, "new300");
  const std::string out = edl::VIP_WITH_MARKERS(source, 0);
  const std::vector<std::pair<std::string, uint32_t>> want = {
      {"crsr", 100}, {"crsr", 200}, {"crsr", 300}, {"crsr", 300}, {"note", 0x64636261}};
  EXPECT_EQ(marker_list(out), want);
  auto got = reload(out);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[2].second, "new300");
  EXPECT_EQ(got[3].second, "old300");

  // Everything outside the marker list is the source's, byte for byte.
  edl::VipFile fs(source), fo(out);
  const edl::VipChunk ls = fs.find_list(12, "crss"), lo = fo.find_list(12, "crss");
  ASSERT_TRUE(ls.ok && lo.ok);
  EXPECT_EQ(out.substr(8, lo.start - 8), source.substr(8, ls.start - 8));
  EXPECT_EQ(out.substr(fo.after_padded(lo, out.size())), source.substr(fs.after_padded(ls, source.size())));
  // The sizes add up.
  EXPECT_EQ(out.size() - 8, static_cast<std::size_t>(static_cast<uint8_t>(out[4]) | static_cast<uint8_t>(out[5]) << 8 |
                                                      static_cast<uint8_t>(out[6]) << 16 |
                                                      static_cast<uint32_t>(static_cast<uint8_t>(out[7])) << 24));
}

TEST_F(VipMarkers, WithoutMarkerListTheListIsAppended) {
  for (bool odd_tail : {false, true}) {
    SetUp();
    VipBuilder b;
    b.markers.reset();
    if (odd_tail) b.tail = VipBuilder::chunk("last", "abc", false);  // ends on an odd byte
    const std::string source = b.bytes();
    add_marker(5, "five");
    const std::string out = edl::VIP_WITH_MARKERS(source, 0);
    EXPECT_EQ(out.substr(8, source.size() - 8), source.substr(8));
    auto got = reload(out);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, 5);
  }
}

TEST_F(VipMarkers, NameFields) {
  const std::string s200(200, 'n');
  const std::string utf = std::string(28, 'a') + "\xC3\xA9" + "z";  // "é" across the 29th byte
  // A Latin-1 name of degree signs and fractions (bytes 0xB0, 0xBD): each byte
  // is a character of its own, so the field keeps all 29 of them.
  const std::string latin1 = std::string(20, '\xB0') + std::string(20, '\xBD');
  struct Case {
    std::string name;
    std::string first;   // the 29-byte field without its zero bytes
    std::string second;  // the 156-byte field without its zero bytes
  } cases[] = {{"Intro", "Intro", "Intro"},
               {std::string(29, 'x'), std::string(29, 'x'), std::string(29, 'x')},
               {std::string(40, 'y'), std::string(29, 'y'), std::string(40, 'y')},
               {std::string(156, 'w'), std::string(29, 'w'), std::string(156, 'w')},
               {s200, s200.substr(0, 29), s200.substr(0, 156)},
               {utf, std::string(28, 'a'), utf},
               {latin1, latin1.substr(0, 29), latin1},
               {"", "Empty Marker", "Empty Marker"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    SetUp();
    VipBuilder b;
    MARKERZEIGER m = add_marker(7, c.name);
    const std::string out = edl::VIP_WITH_MARKERS(b.bytes(), 0);
    const std::size_t at = out.find("crsr");
    ASSERT_NE(at, std::string::npos);
    const std::string chunk = out.substr(at, 240);
    ASSERT_EQ(chunk.size(), 240u);
    EXPECT_EQ(chunk.substr(4, 4), std::string("\xE8\0\0\0", 4));
    std::string f1 = chunk.substr(20, 29), f2 = chunk.substr(84, 156);
    EXPECT_EQ(f1.substr(0, f1.find('\0')), c.first);
    EXPECT_EQ(f2.substr(0, f2.find('\0')), c.second);
    EXPECT_EQ(chunk.substr(49, 35), std::string(35, '\0'));
    EXPECT_EQ(m->NAME, c.name.empty() ? "Empty Marker" : c.name);
  }
}

TEST_F(VipMarkers, MarkersOutsideTheFieldAreClampedAndCollected) {
  VipBuilder b;
  add_marker(10, "before");
  add_marker(INT64_C(1) << 33, "far");
  const std::string out = edl::VIP_WITH_MARKERS(b.bytes(), 1000);
  const std::vector<std::pair<std::string, uint32_t>> want = {{"crsr", 0}, {"crsr", 0xFFFFFFFFu}};
  EXPECT_EQ(marker_list(out), want);
  ASSERT_EQ(LOGMESSAGES.size(), 2u);
  EXPECT_EQ(LOGMESSAGES[0], "Export: marker out of range: before");
  EXPECT_EQ(LOGMESSAGES[1], "Export: marker out of range: far");
}

TEST_F(VipMarkers, SourceChosenAsTarget) {
  VipBuilder b;
  b.markers = std::vector<VipBuilder::Marker>{{100, 0, "", "old"}};
  const std::string path = dir.write("same.vip", b.bytes());
  add_marker(50, "new");
  ASSERT_EQ(run(path, path), frame::Outcome::Done);
  auto got = reload(slurp(path));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].second, "new");
  EXPECT_EQ(got[1].second, "old");
  // No temporary file is left beside it.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(VipMarkers, UnwritableFolder) {
  VipBuilder b;
  const std::string src = dir.write("src.vip", b.bytes());
  // A "folder" that is a file takes no file, whoever runs the test.
  const std::string not_a_folder = dir.write("plain", "x");
  const std::string target = not_a_folder + "/out.vip";
  add_marker(1, "m");
  EXPECT_EQ(run(src, target), frame::Outcome::Failed);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().text, "cannot write " + target + ": Not a directory");
  EXPECT_EQ(ui.boxes.back().caption, "ERROR");
  EXPECT_EQ(slurp(src), b.bytes());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
  // A write that fails on the way (a file size limit) is told as what it
  // is, not as a full drive.
  const std::string out = dir.file("out.vip");
  ui.boxes.clear();
  EXPECT_TRUE(testing_support::RUN_WITH_FILE_SIZE_LIMIT(16, [&] {
    EXPECT_EQ(run(src, out), frame::Outcome::Failed);
    EXPECT_FALSE(ui.boxes.empty());
    if (ui.boxes.empty()) return false;
    EXPECT_EQ(ui.boxes.back().text, "cannot write " + out + ": File too large");
    return !::testing::Test::HasFailure();
  }));
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(VipMarkers, CommandChecksAndDialogs) {
  struct Case {
    int32_t rate, fps;
    bool markers;
    const char* text;
  } cases[] = {{0, 25, true, "force samplerate!"},
               {48000, 0, true, "force framerate!"},
               {48000, 25, false, "No markers in Project! Can not export marker!"}};
  for (const Case& c : cases) {
    SetUp();
    ui.boxes.clear();
    SAMPLERATE = c.rate;
    FRAMERATE = c.fps;
    if (c.markers) add_marker(1, "m");
    EXPECT_EQ(edl::MARKER_TO_VIP(), frame::Outcome::Refused);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, c.text);
  }

  SetUp();
  add_marker(1, "m");
  VipBuilder b;
  b.samplerate = 44100;
  const std::string src = dir.write("rate.vip", b.bytes());
  // The other rate is asked about; No writes nothing.
  ui.answers.push_back(Answer::No);
  EXPECT_EQ(run(src, dir.file("no.vip")), frame::Outcome::Failed);
  EXPECT_FALSE(std::filesystem::exists(dir.file("no.vip")));
  EXPECT_EQ(ui.boxes.back().text, "Different samplerate!\r\n\nDo you wish to continue really?");
  EXPECT_EQ(ui.panel0.back(), "no marker exported.");
  // The save dialog proposes a free name beside the source.
  ASSERT_FALSE(ui.save_requests.empty());
  EXPECT_EQ(ui.save_requests.back().file_name, "rate#1.vip");
  EXPECT_EQ(ui.save_requests.back().title, "Save as samplitude VIP");
  EXPECT_EQ(ui.option_requests.back().save_status, "1 locators");
  EXPECT_EQ(ui.option_requests.back().caption, "Set options to export marker to Samplitude VIPs");
}

// Every export leaves the session its name: a save after it proposes its
// free name beside the loaded list and makes its project there, not after
// the export's file (Marker to VIP took the chosen VIP for the session).
TEST_F(VipMarkers, SavesAfterAnExportAreNamedAfterTheSession) {
  set_media_files(nullptr);
  std::filesystem::create_directories(dir.file("reel"));
  std::filesystem::create_directories(dir.file("vips"));
  const std::string wav = dir.file("reel/take.wav");
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", wav, "synth", "2", "sine", "440"}))
      << "sox is needed";
  testing_support::Adl a;
  a.tracks = {"Dialog"};
  a.sources = {testing_support::Adl::source(1, "URL:file://localhost" + wav)};
  a.events = {testing_support::Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000")};
  a.markers = {"00.00.00.10/0000   \"cut\"", "00.00.00.20/0000   \"\""};
  const std::string list = dir.write("reel/reel 4.adl", a.text());
  VipBuilder b;
  const std::string vip = dir.write("vips/editor.vip", b.bytes());
  struct Export {
    const char* name;
    std::function<frame::Outcome()> run;
    std::string target;
  };
  const Export exports[] = {
      {"Marker to VIP", edl::MARKER_TO_VIP, dir.file("vips/marked.vip")},
      {"Marker to CSV", edl::EXPORT_MARKER_CSV, dir.file("vips/markers.csv")},
      {"Edits to CSV", edl::EXPORT_EDITS_CSV, dir.file("vips/edits.csv")},
      {"Cycle Marker to CMX", edl::EXPORT_CYCLEMARKER_CMX, dir.file("vips/cycles.edl")},
  };
  for (const Export& e : exports) {
    SCOPED_TRACE(e.name);
    SetUp();
    set_media_files(nullptr);
    model::FileSource src(list);
    ASSERT_TRUE(edl::READ_AES31(src, false));
    QUELLDATEINAME = list;
    QUELLPFAD = dir.file("reel");
    ANF_MARK_ZEIGER->TYP = "Cycle Marker";
    ANF_MARK_ZEIGER->LENGTH = 4800;
    ui.open_files.clear();
    ui.open_files.push_back(std::vector<std::string>{vip});
    ui.save_files.push_back(e.target);
    ASSERT_EQ(e.run(), frame::Outcome::Done);
    ASSERT_TRUE(std::filesystem::exists(e.target));
    EXPECT_EQ(QUELLDATEINAME, list);

    ui.save_requests.clear();
    ui.save_files.clear();
    ui.save_files.push_back(dir.file("reel/reel 4#1.adl"));
    ASSERT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
    ASSERT_EQ(ui.save_requests.size(), 1u);
    EXPECT_EQ(ui.save_requests[0].file_name, "reel 4#1");
    EXPECT_EQ(std::filesystem::path(ui.save_requests[0].initial_dir), std::filesystem::path(dir.file("reel/")));
    EXPECT_EQ(QUELLDATEINAME, list);
    std::filesystem::remove(dir.file("reel/reel 4#1.adl"));
  }
  set_media_files(&no_files);
}

// A source that is no VIP: one box says so, nothing is written, and panel 0
// no longer says the copy is being made. Other RIFF forms too: a WAV made
// by sox, a RIFF "SEKD" file of another kind.
TEST_F(VipMarkers, SourceThatIsNoVipIsToldInABox) {
  const std::string wav = dir.file("take.wav");
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", wav, "synth", "0.1", "sine", "440"}));
  VipBuilder b;
  std::string other_form = b.bytes();
  other_form.replace(12, 4, "SEDL");
  const std::string sources[] = {dir.write("plain.vip", "not a vip at all"), wav,
                                 dir.write("other.vip", other_form), dir.write("short.vip", "RIFF")};
  for (const std::string& src : sources) {
    SCOPED_TRACE(src);
    SetUp();
    add_marker(1, "m");
    ui.boxes.clear();
    ui.panel0.clear();
    EXPECT_EQ(run(src, dir.file("x.vip")), frame::Outcome::Failed);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, src + "\r\nis not a Sequoia/Samplitude VIP!\r\n\nNo marker is exported.");
    EXPECT_EQ(ui.boxes[0].caption, "ERROR");
    EXPECT_EQ(ui.boxes[0].kind, MsgKind::Error);
    ASSERT_FALSE(ui.panel0.empty());
    EXPECT_EQ(ui.panel0.back(), "not a Samplitude VIP: " + src);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.vip")));
  }
}

TEST_F(VipMarkers, DamagedSourcesCopyWithoutFault) {
  VipBuilder b;
  b.files = {"/Volumes/A/a.wav"};
  b.markers = std::vector<VipBuilder::Marker>{{100, 0, "", "old"}, {300, 0, "", "later"}};
  b.marker_list_extra = VipBuilder::chunk("note", "abc");
  b.tail = VipBuilder::chunk("tail", "12345");
  const std::string full = b.bytes();
  add_marker(200, "new");
  const std::size_t list_at = full.find("crss") - 8;
  for (std::size_t n = 12; n <= full.size(); ++n) {
    const std::string out = edl::VIP_WITH_MARKERS(full.substr(0, n), 0);
    // The chunks before the list stay as they were, cut or not.
    const std::size_t kept = std::min(n, list_at);
    ASSERT_EQ(out.substr(12, kept - 12), full.substr(12, kept - 12)) << n;
  }
  for (std::size_t at = 12; at + 8 <= full.size(); ++at) {
    for (uint32_t size : {0u, 1u, 3u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
      std::string bytes = full;
      VipBuilder::put_u32(bytes, at, size);
      const std::string out = edl::VIP_WITH_MARKERS(bytes, 0);
      ASSERT_GE(out.size(), 12u + 240u) << at;
    }
  }
}

}  // namespace
