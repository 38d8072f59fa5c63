// One session through several formats: AES31 -> CMX -> AES31 and
// CMX -> Vegas -> CMX, each step through our own writers and readers; and
// a list as picture editors write it through every writer and back.
// What survives by design: the track order, every clip's timeline and
// source positions and its fade lengths (whole frames). What does not: CMX
// keeps neither clip gains nor fade curves nor file paths (reels are
// save-list numbers), Vegas keeps no markers, so those are not compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "cmx_lists.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/edl/cmx_read.h"
#include "formats/edl/cmx_write.h"
#include "formats/edl/opentl_read.h"
#include "formats/edl/opentl_write.h"
#include "formats/edl/samplitude_read.h"
#include "formats/edl/samplitude_write.h"
#include "formats/edl/vegas.h"
#include "model/byte_source.h"
#include "model/clock.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/timecode.h"
#include "session_build.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::BuildClip;
using testing_support::BuildTrack;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

constexpr int64_t kSec = 48000;
constexpr int64_t kFrame = 1920;

// track number, PLAYIN, PLAYOUT, RECIN, FADEIN, FADEOUT
using ClipKey = std::tuple<int, int64_t, int64_t, int64_t, int32_t, int32_t>;

std::vector<ClipKey> surviving() {
  std::vector<ClipKey> v;
  int n = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT, ++n)
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
      v.emplace_back(n, c->PLAYIN, c->PLAYOUT, c->RECIN, c->FADEIN, c->FADEOUT);
  return v;
}

// ---- a list as picture editors write it -------------------------------------------

// Every source out one frame past its record length, dissolves as pairs,
// fades to black, three channels, two hundred events.
constexpr int64_t kHour = 3600 * kSec;

// One clip as the list means it.
struct Placed {
  int64_t in, out, src_in;
  int32_t fadein, fadeout;
  bool operator==(const Placed&) const = default;
  bool operator<(const Placed& o) const { return std::tie(in, out, src_in) < std::tie(o.in, o.out, o.src_in); }
};
using Session = std::vector<std::vector<Placed>>;  // per track, in start order

std::string tc(int64_t samples) { return WANDEL_SAMPLESTOTC_AT(false, samples, kSec, 25); }

// The list and the clips it must give, per channel (V, A, A2).
struct PictureList {
  std::string text;
  Session want;
  int events = 0;
};

PictureList picture_editor_list() {
  const char* const channels[] = {"V", "A", "A2"};
  struct Item {
    int64_t at;
    int channel;
    std::vector<std::string> lines;  // without the event number
  };
  std::vector<Item> items;
  PictureList out;
  out.want.resize(3);
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int ch = 0; ch < 3; ++ch) {
    const std::string c = channels[ch];
    auto line = [&c](const std::string& reel, const std::string& tr, int64_t s1, int64_t s2, int64_t r1, int64_t r2) {
      std::string r = reel;
      r.resize(8, ' ');
      std::string ch_text = c;
      ch_text.resize(6, ' ');
      return r + " " + ch_text + tr + tc(s1) + " " + tc(s2) + " " + tc(r1) + " " + tc(r2);
    };
    int64_t pos = kHour;
    bool open = false;  // a clip ends at pos
    std::string last_reel;
    int64_t last_src_out = 0;
    for (int i = 0; i < 67 - (ch == 2 ? 1 : 0); ++i) {
      const std::string reel = "R" + std::to_string(ch) + std::to_string(next(9));
      const int64_t len = (25 + next(100)) * kFrame;
      const int64_t src = (next(600) + 10) * kFrame;
      const uint32_t kind = open ? next(10) : 9;
      Item item{pos, ch, {}};
      if (open && kind < 2) {
        // A dissolve of ten frames into the next clip.
        const int64_t d = 10 * kFrame;
        item.lines = {line(last_reel, "C        ", last_src_out, last_src_out, pos, pos),
                      line(reel, "D    010  ", src, src + len + kFrame, pos, pos + len)};
        Placed& prev = out.want[ch].back();
        prev.out += d;
        prev.fadeout = static_cast<int32_t>(d);
        out.want[ch].push_back({pos, pos + len, src, static_cast<int32_t>(d), 0});
        pos += len;
      } else if (open && kind < 4) {
        // A fade to black of fifteen frames, then a gap.
        const int64_t d = 15 * kFrame;
        item.lines = {line(last_reel, "C        ", last_src_out, last_src_out, pos, pos),
                      line("BL", "D    015  ", 0, d + kFrame, pos, pos + d)};
        Placed& prev = out.want[ch].back();
        prev.out += d;
        prev.fadeout = static_cast<int32_t>(d);
        pos += d + (1 + next(50)) * kFrame;
        open = false;
        items.push_back(item);
        continue;
      } else if (!open && next(2) == 0) {
        // A fade in from black of twelve frames.
        const int64_t d = 12 * kFrame;
        item.lines = {line("BL", "C        ", 0, 0, pos, pos), line(reel, "D    012  ", src, src + len + kFrame, pos, pos + len)};
        out.want[ch].push_back({pos, pos + len, src, static_cast<int32_t>(d), 0});
        pos += len;
      } else {
        // A cut whose source runs one frame past its record side.
        item.lines = {line(reel, "C        ", src, src + len + kFrame, pos, pos + len)};
        out.want[ch].push_back({pos, pos + len, src, 0, 0});
        pos += len;
        if (next(5) == 0) pos += (1 + next(40)) * kFrame;  // and sometimes a gap
      }
      open = out.want[ch].back().out == pos;
      last_reel = reel;
      last_src_out = src + len;
      items.push_back(item);
    }
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.at < b.at; });
  std::vector<std::string> lines = {"TITLE: Picture cut 12", "FCM: NON-DROP FRAME", ""};
  int n = 0;
  for (const Item& item : items) {
    ++n;
    std::string num = std::to_string(n);
    num.insert(0, 6 - num.size(), '0');
    for (const auto& l : item.lines) lines.push_back(num + "  " + l);
    if (n % 3 == 0) lines.push_back("* FROM CLIP NAME:  clip " + num + ".mov");
  }
  out.events = n;
  out.text = testing_support::CmxLines(lines);
  return out;
}

