// The automatic fades of a save's written tracks: a clip asked alone
// between its neighbours (handles, file ends, the clip after it), two
// clips at a cut or across a gap in either order, whole tracks reckoned
// by hand, and the save list each run reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "formats/frame/auto_fades.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "support/case_name.h"
#include "support/recording_ui.h"

using namespace model;

namespace {

using testing_support::CASE_NAME;

class FadeRun : public ::testing::Test {
 protected:
  void SetUp() override { RESET_VARIABLEN(); }
  void TearDown() override { RESET_VARIABLEN(); }

  static TRACKZEIGER track(const std::string& name) {
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    t->NAME = name;
    t->TYP = "AUDIO";
    return t;
  }
  static EVENTZEIGER clip(TRACKZEIGER t, const std::string& name, int64_t in, int64_t out) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->NAME = name;
    c->PLAYIN = in;
    c->PLAYOUT = out;
    return c;
  }
  static SAVEZEIGER file(SAVEZEIGER& head, int64_t id, const std::string& path) {
    SAVEZEIGER s = nullptr;
    APPENDAUDIOFILE(head, s);
    s->FILE->PFAD = s->FILE->ORIGPFAD = path;
    s->ID = s->ORIGID = id;
    s->PFAD = path;
    return s;
  }

  testing_support::RecordingUi ui;
};

// ---------------------------------------------------------------------------
// A clip between the neighbours of its list (10 ms at 48 kHz: f = 480,
// h = 240), each call a run of its own

void fade_in_its_list(EVENTZEIGER c) {
  frame::AutoFades().along({c->PREV, c, c->NEXT}, [c](EVENTZEIGER x) { return x == c; });
}

struct FadeCase {
  const char* what;
  int64_t recin, playin, recout;
  int64_t file_length;  // 0: the clip's file is not in the save list
  int64_t next_recin;   // -1: no next clip
  // expected
  int64_t recin2, playin2, recout2;
  int32_t fadein, fadeout;
};
void PrintTo(const FadeCase& k, std::ostream* os) { *os << k.what; }

// The automatic fades on: 10 ms at 48 kHz, strength 100.
class AutoFadeOn : public FadeRun {
 protected:
  void SetUp() override {
    FadeRun::SetUp();
    SAMPLERATE = 48000;
    AUTOFADE = true;
    AUTOFADETIME = 10;
    AUTOFADEKURVE = 100;
  }
};

class AutoFade : public AutoFadeOn, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(AutoFade, AddsFadesWhereTheSourceHasRoom) {
  const FadeCase& k = GetParam();
  if (k.file_length != 0) {
    SAVEZEIGER s = file(ANF_SAVE_ZEIGER, 1, "/Volumes/A/a.wav");
    s->LENGTH = k.file_length;
  }
  TRACKZEIGER t = track("T");
  EVENTZEIGER c = clip(t, "c", k.playin, k.playin + (k.recout - k.recin));
  c->DATEIID = 1;
  c->RECIN = k.recin;
  c->RECOUT = k.recout;
  if (k.next_recin >= 0) {
    EVENTZEIGER n = clip(t, "n", c->PLAYOUT, c->PLAYOUT + 1000);
    n->RECIN = k.next_recin;
  }
  const int64_t playout = c->PLAYOUT;

  fade_in_its_list(c);

  EXPECT_EQ(c->RECIN, k.recin2);
  EXPECT_EQ(c->PLAYIN, k.playin2);
  EXPECT_EQ(c->RECOUT, k.recout2);
  EXPECT_EQ(c->FADEIN, k.fadein);
  EXPECT_EQ(c->FADEOUT, k.fadeout);
  EXPECT_EQ(c->PLAYOUT, playout + (k.fadeout != 0 ? 240 : 0));
  // The clip moves in the source exactly as on the timeline.
  EXPECT_EQ(c->PLAYIN - k.playin, c->RECIN - k.recin);
  if (k.fadein != 0) {
    EXPECT_EQ(c->FADEINSTAERKE, 100);
  }
  if (k.fadeout != 0) {
    EXPECT_EQ(c->FADEOUTSTAERKE, 100);
  }

