// The command table and the face table: what the menus, keys, drops and the
// status bar are built from.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/core/dispatch_table.h"
#include "app/core/face_table.h"

namespace {

using app::DISPATCH_TABLE;
using app::Entry;

TEST(DispatchTable, EveryItemBelongsToADeclaredMenuAndNamesAreUnique) {
  std::set<std::string> menus, names;
  for (const auto& row : DISPATCH_TABLE()) {
    if (row.entry == Entry::Menu) menus.insert(row.name);
    if (row.entry == Entry::MenuItem) {
      EXPECT_TRUE(menus.count(row.parent)) << row.name;
    }
    if (row.entry == Entry::Key || row.entry == Entry::Drop) continue;
    EXPECT_TRUE(names.insert(row.name).second) << "twice: " << row.name;
  }
}

TEST(DispatchTable, AShortcutBelongsToOneEntryOnly) {
  std::set<std::string> seen;
  for (const auto& row : DISPATCH_TABLE()) {
    if (!*row.shortcut || row.entry == Entry::Key) continue;
    EXPECT_TRUE(seen.insert(row.shortcut).second) << row.shortcut << " of " << row.name;
  }
}

struct DropCase {
  const char* file;
  const char* handler;
};

class DropRule : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropRule, TheFirstFilesExtensionInLowerCaseChoosesTheLoad) {
  EXPECT_EQ(app::DROP_HANDLER(GetParam().file), GetParam().handler);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DropRule,
    ::testing::Values(DropCase{"/x/a.PTX", "LoadPTXClick"}, DropCase{"/x/a.ptx", "LoadPTXClick"},
                      DropCase{"/x/tracks.Xml", "NuendoXMLClick"},
                      // a Samplitude EDL dropped goes to the CMX reader as well
                      DropCase{"/x/list.EDL", "LoadCMXEDLs1Click"}, DropCase{"/x/b.txt", ""},
                      DropCase{"/x/session.ptx.bak", ""}, DropCase{"/x/noext", ""},
                      // a dot in a folder name is no extension
                      DropCase{"/x/old.edl/readme", ""}, DropCase{"", ""}));

TEST(DispatchTable, OnlyHelpAboutLogAndLinksRunBesideACommand) {
  for (const char* h : {"Help2Click", "aboutPrgClick", "AboutAppClick", "showlog1Click", "bk_LogoClick"})
    EXPECT_TRUE(app::RUNS_DURING_COMMAND(h)) << h;
  for (const char* h : {"LoadPTXClick", "SaveCMX1Click", "ChangeToSimpleGUIClick", "Options1Click",
                        "Conforming1Click", "FormClick"})
    EXPECT_FALSE(app::RUNS_DURING_COMMAND(h)) << h;
}

struct StatusCase {
  int width;
  app::StatusLayout expected;
};

class StatusBarRule : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusBarRule, PanelsAndProgressBarFollowTheWindowWidth) {
  const auto s = app::STATUS_LAYOUT(GetParam().width);
  const auto& e = GetParam().expected;
  EXPECT_EQ(s.panel0, e.panel0);
  EXPECT_EQ(s.panel1, e.panel1);
  EXPECT_EQ(s.panel2, e.panel2);
  EXPECT_EQ(s.progress_left, e.progress_left);
  EXPECT_EQ(s.progress_width, e.progress_width);
}

INSTANTIATE_TEST_SUITE_P(Widths, StatusBarRule,
                         ::testing::Values(StatusCase{1000, {600, 200, 200, 601, 197}},
                                           // 2W div 5 and 2 x (W div 5) differ when W is not a multiple of 5
                                           StatusCase{613, {368, 122, 122, 370, 119}},
                                           StatusCase{742, {446, 148, 148, 447, 145}}));

TEST(FaceTable, EveryImageWithAHoverPictureHasAnIdleOne) {
  for (const auto& img : app::FACE_IMAGES()) {
    if (*img.hover) {
      EXPECT_NE(std::string(img.idle), "") << img.name;
    }
    // the save row lies below the empty simple face and inside the loaded one
    if (img.top >= 300) {
      EXPECT_GT(img.top + img.height, app::SIMPLE_PANEL_EMPTY_HEIGHT) << img.name;
      EXPECT_LE(img.top + img.height, app::SIMPLE_PANEL_LOADED_HEIGHT) << img.name;
    }
    EXPECT_LE(img.left + img.width, app::SIMPLE_PANEL_WIDTH) << img.name;
  }
}

}  // namespace
