// The CMX writer: golden lists for cuts, fade-ins from black, fade-outs to
// black and into the next clip, alternating tracks and channels beyond
// eight tracks; lists that load back through our CMX reader with the same
// times; clips without media; the cycle-marker export.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "formats/edl/cmx_read.h"
#include "formats/edl/cmx_write.h"
#include "formats/frame/frame_text.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/saveliste.h"
#include "cmx_lists.h"
#include "session_build.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::BuildClip;
using testing_support::BuildTrack;
using testing_support::RecordingUi;
using testing_support::TempDir;
using testing_support::FreshSession;
using testing_support::TrackNames;

namespace {

constexpr int64_t kSec = 48000;

std::vector<std::string> split_lines(const std::string& text, const char* end) {
  std::vector<std::string> v;
  std::size_t at = 0;
  const std::string e = end;
  while (at < text.size()) {
    const std::size_t nl = text.find(e, at);
    EXPECT_NE(nl, std::string::npos) << "line without its end";
    if (nl == std::string::npos) break;
    v.push_back(text.substr(at, nl - at));
    at = nl + e.size();
  }
  return v;
}

class CmxWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    SOURCEEDLNAME = "Reel 7";
    QUELLDATEINAME = dir.file("source.edl");
    DUMMYST = "/nonexistent/DUMMY.WAV";
    AUTOFADE = false;
    MARKERTOCLIP = false;
    SETDUMMY = false;
    EXPORT_ONLY_USED_FILES = false;
    CMX_SAVE_WITH_BWFTC = false;
    CMX_SAVE_USE_FILENAMES = false;
    CMX_SAVE_REMOVE_OVERLAPS = false;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    AUTOFADE = true;
    MARKERTOCLIP = true;
    EXPORT_ONLY_USED_FILES = true;
    CMX_SAVE_USE_FILENAMES = false;
    CMX_SAVE_REMOVE_OVERLAPS = false;
    CMX_SAVE_WITH_BWFTC = false;
    CMX_SET_USESOURCETABLE = false;
  }

  // Save > CMX EDL into name: the lines (CR LF checked and cut).
  std::vector<std::string> save(const std::string& name) {
    ui.save_files.push_back(dir.file(name));
    // The media are not on disk: go on with offline files.
    ui.answers = {Answer::Yes};
    EXPECT_EQ(edl::SAVE_CMX(), frame::Outcome::Done);
    return split_lines(testing_support::ReadFile(dir.file(name)), "\r\n");
  }

  // Two tracks: a fade-in from black, a cut on the second track between,
  // a fade-out into an overlapping clip.
  void build_mixed() {
    TRACKZEIGER t1 = BuildTrack("Dialog");
    TRACKZEIGER t2 = BuildTrack("Music");
    EVENTZEIGER a = BuildClip(t1, dir.file("a.wav"), 0, 10 * kSec, 0, "a");
    a->FADEIN = static_cast<int32_t>(kSec);
    EVENTZEIGER b = BuildClip(t1, dir.file("a.wav"), 20 * kSec, 30 * kSec, 5 * kSec, "b");
    b->FADEOUT = static_cast<int32_t>(kSec);
    BuildClip(t1, dir.file("c.wav"), 29 * kSec, 40 * kSec, 0, "c");
    BuildClip(t2, dir.file("b.wav"), 15 * kSec, 18 * kSec, 2 * kSec, "d");
    PROJENDE = 40 * kSec;
  }

  TempDir dir;
  RecordingUi ui;
};

TEST_F(CmxWrite, MergesTracksWithDissolvesFromAndToOtherClips) {
  build_mixed();
  const std::vector<std::string> want = {
      "TITLE: Reel 7",
      "001      BL A C        00:00:00:00 00:00:00:00 00:00:00:00 00:00:00:00",
      "001       1 A D    025 00:00:00:00 00:00:10:00 00:00:00:00 00:00:10:00",
      "* FROM CLIP NAME: a",
      "002       3 A2 C        00:00:02:00 00:00:05:00 00:00:15:00 00:00:18:00",
      "* FROM CLIP NAME: d",
      "003       1 A C        00:00:05:00 00:00:14:00 00:00:20:00 00:00:29:00",
      "* FROM CLIP NAME: b",
      "003       1 A C        00:00:14:00 00:00:14:00 00:00:29:00 00:00:29:00",
      "003       2 A D    025 00:00:00:00 00:00:11:00 00:00:29:00 00:00:40:00",
      "* FROM CLIP NAME: b",
      "* TO CLIP NAME: c",
  };
  EXPECT_EQ(save("mixed.edl"), want);
  // The save list is undone: the clips have their loaded ids again.
  EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->DATEIID, ANFANGTRACKZEIGER->CLIPLISTE->ORIGDATEIID);
}