  // A second call changes nothing more.
  const eventliste once = *c;
  fade_in_its_list(c);
  EXPECT_EQ(c->RECIN, once.RECIN);
  EXPECT_EQ(c->PLAYIN, once.PLAYIN);
  EXPECT_EQ(c->RECOUT, once.RECOUT);
  EXPECT_EQ(c->PLAYOUT, once.PLAYOUT);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoFade,
    ::testing::Values(
        FadeCase{"handles both sides", 1000, 5000, 50000, 100000, -1, 760, 4760, 50240, 480, 480},
        FadeCase{"no handle before", 240, 5000, 50000, 100000, -1, 240, 5000, 50240, 0, 480},
        FadeCase{"one sample of handle", 241, 5000, 50000, 100000, -1, 1, 4760, 50240, 480, 480},
        // Half a fade before it would take it past the session's start:
        // the fade lies within the clip.
        FadeCase{"starts near zero", 1000, 239, 50000, 100000, -1, 1000, 239, 50240, 480, 480},
        FadeCase{"starts at half the fade", 1000, 240, 50000, 100000, -1, 760, 0, 50240, 480, 480},
        FadeCase{"file ends in the fade", 1000, 5000, 50000, 50240, -1, 760, 4760, 50000, 480, 0},
        FadeCase{"file one sample longer", 1000, 5000, 50000, 50241, -1, 760, 4760, 50240, 480,
                 480},
        FadeCase{"file not in the save list", 1000, 5000, 50000, 0, -1, 760, 4760, 50240, 480,
                 480},
        FadeCase{"next clip without handle", 1000, 5000, 50000, 100000, 240, 760, 4760, 50000, 480,
                 0},
        FadeCase{"next clip with handle", 1000, 5000, 50000, 100000, 241, 760, 4760, 50240, 480,
                 480}),
    [](const auto& info) { return CASE_NAME(info.param.what); });

TEST_F(FadeRun, OffOrFadesSetChangesNothing) {
  SAMPLERATE = 48000;
  AUTOFADETIME = 10;
  EVENTZEIGER c = clip(track("T"), "c", 5000, 6000);
  c->RECIN = 1000;
  c->RECOUT = 2000;
  AUTOFADE = false;
  fade_in_its_list(c);
  EXPECT_EQ(c->FADEIN, 0);
  EXPECT_EQ(c->PLAYIN, 5000);

  AUTOFADE = true;
  c->FADEIN = 100;
  c->FADEOUT = 100;
  fade_in_its_list(c);
  EXPECT_EQ(c->RECIN, 1000);
  EXPECT_EQ(c->RECOUT, 2000);
  EXPECT_EQ(c->FADEIN, 100);
}

// A clip too short for both its fades widened: the fade-in takes its half
// a fade of handle, the fade-out the length the clip holds beside it.
TEST_F(AutoFadeOn, AFadeTheClipCannotHoldWholeIsShortenedToIt) {
  file(ANF_SAVE_ZEIGER, 1, "/Volumes/A/a.wav")->LENGTH = 100000;
  EVENTZEIGER c = clip(track("T"), "c", 5000, 5300);
  c->DATEIID = 1;
  c->RECIN = 1000;
  c->RECOUT = 1300;
  fade_in_its_list(c);
  EXPECT_EQ(c->PLAYIN, 4760);
  EXPECT_EQ(c->RECIN, 760);
  EXPECT_EQ(c->FADEIN, 480);
  EXPECT_EQ(c->PLAYOUT, 5300);
  EXPECT_EQ(c->RECOUT, 1300);
  EXPECT_EQ(c->FADEOUT, 540 - 480 - 1);
}

