// The shared writer rules: doubled edits, the overlap rule of the formats
// that play one clip at a time, unused clips, gains with the save's
// reductions, marker filter and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "formats/frame/writer_conventions.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "support/collected_messages.h"
#include "support/session_dump.h"

using namespace model;

namespace {

struct GainCase {
  const char* text;
  double reduction;
  const char* field;
};

class GainField : public ::testing::TestWithParam<GainCase> {};

TEST_P(GainField, ClipGainMinusReductionRoundedToHundredths) {
  CLIPGAINOFFSET = GetParam().reduction;
  EXPECT_EQ(frame::GAIN_FIELD(frame::CLIP_GAIN_DB(GetParam().text)), GetParam().field);
  AUTOMATIONGAINOFFSET = GetParam().reduction;
  EXPECT_EQ(frame::GAIN_FIELD(frame::AUTOMATION_GAIN_DB(GetParam().text)), GetParam().field);
  CLIPGAINOFFSET = AUTOMATIONGAINOFFSET = 0;
}

INSTANTIATE_TEST_SUITE_P(Table, GainField,
                         ::testing::Values(GainCase{"3", 6, "     -3.00"}, GainCase{"-3.004", 0, "     -3.00"},
                                           GainCase{"1,5", 0, "      1.50"}, GainCase{"", 0, "      0.00"},
                                           GainCase{"loud", 2, "     -2.00"}, GainCase{"0.004", 0, "      0.00"},
                                           GainCase{"-0.004", 0, "      0.00"}, GainCase{"12345678.5", 0, "12345678.50"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A doubled edit (same file, start and source start as the clip after it)
// gives way when the later one ends with it or later: one test for every
// writer that drops doubled edits (the same edit twice is cleared too). A
// region clip, a marker the save made a clip of, is no edit. Each drop is
// told once in the log.
TEST(WriterConventions, DoubledEditsAreDroppedByOneTestAndTold) {
  struct Case {
    const char* what;
    int64_t next_playout, next_recin;
    const char* typ;
    bool edit_clear;
    bool dropped;
  };
  const Case cases[] = {
      {"the same edit twice", 200, 7, "AUDIO", true, true},
      {"the later one longer", 250, 7, "AUDIO", true, true},
      {"the later one shorter", 150, 7, "AUDIO", true, false},
      {"another source start", 250, 8, "AUDIO", true, false},
      {"a marker's region clip", 200, 7, "REGION", true, false},
      {"edit clear off", 200, 7, "AUDIO", false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    eventliste a, b;
    a.NEXT = &b;
    a.TYP = b.TYP = k.typ;
    a.DATEIID = b.DATEIID = 4;
    a.PFAD = b.PFAD = "/m/a.wav";
    a.PLAYIN = b.PLAYIN = 48000;
    a.RECIN = 7;
    b.RECIN = k.next_recin;
    a.PLAYOUT = 200;
    b.PLAYOUT = k.next_playout;
    EDIT_CLEAR = k.edit_clear;
    EXPECT_EQ(frame::EDIT_CLEAR_DROPS(&a), k.dropped);
    EXPECT_FALSE(frame::EDIT_CLEAR_DROPS(&b)) << "no next clip";
    std::vector<std::string> told;
    for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) told.push_back(m->NAME);
    EXPECT_EQ(told, k.dropped ? std::vector<std::string>{"Saving: Edit cleared: 4 /m/a.wav 00:00:01:00"}
                              : std::vector<std::string>{});
  }
  EDIT_CLEAR = true;
  RESET_VARIABLEN();
}

// The clips "edit clear" drops leave the written tracks' lists for as long
// as a writer runs, first clip and middle ones alike, and the lists are
// whole again afterwards.
// A track's clip names in list order, each link checked on the way and the
// tail kept in the first clip.
std::string names_linked(const trackliste& t) {
  std::string s;
  EVENTZEIGER prev = nullptr;
  for (EVENTZEIGER e = t.CLIPLISTE; e != nullptr; prev = e, e = e->NEXT) {
    EXPECT_EQ(e->PREV, prev);
    s += e->NAME;
  }
  EXPECT_EQ(t.CLIPLISTE->LAST, prev) << "the tail kept in the first clip";
  return s;
}

TEST(WriterConventions, EditClearedClipsLeaveTheListsWhileAWriterRuns) {
  RESET_VARIABLEN();
  trackliste t;
  t.SELECTED = 1;
  t.NAME = "T";
  std::vector<eventliste> c(6);
  // 0 and 1 the same edit at the start, 2 alone, 3 and 4 the same edit,
  // the second one longer, and 5 at the end.
  const int64_t starts[] = {0, 0, 1000, 2000, 2000, 3000};
  const int64_t ends[] = {500, 500, 1500, 2400, 2600, 3500};
  for (std::size_t i = 0; i < c.size(); ++i) {
    c[i].DATEIID = 1;
    c[i].PLAYIN = starts[i];
    c[i].PLAYOUT = ends[i];
    c[i].NAME = std::to_string(i);
    c[i].USED = 1;
    c[i].PREV = i > 0 ? &c[i - 1] : nullptr;
    c[i].NEXT = i + 1 < c.size() ? &c[i + 1] : nullptr;
    c[i].LAST = &c[i];
  }
  c[0].LAST = &c[5];
  t.CLIPLISTE = &c[0];
  ANFANGTRACKZEIGER = &t;
  auto names = [&t] { return names_linked(t); };
  EDIT_CLEAR = true;
  {
    const frame::TracksAsWritten left_out(frame::WrittenTrackRules{});
    EXPECT_EQ(names(), "1245");
    int told = 0;
    for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) ++told;
    EXPECT_EQ(told, 2);
  }
  EXPECT_EQ(names(), "012345");
  ANFANGTRACKZEIGER = nullptr;
  RESET_VARIABLEN();
}

// ---- the overlap rule ----------------------------------------------------------------

constexpr int64_t kSec = 48000;

struct ShapeClip {
  const char* name;
  int64_t in, out, src;
  int32_t fadein = 0, fadeout = 0;
};

// A track of these clips, in this list order, on the session's track list.
TRACKZEIGER shape_track(const std::vector<ShapeClip>& clips) {
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->NAME = "T";
  t->TYP = "AUDIO";
  for (const ShapeClip& k : clips) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->NAME = k.name;
    c->DATEIID = 1;
    c->PLAYIN = k.in;
    c->PLAYOUT = k.out;
    c->RECIN = k.src;
    c->RECOUT = k.src + k.out - k.in;
    c->FADEIN = k.fadein;
    c->FADEOUT = k.fadeout;
  }
  return t;
}

// The track's clips as the dump gives them, in list order: "name in-out
// @source in fade-in/fade-out".
std::vector<std::string> dumped_clips() {
  std::vector<std::string> v;
  for (const std::string& l : testing_support::LINES_OF(testing_support::DUMP_SESSION(), "clip")) {
    using testing_support::DUMP_FIELD;
    v.push_back(DUMP_FIELD(l, "NAME") + " " + DUMP_FIELD(l, "PLAYIN") + "-" + DUMP_FIELD(l, "PLAYOUT") + " @" +
                DUMP_FIELD(l, "RECIN") + " " + DUMP_FIELD(l, "FADEIN") + "/" + DUMP_FIELD(l, "FADEOUT"));
  }
  return v;
}

// The value of the tracks as written holds the track's list as it is,
// clip by clip, with a crossfade wherever the clip after one starts inside
// it (one at a time, two clips overlap only in a crossfade; fades apart,
// the clip after one may also lie over it whole or start with it).
void expect_value_as_listed(const frame::TracksAsWritten& written, TRACKZEIGER t, frame::TrackPlay play) {
  const frame::WrittenTrack* w = written.track(t);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(written.tracks().size(), 1u);
  std::vector<EVENTZEIGER> listed;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) listed.push_back(c);
  ASSERT_EQ(w->clips.size(), listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const frame::WrittenClip& c = w->clips[i];
    SCOPED_TRACE(listed[i]->NAME);
    EXPECT_EQ(c.clip, listed[i]);
    EXPECT_EQ(c.file, nullptr) << "no save list";
    const bool overlaps = i + 1 < listed.size() && listed[i + 1]->PLAYIN < listed[i]->PLAYOUT;
    const bool starts_inside = overlaps && listed[i + 1]->PLAYIN > listed[i]->PLAYIN;
    if (play == frame::TrackPlay::OneAtATime) {
      EXPECT_EQ(c.crossfade_out, overlaps);
      if (overlaps) {
        EXPECT_EQ(listed[i]->FADEOUT, listed[i + 1]->FADEIN);
        EXPECT_EQ(listed[i]->PLAYOUT - listed[i + 1]->PLAYIN, listed[i]->FADEOUT);
      }
    } else {
      EXPECT_EQ(c.crossfade_out, starts_inside);
    }
    EXPECT_EQ(c.crossfade_in, i > 0 && w->clips[i - 1].crossfade_out);
  }
}

int messages() {
  int n = 0;
  for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) ++n;
  return n;
}