// What the save list is built from, changed while the options dialog
// shows (after the summary built its list): the list for the writer is
// built from the session as it stands then. The options say so (the file
// names added to the clip names, a track deselected); a file relinked by
// a way that tells the save nothing is written as it now is too.
// Unchanged, the summary's list is written (above).
TEST_F(CmxWrite, WhatChangesWhileTheOptionsShowIsWritten) {
  struct Case {
    const char* what;
    const char* file;
    // ADDFILENAMETOCLIPNAME before the options dialog.
    bool file_names;
    std::function<void()> change;
    std::vector<std::string> written, not_written;
  };
  const std::vector<Case> cases = {
      {"the options", "options.edl", false,
       [] {
         ADDFILENAMETOCLIPNAME = true;
         ANFANGTRACKZEIGER->NEXT->SELECTED = 0;
       },
       {"* FROM CLIP NAME: a @a.wav", "* TO CLIP NAME: c @c.wav"},
       {"* FROM CLIP NAME: d @b.wav", "* FROM CLIP NAME: d"}},
      {"a file relinked", "relinked.edl", true,
       [this] {
         for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT)
           if (a->PFAD == dir.file("a.wav")) a->PFAD = dir.file("relinked.wav");
       },
       {"* FROM CLIP NAME: a @relinked.wav"},
       {"* FROM CLIP NAME: a @a.wav"}},
  };
  for (const Case& c : cases) {
    SetUp();
    build_mixed();
    ADDFILENAMETOCLIPNAME = c.file_names;
    ui.on_options = [&c](const OptionsRequest&) { c.change(); };
    const std::vector<std::string> lines = save(c.file);
    ADDFILENAMETOCLIPNAME = false;
    for (const std::string& line : c.written)
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << c.what << ": " << line;
    for (const std::string& line : c.not_written)
      EXPECT_EQ(std::find(lines.begin(), lines.end(), line), lines.end()) << c.what << ": " << line;
  }
}

// The boxes that mean nothing to a CMX list are cleared while its options
// show and checked again after the save; SaveAutomationData's global waits
// for the next options dialog's OK, and use_autofade stays cleared.
TEST_F(CmxWrite, OptionBoxesAreClearedForTheSaveAndCheckedAfterIt) {
  build_mixed();
  std::map<OptionBox, bool> during;
  ui.on_options = [&](const OptionsRequest&) { during = ui.boxes_checked; };
  SAVE_AUTOMATION_DATA = true;
  save("boxes.edl");
  const OptionBox boxes[] = {OptionBox::ExportOnlyUsedFiles, OptionBox::RemoveNotUsedFiles,
                             OptionBox::SaveAutomationData, OptionBox::ExportLoadedMarker,
                             OptionBox::ExportImportMarker};
  for (OptionBox b : boxes) {
    EXPECT_FALSE(during[b]) << int(b);
    EXPECT_TRUE(ui.boxes_checked[b]) << int(b);
  }
  EXPECT_FALSE(during[OptionBox::use_autofade]);
  EXPECT_FALSE(ui.boxes_checked[OptionBox::use_autofade]);
  EXPECT_FALSE(SAVE_AUTOMATION_DATA);
  EXPECT_TRUE(EXPORT_ONLY_USED_FILES);
  EXPECT_TRUE(REMOVENOTUSEDFILES_);
  EXPECT_TRUE(EXPORT_LOAD_MARKER);
  EXPECT_TRUE(EXPORT_IMPORT_MARKER);
  EXPECT_FALSE(AUTOFADE);
  SAVE_AUTOMATION_DATA = true;
}

TEST_F(CmxWrite, StaleProjectEndStillWritesEveryClip) {
  build_mixed();
  for (int64_t stale : {INT64_C(0), 12 * kSec}) {
    PROJENDE = stale;
    const auto lines = save("stale" + std::to_string(stale) + ".edl");
    ASSERT_EQ(lines.size(), 12u) << "end " << stale;
    EXPECT_EQ(lines[11], "* TO CLIP NAME: c");
  }
}

TEST_F(CmxWrite, FadeOutToBlackAndFileNamesAndOffset) {
  TRACKZEIGER t = BuildTrack("T");
  EVENTZEIGER c = BuildClip(t, dir.file("x.wav"), 2 * kSec, 4 * kSec, kSec, "x");
  c->FADEOUT = static_cast<int32_t>(kSec / 2);  // 12 frames and a half: 12
  CMX_SAVE_USE_FILENAMES = true;
  OFFSET = 3600 * kSec;
  // The 12 frames of the dissolve end on the clip's last frame line: they
  // start at 03:13, not in the frame before.
  const std::vector<std::string> want = {
      "TITLE: Reel 7",
      "001       1 A C        00:00:01:00 00:00:02:13 01:00:02:00 01:00:03:13",
      "* FROM CLIP NAME: x",
      "* SOURCE FILE: " + dir.file("x.wav"),
      "001       1 A C        00:00:02:13 00:00:02:13 01:00:03:13 01:00:03:13",
      "001      BL A D    012 00:00:02:13 00:00:03:00 01:00:03:13 01:00:04:00",
      "* FROM CLIP NAME: x",
      "* SOURCE FILE: " + dir.file("x.wav"),
  };
  EXPECT_EQ(save("black.edl"), want);
}