// At a cut the two clips share one crossfade, or the one that may fade
// keeps its own fade within itself; an automatic fade never moves a clip
// onto its neighbour: a neighbour without a handle on its side of the cut,
// or with a fade there already, holds the other clip where it is, a clip
// that starts with another keeps its start, and a clip widens into a gap
// only where the gap holds both halves, else its fade lies within it. Each
// case: clip a, then clip b on the same track; both files 100000 samples
// long.
struct NeighbourCase {
  const char* what;
  int64_t a_in, a_out, a_src, b_in, b_out, b_src;
  int32_t a_fadeout;  // a fade a has already
  // expected
  int64_t a_out2, b_in2;
  int32_t a_fadeout2, b_fadein2;
};
void PrintTo(const NeighbourCase& k, std::ostream* os) { *os << k.what; }

class AutoFadeNeighbours : public AutoFadeOn, public ::testing::WithParamInterface<NeighbourCase> {};

TEST_P(AutoFadeNeighbours, ShareACrossfadeOrKeepTheirPlaces) {
  const NeighbourCase& k = GetParam();
  file(ANF_SAVE_ZEIGER, 1, "/Volumes/A/a.wav")->LENGTH = 100000;
  file(ANF_SAVE_ZEIGER, 2, "/Volumes/A/b.wav")->LENGTH = 100000;
  TRACKZEIGER t = track("T");
  EVENTZEIGER a = clip(t, "a", k.a_in, k.a_out);
  a->DATEIID = 1;
  a->RECIN = k.a_src;
  a->RECOUT = k.a_src + k.a_out - k.a_in;
  a->FADEIN = 100;  // only its end is in question
  a->FADEOUT = k.a_fadeout;
  EVENTZEIGER b = clip(t, "b", k.b_in, k.b_out);
  b->DATEIID = 2;
  b->RECIN = k.b_src;
  b->RECOUT = k.b_src + k.b_out - k.b_in;
  b->FADEOUT = 100;
  // Whichever clip a writer asks for first.
  for (const bool b_first : {false, true}) {
    SCOPED_TRACE(b_first ? "b first" : "a first");
    const eventliste a0 = *a, b0 = *b;
    fade_in_its_list(b_first ? b : a);
    fade_in_its_list(b_first ? a : b);
    EXPECT_EQ(a->PLAYOUT, k.a_out2);
    EXPECT_EQ(a->FADEOUT, k.a_fadeout2);
    EXPECT_EQ(b->PLAYIN, k.b_in2);
    EXPECT_EQ(b->FADEIN, k.b_fadein2);
    // In sync with their sources.
    EXPECT_EQ(a->PLAYOUT - a->RECOUT, k.a_out - (k.a_src + k.a_out - k.a_in));
    EXPECT_EQ(b->PLAYIN - b->RECIN, k.b_in - k.b_src);
    // A second round changes nothing.
    const eventliste a1 = *a, b1 = *b;
    fade_in_its_list(a);
    fade_in_its_list(b);
    EXPECT_EQ(a->PLAYOUT, a1.PLAYOUT);
    EXPECT_EQ(b->PLAYIN, b1.PLAYIN);
    *a = a0;
    *b = b0;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoFadeNeighbours,
    ::testing::Values(
        NeighbourCase{"a cut with handles on both sides", 1000, 50000, 10000, 50000, 90000, 5000, 0, 50240, 49760, 480,
                      480},
        NeighbourCase{"a cut where the file of a ends", 1000, 50000, 50760, 50000, 90000, 5000, 0, 50000, 50000, 0, 480},
        NeighbourCase{"a cut where b has no handle", 1000, 50000, 10000, 50000, 90000, 240, 0, 50000, 50000, 0, 0},
        NeighbourCase{"a cut where a fades out already", 1000, 50000, 10000, 50000, 90000, 5000, 2000, 50000, 50000,
                      2000, 480},
        NeighbourCase{"b starts with a", 50000, 98480, 0, 50000, 90000, 5000, 0, 98480, 50000, 0, 0},
        NeighbourCase{"b starts half a fade less one after a ends", 1000, 50000, 10000, 50239, 90000, 5000, 0,
                      50000, 50239, 480, 480},
        NeighbourCase{"b starts half a fade after a ends", 1000, 50000, 10000, 50240, 90000, 5000, 0, 50000, 50240,
                      480, 480},
        NeighbourCase{"a gap of 300 samples", 1000, 50000, 10000, 50300, 90000, 5000, 0, 50000, 50300, 480, 480},
        NeighbourCase{"a gap of a whole fade less one", 1000, 50000, 10000, 50479, 90000, 5000, 0, 50000, 50479, 480,
                      480},
        NeighbourCase{"a gap of half a fade where b has no handle", 1000, 50000, 10000, 50240, 90000, 240, 0, 50000,
                      50240, 0, 0},
        NeighbourCase{"a gap of half a fade where the file of a ends", 1000, 50000, 50760, 50240, 90000, 5000, 0,
                      50000, 50000, 0, 480},
        NeighbourCase{"a gap of a whole fade", 1000, 50000, 10000, 50480, 90000, 5000, 0, 50240, 50240, 480, 480}),
    [](const auto& info) { return CASE_NAME(info.param.what); });

// Whole tracks as a writer's run gives them their fades, each reckoned by
// hand from the fade f (AUTOFADETIME at the rate) and its half h = f / 2:
// - a clip widens by h into its handle before it, and after it by h where
//   its file holds h more after its source out and the next clip does not
//   start within h of the source in it has;
// - at a hard cut where both sides may widen, the later clip widens by h
//   and the earlier one by f - h, so they overlap by the whole fade (one
//   crossfade, also for an odd f);
// - across a gap shorter than the halves of both sides, and where the clip
//   cannot hold its widened fades, the fades lie within the clips; a fade
//   is cut to the clip's length less its other fade and one sample;
// - a clip's own fades (set before) stay as they are, strength and all.
struct Laid {
  const char* name;
  int64_t in, out, src;
  int64_t file;             // save id
  int32_t fadein, fadeout;  // set before the run, with the strength 7
  bool picture = false;     // a picture clip (kind "VIDEO")
};

struct TrackCase {
  const char* what;
  int32_t rate, ms, curve;
  std::vector<int64_t> file_lengths;  // of the save ids 1, 2, ...
  std::vector<Laid> laid;
  // One line per clip: name, timeline, source, fade-in and fade-out with
  // their strengths.
  std::string reckoned;
};
void PrintTo(const TrackCase& k, std::ostream* os) { *os << k.what; }

std::string run_dump(const std::vector<EVENTZEIGER>& clips) {
  std::string out;
  for (EVENTZEIGER c : clips)
    out += c->NAME + " " + std::to_string(c->PLAYIN) + "-" + std::to_string(c->PLAYOUT) + " src " +
           std::to_string(c->RECIN) + "-" + std::to_string(c->RECOUT) + " in " + std::to_string(c->FADEIN) + "/" +
           std::to_string(c->FADEINSTAERKE) + " out " + std::to_string(c->FADEOUT) + "/" +
           std::to_string(c->FADEOUTSTAERKE) + "\n";
  return out;
}

class AutoFadeAlong : public FadeRun, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(AutoFadeAlong, AFadeRunAlongATrackGivesTheFadesReckonedByHand) {
  const TrackCase& k = GetParam();
  SAMPLERATE = k.rate;
  AUTOFADE = true;
  AUTOFADETIME = k.ms;
  AUTOFADEKURVE = k.curve;
  for (std::size_t i = 0; i < k.file_lengths.size(); ++i)
    file(ANF_SAVE_ZEIGER, static_cast<int64_t>(i + 1), "/Volumes/A/" + std::to_string(i + 1) + ".wav")->LENGTH =
        k.file_lengths[i];
  TRACKZEIGER t = track("T");
  std::vector<EVENTZEIGER> clips;
  for (const Laid& l : k.laid) {
    EVENTZEIGER c = clip(t, l.name, l.in, l.out);
    c->RECIN = l.src;
    c->RECOUT = l.src + l.out - l.in;
    c->DATEIID = l.file;
    c->FADEIN = l.fadein;
    c->FADEOUT = l.fadeout;
    c->FADEINSTAERKE = c->FADEOUTSTAERKE = 7;
    if (l.picture) c->TYP = "VIDEO";
    clips.push_back(c);
  }

  frame::AutoFades().along(clips, {});
  EXPECT_EQ(run_dump(clips), k.reckoned);

  // A second run finds every fade given and changes nothing.
  frame::AutoFades().along(clips, {});
  EXPECT_EQ(run_dump(clips), k.reckoned);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, AutoFadeAlong,
    ::testing::Values(
        // 10 ms at 48 kHz: f = 480, h = 240. File 2 ends 200 samples after
        // the source out of D.
        TrackCase{"cuts gaps a short clip a file end and fades set before",
                  48000,
                  10,
                  100,
                  {1000000, 2800},
                  {
                      {"A", 1000, 11000, 5000, 1, 0, 0},   // first clip: widens by h before it
                      {"B", 11000, 21000, 30000, 1, 0, 0},  // hard cut: crossfade of f, centred
                      {"C", 21300, 22000, 1000, 1, 0, 0},   // gap of 300 < 2h: both fades within
                      {"D", 22000, 22600, 2000, 2, 0, 0},   // C, 700 long, cannot hold two whole fades
                      {"E", 22600, 40000, 8000, 1, 0, 0},   // D's file has no h after it
                      {"F", 40000, 50000, 10000, 1, 100, 0},  // F fades in already
                      {"G", 51000, 52000, 3000, 1, 0, 0},   // gap of 1000 >= 2h: both widen by h
                  },
                  // A: in 1000 - 240, src 5000 - 240; out 11000 + (480 - 240), src 15000 + 240.
                  "A 760-11240 src 4760-15240 in 480/100 out 480/100\n"
                  // B: in 11000 - 240, src 30000 - 240; 300 to C: fade-out within.
                  "B 10760-21000 src 29760-40000 in 480/100 out 480/100\n"
                  // C: fade-in within; fade-out 700 - 480 - 1 = 219 within.
                  "C 21300-22000 src 1000-1700 in 480/100 out 219/100\n"
                  // D: fade-in within (C gave no room at the cut); 2600 + 240
                  // passes its file's end: no fade-out.
                  "D 22000-22600 src 2000-2600 in 480/100 out 0/7\n"
                  // E: fade-in within (D may not fade); F fades in already:
                  // fade-out within.
                  "E 22600-40000 src 8000-25400 in 480/100 out 480/100\n"
                  // F: its fade-in kept; widens by h into the gap.
                  "F 40000-50240 src 10000-20240 in 100/7 out 480/100\n"
                  // G: widens by h on both sides.
                  "G 50760-52240 src 2760-4240 in 480/100 out 480/100\n"},
        // 10 ms at 44.1 kHz: f = 441, h = 220, f - h = 221.
        TrackCase{"an odd fade and a clip without a handle",
                  44100,
                  10,
                  -100,
                  {1000000},
                  {
                      {"P", 1000, 11000, 5000, 1, 50, 0},  // fades in already
                      {"Q", 11000, 20000, 6000, 1, 0, 0},  // hard cut: P widens by 221, Q by 220
                      {"R", 20000, 30000, 100, 1, 0, 0},   // 100 <= h before its source in
                  },
                  "P 1000-11221 src 5000-15221 in 50/7 out 441/-100\n"
                  // Q: no fade-out, as R starts within h of its source in.
                  "Q 10780-20000 src 5780-15000 in 441/-100 out 0/7\n"
                  // R: no fade-in; the last clip widens by h after it.
                  "R 20000-30220 src 100-10320 in 0/7 out 441/-100\n"},
        // A picture clip never sounds: it takes no fade, weighed or beside a
        // sound clip, and keeps its place; a sound clip at a cut with it
        // fades within itself.
        TrackCase{"picture clips among sound clips",
                  48000,
                  10,
                  100,
                  {1000000},
                  {
                      {"S", 1000, 11000, 5000, 1, 0, 0},
                      {"V", 11000, 21000, 30000, 1, 0, 0, true},  // hard cuts on both sides
                      {"T", 21000, 31000, 6000, 1, 0, 0},
                      {"W", 32000, 33000, 3000, 1, 0, 0, true},  // after a gap, the last clip
                  },
                  // S: widens by h before it; at the cut its fade-out lies within.
                  "S 760-11000 src 4760-15000 in 480/100 out 480/100\n"
                  "V 11000-21000 src 30000-40000 in 0/7 out 0/7\n"
                  // T: its fade-in within; widens by h into the gap.
                  "T 21000-31240 src 6000-16240 in 480/100 out 480/100\n"
                  "W 32000-33000 src 3000-4000 in 0/7 out 0/7\n"}),
    [](const auto& info) { return CASE_NAME(info.param.what); });

// Whatever order the edges come in: a writer's run of automatic fades
// along a track gives each clip the fades it gets asked alone with its two
// neighbours, the clips it leaves out as neighbours too, on random tracks
// of cuts, gaps and overlaps, short and long clips, handles and files of
// every size, fades set before. (What the fades are is reckoned above.)
struct AlongClip {
  int64_t in, out, src;
  int64_t file;
  int32_t fadein, fadeout;
  bool taken;  // by the writer's run
};

std::vector<AlongClip> random_track(std::mt19937& rng) {
  const auto pick = [&rng](std::initializer_list<int64_t> from) {
    return *(from.begin() + std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng));
  };
  std::vector<AlongClip> out;
  int64_t at = 1000;
  for (int i = 0; i < 40; ++i) {
    const int64_t len = pick({1, 2, 300, 479, 480, 481, 600, 961, 5000});
    AlongClip c{};
    c.in = std::max<int64_t>(0, at + pick({-5000, -300, -1, 0, 0, 0, 1, 239, 240, 300, 479, 480, 481}));
    c.out = c.in + len;
    c.src = pick({0, 239, 240, 241, 1000, 30000});
    c.file = pick({1, 2, 3, 4, 5});
    c.fadein = static_cast<int32_t>(pick({0, 0, 0, 100, -1}));
    c.fadeout = static_cast<int32_t>(pick({0, 0, 0, 100, -1}));
    c.taken = pick({0, 1, 1}) == 1;
    out.push_back(c);
    at = c.out;
  }
  return out;
}

