// The command table and the face table: what the menus, keys, drops and the
// status bar are built from.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/core/dispatch_table.h"
#include "app/core/face_table.h"
#include "app/core/format_table.h"
#include "model/konstanten.h"
#include "support/recording_ui.h"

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

// The Open, Import and Save menus as they are built from the table of
// formats: each format's item at its place, with its shortcut and start
// state.
struct MenuCase {
  const char* menu;
  std::vector<std::string> items;  // name, shortcut, "hidden"/"off" as they apply
};

class FormatMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(FormatMenu, ItemsInTheirPlaces) {
  std::vector<std::string> items;
  for (const auto& row : DISPATCH_TABLE()) {
    if (row.entry != Entry::MenuItem || GetParam().menu != std::string(row.parent)) continue;
    std::string item = row.name;
    if (*row.shortcut) item += std::string(" ") + row.shortcut;
    if (!row.visible) item += " hidden";
    else if (!row.enabled) item += " off";
    items.push_back(item);
    EXPECT_STREQ(row.handler, row.runs) << row.name;
  }
  EXPECT_EQ(items, GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, FormatMenu,
    ::testing::Values(
        MenuCase{"Load1",
                 {"LoadPTX Ctrl+Alt+P", "NuendoXMLTrackArchive1 Ctrl+Alt+X", "LoadSamplitudeEDL Ctrl+Alt+S",
                  "LoadCMXEDLs1 Ctrl+Alt+C", "ProTools5Session1 Ctrl+Alt+5", "LoadAES311 Ctrl+Alt+A",
                  "LoadOpenTL1 Ctrl+Alt+O", "LoadVegasEDL1 Ctrl+Alt+G", "LoadSamplitudeVIPs Ctrl+Alt+V",
                  "LoadNuendoMarker1 hidden", "PyramixXML1 hidden", "LoadxlsFiles hidden"}},
        MenuCase{"Import1",
                 {"ImportSamplitudeEDL", "ImportSamplitudeVIP", "ImportAES31", "ImportCMXEDL", "ImportOpenTL",
                  "ImportNuendoArrangement hidden"}},
        MenuCase{"Save1",
                 {"SavePTXSession Ctrl+P", "SaveNuendoXMLTrackArchive1 Ctrl+X", "SaveSamplitudeEDL1 Ctrl+S",
                  "SaveCMX1 Ctrl+C", "SaveProTools5Session Ctrl+5", "SaveAES_1 Ctrl+A off", "SaveOpenTL Ctrl+O",
                  "SaveVegasEDL2 Ctrl+G"}}));

// Every handler a format's item calls starts a command of the format's
// module, or is the handler of the same format's Open item; a dump word
// and a dropped extension name one format only.
TEST(FormatTable, ItemsStartTheirFormatsCommandsAndNamesAreUnique) {
  std::set<std::string> words, drops;
  for (const app::FormatRow& f : app::FORMAT_TABLE()) {
    if (*f.open.handler) {
      EXPECT_NE(f.load, nullptr) << f.name;
    }
    if (*f.import.handler && std::string(f.import.handler) != f.open.handler) {
      EXPECT_NE(f.import_command, nullptr) << f.name;
    }
    if (*f.save.handler) {
      EXPECT_NE(f.save_command, nullptr) << f.name;
    }
    EXPECT_EQ(f.load != nullptr, *f.open.handler != '\0') << f.name;
    if (*f.dump) {
      EXPECT_TRUE(words.insert(f.dump).second) << "twice: " << f.dump;
      EXPECT_EQ(app::FORMAT_BY_DUMP(f.dump), &f);
    }
    if (*f.drop) {
      EXPECT_TRUE(drops.insert(f.extension).second) << "twice: " << f.extension;
    }
  }
  EXPECT_EQ(app::FORMAT_BY_DUMP(""), nullptr);
  EXPECT_EQ(app::FORMAT_BY_DUMP("media"), nullptr);
}

// The Open and Import dialogs of every format show the open filter of its
// row: the module takes it from the same names the table has.
TEST(FormatTable, OpenAndImportDialogsShowTheFilterOfTheirRow) {
  for (const app::FormatRow& f : app::FORMAT_TABLE()) {
    SCOPED_TRACE(f.name);
    using Run = std::function<frame::Outcome()>;
    std::vector<std::pair<const char*, Run>> commands;
    if (f.load) commands.push_back({"open", [&f] { return f.load(""); }});
    if (f.import_command) commands.push_back({"import", [&f] { return f.import_command(""); }});
    if (*f.open_filter) {
      EXPECT_FALSE(commands.empty());
    }
    for (const auto& [what, run] : commands) {
      SCOPED_TRACE(what);
      model::EDL_IS_LOADED = 0;
      testing_support::RecordingUi ui;  // the open dialog is cancelled
      EXPECT_EQ(run(), frame::Outcome::Refused);
      ASSERT_EQ(ui.open_requests.size(), 1u);
      EXPECT_EQ(ui.open_requests[0].filter, f.open_filter);
    }
  }
}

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