// A clip that fades to black loads back from the list as long as the
// frame grid allows (it ends on the frame line at or before its end) with
// its fade's whole frames, also where the fade's start lies a frame
// earlier on the grid than the fade's whole frames before that end. (The
// list started the dissolve in that earlier frame, and the clip came back
// a frame short.)
TEST_F(CmxWrite, FadeToBlackOffTheGridKeepsTheClipsLastFrame) {
  constexpr int64_t kFrame = kSec / 25;
  struct Case {
    const char* what;
    int64_t end;      // of the clip, from one second on
    int32_t fadeout;
  };
  const Case cases[] = {
      {"end a fifth of a frame off, fade of two frames and a half", 10 * kFrame + kFrame / 5, 5 * kFrame / 2},
      {"end on the grid, fade of twelve frames and a half", 50 * kFrame, 25 * kFrame / 2},
      {"end off by more than the fade's part frame", 10 * kFrame + 7 * kFrame / 10, 5 * kFrame / 2},
      {"fade on the grid, end off", 10 * kFrame + kFrame / 2, 3 * kFrame},
  };
  int k = 0;
  for (const Case& x : cases) {
    SCOPED_TRACE(x.what);
    FreshSession();
    TRACKZEIGER t = BuildTrack("Dialog");
    EVENTZEIGER a = BuildClip(t, dir.file("a.wav"), kSec, kSec + x.end, 0, "a");
    a->FADEOUT = x.fadeout;
    const std::string name = "black" + std::to_string(k++) + ".edl";
    save(name);
    FreshSession();
    ASSERT_TRUE(edl::READ_CMX(testing_support::ReadFile(dir.file(name)), false));
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    EVENTZEIGER c = ANFANGTRACKZEIGER->CLIPLISTE;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->PLAYIN, kSec);
    EXPECT_EQ(c->PLAYOUT, kSec + x.end / kFrame * kFrame);
    EXPECT_EQ(c->RECIN, 0);
    EXPECT_EQ(c->RECOUT, x.end / kFrame * kFrame);
    EXPECT_EQ(c->FADEOUT, x.fadeout / kFrame * kFrame);
    EXPECT_EQ(c->NEXT, nullptr);
  }
}

TEST_F(CmxWrite, RemoveOverlapsClosesOnlyGapsOfOneFrame) {
  TRACKZEIGER t = BuildTrack("T");
  BuildClip(t, dir.file("x.wav"), 0, kSec, 0, "p");
  BuildClip(t, dir.file("x.wav"), kSec + 1920, 2 * kSec, 0, "q");  // one frame later
  BuildClip(t, dir.file("x.wav"), 3 * kSec, 4 * kSec, 0, "r");     // a second later
  CMX_SAVE_REMOVE_OVERLAPS = true;
  const auto lines = save("gaps.edl");
  ASSERT_EQ(lines.size(), 7u);
  // The closed gap lengthens the source side with the record side: a
  // reader takes the record side, and a list of uneven sides changes on
  // its next trip.
  EXPECT_EQ(lines[1], "001       1 A C        00:00:00:00 00:00:01:01 00:00:00:00 00:00:01:01");
  EXPECT_EQ(lines[3], "002       1 A C        00:00:00:00 00:00:00:24 00:00:01:01 00:00:02:00");
}

