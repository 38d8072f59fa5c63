// The ordered tables of the save steps: rows run from the top, each when
// is read as its row is reached, and a step that returns false ends the
// rest of the order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/frame/command_frame.h"
#include "formats/frame/save_steps.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/registry.h"
#include "model/saveliste.h"
#include "support/recording_ui.h"

namespace {

using namespace model;
using enum frame::ListInput;

std::vector<std::string> ran;

bool first(const frame::SaveStepArgs&) {
  ran.push_back("first");
  return true;
}
// A step that selects the split for the rows below it.
bool selects_split(const frame::SaveStepArgs&) {
  ran.push_back("selects split");
  SPLIT = true;
  return true;
}
bool split(const frame::SaveStepArgs&) {
  ran.push_back("split");
  return true;
}
bool refuses(const frame::SaveStepArgs&) {
  ran.push_back("refuses");
  return false;
}
bool last(const frame::SaveStepArgs&) {
  ran.push_back("last");
  return true;
}

struct Case {
  const char* name;
  frame::SaveOrder order;
  bool result;
  std::vector<std::string> ran;
};

// Runs order in a Save of its own and ends the Save: ran holds the rows
// that ran, "the save ends", and the undos the Save ran as it ended.
bool run_order(const frame::SaveOrder& order) {
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  SPLIT = false;
  ran.clear();
  const frame::SaveParams p;
  frame::Save save(p);
  const std::string P = "/nowhere/project", T = "/nowhere/project.x";
  const bool result = frame::RUN_IN_ORDER(order, frame::SaveStepArgs{p, P, T, save});
  ran.push_back("the save ends");
  return result;
}

TEST(SaveOrder, RowsRunFromTheTopUntilOneEndsTheSave) {
  const std::vector<Case> cases = {
      {"every row", {{frame::ALWAYS, first, Kept}, {frame::ALWAYS, last, Kept}}, true, {"first", "last"}},
      {"a when that does not hold", {{frame::ALWAYS, first, Kept}, {frame::SPLITTING, split, Kept}, {frame::ALWAYS, last, Kept}},
       true, {"first", "last"}},
      {"a when read as its row is reached",
       {{frame::SPLITTING, split, Kept}, {frame::ALWAYS, selects_split, Kept}, {frame::SPLITTING, split, Kept}},
       true, {"selects split", "split"}},
      {"a false row ends the order",
       {{frame::ALWAYS, first, Kept}, {frame::ALWAYS, refuses, Kept}, {frame::ALWAYS, last, Kept}},
       false, {"first", "refuses"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_order(c.order), c.result) << c.name;
    std::vector<std::string> expected = c.ran;
    expected.push_back("the save ends");
    EXPECT_EQ(ran, expected) << c.name;
  }
  SPLIT = false;
}

// A row whose change the session snapshot does not give back names its
// undo: the Save runs the undos of the rows that ran when it ends, the last
// first, and none of a row that did not run (its when did not hold) or
// that was not reached.
void undo_first(frame::Save&) { ran.push_back("undo first"); }
void undo_last(frame::Save&) { ran.push_back("undo last"); }
void undo_split(frame::Save&) { ran.push_back("undo split"); }

TEST(SaveOrder, TheUndosOfTheRowsThatRanRunWhenTheSaveEnds) {
  struct UndoCase {
    const char* name;
    frame::SaveOrder order;
    std::vector<std::string> ran;
  };
  const std::vector<UndoCase> cases = {
      {"every row, the last undone first",
       {{frame::ALWAYS, first, Kept, undo_first}, {frame::SPLITTING, split, Kept, undo_split}, {frame::ALWAYS, last, Kept, undo_last}},
       {"first", "last", "the save ends", "undo last", "undo first"}},
      {"a row that ends the save is undone, the rows after it are not reached",
       {{frame::ALWAYS, first, Kept, undo_first}, {frame::ALWAYS, refuses, Kept, undo_split}, {frame::ALWAYS, last, Kept, undo_last}},
       {"first", "refuses", "the save ends", "undo split", "undo first"}},
  };
  for (const UndoCase& c : cases) {
    run_order(c.order);
    EXPECT_EQ(ran, c.ran) << c.name;
  }
}

// The Save works out from what each row says of the list's inputs alone
// when its list is built again. A session of two tracks on two files, its
// list standing as the summary built it, runs an order of a row, the
// writer's list (LIST_BUILT) and a row that reads the list: a row that
// says it changes the clips finds the list undone, relinks the first clip
// to a new file, and the list is built again, listing that file; a row
// that changes nothing finds the list standing, and it is kept; a row that
// appends a region track finds it standing too, and its clips are listed
// behind it (the placeholder after the session's files) without a second
// build. Each case is what the rows find, the builds, and the files the
// writer's list names.
std::vector<std::string> seen;
void look(const char* row) {
  seen.push_back(std::string(row) + (SAVE_LIST_STANDS() ? ": list stands" : ": no list"));
}
bool relinks(const frame::SaveStepArgs&) {
  look("relink");
  EVENTZEIGER c = ANFANGTRACKZEIGER->CLIPLISTE;
  std::string path = "/Volumes/B/new.wav";
  int64_t id = 0, offset = 0;
  uint8_t multichannel = 0;
  PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, multichannel, offset, c->RECIN, c->RECOUT, "AUDIO", 0);
  c->DATEIID = c->ORIGDATEIID = id;
  return true;
}
bool reads(const frame::SaveStepArgs&) {
  look("read");
  return true;
}
bool appends(const frame::SaveStepArgs&) {
  look("append");
  MARKERZEIGER m = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->NAME = "cue";
  m->TYP = "Cycle Marker";
  m->LENGTH = 48000;
  frame::REGION_TRACK(ANF_MARK_ZEIGER, "MARKER");
  return true;
}
bool list_read(const frame::SaveStepArgs&) {
  look("after the list");
  return true;
}

TEST(SaveOrder, TheListIsBuiltAgainOnlyAfterARowThatSaysItChangesWhatItIsBuiltFrom) {
  struct ListCase {
    const char* name;
    frame::SaveStep row;
    std::vector<std::string> seen;
    int builds;
    std::vector<std::string> files;  // of the writer's list, in order
  };
  const std::vector<ListCase> cases = {
      {"a row that changes the clips", {frame::ALWAYS, relinks, Changed},
       {"relink: no list", "after the list: list stands"}, 2, {"/Volumes/B/new.wav", "/Volumes/A/b.wav"}},
      {"a row that changes nothing", {frame::ALWAYS, reads, Kept},
       {"read: list stands", "after the list: list stands"}, 1, {"/Volumes/A/a.wav", "/Volumes/A/b.wav"}},
      {"a row that appends a region track", {frame::ALWAYS, appends, Appended},
       {"append: list stands", "after the list: list stands"}, 1,
       {"/Volumes/A/a.wav", "/Volumes/A/b.wav", "/nowhere/DUMMY.WAV"}},
      {"a row that does not run", {frame::SPLITTING, relinks, Changed},
       {"after the list: list stands"}, 1, {"/Volumes/A/a.wav", "/Volumes/A/b.wav"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::RecordingUi ui;
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    // The files are not on this machine, and kept.
    EXPORT_ONLY_USED_FILES = false;
    DUMMYST = "/nowhere/DUMMY.WAV";
    for (const char* path : {"/Volumes/A/a.wav", "/Volumes/A/b.wav"}) {
      TRACKZEIGER t = nullptr;
      APPENDTRACK(ANFANGTRACKZEIGER, t);
      t->TYP = "AUDIO";
      t->SELECTED = 1;
      EVENTZEIGER clip = nullptr;
      APPENDCLIP(t->CLIPLISTE, clip);
      clip->PLAYOUT = clip->RECOUT = 48000;
      std::string p = path;
      int64_t id = 0, offset = 0;
      uint8_t multichannel = 0;
      PROOF_EXIST(ANFANG_DATEI_ZEIGER, p, id, multichannel, offset, clip->RECIN, clip->RECOUT, "AUDIO", 0);
      clip->DATEIID = clip->ORIGDATEIID = id;
    }
    const frame::SaveParams p;
    frame::Save save(p);
    ASSERT_TRUE(save.summary());
    seen.clear();
    const frame::SaveOrder order = {c.row, {frame::ALWAYS, frame::LIST_BUILT, Kept}, {frame::ALWAYS, list_read, Kept}};
    const std::string P = "/nowhere/project", T = "/nowhere/project.x";
    ASSERT_TRUE(frame::RUN_IN_ORDER(order, frame::SaveStepArgs{p, P, T, save}));
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(std::count(ui.panel0.begin(), ui.panel0.end(), "sort used audio ..."), c.builds);
    std::vector<std::string> files;
    for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) files.push_back(f->PFAD);
    EXPECT_EQ(files, c.files);
    // Every clip of the writer's list names its file by its save id.
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
      for (EVENTZEIGER clip = t->CLIPLISTE; clip != nullptr; clip = clip->NEXT) {
        ASSERT_GE(clip->DATEIID, 1) << t->NAME;
        ASSERT_LE(clip->DATEIID, static_cast<int64_t>(files.size())) << t->NAME;
        EXPECT_EQ(files[clip->DATEIID - 1], clip->PFAD) << t->NAME;
      }
  }
  RESET_VARIABLEN();
  EXPORT_ONLY_USED_FILES = true;
}

// The frame's order begins with the save list for the writer, which the
// formats' own orders also take row by row.
TEST(SaveOrder, FrameOrderBeginsWithTheWriterList) {
  const frame::SaveOrder& list = frame::WRITER_LIST_ORDER();
  const frame::SaveOrder& order = frame::FRAME_SAVE_ORDER();
  ASSERT_GT(order.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(order[i].when, list[i].when) << i;
    EXPECT_EQ(order[i].what, list[i].what) << i;
  }
  EXPECT_EQ(list.front().what, frame::CONSOLIDATE);
  EXPECT_EQ(order.back().what, frame::EMPTY_TRACK);
}

}  // namespace