// The session's clips per track in start order.
// pictures: with the picture clips (a list's "V" events), which a format
// without picture tracks leaves out.
// The clips of every track; a format without picture tracks gives the
// picture clips back as cut points on the placeholder, from its start
// (pictures false).
Session placed_now(bool pictures = true) {
  Session s;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    s.emplace_back();
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      const int64_t src_in = pictures || c->TYP != "VIDEO" ? c->RECIN : 0;
      s.back().push_back({c->PLAYIN, c->PLAYOUT, src_in, c->FADEIN, c->FADEOUT});
    }
    std::stable_sort(s.back().begin(), s.back().end());
  }
  return s;
}

// Clips of one track meet, leave a gap or overlap by exactly a crossfade.
void expect_no_overlap_but_fades(const Session& s) {
  for (std::size_t t = 0; t < s.size(); ++t)
    for (std::size_t i = 1; i < s[t].size(); ++i) {
      const Placed& a = s[t][i - 1];
      const Placed& b = s[t][i];
      if (b.in >= a.out) continue;
      EXPECT_TRUE(a.fadeout > 0 && b.fadein == a.fadeout && a.out - b.in == a.fadeout)
          << "track " << t << ": " << tc(a.in) << "-" << tc(a.out) << " overlaps " << tc(b.in) << "-" << tc(b.out);
    }
}

class CrossFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh();
    SET_FIXED_CLOCK(true);
    EXPORT_ONLY_USED_FILES = false;
    AUTOFADE = false;
    MARKERTOCLIP = false;
    EDIT_CLEAR = false;
    CMX_SET_USESOURCETABLE = false;
    CMX_SAVE_USE_FILENAMES = false;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    SET_FIXED_CLOCK(false);
    EXPORT_ONLY_USED_FILES = true;
    AUTOFADE = true;
    MARKERTOCLIP = true;
    CMX_SAVE_WITH_BWFTC = false;
    CMX_SET_MARKER = true;
  }
  // The CMX load options of a picture editor's list: the source-time
  // option at its default, no markers, every video edit a clip.
  static void picture_options() {
    CMX_SET_MARKER = false;
    CMX_SET_AUDIOCLIP = true;
    CMX_SET_ORIGIN_AUDIO = true;
    CMX_USECLIPNAMESASFILENAMES = false;
    CMX_SOURCETC_IS_BWFTC = false;
    CMX_SAVE_WITH_BWFTC = true;
    CMX_SAVE_REMOVE_OVERLAPS = false;
    SAVE_AS_VERSION15 = false;
    OPENTL_USETRACKEXTENSION = false;
  }
  void fresh() {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    PROJECT_BITRATE = 24;
    SOURCEEDLNAME = "Cross";
    QUELLDATEINAME = dir.file("cross.edl");
    DUMMYST = "/nonexistent/DUMMY.WAV";
  }
  void build() {
    TRACKZEIGER a = BuildTrack("A");
    TRACKZEIGER b = BuildTrack("B");
    EVENTZEIGER c1 = BuildClip(a, dir.file("one.wav"), kSec, 4 * kSec, 0, "c1");
    c1->FADEIN = static_cast<int32_t>(10 * kFrame);
    c1->FADEOUT = static_cast<int32_t>(5 * kFrame);
    BuildClip(a, dir.file("two.wav"), 6 * kSec, 8 * kSec, 2 * kSec, "c2");
    EVENTZEIGER c3 = BuildClip(b, dir.file("one.wav"), 2 * kSec, 7 * kSec, 10 * kSec, "c3");
    c3->FADEOUT = static_cast<int32_t>(25 * kFrame);
    PROJENDE = 8 * kSec;
  }
  // Saves with save, reads the file back with read into a fresh session.
  template <class Save, class Read>
  void through(const std::string& name, Save save, Read read) {
    // The CMX save checks "Export only used files" again when it is done;
    // the media here are offline and must stay in the list.
    EXPORT_ONLY_USED_FILES = false;
    ui.save_files.push_back(dir.file(name));
    ui.answers = {Answer::Yes, Answer::Yes, Answer::Yes};
    ASSERT_EQ(save(), frame::Outcome::Done) << name;
    const std::string text = testing_support::ReadFile(dir.file(name));
    fresh();
    MemorySource s(text);
    ASSERT_TRUE(read(s, text)) << name;
  }

  TempDir dir;
  RecordingUi ui;
};