// A clip with a fade-out ends with its fade's lines: closing a gap of a
// frame at most to the next clip leaves its main edit where the fade
// begins, so the list reads back with the clip as long as it was, its
// fade-out as it was and the next clip as it was.
TEST_F(CmxWrite, ClosingAGapKeepsTheFadeOutOfTheClipBefore) {
  constexpr int64_t kFrame = kSec / 25;
  struct Case {
    const char* what;
    int64_t gap;          // from the end of the first clip to the next
    int32_t next_fadein;  // of the next clip
  };
  const Case cases[] = {
      {"a fade to black, then a cut", 0, 0},
      {"a fade out meeting a fade in", 0, static_cast<int32_t>(5 * kFrame)},
      {"a fade to black, a frame of silence, a cut", kFrame, 0},
  };
  CMX_SAVE_REMOVE_OVERLAPS = true;
  int k = 0;
  for (const Case& x : cases) {
    SCOPED_TRACE(x.what);
    FreshSession();
    TRACKZEIGER t = BuildTrack("Dialog");
    EVENTZEIGER a = BuildClip(t, dir.file("a.wav"), kSec, 3 * kSec, kSec, "a");
    a->FADEIN = static_cast<int32_t>(10 * kFrame);
    a->FADEOUT = static_cast<int32_t>(5 * kFrame);
    EVENTZEIGER b = BuildClip(t, dir.file("b.wav"), 3 * kSec + x.gap, 5 * kSec, 0, "b");
    b->FADEIN = x.next_fadein;
    const std::string name = "fade_gap" + std::to_string(k++) + ".edl";
    save(name);
    FreshSession();
    ASSERT_TRUE(edl::READ_CMX(testing_support::ReadFile(dir.file(name)), false));
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    EXPECT_EQ(ANFANGTRACKZEIGER->NEXT, nullptr);
    EVENTZEIGER c = ANFANGTRACKZEIGER->CLIPLISTE;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->PLAYIN, kSec);
    EXPECT_EQ(c->PLAYOUT, 3 * kSec);
    EXPECT_EQ(c->RECIN, kSec);
    EXPECT_EQ(c->RECOUT, 3 * kSec);
    EXPECT_EQ(c->FADEIN, 10 * kFrame);
    EXPECT_EQ(c->FADEOUT, 5 * kFrame);
    ASSERT_NE(c->NEXT, nullptr);
    EXPECT_EQ(c->NEXT->PLAYIN, 3 * kSec + x.gap);
    EXPECT_EQ(c->NEXT->PLAYOUT, 5 * kSec);
    EXPECT_EQ(c->NEXT->FADEIN, x.next_fadein);
    EXPECT_EQ(c->NEXT->FADEOUT, 0);
    EXPECT_EQ(c->NEXT->NEXT, nullptr);
  }
}

// A list read and written again names its channels as it did, whatever
// order they first appear in, and its picture on "V": a second trip gives
// the same list. A track not read from a list takes the next channel no
// track named after one holds.
TEST_F(CmxWrite, ChannelsOfAListReadComeBackAsTheyWere) {
  struct Case {
    const char* what;
    std::vector<std::string> edits;  // after the title
    std::vector<std::string> tracks;  // as read
  };
  const Case cases[] = {
      {"a picture editor's list: picture, then A2 before A",
       {"001  V1       V     C        00:00:00:00 00:00:08:00 01:00:00:00 01:00:08:00",
        "002  DLG1     A2    C        00:00:01:00 00:00:03:00 01:00:01:00 01:00:03:00",
        "003  DLG2     A     C        00:00:00:00 00:00:02:00 01:00:02:00 01:00:04:00",
        "004  MUS      A4    C        00:00:02:00 00:00:06:00 01:00:03:00 01:00:07:00"},
       {"Track 1 V", "Track 2 A2", "Track 3 A", "Track 4 A4"}},
      {"channels with gaps, a dissolve between two of them",
       {"001  DLG1     A3    C        00:00:01:00 00:00:03:00 01:00:01:00 01:00:03:00",
        "002  DLG1     A3    C        00:00:03:00 00:00:03:00 01:00:03:00 01:00:03:00",
        "002  DLG2     A3    D    010 00:00:00:00 00:00:02:00 01:00:03:00 01:00:05:00",
        "003  MUS      A5    C        00:00:02:00 00:00:06:00 01:00:04:00 01:00:08:00"},
       {"Track 1 A3", "Track 2 A5"}},
      {"NONE and AUD channels, and AA with an AUD line after its clip-name comment",
       {"001  DLG1     NONE  C        00:00:01:00 00:00:03:00 01:00:01:00 01:00:03:00", "AUD   3",
        "002  MUS      AA    C        00:00:00:00 00:00:02:00 01:00:03:00 01:00:05:00",
        "* FROM CLIP NAME:  mus_st.wav", "AUD   4",
        "003  FX       NONE  C        00:00:00:00 00:00:02:00 01:00:05:00 01:00:07:00", "* FROM CLIP NAME:  fx.wav",
        "004  DLG3     NONE  C        00:00:04:00 00:00:05:00 01:00:07:00 01:00:08:00", "AUD  5    6",
        "005  DLG2     A7    C        00:00:00:00 00:00:02:00 01:00:08:00 01:00:10:00"},
       {"Track 1 AUD 3", "Track 2 AA AUD 4", "Track 3 NONE", "Track 4 AUD 5    6", "Track 5 A7"}},
  };
  auto read = [](const std::string& text) {
    FreshSession();
    return edl::READ_CMX(text, false);
  };
  int k = 0;
  for (const Case& x : cases) {
    SCOPED_TRACE(x.what);
    std::vector<std::string> list = {"TITLE: Reel 7"};
    list.insert(list.end(), x.edits.begin(), x.edits.end());
    ASSERT_TRUE(read(testing_support::CmxLines(list)));
    ASSERT_EQ(TrackNames(), x.tracks);
    const std::string first = "channels" + std::to_string(k) + "a.edl";
    save(first);
    ASSERT_TRUE(read(testing_support::ReadFile(dir.file(first))));
    EXPECT_EQ(TrackNames(), x.tracks);
    const std::string second = "channels" + std::to_string(k++) + "b.edl";
    save(second);
    EXPECT_EQ(testing_support::ReadFile(dir.file(second)), testing_support::ReadFile(dir.file(first)));
  }

  // A track of another session before a track named after the channel A:
  // the named track keeps A, the other takes A2.
  FreshSession();
  BuildClip(BuildTrack("Dialog"), dir.file("x.wav"), 0, kSec, 0, "d");
  BuildClip(BuildTrack("Track 2 A"), dir.file("x.wav"), 2 * kSec, 3 * kSec, 0, "n");
  const auto lines = save("claimed.edl");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1].substr(0, 16), "001       1 A2 C");
  EXPECT_EQ(lines[3].substr(0, 15), "002       1 A C");
}