struct ShapeCase {
  const char* what;
  std::vector<ShapeClip> clips;
  std::vector<std::string> one_at_a_time;  // as the Pro Tools sessions and CMX write them
  std::vector<std::string> fades_apart;    // as the Samplitude EDL writes them
  int told;  // log lines of the first, one-at-a-time pass
};

void PrintTo(const ShapeCase& k, std::ostream* os) { *os << k.what; }

class OverlapRule : public ::testing::TestWithParam<ShapeCase> {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    AUTOFADE = false;
  }
  void TearDown() override {
    AUTOFADE = true;
    RESET_VARIABLEN();
  }
};

// Each shape through the rule of both kinds of format: the clips of the
// track as written (its list while the writer runs), each in sync with its
// source, none longer at either end than it was; the cuts and the clips
// left out told; the rule again over what it gave changes nothing and
// tells nothing; the list given back whole.
TEST_P(OverlapRule, CutsBackInSyncAndSteady) {
  const ShapeCase& k = GetParam();
  for (const frame::TrackPlay play :
       {frame::TrackPlay::OneAtATime, frame::TrackPlay::OneAtATimeFadesApartLayered}) {
    const bool strict = play == frame::TrackPlay::OneAtATime;
    SCOPED_TRACE(strict ? "one at a time" : "fades apart layered");
    RESET_VARIABLEN();
    TRACKZEIGER t = shape_track(k.clips);
    frame::WrittenTrackRules rules;
    rules.play = play;
    {
      const frame::TracksAsWritten written(rules);
      const std::vector<std::string> first = dumped_clips();
      EXPECT_EQ(first, strict ? k.one_at_a_time : k.fades_apart);
      expect_value_as_listed(written, t, play);
      if (strict) {
        EXPECT_EQ(messages(), k.told);
      }
      // The rule over its own output, as the next trip meets it.
      const int told = messages();
      {
        const frame::TracksAsWritten again(rules);
        EXPECT_EQ(dumped_clips(), first) << "the rule over its own output";
      }
      EXPECT_EQ(messages(), told);
      EXPECT_EQ(dumped_clips(), first);
    }
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      const ShapeClip* was = nullptr;
      for (const ShapeClip& s : k.clips)
        if (c->NAME == s.name) was = &s;
      ASSERT_NE(was, nullptr);
      EXPECT_EQ(c->PLAYIN - c->RECIN, was->in - was->src) << c->NAME << " moved against its source";
      EXPECT_GE(c->PLAYIN, was->in) << c->NAME;
      EXPECT_LE(c->PLAYOUT, was->out) << c->NAME;
    }
    std::vector<std::string> names;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) names.push_back(c->NAME);
    std::vector<std::string> listed;
    for (const ShapeClip& s : k.clips) listed.push_back(s.name);
    EXPECT_EQ(names, listed) << "the list given back";
  }
}

// The value of the written tracks: only the tracks the save writes, each
// clip with its save-list record from the one index of the save, and
// crossfades only where a clip starts inside the one before it: two region
// clips of markers at one place are no crossfade, a clip meeting the next
// end to end neither.
TEST(WrittenTracksValue, TracksClipsFilesAndCrossfades) {
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  AUTOFADE = false;
  TRACKZEIGER t = shape_track({{"a", 0, 10 * kSec, 0, 0, kSec}, {"b", 9 * kSec, 20 * kSec, 0, kSec, 0},
                               {"c", 20 * kSec, 30 * kSec, 0, 0, 0}});
  TRACKZEIGER off = shape_track({{"d", 0, kSec, 0, 0, 0}});
  off->SELECTED = 0;
  EVENTZEIGER r1 = nullptr, r2 = nullptr;
  APPENDCLIP(t->CLIPLISTE, r1);
  APPENDCLIP(t->CLIPLISTE, r2);
  for (EVENTZEIGER r : {r1, r2}) {
    r->TYP = "REGION";
    r->NAME = "m";
    r->PLAYIN = 40 * kSec;
    r->PLAYOUT = 41 * kSec;
  }
  SAVEZEIGER f = nullptr;
  APPENDAUDIOFILE(ANF_SAVE_ZEIGER, f);
  f->ID = 1;
  frame::WrittenTrackRules rules;
  rules.play = frame::TrackPlay::OneAtATime;
  const frame::SaveMedia media;
  const frame::TracksAsWritten written(rules, media);
  EXPECT_EQ(&written.media(), &media);
  EXPECT_EQ(written.track(off), nullptr);
  ASSERT_EQ(written.tracks().size(), 1u);
  const frame::WrittenTrack* w = written.track(t);
  ASSERT_NE(w, nullptr);
  std::string shown;
  for (const frame::WrittenClip& c : w->clips)
    shown += (c.crossfade_in ? ">" : "") + c.clip->NAME + (c.crossfade_out ? "> " : " ") +
             (c.file == f ? "f " : c.file == nullptr ? "- " : "? ");
  EXPECT_EQ(shown, "a> f >b f c f m - m - ");

  // A writer that writes the lists as they stand takes no value.
  rules.value = false;
  const frame::TracksAsWritten listed(rules, media);
  EXPECT_TRUE(listed.tracks().empty());
  EXPECT_EQ(listed.track(t), nullptr);
  AUTOFADE = true;
  RESET_VARIABLEN();
}