TEST_F(CrossFormat, Aes31ToCmxToAes31) {
  build();
  auto aes_read = [](ByteSource& s, const std::string&) { return edl::READ_AES31(s, false); };
  auto cmx_read = [](ByteSource&, const std::string& t) { return edl::READ_CMX(t, false); };
  through("a1.adl", edl::SAVE_AES31, aes_read);
  const auto first = surviving();
  ASSERT_EQ(first.size(), 3u);
  through("c.edl", edl::SAVE_CMX, cmx_read);
  through("a2.adl", edl::SAVE_AES31, aes_read);
  EXPECT_EQ(surviving(), first);
}

TEST_F(CrossFormat, CmxToVegasToCmx) {
  build();
  auto cmx_read = [](ByteSource&, const std::string& t) { return edl::READ_CMX(t, false); };
  auto vegas_read = [](ByteSource& s, const std::string&) { return edl::READ_VEGAS(s); };
  through("c1.edl", edl::SAVE_CMX, cmx_read);
  const auto first = surviving();
  ASSERT_EQ(first.size(), 3u);
  through("v.txt", edl::SAVE_VEGAS, vegas_read);
  EXPECT_EQ(surviving(), first);
  through("c2.edl", edl::SAVE_CMX, cmx_read);
  EXPECT_EQ(surviving(), first);
}

TEST_F(CrossFormat, PictureEditorListLoadsWhereTheRecordSideSaysAndFadesOnlyOverlap) {
  const PictureList list = picture_editor_list();
  ASSERT_EQ(list.events, 200);
  picture_options();
  ASSERT_TRUE(edl::READ_CMX(list.text, false));
  const Session got = placed_now();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got, list.want);
  expect_no_overlap_but_fades(got);
  EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "Track 1 V");
}

// Every writer, and back through our reader of its format: the same clips
// in the same places (CMX within a frame), with every clip there, the
// picture clips as cut points where the format has no picture tracks.
TEST_F(CrossFormat, PictureEditorListKeepsEveryClipInPlaceThroughEveryWriter) {
  const PictureList list = picture_editor_list();
  picture_options();
  auto cmx = [](ByteSource&, const std::string& t) { return edl::READ_CMX(t, false); };
  auto aes = [](ByteSource& s, const std::string&) { return edl::READ_AES31(s, false); };
  auto samp = [](ByteSource& s, const std::string&) { return edl::READ_SAMPLITUDE_EDL(s, false); };
  auto vegas = [](ByteSource& s, const std::string&) { return edl::READ_VEGAS(s); };
  // The track files lie beside the project.
  auto opentl = [this](ByteSource& s, const std::string&) {
    QUELLDATEINAME = dir.file("out.tl");
    QUELLPFAD = dir.path();
    return edl::READ_OPENTL(s, false);
  };
  struct Way {
    const char* file;
    frame::Outcome (*save)();
    std::function<bool(ByteSource&, const std::string&)> read;
    int64_t within;
    bool pictures = true;  // the format has picture tracks
  };
  const std::vector<Way> ways = {
      {"out.adl", edl::SAVE_AES31, aes, 0, false},  {"out.edl", edl::SAVE_SAMPLITUDE_EDL, samp, 0},
      {"out.txt", edl::SAVE_VEGAS, vegas, 0},       {"out.tl", edl::SAVE_OPENTL, opentl, 0, false},
      {"out_cmx.edl", edl::SAVE_CMX, cmx, kFrame},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.file);
    fresh();
    ASSERT_TRUE(edl::READ_CMX(list.text, false));
    const Session before = placed_now(w.pictures);
    through(w.file, w.save, w.read);
    if (HasFatalFailure()) return;
    const Session after = placed_now();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t t = 0; t < before.size(); ++t) {
      ASSERT_EQ(after[t].size(), before[t].size()) << "track " << t;
      for (std::size_t i = 0; i < before[t].size(); ++i) {
        const Placed& a = before[t][i];
        const Placed& b = after[t][i];
        EXPECT_NEAR(b.in, a.in, w.within) << t << "/" << i;
        EXPECT_NEAR(b.out, a.out, w.within) << t << "/" << i;
        EXPECT_NEAR(b.src_in, a.src_in, w.within) << t << "/" << i;
        EXPECT_EQ(b.fadein, a.fadein) << t << "/" << i;
        EXPECT_EQ(b.fadeout, a.fadeout) << t << "/" << i;
      }
    }
    expect_no_overlap_but_fades(after);
  }
}

}  // namespace