TEST_F(CmxWrite, ChannelsBeyondEightTracksAndDeselectedTracks) {
  for (int i = 1; i <= 11; ++i) BuildTrack("T" + std::to_string(i));
  int i = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT, ++i)
    BuildClip(t, dir.file("x.wav"), i * kSec, i * kSec + kSec / 2, 0, "c" + std::to_string(i));
  ANFANGTRACKZEIGER->NEXT->SELECTED = 0;  // the second track is left out
  ui.save_files.push_back(dir.file("eleven.edl"));
  ui.answers = {Answer::Ok, Answer::Yes};  // the file32 notice, then offline media
  ASSERT_EQ(edl::SAVE_CMX(), frame::Outcome::Done);
  const auto lines = split_lines(testing_support::ReadFile(dir.file("eleven.edl")), "\r\n");
  ASSERT_EQ(lines.size(), 21u);
  const char* channels[] = {"A ", "A2 ", "A3 ", "A4 ", "A5 ", "A6 ", "A7 ", "A8 ", "A9 ", "A10 "};
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(lines[1 + 2 * k].substr(12, std::string(channels[k]).size()), channels[k]) << lines[1 + 2 * k];
  EXPECT_EQ(lines[2], "* FROM CLIP NAME: c0");
  EXPECT_EQ(lines[4], "* FROM CLIP NAME: c2");
  bool told = false;
  for (const auto& s : ui.simple) told |= s.find("To many tracks selected!") != std::string::npos;
  for (const auto& b : ui.boxes) told |= b.text.find("To many tracks selected!") != std::string::npos;
  EXPECT_TRUE(told);
}

// The selection is checked before the options dialog: no selected track
// ends the save with "No track selected." although there is a marker; more
// than eight selected tracks are told once, before the options, and the
// save goes on.
TEST_F(CmxWrite, SelectionIsCheckedBeforeTheOptions) {
  struct Case {
    int tracks, selected;
    const char* told;  // the notice, or nullptr
    frame::Outcome outcome;
  };
  const Case cases[] = {
      {2, 0, "No track selected.", frame::Outcome::Refused},
      {9, 9, "To many tracks selected!\r\nCMX will be stored as file32 format.", frame::Outcome::Done},
      {9, 8, nullptr, frame::Outcome::Done},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    ui.boxes.clear();
    ui.option_requests.clear();
    ui.save_requests.clear();
    for (int i = 0; i < c.tracks; ++i) {
      TRACKZEIGER t = BuildTrack("T" + std::to_string(i));
      BuildClip(t, dir.file("x.wav"), i * kSec, (i + 1) * kSec, 0, "c");
      t->SELECTED = i < c.selected ? 1 : 0;
    }
    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    ++MARKERANZAHL;
    std::size_t boxes_before_options = 0;
    ui.on_options = [&](const OptionsRequest&) { boxes_before_options = ui.boxes.size(); };
    const std::string path = dir.file("sel" + std::to_string(k++) + ".edl");
    ui.save_files = {path};
    ui.answers.clear();
    if (c.told != nullptr) ui.answers.push_back(Answer::Ok);
    ui.answers.push_back(Answer::Yes);  // go on with offline media
    EXPECT_EQ(edl::SAVE_CMX(), c.outcome);
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < ui.boxes.size(); ++i)
      if (c.told != nullptr && ui.boxes[i].text == c.told) at.push_back(i);
    if (c.told == nullptr) {
      for (const auto& b : ui.boxes) EXPECT_EQ(b.text.find("To many"), std::string::npos);
      // No offline question before the options either.
      EXPECT_EQ(boxes_before_options, 0u);
      continue;
    }
    ASSERT_EQ(at.size(), 1u) << "told once";
    if (c.outcome == frame::Outcome::Refused) {
      EXPECT_TRUE(ui.option_requests.empty());
      EXPECT_TRUE(ui.save_requests.empty());
      EXPECT_FALSE(std::filesystem::exists(path));
    } else {
      EXPECT_EQ(at[0], 0u);
      EXPECT_EQ(boxes_before_options, 1u) << "told before the options dialog, nothing else";
    }
  }
  ui.on_options = nullptr;
}