// The fades the overlap rule leaves as they came, cut to fit in the last
// stage for the formats that ask for it: a sound clip before a region clip
// that starts inside its fade-in, a region clip whose fades fill it, two
// region clips of markers at one place with long fades, a clip of no
// length before a clip that starts with it, and a crossfade out of a clip
// whose fade-in reaches it. A PTX session fits a fade-out of a clip's own
// beside the fade-in; a Pro Tools 5 session every fade-in that takes no
// fade-out of the clip before it (also before the next clip's start) and
// every fade-out, two region clips at one place sharing one fade.
TEST(WrittenTracksValue, FadesTheRuleLeavesAsTheyCameFitTheirClips) {
  using FadeFit = frame::WrittenTrackRules::FadeFit;
  struct Case {
    FadeFit fit;
    std::vector<std::string> clips;
  };
  const Case cases[] = {
      {FadeFit::None,
       {"s1 0-1000 @0 900/0", "r0 500-700 @0 150/100", "r1 2000-2100 @0 80/80", "r2 2000-2100 @0 60/70",
        "z 3000-3000 @10000 10/20", "w 3000-4000 @50000 0/0", "a 5000-6000 @20000 900/100",
        "b 5900-7000 @30000 100/0"}},
      {FadeFit::FadeOutOfItsOwn,
       {"s1 0-1000 @0 900/0", "r0 500-700 @0 150/49", "r1 2000-2100 @0 80/19", "r2 2000-2100 @0 60/39",
        "z 3000-3000 @10000 10/1", "w 3000-4000 @50000 0/0", "a 5000-6000 @20000 900/100",
        "b 5900-7000 @30000 100/0"}},
      {FadeFit::EveryFade,
       {"s1 0-1000 @0 499/0", "r0 500-700 @0 99/100", "r1 2000-2100 @0 0/80", "r2 2000-2100 @0 60/39",
        "z 3000-3000 @10000 0/1", "w 3000-4000 @50000 0/0", "a 5000-6000 @20000 899/100",
        "b 5900-7000 @30000 100/0"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.fit));
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    AUTOFADE = false;
    TRACKZEIGER t = shape_track({{"s1", 0, 1000, 0, 900, 0},
                                 {"r0", 500, 700, 0, 150, 100},
                                 {"r1", 2000, 2100, 0, 80, 80},
                                 {"r2", 2000, 2100, 0, 60, 70},
                                 {"z", 3000, 3000, 10000, 10, 20},
                                 {"w", 3000, 4000, 50000, 0, 0},
                                 {"a", 5000, 6000, 20000, 950, 100},
                                 {"b", 5900, 7000, 30000, 100, 0}});
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
      if (c->NAME[0] == 'r') c->TYP = "REGION";
    frame::WrittenTrackRules rules;
    rules.play = frame::TrackPlay::OneAtATime;
    rules.fit_fades = k.fit;
    const frame::TracksAsWritten written(rules);
    EXPECT_EQ(dumped_clips(), k.clips);
    // Only the region clips of the markers at one place lie so.
    std::string over;
    for (const frame::WrittenClip& c : written.track(t)->clips)
      if (c.next_over_start) over += c.clip->NAME + " ";
    EXPECT_EQ(over, "r1 ");
  }
  AUTOFADE = true;
  RESET_VARIABLEN();
}

// A clip overlaps the next in the value wherever the clip after it starts
// before it ends: in a crossfade, and where a region clip the rule leaves
// as it lies starts with it, which is no crossfade; a hard cut is neither.
// The records come from the save's index as it was built: by save id, or
// also by the id a clip's file had before the save list.
TEST(WrittenTracksValue, OverlapsOfTheNextAndRecordsByLoadedId) {
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  AUTOFADE = false;
  TRACKZEIGER t = shape_track({{"a", 0, 10 * kSec, 0, 0, kSec},
                               {"b", 9 * kSec, 20 * kSec, 0, kSec, 0},
                               {"c", 20 * kSec, 30 * kSec, 0, 0, 0},
                               {"r", 20 * kSec, 21 * kSec, 0, 0, 0},
                               {"d", 30 * kSec, 40 * kSec, 0, 0, 0}});
  SAVEZEIGER f = nullptr;
  APPENDAUDIOFILE(ANF_SAVE_ZEIGER, f);
  f->ID = 1;
  f->ORIGID = 7;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
    c->ORIGDATEIID = 7;
    if (c->NAME == "r") c->TYP = "REGION";
    // A clip whose file the save list gave no id of its own.
    if (c->NAME == "d") c->DATEIID = 0;
  }
  frame::WrittenTrackRules rules;
  rules.play = frame::TrackPlay::OneAtATimeFadesMayFill;
  rules.edit_clear = false;
  for (const bool by_loaded_id : {false, true}) {
    SCOPED_TRACE(by_loaded_id ? "by loaded id" : "by save id");
    const frame::SaveMedia media =
        by_loaded_id ? frame::SaveMedia(frame::SaveMedia::ByLoadedId{}) : frame::SaveMedia();
    EXPECT_EQ(media.find(int64_t{1}), f);
    EXPECT_EQ(media.find(int64_t{7}), nullptr) << "a loaded id is no save id";
    const frame::TracksAsWritten written(rules, media);
    const frame::WrittenTrack* w = written.track(t);
    ASSERT_NE(w, nullptr);
    // name, ">" a crossfade out, "~" overlapping the next, its record
    std::string shown;
    for (const frame::WrittenClip& c : w->clips)
      shown += c.clip->NAME + (c.crossfade_out ? ">" : "") + (c.overlaps_next ? "~" : "") +
               (c.file == f ? " f " : c.file == nullptr ? " - " : " ? ");
    EXPECT_EQ(shown, by_loaded_id ? "a>~ f b f c~ f r f d f " : "a>~ f b f c~ f r f d - ");
  }
  AUTOFADE = true;
  RESET_VARIABLEN();
}

const std::string kS = std::to_string(kSec);

