// The ordered tables of the save steps: rows run from the top, each when
// is read as its row is reached, and a step that returns false ends the
// rest of the order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/frame/command_frame.h"
#include "formats/frame/save_steps.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "support/recording_ui.h"

namespace {

using namespace model;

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
      {"every row", {{frame::ALWAYS, first}, {frame::ALWAYS, last}}, true, {"first", "last"}},
      {"a when that does not hold", {{frame::ALWAYS, first}, {frame::SPLITTING, split}, {frame::ALWAYS, last}},
       true, {"first", "last"}},
      {"a when read as its row is reached",
       {{frame::SPLITTING, split}, {frame::ALWAYS, selects_split}, {frame::SPLITTING, split}},
       true, {"selects split", "split"}},
      {"a false row ends the order",
       {{frame::ALWAYS, first}, {frame::ALWAYS, refuses}, {frame::ALWAYS, last}},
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
       {{frame::ALWAYS, first, undo_first}, {frame::SPLITTING, split, undo_split}, {frame::ALWAYS, last, undo_last}},
       {"first", "last", "the save ends", "undo last", "undo first"}},
      {"a row that ends the save is undone, the rows after it are not reached",
       {{frame::ALWAYS, first, undo_first}, {frame::ALWAYS, refuses, undo_split}, {frame::ALWAYS, last, undo_last}},
       {"first", "refuses", "the save ends", "undo split", "undo first"}},
  };
  for (const UndoCase& c : cases) {
    run_order(c.order);
    EXPECT_EQ(ran, c.ran) << c.name;
  }
}

// The save list for the writer is undone only where a row of the frame's
// order before LIST_BUILT will change what it is built from: each of those
// rows' occasions alone makes CLIPS_TO_CHANGE hold. A stereo track loads as
// its head and one channel track.
TEST(SaveOrder, ClipsChangeWhereARowBeforeTheListWillChangeThem) {
  struct Setup {
    bool fades = false, phase = false, marker_option = false, markers = false, params_markers = true;
    bool head_selected = false, channel_selected = false;
  };
  struct ChangeCase {
    const char* name;
    Setup in;
    bool changes;
  };
  const auto with = [](auto f) {
    Setup s;
    f(s);
    return s;
  };
  const std::vector<ChangeCase> cases = {
      {"nothing", Setup{}, false},
      {"oversized fades", with([](Setup& s) { s.fades = true; }), true},
      {"a phase-inverted clip", with([](Setup& s) { s.phase = true; }), true},
      {"markers to clips", with([](Setup& s) { s.marker_option = s.markers = true; }), true},
      {"markers to clips in a save without marker clips",
       with([](Setup& s) { s.marker_option = s.markers = true; s.params_markers = false; }), false},
      {"the option without markers", with([](Setup& s) { s.marker_option = true; }), false},
      {"markers without the option", with([](Setup& s) { s.markers = true; }), false},
      {"a selected channel track of a selected head",
       with([](Setup& s) { s.head_selected = s.channel_selected = true; }), true},
      {"a channel track of a head not selected", with([](Setup& s) { s.channel_selected = true; }), false},
      {"a channel track not selected", with([](Setup& s) { s.head_selected = true; }), false},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::RecordingUi ui;
    RESET_VARIABLEN();
    OVERLOADEDFADES = c.in.fades ? 1 : 0;
    PHASENINVERTED = c.in.phase ? 1 : 0;
    MARKERTOCLIP = c.in.marker_option;
    if (c.in.markers) {
      MARKERZEIGER m = nullptr;
      APPENDMARKER(ANF_MARK_ZEIGER, m);
      m->NAME = "cue";
    }
    TRACKZEIGER head = nullptr, channel = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, head);
    head->TYP = "AUDIO";
    head->CHANNELINDEX = 1;
    head->SELECTED = c.in.head_selected ? 1 : 0;
    APPENDTRACK(ANFANGTRACKZEIGER, channel);
    channel->TYP = "AUDIO";
    channel->CHANNELOFHEAD = 2;
    channel->SELECTED = c.in.channel_selected ? 1 : 0;
    frame::SaveParams p;
    p.marker_to_clip = c.in.params_markers;
    frame::Save save(p);
    const std::string P = "/nowhere/project", T = "/nowhere/project.x";
    EXPECT_EQ(frame::CLIPS_TO_CHANGE(frame::SaveStepArgs{p, P, T, save}), c.changes);
  }
  RESET_VARIABLEN();
  MARKERTOCLIP = true;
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
  EXPECT_EQ(list.front().what, frame::LIST_UNDONE);
  EXPECT_EQ(order.back().what, frame::EMPTY_TRACK);
}

}  // namespace