// Clips that the clip before them overlaps without a fade-out are all
// written: the earlier clip ends where the later one starts (its source out
// shortened alike; after a clip wholly inside it, it plays on from where
// that one ends, its source moved alike), and each cut and split is told in
// the log. The list reads back with every clip and no overlap.
TEST_F(CmxWrite, OverlapsWithoutFadeKeepEveryClip) {
  TRACKZEIGER t = BuildTrack("T");
  BuildClip(t, dir.file("x.wav"), 0, 4 * kSec, 0, "p");               // q lies inside it
  BuildClip(t, dir.file("x.wav"), 2 * kSec, 3 * kSec, 10 * kSec, "q");
  BuildClip(t, dir.file("x.wav"), 5 * kSec, 7 * kSec, 0, "r");        // s starts inside it
  BuildClip(t, dir.file("x.wav"), 6 * kSec, 8 * kSec, 20 * kSec, "s");
  BuildClip(t, dir.file("x.wav"), 9 * kSec, 10 * kSec + 1, 0, "u");   // one sample over
  BuildClip(t, dir.file("x.wav"), 10 * kSec, 11 * kSec, 30 * kSec, "w");
  OFFSET = 3600 * kSec;
  const std::vector<std::string> want = {
      "TITLE: Reel 7",
      "001       1 A C        00:00:00:00 00:00:02:00 01:00:00:00 01:00:02:00",
      "* FROM CLIP NAME: p",
      "002       1 A C        00:00:10:00 00:00:11:00 01:00:02:00 01:00:03:00",
      "* FROM CLIP NAME: q",
      "003       1 A C        00:00:03:00 00:00:04:00 01:00:03:00 01:00:04:00",
      "* FROM CLIP NAME: p",
      "004       1 A C        00:00:00:00 00:00:01:00 01:00:05:00 01:00:06:00",
      "* FROM CLIP NAME: r",
      "005       1 A C        00:00:20:00 00:00:22:00 01:00:06:00 01:00:08:00",
      "* FROM CLIP NAME: s",
      "006       1 A C        00:00:00:00 00:00:01:00 01:00:09:00 01:00:10:00",
      "* FROM CLIP NAME: u",
      "007       1 A C        00:00:30:00 00:00:31:00 01:00:10:00 01:00:11:00",
      "* FROM CLIP NAME: w",
  };
  EXPECT_EQ(save("overlaps.edl"), want);
  EXPECT_EQ(LOGMESSAGES, (std::vector<std::string>{"Saving: p at 01:00:00:00 in T plays on after q from 01:00:03:00",
                                                   "Save: overlap cut at 01:00:06:00 in T",
                                                   "Save: overlap cut at 01:00:10:00 in T"}));
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  ASSERT_TRUE(edl::READ_CMX(testing_support::ReadFile(dir.file("overlaps.edl")), false));
  std::vector<std::pair<int64_t, int64_t>> placed;
  for (EVENTZEIGER c = ANFANGTRACKZEIGER->CLIPLISTE; c != nullptr; c = c->NEXT) {
    if (!placed.empty()) {
      EXPECT_LE(placed.back().second, c->PLAYIN);
    }
    placed.emplace_back(c->PLAYIN, c->PLAYOUT);
  }
  EXPECT_EQ(placed.size(), 7u);
}

// A crossfade into a clip that the clip after it overlaps without a fade:
// the dissolve line ends the incoming clip where the next one starts, and
// names it with a TO line.
TEST_F(CmxWrite, DissolveIntoAClipThatIsCutLater) {
  TRACKZEIGER t = BuildTrack("T");
  EVENTZEIGER a = BuildClip(t, dir.file("x.wav"), 0, 3 * kSec, 0, "a");
  a->FADEOUT = static_cast<int32_t>(kSec);
  EVENTZEIGER b = BuildClip(t, dir.file("y.wav"), 2 * kSec, 6 * kSec, 0, "b");
  b->FADEIN = static_cast<int32_t>(kSec);
  BuildClip(t, dir.file("x.wav"), 5 * kSec, 7 * kSec, 10 * kSec, "c");
  const std::vector<std::string> want = {
      "TITLE: Reel 7",
      "001       1 A C        00:00:00:00 00:00:02:00 00:00:00:00 00:00:02:00",
      "* FROM CLIP NAME: a",
      "001       1 A C        00:00:02:00 00:00:02:00 00:00:02:00 00:00:02:00",
      "001       2 A D    025 00:00:00:00 00:00:03:00 00:00:02:00 00:00:05:00",
      "* FROM CLIP NAME: a",
      "* TO CLIP NAME: b",
      "003       1 A C        00:00:10:00 00:00:12:00 00:00:05:00 00:00:07:00",
      "* FROM CLIP NAME: c",
  };
  EXPECT_EQ(save("dissolve_cut.edl"), want);
  EXPECT_EQ(LOGMESSAGES, (std::vector<std::string>{"Save: overlap cut at 00:00:05:00 in T"}));
}