INSTANTIATE_TEST_SUITE_P(
    Shapes, OverlapRule,
    ::testing::Values(
        // A clip that enters a crossfade while the clip before still
        // overlaps: P never plays past its end, Q's crossfade with P is
        // their overlap, R's fade-in cuts Q back.
        ShapeCase{"a clip entering a crossfade under an earlier one",
                  {{"P", 0, 10 * kSec, 2 * kSec, 0, static_cast<int32_t>(kSec)},
                   {"Q", 470400, 14 * kSec, kSec, static_cast<int32_t>(kSec), 0},
                   {"R", 499200, 16 * kSec, 2 * kSec, static_cast<int32_t>(kSec), 0}},
                  {"P 0-480000 @96000 0/9600", "Q 470400-547200 @48000 9600/48000", "R 499200-768000 @96000 48000/0"},
                  {"P 0-480000 @96000 0/9600", "Q 470400-672000 @48000 9600/0", "R 499200-768000 @96000 48000/0"},
                  1},
        // Three deep: C3 inside C2, which enters C1's end; C2 plays on
        // after C3.
        ShapeCase{"three deep",
                  {{"C1", 480000, 552000, 3 * kSec, static_cast<int32_t>(kSec), 0},
                   {"C2", 504000, 624000, 3 * kSec, static_cast<int32_t>(kSec), 0},
                   {"C3", 520000, 526080, 5 * kSec}},
                  {"C1 480000-519999 @144000 24000/15999", "C2 504000-520000 @144000 15999/0",
                   "C3 520000-526080 @240000 0/0", "C2 526080-624000 @166080 0/0"},
                  {"C1 480000-552000 @144000 48000/0", "C2 504000-520000 @144000 48000/0",
                   "C3 520000-526080 @240000 0/0", "C2 526080-624000 @166080 0/0"},
                  2},
        // Stacked at one start: the later, shorter clip plays first and the
        // earlier one from its end; a later, longer clip hides the earlier.
        ShapeCase{"stacked at one start",
                  {{"X", 2 * kSec, 6 * kSec, kSec}, {"Y", 2 * kSec, 4 * kSec, kSec},
                   {"Z", 8 * kSec, 9 * kSec, 2 * kSec}, {"W", 8 * kSec, 10 * kSec, 12 * kSec}},
                  {"Y 96000-192000 @48000 0/0", "X 192000-288000 @144000 0/0", "W 384000-480000 @576000 0/0"},
                  {"Y 96000-192000 @48000 0/0", "X 192000-288000 @144000 0/0", "W 384000-480000 @576000 0/0"},
                  2},
        // Overlaps without fades two and three deep, one clip inside
        // another: each clip ends where the next one starts, and plays on
        // after a clip inside it up to the next.
        ShapeCase{"two and three deep without fades",
                  {{"A1", 0, 5 * kSec, 2 * kSec}, {"A2", 3 * kSec, 8 * kSec, 2 * kSec},
                   {"A3", 4 * kSec, 6 * kSec, 2 * kSec}, {"A4", 7 * kSec, 9 * kSec, 10 * kSec},
                   {"K", 11 * kSec, 15 * kSec, 8 * kSec}, {"L", 12 * kSec, 13 * kSec, 9 * kSec}},
                  {"A1 0-144000 @96000 0/0", "A2 144000-192000 @96000 0/0", "A3 192000-288000 @96000 0/0",
                   "A2 288000-336000 @240000 0/0", "A4 336000-432000 @480000 0/0", "K 528000-576000 @384000 0/0",
                   "L 576000-624000 @432000 0/0", "K 624000-720000 @480000 0/0"},
                  {"A1 0-144000 @96000 0/0", "A2 144000-192000 @96000 0/0", "A3 192000-288000 @96000 0/0",
                   "A2 288000-336000 @240000 0/0", "A4 336000-432000 @480000 0/0", "K 528000-576000 @384000 0/0",
                   "L 576000-624000 @432000 0/0", "K 624000-720000 @480000 0/0"},
                  4},
        // Crossfades whose fades outlast the overlap and the clip between
        // them: the crossfades last the overlaps, the middle clip's fades
        // fit it.
        ShapeCase{"fades longer than the overlaps",
                  {{"F1", 0, 4 * kSec, kSec, 0, static_cast<int32_t>(2 * kSec)},
                   {"F2", 168000, 8 * kSec, kSec, static_cast<int32_t>(2 * kSec), static_cast<int32_t>(3 * kSec)},
                   {"F3", 7 * kSec, 10 * kSec, kSec, static_cast<int32_t>(3 * kSec), 0}},
                  {"F1 0-192000 @48000 0/24000", "F2 168000-384000 @48000 24000/48000",
                   "F3 336000-480000 @48000 48000/0"},
                  {"F1 0-192000 @48000 0/24000", "F2 168000-384000 @48000 24000/48000",
                   "F3 336000-480000 @48000 48000/0"},
                  0},
        // A short clip inside a long one: the long one plays up to it and
        // on after it, a tail of its own in sync with its source.
        ShapeCase{"a short clip inside a long one",
                  {{"L", kSec, 10 * kSec, 0}, {"S", 4 * kSec, 5 * kSec, 10 * kSec}},
                  {"L 48000-192000 @0 0/0", "S 192000-240000 @480000 0/0", "L 240000-480000 @192000 0/0"},
                  {"L 48000-192000 @0 0/0", "S 192000-240000 @480000 0/0", "L 240000-480000 @192000 0/0"},
                  1},
        // With fades: the head crossfades into the short clip, the tail
        // within the short clip's fade-out; where the fades lie apart the
        // long clip sounds over the short one whole.
        ShapeCase{"a short clip with fades inside a long one",
                  {{"L", kSec, 10 * kSec, 0, 4800, 4800}, {"S", 4 * kSec, 5 * kSec, 10 * kSec, 9600, 9600}},
                  {"L 48000-201600 @0 4800/9600", "S 192000-240000 @480000 9600/9600",
                   "L 230400-480000 @182400 9600/4800"},
                  {"L 48000-480000 @0 4800/4800", "S 192000-240000 @480000 9600/9600"},
                  1},
        // The long clip fades out at its end, longer than the short clip
        // fades in: the crossfade into the short clip is its fade-in, and
        // the fade-out stays with the long clip's end.
        ShapeCase{"a short clip inside a long one that fades out longer",
                  {{"L", 0, 14 * kSec, 0, 0, static_cast<int32_t>(kSec)}, {"S", 4 * kSec, 7 * kSec, 20 * kSec, 23040, 0}},
                  {"L 0-215040 @0 0/23040", "S 192000-336000 @960000 23040/0", "L 336000-672000 @336000 0/48000"},
                  {"L 0-672000 @0 0/48000", "S 192000-336000 @960000 23040/0"},
                  1},
        ShapeCase{"two short clips inside one long one",
                  {{"L", 0, 10 * kSec, 0}, {"S1", 2 * kSec, 3 * kSec, 10 * kSec}, {"S2", 5 * kSec, 6 * kSec, 12 * kSec}},
                  {"L 0-96000 @0 0/0", "S1 96000-144000 @480000 0/0", "L 144000-240000 @144000 0/0",
                   "S2 240000-288000 @576000 0/0", "L 288000-480000 @288000 0/0"},
                  {"L 0-96000 @0 0/0", "S1 96000-144000 @480000 0/0", "L 144000-240000 @144000 0/0",
                   "S2 240000-288000 @576000 0/0", "L 288000-480000 @288000 0/0"},
                  2},
        ShapeCase{"a short clip inside the middle one of three",
                  {{"A", 0, 4 * kSec, 0}, {"B", 4 * kSec, 8 * kSec, 0}, {"S", 5 * kSec, 6 * kSec, 12 * kSec},
                   {"D", 8 * kSec, 12 * kSec, 0}},
                  {"A 0-192000 @0 0/0", "B 192000-240000 @0 0/0", "S 240000-288000 @576000 0/0",
                   "B 288000-384000 @96000 0/0", "D 384000-576000 @0 0/0"},
                  {"A 0-192000 @0 0/0", "B 192000-240000 @0 0/0", "S 240000-288000 @576000 0/0",
                   "B 288000-384000 @96000 0/0", "D 384000-576000 @0 0/0"},
                  1},
        // Clips of no length: one in a gap stays, one inside a clip goes.
        ShapeCase{"clips of no length",
                  {{"A", 0, kSec, 0}, {"gap", 2 * kSec, 2 * kSec, 0}, {"B", 3 * kSec, 5 * kSec, 0},
                   {"inside", 4 * kSec, 4 * kSec, 0}},
                  {"A 0-48000 @0 0/0", "gap 96000-96000 @0 0/0", "B 144000-240000 @0 0/0"},
                  {"A 0-48000 @0 0/0", "gap 96000-96000 @0 0/0", "B 144000-240000 @0 0/0"},
                  1}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// A track with many overlaps shows one line in the log window, with their
// count, the clips left out (none, or a clip covered by the one laid over
// its start and a clip of no length under a longer one) and first places,
// and every one in the Save Log; a track with few shows each.
TEST(OverlapRuleLog, ManyOverlapsOfATrackAreOneLineInTheLogWindow) {
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  AUTOFADE = false;
  std::vector<ShapeClip> many{{"L", 0, 100 * kSec, 0}};
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("S" + std::to_string(i));
  for (int i = 0; i < 30; ++i)
    many.push_back({names[static_cast<std::size_t>(i)].c_str(), (2 * i + 1) * kSec, (2 * i + 1) * kSec + kSec / 2, 0});
  shape_track(many)->NAME = "Many";
  shape_track({{"L", 0, 10 * kSec, 0}, {"S", 4 * kSec, 5 * kSec, 0}})->NAME = "Few";
  std::vector<ShapeClip> hiding(many.begin(), many.begin() + 13);
  hiding.push_back({"H", 50 * kSec, 50 * kSec + kSec / 2, 0});
  hiding.push_back({"K", 50 * kSec, 51 * kSec, 5 * kSec});
  hiding.push_back({"Z", 80 * kSec, 80 * kSec, 0});
  shape_track(hiding)->NAME = "Hiding";
  frame::WrittenTrackRules rules;
  rules.play = frame::TrackPlay::OneAtATime;
  { const frame::TracksAsWritten written(rules); }
  ASSERT_EQ(LOGMESSAGES.size(), 3u);
  EXPECT_EQ(LOGMESSAGES[0],
            "Save: 30 overlaps in Many cut back, played on or left out (0 clips left out), at 00:00:01:12, 00:00:03:12, "
            "00:00:05:12, ... (each in the Save Log)");
  EXPECT_EQ(LOGMESSAGES[1], "Saving: L at 00:00:00:00 in Few plays on after S from 00:00:05:00");
  EXPECT_EQ(LOGMESSAGES[2],
            "Save: 15 overlaps in Hiding cut back, played on or left out (2 clips left out), at 00:00:01:12, "
            "00:00:03:12, 00:00:05:12, ... (each in the Save Log)");
  const std::vector<std::string> save_log = testing_support::COLLECTED_MESSAGES();
  ASSERT_EQ(save_log.size(), 32u + 16u);
  EXPECT_EQ(save_log[0], LOGMESSAGES[0]);
  EXPECT_EQ(save_log[1], "Saving: L at 00:00:00:00 in Many plays on after S0 from 00:00:01:12");
  EXPECT_EQ(save_log[30], "Saving: L at 00:00:00:00 in Many plays on after S29 from 00:00:59:12");
  EXPECT_EQ(save_log[31], LOGMESSAGES[1]);
  EXPECT_EQ(save_log[32], LOGMESSAGES[2]);
  // The clips left out among the others: each clip's lines in the order
  // of the clips, the clip of no length at its place.
  EXPECT_EQ(save_log[45], "Saving: L at 00:00:00:00 in Hiding plays on after K from 00:00:51:00");
  EXPECT_EQ(save_log[46], "Saving: H at 00:00:50:00 in Hiding lies under the clips after it and is left out");
  EXPECT_EQ(save_log[47], "Saving: Z at 00:01:20:00 in Hiding has no length and lies under another clip: left out");
  LOGMESSAGES.clear();
  AUTOFADE = true;
  RESET_VARIABLEN();
}

// The lines of every kind a track can tell, by the thousand and with names
// long and short, ASCII and Latin-1: the Save Log gives each in full, in
// order, as the log window gives a few, while the message list holds one
// record for all of them.
TEST(OverlapRuleLog, FoldedLinesAreWrittenInFullWhereTheLogIs) {
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  AUTOFADE = false;
  constexpr int kUnits = 700;
  const auto tc = [](int64_t s) {
    char b[32];
    std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld:00", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return std::string(b);
  };
  std::vector<std::string> names;  // the clips' names, kept while the track is made
  names.reserve(8 * kUnits);
  std::vector<ShapeClip> clips;
  std::vector<std::string> want;
  for (int k = 0; k < kUnits; ++k) {
    const int64_t b = 100 * k;  // seconds
    const std::string n = std::to_string(k);
    const std::string l = k == 0 ? std::string(300, 'l') : k == 1 ? "Caf\xe9 " + n : "L" + n;
    for (const std::string& name : {l, "S" + n, "P" + n, "Q" + n, "U" + n, "V" + n, "W" + n, "X" + n})
      names.push_back(name);
    const std::size_t i = names.size() - 8;
    const auto sec = [&](int64_t s) { return (b + s) * kSec; };
    // A clip with a shorter one inside, two at a hard overlap, one under a
    // longer one that starts with it, one laid over by a shorter one.
    clips.push_back({names[i].c_str(), sec(0), sec(10), 0});
    clips.push_back({names[i + 1].c_str(), sec(4), sec(5), 0});
    clips.push_back({names[i + 2].c_str(), sec(20), sec(30), 0});
    clips.push_back({names[i + 3].c_str(), sec(25), sec(35), 0});
    clips.push_back({names[i + 4].c_str(), sec(40), sec(42), 0});
    clips.push_back({names[i + 5].c_str(), sec(40), sec(45), 0});
    clips.push_back({names[i + 6].c_str(), sec(50), sec(60), 0});
    clips.push_back({names[i + 7].c_str(), sec(50), sec(55), 0});
    want.push_back("Saving: " + l + " at " + tc(b) + " in Folded plays on after S" + n + " from " + tc(b + 5));
    want.push_back("Save: overlap cut at " + tc(b + 25) + " in Folded");
    want.push_back("Saving: U" + n + " at " + tc(b + 40) + " in Folded lies under the clips after it and is left out");
    want.push_back("Saving: W" + n + " at " + tc(b + 50) + " in Folded plays from " + tc(b + 55) +
                   ", where the clips laid over its start end");
  }
  shape_track(clips)->NAME = "Folded";
  frame::WrittenTrackRules rules;
  rules.play = frame::TrackPlay::OneAtATime;
  rules.edit_clear = false;  // the clip under a longer one of the same start is no doubled edit here
  { const frame::TracksAsWritten written(rules); }
  ASSERT_EQ(LOGMESSAGES.size(), 1u);
  const std::vector<std::string> save_log = testing_support::COLLECTED_MESSAGES();
  ASSERT_EQ(save_log.size(), want.size() + 1);
  EXPECT_EQ(save_log[0], LOGMESSAGES[0]);
  for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(save_log[i + 1], want[i]) << i;
  EXPECT_EQ(MESSAGE_COUNT(), static_cast<int>(want.size() + 1));
  int records = 0;
  for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) ++records;
  EXPECT_EQ(records, 2);
  LOGMESSAGES.clear();
  AUTOFADE = true;
  RESET_VARIABLEN();
}

// The timecodes of a track's many lines are those of the save that told
// them: a time before the save's zero is shown on the 24-hour clock and
// its message ("negative time: ") told while the save runs, once for each
// timecode made, in the order the lines are told; the Save Log written
// after the offset has changed still shows the save's times, and writing
// it tells nothing. Places far apart (hours) and a time far before zero
// read back whole.
TEST(OverlapRuleLog, SaveLogTimesAreTheSavesBeforeZeroAndAfterTheOffsetChanges) {
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  AUTOFADE = false;
  OFFSET = -20 * kSec;
  const int64_t hour = 3600 * kSec;
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("S" + std::to_string(i));
  // L plays on after each S: every line names L's start (20 s before zero)
  // and the place its tail starts (S0's end, 1.5 s, before zero too; the
  // others' after it, up to ten hours on).
  std::vector<ShapeClip> clips{{"L", 0, 12 * hour, 0}};
  for (int i = 0; i < 12; ++i) {
    const int64_t at = i == 0 ? kSec : i * hour;
    clips.push_back({names[static_cast<std::size_t>(i)].c_str(), at, at + kSec / 2, 0});
  }
  shape_track(clips)->NAME = "Early";
  frame::WrittenTrackRules rules;
  rules.play = frame::TrackPlay::OneAtATime;
  { const frame::TracksAsWritten written(rules); }
  const auto negatives = [] {
    std::vector<std::string> v;
    for (const std::string& m : LOGMESSAGES)
      if (m.rfind("negative time: ", 0) == 0) v.push_back(m);
    return v;
  };
  // L's start on each of the twelve lines, S0's tail's start on the first,
  // and the three first places of the window's line (S0's tail, then two
  // after zero).
  const std::vector<std::string> told = negatives();
  ASSERT_EQ(told.size(), 12u + 1u + 1u);
  EXPECT_EQ(told[0], "negative time: " + std::to_string(-20 * kSec));
  EXPECT_EQ(told[1], "negative time: " + std::to_string(kSec + kSec / 2 - 20 * kSec));
  EXPECT_EQ(told.back(), "negative time: " + std::to_string(kSec + kSec / 2 - 20 * kSec));
  ASSERT_FALSE(LOGMESSAGES.empty());
  EXPECT_EQ(LOGMESSAGES.back(),
            "Save: 12 overlaps in Early cut back, played on or left out (0 clips left out), at 23:59:41:12, "
            "00:59:40:12, 01:59:40:12, ... (each in the Save Log)");
  OFFSET = 0;
  const std::size_t messages_before = LOGMESSAGES.size();
  std::vector<std::string> lines;
  for (const std::string& m : testing_support::COLLECTED_MESSAGES())
    if (m.rfind("Saving: L ", 0) == 0) lines.push_back(m);
  EXPECT_EQ(LOGMESSAGES.size(), messages_before) << "writing the Save Log tells nothing";
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "Saving: L at 23:59:40:00 in Early plays on after S0 from 23:59:41:12");
  EXPECT_EQ(lines[1], "Saving: L at 23:59:40:00 in Early plays on after S1 from 00:59:40:12");
  EXPECT_EQ(lines[11], "Saving: L at 23:59:40:00 in Early plays on after S11 from 10:59:40:12");
  LOGMESSAGES.clear();
  AUTOFADE = true;
  RESET_VARIABLEN();
}

