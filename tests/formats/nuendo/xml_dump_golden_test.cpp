// The Open command of the Nuendo XML track archive through the session
// dump, against golden dumps: a document in the form other programs write
// (tab indents, the setup behind the pool, a pool clip joining two files
// in three segments, a volume lane whose node is defined behind the track
// list, pan lanes 1, 2 and 4, mute automation, an inactive 5.1 track, an
// FX track with its recorder bus, markers out of order with a range and
// tAMA attributes); and an AES31 ADL opened, saved as a Nuendo document
// and opened again. The cross-format trip also compares the clips of the
// ADL load with those read back. The golden folder is written as
// <GOLDEN>, the temporary folder as <DIR>; QV_UPDATE_GOLDEN=1 writes the
// golden dumps anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../edl/adl_text.h"
#include "model/konstanten.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

namespace {

using testing_support::DUMP_FIELD;
using testing_support::DumpRun;
using testing_support::TempDir;

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = s.find(from); !from.empty() && p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

struct Case {
  const char* name;
  const char* input;  // in the golden folder, or written to the temporary folder
  std::vector<std::vector<std::string>> runs;  // the last run's dump is compared
  const char* golden;
  std::vector<const char*> session_values;  // checked on the session line
};

const Case kCases[] = {
    {"ForeignDocument",
     "<GOLDEN>/foreign_session.xml",
     {{"nuendo", "<GOLDEN>/foreign_session.xml", "--answer", "yes"}},
     "dump_load_foreign_session.txt",
     {"SAMPLERATE=48000 ", "FRAMERATE=25 ", "OFFSET=1728000000 ", "TRACKANZAHL=3 ", "MARKERANZAHL=4 "}},
    {"AdlSavedAsNuendo",
     "<DIR>/session.adl",
     {{"aes31", "<DIR>/session.adl", "--answer", "yes", "--set", "export_Only_Used_Files=0", "--save", "nuendo",
       "<DIR>/session.xml"},
      {"nuendo", "<DIR>/session.xml", "--answer", "yes"}},
     "dump_load_adl_saved_as_nuendo.txt",
     {"SAMPLERATE=48000 ", "FRAMERATE=25 ", "TRACKANZAHL=2 "}},
};

class NuendoDumpGolden : public ::testing::TestWithParam<Case> {
 protected:
  std::string expand(const std::string& a) const {
    return replace_all(replace_all(a, "<DIR>", dir.path()), "<GOLDEN>", QV_NUENDO_GOLDEN_DIR);
  }
  DumpRun run(const std::vector<std::string>& args) const {
    std::vector<std::string> expanded;
    for (const auto& a : args) expanded.push_back(expand(a));
    return testing_support::dump(expanded);
  }
  TempDir dir;
};

TEST_P(NuendoDumpGolden, MatchesTheGoldenDump) {
  const Case& c = GetParam();
  dir.write("session.adl", testing_support::AdlSampleSession());
  DumpRun last{};
  for (const auto& args : c.runs) {
    last = run(args);
    ASSERT_EQ(last.status, 0) << last.err;
  }
  std::string text = replace_all(replace_all(last.out, dir.path(), "<DIR>"), QV_NUENDO_GOLDEN_DIR, "<GOLDEN>");
  // The session line also shows globals no reset clears: the reader's own
  // values are checked there, the lists below it compared whole.
  const std::string session = text.substr(0, text.find('\n'));
  for (const char* v : c.session_values) EXPECT_NE(session.find(v), std::string::npos) << v << " in " << session;
  text.erase(0, session.size() + 1);

  const std::string golden = std::string(QV_NUENDO_GOLDEN_DIR) + "/" + c.golden;
  if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) std::ofstream(golden, std::ios::binary) << text;
  EXPECT_EQ(text, testing_support::ReadFile(golden)) << c.golden;
}

INSTANTIATE_TEST_SUITE_P(Commands, NuendoDumpGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// ---- the cross-format trip ------------------------------------------------------------

// "track: PLAYIN-PLAYOUT from RECIN-RECOUT fades FADEIN/FADEOUT gain GAIN
// mute MUTE PFAD" for every audio clip, by track name.
std::vector<std::string> clips_of(const std::string& dump) {
  std::vector<std::string> v;
  std::istringstream in(dump);
  std::string track;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("track ", 0) == 0) track = DUMP_FIELD(line, "NAME");
    // The ADL load leaves the clips' kind empty, the Nuendo load makes it
    // "AUDIO".
    if (line.rfind("clip ", 0) != 0 || DUMP_FIELD(line, "TYP") == "REGION") continue;
    // Gains in hundredths, whatever the text's own form.
    const std::string gain = DUMP_FIELD(line, "GAIN");
    char g[32];
    std::snprintf(g, sizeof g, "%.2f", gain.empty() ? 0.0 : std::strtod(gain.c_str(), nullptr));
    v.push_back(track + ": " + DUMP_FIELD(line, "PLAYIN") + "-" + DUMP_FIELD(line, "PLAYOUT") + " from " +
                DUMP_FIELD(line, "RECIN") + "-" + DUMP_FIELD(line, "RECOUT") + " fades " + DUMP_FIELD(line, "FADEIN") + "/" +
                DUMP_FIELD(line, "FADEOUT") + " gain " + g + " mute " + DUMP_FIELD(line, "MUTE") + " " + DUMP_FIELD(line, "PFAD"));
  }
  return v;
}