// Two clips of a track that start at the same record position take one
// pass each: neither is skipped nor written twice.
TEST_F(CmxWrite, ClipsStartingTogetherAreWrittenOnceEach) {
  TRACKZEIGER t = BuildTrack("T");
  BuildClip(t, dir.file("x.wav"), kSec, kSec, 0, "empty");
  BuildClip(t, dir.file("x.wav"), kSec, 2 * kSec, 0, "full");
  BuildClip(t, dir.file("x.wav"), 3 * kSec, 4 * kSec, 0, "last");
  const std::vector<std::string> want = {
      "TITLE: Reel 7",
      "001       1 A C        00:00:00:00 00:00:00:00 00:00:01:00 00:00:01:00",
      "* FROM CLIP NAME: empty",
      "002       1 A C        00:00:00:00 00:00:01:00 00:00:01:00 00:00:02:00",
      "* FROM CLIP NAME: full",
      "003       1 A C        00:00:00:00 00:00:01:00 00:00:03:00 00:00:04:00",
      "* FROM CLIP NAME: last",
  };
  EXPECT_EQ(save("together.edl"), want);
}

TEST_F(CmxWrite, ClipsWithoutMediaAreLeftOutWithoutHolding) {
  TRACKZEIGER t = BuildTrack("T");
  BuildClip(t, dir.file("x.wav"), 0, kSec, 0, "first");
  EVENTZEIGER lost = BuildClip(t, dir.file("x.wav"), kSec, kSec, 0, "lost");  // no length
  BuildClip(t, dir.file("x.wav"), 2 * kSec, 3 * kSec, 0, "last");
  int32_t count = 0;
  SORTONLYUSEDFILES(count);
  // A file the save list does not hold: no save id, as the save list
  // leaves such a clip.
  lost->ORIGDATEIID = 999;
  lost->DATEIID = 0;
  OutFile f;
  ASSERT_TRUE(f.create(dir.file("lost.edl")));
  edl::EDITS_SCHREIBEN_CMX(f, 48000, 25);
  ASSERT_TRUE(f.close());
  RESET_SAVELISTE();
  const auto lines = split_lines(testing_support::ReadFile(dir.file("lost.edl")), "\r\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].substr(0, 3), "002");
  EXPECT_EQ(lines[3], "* FROM CLIP NAME: last");
}

// The list read back by our CMX reader: the same record and source times,
// the dissolves as fades, one track per channel in channel order.
TEST_F(CmxWrite, LoadsBackThroughTheReader) {
  build_mixed();
  const auto lines = save("back.edl");
  ASSERT_FALSE(lines.empty());
  const std::string text = testing_support::ReadFile(dir.file("back.edl"));
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  CMX_SET_USESOURCETABLE = false;
  ASSERT_TRUE(edl::READ_CMX(text, false));
  struct Want {
    int64_t in, out, recin;
    int32_t fadein, fadeout;
  };
  std::vector<std::vector<Want>> want = {
      {{0, 10 * kSec, 0, static_cast<int32_t>(kSec), 0},
       {20 * kSec, 30 * kSec, 5 * kSec, 0, static_cast<int32_t>(kSec)},
       {29 * kSec, 40 * kSec, 0, static_cast<int32_t>(kSec), 0}},
      {{15 * kSec, 18 * kSec, 2 * kSec, 0, 0}},
  };
  std::size_t ti = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT, ++ti) {
    ASSERT_LT(ti, want.size());
    std::size_t ci = 0;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT, ++ci) {
      ASSERT_LT(ci, want[ti].size()) << "track " << ti;
      const Want& w = want[ti][ci];
      EXPECT_EQ(c->PLAYIN, w.in) << ti << "/" << ci;
      EXPECT_EQ(c->PLAYOUT, w.out) << ti << "/" << ci;
      EXPECT_EQ(c->RECIN, w.recin) << ti << "/" << ci;
      EXPECT_EQ(c->FADEIN, w.fadein) << ti << "/" << ci;
      EXPECT_EQ(c->FADEOUT, w.fadeout) << ti << "/" << ci;
    }
    EXPECT_EQ(ci, want[ti].size());
  }
  EXPECT_EQ(ti, want.size());
}