// Random tracks of clips that overlap every way, through the rule of one
// clip at a time: the track sounds wherever it did, every clip kept is in
// sync with its source and no longer than it was, the clips come one after another, two overlapping only in a
// crossfade that is the earlier clip's fade-out and the later one's fade-in,
// every clip's fades fit it, and the rule over its own output changes
// nothing.
TEST(OverlapRuleOnRandomTracks, KeepsItsPromises) {
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  AUTOFADE = false;
  std::mt19937 gen(79);
  std::uniform_int_distribution<int64_t> at(0, 4000), len(1, 1500), fade(0, 800), pick(0, 9);
  for (int round = 0; round < 300; ++round) {
    std::vector<ShapeClip> clips;
    std::vector<std::string> names;
    const int n = 2 + round % 7;
    names.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) names.push_back("c" + std::to_string(i));
    for (int i = 0; i < n; ++i) {
      // Now and then a clip at the start of the one before (stacked).
      const int64_t in = i > 0 && pick(gen) < 3 ? clips.back().in : at(gen);
      const int64_t out = pick(gen) == 0 ? in : in + len(gen);
      clips.push_back({names[static_cast<std::size_t>(i)].c_str(), in, out, 5000 + at(gen),
                       static_cast<int32_t>(fade(gen)), static_cast<int32_t>(fade(gen))});
    }
    RESET_VARIABLEN();
    TRACKZEIGER t = shape_track(clips);
    std::vector<eventliste> was;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) was.push_back(*c);
    frame::WrittenTrackRules rules;
    rules.play = frame::TrackPlay::OneAtATime;
    {
      const frame::TracksAsWritten written(rules);
      const std::vector<std::string> first = dumped_clips();
      EVENTZEIGER prev = nullptr;
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; prev = c, c = c->NEXT) {
        SCOPED_TRACE("round " + std::to_string(round) + " clip " + c->NAME);
        const eventliste* w = nullptr;
        for (const eventliste& e : was)
          if (e.NAME == c->NAME) w = &e;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(c->PLAYIN - c->RECIN, w->PLAYIN - w->RECIN);
        EXPECT_EQ(c->PLAYOUT - c->RECOUT, w->PLAYOUT - w->RECOUT);
        EXPECT_GE(c->PLAYIN, w->PLAYIN);
        EXPECT_LE(c->PLAYOUT, w->PLAYOUT);
        // Together shorter than the clip, but for a fade-in that reaches
        // the crossfade out of it.
        const int64_t length = c->PLAYOUT - c->PLAYIN;
        if (length > 0) {
          EXPECT_LE(int64_t{c->FADEIN} + c->FADEOUT, length - (frame::CROSSFADES_INTO_NEXT(c) ? 0 : 1));
        }
        EXPECT_GE(c->FADEIN, 0);
        EXPECT_GE(c->FADEOUT, 0);
        if (prev == nullptr) continue;
        EXPECT_LE(prev->PLAYIN, c->PLAYIN);
        if (prev->PLAYOUT > c->PLAYIN) {
          EXPECT_GT(c->PLAYIN, prev->PLAYIN);
          EXPECT_EQ(prev->FADEOUT, prev->PLAYOUT - c->PLAYIN);
          EXPECT_EQ(c->FADEIN, prev->FADEOUT);
        }
        if (c->NEXT != nullptr) {
          EXPECT_LE(prev->PLAYOUT, c->NEXT->PLAYIN) << "three clips at one place";
        }
      }
      // Wherever the track sounded, it sounds as written, from the same
      // clip's file in sync: at each place the clip that plays there (the
      // last in time order, ties in list order, of those that lie there)
      // has a clip of its own covering it.
      std::vector<std::size_t> order(was.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(),
                       [&was](std::size_t a, std::size_t b) { return was[a].PLAYIN < was[b].PLAYIN; });
      for (int64_t at = 0; at < 5600 && !HasFailure(); ++at) {
        const eventliste* top = nullptr;
        for (std::size_t i : order)
          if (was[i].PLAYIN <= at && at < was[i].PLAYOUT) top = &was[i];
        if (top == nullptr) continue;
        bool sounds = false;
        for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr && !sounds; c = c->NEXT)
          sounds = c->NAME == top->NAME && c->PLAYIN <= at && at < c->PLAYOUT;
        EXPECT_TRUE(sounds) << "round " << round << ": " << top->NAME << " is silent at " << at;
      }
      const int told = messages();
      {
        const frame::TracksAsWritten again(rules);
        EXPECT_EQ(dumped_clips(), first) << "round " << round;
      }
      EXPECT_EQ(messages(), told) << "round " << round;
    }
    if (HasFailure()) break;
  }
  AUTOFADE = true;
  RESET_VARIABLEN();
}