TEST(NuendoCrossFormat, AnAdlSavedAsNuendoKeepsItsClipsOnTheirTracks) {
  TempDir dir;
  dir.write("session.adl", testing_support::AdlSampleSession());
  const DumpRun adl = testing_support::dump({"aes31", dir.file("session.adl"), "--answer", "yes"});
  ASSERT_EQ(adl.status, 0) << adl.err;
  // Without the automatic fades the save would give the butt joins.
  const DumpRun saved = testing_support::dump({"aes31", dir.file("session.adl"), "--answer", "yes", "--set",
                                               "export_Only_Used_Files=0", "--set", "autofade=0", "--save",
                                               "nuendo", dir.file("session.xml")});
  ASSERT_EQ(saved.status, 0) << saved.err;
  const DumpRun back = testing_support::dump({"nuendo", dir.file("session.xml"), "--answer", "yes"});
  ASSERT_EQ(back.status, 0) << back.err;
  const std::vector<std::string> want = clips_of(adl.out);
  ASSERT_EQ(want.size(), 4u) << adl.out;
  EXPECT_EQ(clips_of(back.out), want);
  EXPECT_NE(want[3].find("FX  Foley: "), std::string::npos) << want[3];
}

// ---- the clips' side records ----------------------------------------------------------

// The ids, fade and curve links and region kinds the document gives sit in
// the clips' side records after the whole command, copies and cuts
// included (the golden dump shows the same values through the dump).
TEST(NuendoClipExtra, TheDocumentsIdsAndKindsLiveInTheSideRecords) {
  std::ostringstream out, err;
  ASSERT_EQ(testing_support::RunSessionDump(
                {"nuendo", std::string(QV_NUENDO_GOLDEN_DIR) + "/foreign_session.xml", "--answer", "yes"}, out, err),
            0)
      << err.str();
  std::map<std::string, std::vector<const model::eventliste*>> by_track;
  for (model::TRACKZEIGER t = model::ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (const model::eventliste* c = t->CLIPLISTE; c != nullptr; c = c->NEXT) by_track[t->NAME].push_back(c);

  const auto& dialog = by_track["Dialog 'Boom'"];
  ASSERT_FALSE(dialog.empty());
  ASSERT_TRUE(dialog[0]->has_extra());
  const model::clip_extra& x = dialog[0]->extra();
  EXPECT_EQ(x.EVENTID, 302);
  EXPECT_EQ(x.CLIPID, 201);
  EXPECT_EQ(x.FADEINID, 303);
  EXPECT_EQ(x.CURVEID, 305);
  EXPECT_EQ(dialog[0]->PARTOFFSET, 20000) << "kept in the record itself";

  const auto& atmos = by_track["Atmos"];
  ASSERT_EQ(atmos.size(), 1u);
  EXPECT_EQ(atmos[0]->extra().EVENTID, 502);
  EXPECT_EQ(atmos[0]->extra().CLIPID, 211);

  std::vector<std::string> kinds;
  for (model::MARKERZEIGER m = model::ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) kinds.push_back(m->TYP);
  EXPECT_EQ(kinds, (std::vector<std::string>{"Marker", "Cycle Marker", "Marker", "Marker"}));
  EXPECT_EQ(by_track.count("M# Cues"), 0u) << "the marker track is read as markers only";
  model::RESET_VARIABLEN();
}

// The path and file object ids of the document's media files sit in the
// files' side records after the whole command: the pool's file of a second
// path id, and every file object of the clusters.
TEST(NuendoFileExtra, TheDocumentsFileIdsLiveInTheSideRecords) {
  std::ostringstream out, err;
  ASSERT_EQ(testing_support::RunSessionDump(
                {"nuendo", std::string(QV_NUENDO_GOLDEN_DIR) + "/foreign_session.xml", "--answer", "yes"}, out, err),
            0)
      << err.str();
  std::map<int64_t, const model::audioliste*> files;
  for (const model::audioliste* f = model::ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) files[f->ID] = f;
  ASSERT_EQ(files.count(206), 1u) << out.str();
  ASSERT_TRUE(files[206]->has_extra());
  EXPECT_EQ(files[206]->extra().NUENDOPATHID, 205);

  std::vector<std::pair<int64_t, int64_t>> clusters;
  for (const model::audioliste* f = model::ANFANGAUDIOFILEZEIGER; f != nullptr; f = f->NEXT) {
    EXPECT_TRUE(f->has_extra());
    clusters.emplace_back(f->extra().NUENDOPATHID, f->extra().NUENDOFILEID);
  }
  EXPECT_EQ(clusters, (std::vector<std::pair<int64_t, int64_t>>{{202, 204}, {206, 205}, {212, 214}}));
  model::RESET_VARIABLEN();
}

}  // namespace