// With CMX_SAVE_WITH_BWFTC the source times of a file with a time stamp
// are shifted by it; a file without one is written as it is.
TEST_F(CmxWrite, SourceTimesShiftedByTheTimeStamp) {
  TRACKZEIGER t = BuildTrack("T");
  BuildClip(t, dir.file("stamped.wav"), 0, kSec, kSec, "s");
  BuildClip(t, dir.file("plain.wav"), 2 * kSec, 3 * kSec, kSec, "p");
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT)
    if (a->PFAD == dir.file("stamped.wav")) a->TIMESTAMP = 3600 * kSec;
  for (const bool bwf : {false, true}) {
    CMX_SAVE_WITH_BWFTC = bwf;
    const auto lines = save(bwf ? "bwf.edl" : "nobwf.edl");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], bwf ? "001       1 A C        01:00:01:00 01:00:02:00 00:00:00:00 00:00:01:00"
                            : "001       1 A C        00:00:01:00 00:00:02:00 00:00:00:00 00:00:01:00");
    EXPECT_EQ(lines[3], "002       2 A C        00:00:01:00 00:00:02:00 00:00:02:00 00:00:03:00");
  }
}

// Reels come back as the save list's numbers; the media paths come back
// only when the list was written with its file names and is read with its
// source table.
TEST_F(CmxWrite, FilePathsComeBackOnlyWithBothOptions) {
  // Clip names are not taken as file names here.
  const bool clip_names_before = CMX_USECLIPNAMESASFILENAMES;
  CMX_USECLIPNAMESASFILENAMES = false;
  int k = 0;
  for (const bool names : {false, true}) {
    for (const bool table : {false, true}) {
      SCOPED_TRACE(std::to_string(names) + std::to_string(table));
      RESET_VARIABLEN();
      SAMPLERATE = 48000;
      FRAMERATE = 25;
      TRACKZEIGER w = BuildTrack("T");
      BuildClip(w, dir.file("first.wav"), 0, kSec, 0, "a");
      BuildClip(w, dir.file("second.wav"), kSec, 2 * kSec, 0, "b");
      CMX_SAVE_USE_FILENAMES = names;
      const std::string name = "names" + std::to_string(k++) + ".edl";
      save(name);
      const std::string text = testing_support::ReadFile(dir.file(name));
      RESET_VARIABLEN();
      SAMPLERATE = 48000;
      FRAMERATE = 25;
      CMX_SET_USESOURCETABLE = table;
      ASSERT_TRUE(edl::READ_CMX(text, false));
      ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
      EVENTZEIGER c = ANFANGTRACKZEIGER->CLIPLISTE;
      ASSERT_NE(c, nullptr);
      ASSERT_NE(c->NEXT, nullptr);
      if (names && table) {
        EXPECT_EQ(c->PFAD, dir.file("first.wav"));
        EXPECT_EQ(c->NEXT->PFAD, dir.file("second.wav"));
      } else {
        EXPECT_EQ(frame::FILE_NAME_PART(c->PFAD), "1") << c->PFAD;
        EXPECT_EQ(frame::FILE_NAME_PART(c->NEXT->PFAD), "2") << c->NEXT->PFAD;
      }
    }
  }
  CMX_USECLIPNAMESASFILENAMES = clip_names_before;
}

TEST_F(CmxWrite, CycleMarkerExport) {
  MARKERZEIGER m = nullptr;
  struct M {
    const char* typ;
    int64_t pos, len;
    const char* name;
  };
  const M markers[] = {{"Cycle Marker", 10 * kSec, 2 * kSec, "Scene 1"},
                       {"Marker", 12 * kSec, 0, "point"},
                       {"Cycle Marker", 13 * kSec, 0, "empty"},
                       {"Cycle Marker", 20 * kSec, kSec / 2, "Scene 2"}};
  for (const M& x : markers) {
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    m->TYP = x.typ;
    m->POSITION = x.pos;
    m->LENGTH = x.len;
    m->NAME = x.name;
    ++MARKERANZAHL;
  }
  OFFSET = 3600 * kSec;
  const std::string path = dir.file("markers.edl");
  ui.save_files.push_back(path);
  ASSERT_EQ(edl::EXPORT_CYCLEMARKER_CMX(), frame::Outcome::Done);
  EXPECT_EQ(testing_support::ReadFile(path),
            "TITLE: Reel 7\n"
            "001  TAPE      V     C        00:00:00:00 00:00:02:00 01:00:10:00 01:00:12:00 \n"
            "* Scene 1 \n"
            "002  TAPE      V     C        00:00:00:00 00:00:00:12 01:00:20:00 01:00:20:12 \n"
            "* Scene 2 \n");

  // A folder that cannot take the file: an error box, no exception.
  ui.save_files.push_back("/nonexistent/dir/markers.edl");
  EXPECT_EQ(edl::EXPORT_CYCLEMARKER_CMX(), frame::Outcome::Failed);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_NE(ui.boxes.back().text.find("Cannot write the file"), std::string::npos);
}

}  // namespace