// Random tracks through the rule of one clip at a time and the automatic
// fades after it, of an odd length (441 samples at 44.1 kHz): two clips
// next to each other overlap exactly where CROSSFADES_INTO_NEXT tells a
// crossfade; there the later one starts after the earlier, the earlier
// one's fade-out is the later one's fade-in and as long as their overlap
// (a crossfade of the automatic fades too, odd as it is), and the earlier
// one's fade-in ends before the crossfade begins; every clip's fades are
// together shorter than it.
TEST(OverlapRuleOnRandomTracks, CrossfadesAreTheOnlyOverlapsAlsoWithAutomaticFades) {
  std::mt19937 gen(83);
  std::uniform_int_distribution<int64_t> at(0, 4000), len(1, 1500), fade(0, 800), pick(0, 9);
  int crossfades = 0, automatic = 0;
  for (int round = 0; round < 300 && !HasFailure(); ++round) {
    RESET_VARIABLEN();
    SAMPLERATE = 44100;
    FRAMERATE = 25;
    AUTOFADE = true;
    AUTOFADETIME = 10;
    std::vector<ShapeClip> clips;
    std::vector<std::string> names;
    const int n = 2 + round % 7;
    for (int i = 0; i < n; ++i) names.push_back("c" + std::to_string(i));
    for (int i = 0; i < n; ++i) {
      const int64_t in = i > 0 && pick(gen) < 3 ? clips.back().in : at(gen);
      const int64_t out = pick(gen) == 0 ? in : in + len(gen);
      // Half the clips without fades: hard cuts for the automatic fades.
      const auto some_fade = [&] { return static_cast<int32_t>(pick(gen) < 5 ? 0 : fade(gen)); };
      const int32_t fadein = some_fade();
      clips.push_back({names[static_cast<std::size_t>(i)].c_str(), in, out, 5000 + at(gen), fadein, some_fade()});
    }
    TRACKZEIGER t = shape_track(clips);
    frame::WrittenTrackRules rules;
    rules.play = frame::TrackPlay::OneAtATime;
    const frame::TracksAsWritten written(rules);
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      SCOPED_TRACE("round " + std::to_string(round) + " clip " + c->NAME);
      if (c->PLAYOUT > c->PLAYIN) {
        EXPECT_LE(int64_t{c->FADEIN} + c->FADEOUT, c->PLAYOUT - c->PLAYIN - (frame::CROSSFADES_INTO_NEXT(c) ? 0 : 1));
      }
      const EVENTZEIGER next = c->NEXT;
      if (next == nullptr) continue;
      const bool overlap = next->PLAYIN < c->PLAYOUT;
      EXPECT_EQ(frame::CROSSFADES_INTO_NEXT(c), overlap);
      if (!overlap) continue;
      ++crossfades;
      EXPECT_GT(next->PLAYIN, c->PLAYIN);
      EXPECT_EQ(next->FADEIN, c->FADEOUT);
      EXPECT_EQ(c->FADEOUT, c->PLAYOUT - next->PLAYIN);
      if (c->FADEOUT == 441) ++automatic;
      EXPECT_LE(c->PLAYIN + c->FADEIN, next->PLAYIN);
    }
  }
  // Both kinds of crossfade were met.
  EXPECT_GT(automatic, 0);
  EXPECT_GT(crossfades, automatic);
  RESET_VARIABLEN();
}