std::vector<EVENTZEIGER> lay(TRACKZEIGER t, const std::vector<AlongClip>& laid) {
  std::vector<EVENTZEIGER> clips;
  for (const AlongClip& k : laid) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->PLAYIN = k.in;
    c->PLAYOUT = k.out;
    c->RECIN = k.src;
    c->RECOUT = k.src + k.out - k.in;
    c->DATEIID = k.file;
    c->FADEIN = k.fadein;
    c->FADEOUT = k.fadeout;
    c->NAME = k.taken ? "taken" : "left out";
    clips.push_back(c);
  }
  return clips;
}

std::string fades_of(const std::vector<EVENTZEIGER>& clips) {
  std::string out;
  for (EVENTZEIGER c : clips)
    out += std::to_string(c->PLAYIN) + "-" + std::to_string(c->PLAYOUT) + " src " + std::to_string(c->RECIN) +
           "-" + std::to_string(c->RECOUT) + " fades " + std::to_string(c->FADEIN) + "/" +
           std::to_string(c->FADEINSTAERKE) + " " + std::to_string(c->FADEOUT) + "/" +
           std::to_string(c->FADEOUTSTAERKE) + "\n";
  return out;
}

TEST_F(AutoFadeOn, ARunAlongATrackGivesEachClipWhatItGetsAskedAlone) {
  // File lengths: unknown, short, either side of half a fade after the
  // source out of a clip of 5000 from 241, long.
  const int64_t lengths[] = {0, 700, 5481, 5482, 1000000};
  for (int64_t id = 1; id <= 5; ++id)
    file(ANF_SAVE_ZEIGER, id, "/Volumes/A/" + std::to_string(id) + ".wav")->LENGTH = lengths[id - 1];
  std::mt19937 rng(86);
  // How the fades came: widened into a handle, within the clip, none.
  int widened = 0, within = 0, none = 0;
  for (int round = 0; round < 300; ++round) {
    const std::vector<AlongClip> laid = random_track(rng);
    const std::vector<EVENTZEIGER> alone = lay(track("alone"), laid);
    const std::vector<EVENTZEIGER> along = lay(track("along"), laid);
    // Every clip, or the clips a writer takes.
    const bool all = round % 2 == 0;
    const auto takes = [all](EVENTZEIGER c) { return all || c->NAME == "taken"; };
    for (std::size_t i = 0; i < alone.size(); ++i)
      if (takes(alone[i]))
        frame::AutoFades().along(
            {i > 0 ? alone[i - 1] : nullptr, alone[i], i + 1 < alone.size() ? alone[i + 1] : nullptr},
            [c = alone[i]](EVENTZEIGER x) { return x == c; });
    frame::AutoFades().along(along, all ? std::function<bool(EVENTZEIGER)>{} : takes);
    ASSERT_EQ(fades_of(along), fades_of(alone)) << "round " << round;
    for (std::size_t i = 0; i < laid.size(); ++i) {
      const bool in_given = laid[i].fadein == 0 && along[i]->FADEIN != 0;
      const bool out_given = laid[i].fadeout == 0 && along[i]->FADEOUT != 0;
      if (along[i]->PLAYIN != laid[i].in || along[i]->PLAYOUT != laid[i].out) ++widened;
      else if (in_given || out_given) ++within;
      else ++none;
    }
  }
  // The tracks gave each to weigh.
  EXPECT_GT(widened, 1000);
  EXPECT_GT(within, 1000);
  EXPECT_GT(none, 1000);
}