// A track whose clips are out of time order is written in order of start
// (ties in list order) and given back as it was, every link and LAST kept;
// a track in order is not touched.
TEST(WriterConventions, ClipsInTimeOrderWhileAWriterRunsAndBackAfter) {
  RESET_VARIABLEN();
  struct Case {
    std::vector<int64_t> starts;
    const char* written;
  };
  const Case cases[] = {
      {{3000, 1000, 2000, 1000, 0}, "41320"},  // ties (1 and 3) keep their list order
      {{500, 0}, "10"},
      {{0, 0, 0}, "012"},  // in order: untouched
      {{0, 1000, 1000, 2000}, "0123"},
  };
  for (const Case& k : cases) {
    trackliste t;
    std::vector<eventliste> c(k.starts.size());
    for (std::size_t i = 0; i < c.size(); ++i) {
      c[i].PLAYIN = k.starts[i];
      c[i].PLAYOUT = k.starts[i] + 100;
      c[i].NAME = std::to_string(i);
      c[i].PREV = i > 0 ? &c[i - 1] : nullptr;
      c[i].NEXT = i + 1 < c.size() ? &c[i + 1] : nullptr;
      // A LAST other than the clip itself shows that each one comes back.
      c[i].LAST = &c[(i + 2) % c.size()];
    }
    c[0].LAST = &c.back();
    t.CLIPLISTE = &c[0];
    ANFANGTRACKZEIGER = &t;
    std::vector<eventliste*> last_before;
    for (const eventliste& e : c) last_before.push_back(e.LAST);
    auto names = [&t] { return names_linked(t); };
    {
      const frame::ClipsInTimeOrder in_order;
      EXPECT_EQ(names(), k.written);
      std::string listed;
      for (EVENTZEIGER e : frame::CLIPS_IN_TIME_ORDER(&t)) listed += e->NAME;
      EXPECT_EQ(listed, k.written);
    }
    EXPECT_EQ(names(), std::string("0123456789").substr(0, c.size()));
    for (std::size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i].LAST, last_before[i]) << i;
    std::string listed;
    for (EVENTZEIGER e : frame::CLIPS_IN_TIME_ORDER(&t)) listed += e->NAME;
    EXPECT_EQ(listed, k.written) << "without touching the list";
    EXPECT_EQ(names(), std::string("0123456789").substr(0, c.size()));
  }
  ANFANGTRACKZEIGER = nullptr;
  RESET_VARIABLEN();
}

// A kept list gives back its clips in their order, each with the LAST it
// had, however the clips lie in memory (before one another, far apart) and
// however the list was linked meanwhile.
TEST(WriterConventions, KeptListGivesBackOrderAndLastsWhereverTheClipsLie) {
  std::mt19937 gen(5);
  for (int round = 0; round < 20; ++round) {
    // Clips of two allocations, in list order picked at random from both.
    const std::size_t n = 1 + static_cast<std::size_t>(round) * 37;
    std::vector<eventliste> near(n);
    std::vector<std::unique_ptr<eventliste>> far;
    std::vector<EVENTZEIGER> order;
    for (std::size_t i = 0; i < n; ++i) {
      far.push_back(std::make_unique<eventliste>());
      order.push_back(i % 3 == 0 ? far.back().get() : &near[i]);
    }
    std::shuffle(order.begin(), order.end(), gen);
    trackliste t;
    for (std::size_t i = 0; i < n; ++i) {
      EVENTZEIGER c = order[i];
      c->NAME = std::to_string(i) + ",";
      c->PREV = i > 0 ? order[i - 1] : nullptr;
      c->NEXT = i + 1 < n ? order[i + 1] : nullptr;
      // Most clips their own LAST, as a list links them; some another.
      c->LAST = i % 5 == 2 ? order[(i * 7) % n] : i % 11 == 4 ? nullptr : c;
    }
    order[0]->LAST = order.back();
    t.CLIPLISTE = order[0];
    std::string listed;
    std::vector<EVENTZEIGER> lasts;
    for (EVENTZEIGER c : order) {
      listed += c->NAME;
      lasts.push_back(c->LAST);
    }
    const frame::KeptList kept(&t);
    const frame::KeptList from_vector(&t, order);
    // Linked anew in another order, and empty.
    std::vector<EVENTZEIGER> other(order.rbegin(), order.rend());
    frame::LINK_AS_LIST(&t, other);
    kept.give_back();
    std::string back;
    EVENTZEIGER prev = nullptr;
    for (EVENTZEIGER c = t.CLIPLISTE; c != nullptr; prev = c, c = c->NEXT) {
      EXPECT_EQ(c->PREV, prev);
      back += c->NAME;
    }
    EXPECT_EQ(back, listed) << round;
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(order[i]->LAST, lasts[i]) << round << " " << i;
    t.CLIPLISTE = nullptr;
    from_vector.give_back();
    back.clear();
    for (EVENTZEIGER c = t.CLIPLISTE; c != nullptr; c = c->NEXT) back += c->NAME;
    EXPECT_EQ(back, listed) << round;
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(order[i]->LAST, lasts[i]) << round << " " << i;
  }
  trackliste empty;
  const frame::KeptList none(&empty);
  none.give_back();
  EXPECT_EQ(empty.CLIPLISTE, nullptr);
}

TEST(WriterConventions, UnusedClipsMarkersAndTracks) {
  eventliste c;
  c.USED = 0;
  EXPORT_ONLY_USED_FILES = false;
  EXPECT_FALSE(frame::SKIPS_CLIP(&c));
  EXPORT_ONLY_USED_FILES = true;
  EXPECT_TRUE(frame::SKIPS_CLIP(&c));
  EXPORT_ONLY_USED_FILES = false;

  markerliste loaded, imported;
  imported.IMPORTED = 1;
  EXPORT_LOAD_MARKER = true;
  EXPORT_IMPORT_MARKER = false;
  EXPECT_TRUE(frame::WRITES_MARKER(&loaded));
  EXPECT_FALSE(frame::WRITES_MARKER(&imported));
  EXPORT_LOAD_MARKER = false;
  EXPORT_IMPORT_MARKER = true;
  EXPECT_FALSE(frame::WRITES_MARKER(&loaded));
  EXPECT_TRUE(frame::WRITES_MARKER(&imported));
  EXPORT_LOAD_MARKER = true;

  frame::NAME_EMPTY_MARKER(&loaded);
  EXPECT_EQ(loaded.NAME, "Empty Marker");

  trackliste t;
  t.SELECTED = 0;
  EXPECT_FALSE(frame::WRITES_TRACK(&t));
}

// The kinds a save leaves out: picture clips where the format has no
// picture tracks, region clips without media (before the save list -1,
// after it 0) where every event plays a file; a region clip on a file (the
// markers' own copies on the placeholder) stays. Outside a save nothing is
// left out.
TEST(WriterConventions, ClipsOfAKindTheSaveLeavesOut) {
  struct Case {
    const char* typ;
    int64_t dateiid;
    frame::LeftOutKinds kinds;
    bool skipped;
  };
  const Case cases[] = {
      {"VIDEO", 3, {true, false}, true},    {"VIDEO", 3, {false, true}, false},
      {"REGION", 0, {false, true}, true},   {"REGION", -1, {false, true}, true},
      {"REGION", 5, {true, true}, false},   {"REGION", 0, {true, false}, false},
      {"AUDIO", 0, {true, true}, false},    {"", 2, {true, true}, false},
  };
  EXPORT_ONLY_USED_FILES = false;
  for (const Case& c : cases) {
    eventliste e;
    e.TYP = c.typ;
    e.DATEIID = c.dateiid;
    e.USED = 1;
    {
      const frame::LeftOutKindsForSave save(c.kinds);
      EXPECT_EQ(frame::SKIPS_CLIP(&e), c.skipped) << c.typ << " " << c.dateiid;
    }
    EXPECT_FALSE(frame::SKIPS_CLIP(&e)) << "after the save: " << c.typ;
  }
}

// What a save writes, as the writers take it: the selected tracks from the
// one given on, in list order, and of a track the clips the save does not
// skip (unused with "only used files", of a kind it leaves out), in list
// order, written or not around them.
TEST(WriterConventions, WrittenTracksAndClipsInListOrder) {
  trackliste a, b, c;
  a.NAME = "a";
  b.NAME = "b";
  c.NAME = "c";
  a.SELECTED = 1;
  b.SELECTED = 0;
  c.SELECTED = 1;
  a.NEXT = &b;
  b.NEXT = &c;
  eventliste used, unused, picture, other;
  used.TYP = "AUDIO";
  used.DATEIID = 1;
  used.USED = 1;
  unused.TYP = "AUDIO";
  unused.DATEIID = 2;
  unused.USED = 0;
  picture.TYP = "VIDEO";
  picture.DATEIID = 3;
  picture.USED = 1;
  other.TYP = "AUDIO";
  other.DATEIID = 4;
  other.USED = 1;
  a.CLIPLISTE = &unused;
  unused.NEXT = &used;
  used.NEXT = &picture;
  picture.NEXT = &other;

  TRACKZEIGER const head = ANFANGTRACKZEIGER;
  ANFANGTRACKZEIGER = &a;
  EXPECT_EQ(frame::WRITTEN_TRACKS(), (std::vector<TRACKZEIGER>{&a, &c}));
  EXPECT_EQ(frame::WRITTEN_TRACKS(&b), (std::vector<TRACKZEIGER>{&c}));
  EXPECT_TRUE(frame::WRITTEN_CLIPS(&c).empty());
  ANFANGTRACKZEIGER = head;

  struct Case {
    bool only_used;
    frame::LeftOutKinds kinds;
    std::vector<EVENTZEIGER> written;
  };
  const Case cases[] = {
      {false, {}, {&unused, &used, &picture, &other}},
      {true, {}, {&used, &picture, &other}},
      {true, {true, false}, {&used, &other}},
      {false, {true, true}, {&unused, &used, &other}},
  };
  for (const Case& k : cases) {
    EXPORT_ONLY_USED_FILES = k.only_used;
    const frame::LeftOutKindsForSave save(k.kinds);
    EXPECT_EQ(std::vector<EVENTZEIGER>(frame::WRITTEN_CLIPS(&a)), k.written) << k.only_used << k.kinds.pictures;
  }
  EXPORT_ONLY_USED_FILES = false;
}

TEST(WriterConventions, SaveMediaFindsTheSaveRecordById) {
  saveliste a, b;
  a.ID = 1;
  b.ID = 2;
  a.NEXT = &b;
  ANF_SAVE_ZEIGER = &a;
  frame::SaveMedia media;
  EXPECT_EQ(media.find(2), &b);
  EXPECT_EQ(media.find(3), nullptr);
  ANF_SAVE_ZEIGER = nullptr;
}

}  // namespace