// The save list of one session must not answer for the next one, even when
// the new list starts at the same address: each run indexes the list as it
// stands.
TEST_F(FadeRun, ReadsTheCurrentSaveList) {
  for (const int64_t length : {int64_t{1000000}, int64_t{50100}, int64_t{1000000}}) {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    AUTOFADE = true;
    AUTOFADETIME = 10;
    SAVEZEIGER s = file(ANF_SAVE_ZEIGER, 1, "/Volumes/A/a.wav");
    s->LENGTH = length;
    EVENTZEIGER c = clip(track("T"), "c", 5000, 6000);
    c->DATEIID = 1;
    c->RECIN = 49000;
    c->RECOUT = 50000;
    fade_in_its_list(c);
    EXPECT_EQ(c->FADEOUT, length > 50240 ? 480 : 0) << "file length " << length;
  }
}

TEST_F(FadeRun, FollowsASaveRecordThatWasRenumbered) {
  SAMPLERATE = 48000;
  AUTOFADE = true;
  AUTOFADETIME = 10;
  SAVEZEIGER one = file(ANF_SAVE_ZEIGER, 1, "/Volumes/A/long.wav");
  one->LENGTH = 1000000;
  SAVEZEIGER two = file(ANF_SAVE_ZEIGER, 2, "/Volumes/A/short.wav");
  two->LENGTH = 50100;
  TRACKZEIGER t = track("T");
  EVENTZEIGER c = clip(t, "c", 5000, 6000);
  c->DATEIID = 1;
  c->RECIN = 49000;
  c->RECOUT = 50000;
  fade_in_its_list(c);
  EXPECT_EQ(c->FADEOUT, 480);

  // A save step swaps the numbers: id 1 is now the short file.
  one->ID = 2;
  two->ID = 1;
  EVENTZEIGER d = clip(t, "d", 7000, 8000);
  d->DATEIID = 1;
  d->RECIN = 49000;
  d->RECOUT = 50000;
  fade_in_its_list(d);
  EXPECT_EQ(d->FADEOUT, 0);
}

}  // namespace
