// Lists damaged one byte at a time, as a disk or a transfer damages them
// (each byte in turn XOR 1 and XOR 0x20, every k-th byte so the run stays
// short): an OpenTL project and its track files and Samplitude EDLs, in
// the forms another program writes and as our own saves of them, loaded
// with media made by sox. A load that loses a record, makes one up or
// moves a clip onto another listed file must say so; the one change no
// reader can see is a number turned into another that the list itself
// names (a clip's source number that names another listed source), and
// only that may pass in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "list_fixture.h"
#include "pt5_builder.h"
#include "support/flip_sweep.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::dump;
using testing_support::FLIP_CLASS_NAME;
using testing_support::FLIP_PLACE;
using testing_support::FlipClass;
using testing_support::ReadFile;

namespace {

class FlippedBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string media = dir.file("media");
    fs::create_directories(media);
    for (const auto& [name, channels] :
         {std::pair<std::string, int>{"dlg.take.1", 1}, {"mus_st", 2}, {"poly6", 6}, {"caf\xe9", 1},
          {"Szene_\xc3\xbc", 1}})
      ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-c", std::to_string(channels), "-b", "24",
                                        media + "/" + name + ".wav", "synth", "8", "sine", "440"}))
          << "sox is needed";
  }

  // The fixture (a path under the fixtures, with the folder it lies in for
  // an OpenTL project) copied into folder, its placeholders filled.
  std::string list(const std::string& fixture, const std::string& folder) {
    const fs::path from = fs::path(std::string(QV_LIST_FIXTURES) + "/" + fixture).parent_path();
    const std::string to = dir.file(folder);
    for (const auto& e : fs::recursive_directory_iterator(from)) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), fs::path(QV_LIST_FIXTURES)).string();
      if (from != fs::path(QV_LIST_FIXTURES) || rel == fixture) {
        const fs::path target = fs::path(to) / fs::relative(e.path(), from);
        fs::create_directories(target.parent_path());
        testing_support::write_file(target.string(),
                                    testing_support::LIST_FIXTURE(rel, dir.file("media"), to));
      }
    }
    return to + "/" + fs::path(fixture).filename().string();
  }

  // Our own save (as format, to folder/name) of a Samplitude EDL loaded.
  std::string saved(const std::string& edl, const std::string& format, const std::string& folder,
                    const std::string& name) {
    fs::create_directories(dir.file(folder));
    const std::string out = dir.file(folder + "/" + name);
    const testing_support::DumpRun r = dump({"samplitude", edl, "--answer", "yes", "--save", format, out});
    EXPECT_EQ(r.status, 0) << r.err;
    return out;
  }

  // Sweeps the file and expects every silent load to be a source number
  // turned into another.
  void sweep(const std::string& format, const std::string& list, const std::string& flip, std::size_t every) {
    SCOPED_TRACE(list + (flip.empty() ? "" : " / " + flip));
    testing_support::FlipSweepRequest req;
    req.load = {format, list};
    req.flip = flip;
    req.every = every;
    const testing_support::FlipSweepResult res = testing_support::FLIP_SWEEP(req);
    ASSERT_TRUE(res.baseline_ok) << res.baseline_err;
    EXPECT_GT(res.counts[static_cast<int>(FlipClass::Told)], 0u);
    const std::string bytes = ReadFile(flip.empty() ? list : fs::path(list).parent_path().string() + "/" + flip);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (const testing_support::FlipLoad& l : res.faults) {
      const char was = bytes[l.offset], now = static_cast<char>(was ^ static_cast<char>(l.mask));
      EXPECT_TRUE(l.what == FlipClass::Rebound && digit(was) && digit(now))
          << FLIP_CLASS_NAME(l.what) << " at " << l.offset << " ^" << int{l.mask} << ": " << l.why << "\n    "
          << FLIP_PLACE(bytes, l.offset);
    }
  }

  // What a sweep of one of the readers below lets pass in silence besides
  // a source number turned into another: a track or channel number turned
  // into another (a row on another numbered track), and, where a reader
  // still has silent loads of other kinds, at most `per_thousand` of them,
  // none that plays the placeholder or loses a clip.
  struct Leave {
    bool track_numbers = false;
    std::size_t per_thousand = 0;
    // Our own PT5 saves list the placeholder among their files (the
    // markers' region clips play it): a file number turned into its number
    // is another listed file, counted with the others.
    bool placeholder_listed = false;
    // A binary number of a source (a region's file number, a play-list
    // entry's region number) turned into another the file lists moves
    // clips onto another listed file: the one change such a reader cannot
    // see, like a number in digits.
    bool number_rebinds = false;
  };
  void sweep_reader(const std::string& format, const std::string& list, std::size_t every, Leave leave) {
    SCOPED_TRACE(list);
    testing_support::FlipSweepRequest req;
    req.load = {format, list};
    req.every = every;
    const testing_support::FlipSweepResult res = testing_support::FLIP_SWEEP(req);
    ASSERT_TRUE(res.baseline_ok) << res.baseline_err;
    EXPECT_GT(res.counts[static_cast<int>(FlipClass::Told)], 0u);
    const std::string bytes = ReadFile(list);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t other = 0;
    for (const testing_support::FlipLoad& l : res.faults) {
      const char was = bytes[l.offset], now = static_cast<char>(was ^ static_cast<char>(l.mask));
      const bool digits = digit(was) && digit(now);
      if ((digits || leave.number_rebinds) && l.what == FlipClass::Rebound) continue;
      if (digits && leave.track_numbers && l.why.rfind("tracks ", 0) == 0 && l.why.find(' ', 7) == std::string::npos)
        continue;
      const bool placeholder = l.why.find("DUMMY") != std::string::npos && !leave.placeholder_listed;
      const bool clips_lost = l.what == FlipClass::Lost && l.why.find("clips ") != std::string::npos;
      EXPECT_TRUE(++other * 1000 <= leave.per_thousand * res.loads() && !placeholder && !clips_lost)
          << FLIP_CLASS_NAME(l.what) << " at " << l.offset << " ^" << int{l.mask} << ": " << l.why << "\n    "
          << FLIP_PLACE(bytes, l.offset);
    }
  }

  testing_support::TempDir dir;
};

TEST_F(FlippedBytes, OpenTlProjectAndTrackFiles) {
  const std::string project = list("opentl/project.tl", "tl");
  sweep("opentl", project, "", 5);
  sweep("opentl", project, "Track Files/Dialog", 5);
  // Our own save of another program's list: a track file of every kind of
  // event, the markers also as a track of region clips.
  const std::string own = saved(list("samplitude_17.edl", "s17"), "opentl", "own_tl", "p.tl");
  sweep("opentl", own, "", 9);
  std::vector<std::string> track_files;
  for (const auto& e : fs::directory_iterator(dir.file("own_tl/Track Files")))
    track_files.push_back("Track Files/" + e.path().filename().string());
  std::sort(track_files.begin(), track_files.end());
  ASSERT_EQ(track_files.size(), 4u);
  for (const std::string& f : track_files) sweep("opentl", own, f, 17);
}

TEST_F(FlippedBytes, SamplitudeListsOfAnotherProgramAndOurs) {
  const std::string other = list("samplitude_17.edl", "s17");
  sweep("samplitude", other, "", 7);
  sweep("samplitude", list("samplitude_15.edl", "s15"), "", 9);
  sweep("samplitude", saved(other, "samplitude", "own_s", "s.edl"), "", 11);
}

}  // namespace

// Vegas EDLs of another program and our own save: a row the damage runs
// into the next, a value that is no number, a MediaType or a file name
// damaged is told; only a number turned into another passes in silence.
TEST_F(FlippedBytes, VegasListsOfAnotherProgramAndOurs) {
  const std::string other = list("vegas_av.txt", "v");
  sweep_reader("vegas", other, 1, {true, 0});
  sweep_reader("vegas", list("vegas_rows.txt", "vr"), 5, {true, 0});
  sweep_reader("vegas", saved(list("samplitude_17.edl", "s17"), "vegas", "own_v", "v.txt"), 3, {true, 0});
}

// CMX lists: a control byte in a reel, a channel of no kind, an edit line
// run into the comment before it, a dissolve's two lines parted by a
// damaged number or channel, a transition, length or black reel of no
// kind, a comment line without its "*" or with its keyword damaged, a clip
// name a byte from its source file are told; only a reel or a channel
// digit turned into another passes in silence.
TEST_F(FlippedBytes, CmxListsOfAnotherProgramAndOurs) {
  sweep_reader("cmx", list("cmx_av.edl", "c"), 7, {true, 0});
  sweep_reader("cmx", list("cmx_overlaps.edl", "co"), 19, {true, 0});
  sweep_reader("cmx", list("cmx_picture.edl", "cp"), 17, {true, 0});
  sweep_reader("cmx", list("cmx_record_order.edl", "cr"), 23, {true, 0});
  sweep_reader("cmx", saved(list("samplitude_17.edl", "s17"), "cmx", "own_c", "c.edl"), 13, {true, 0});
}

// PT5 sessions, our own and one in the layout of the fuzz seeds: a region
// or play-list entry whose number names no region or no listed file, a
// damaged resource type, automation marked as another lane, a point count
// that does not fit its bytes, a fade part of a play-list entry no fade
// gives, a name that differs from its copy and, in our own sessions, a
// marker whose name or place no longer matches its region clip are told;
// only a number turned into another listed one passes in silence (in the
// other program's session, a fade's number too).
TEST_F(FlippedBytes, Pt5SessionsOfOurs) {
  // The save makes a project folder of the session's name.
  saved(list("samplitude_17.edl", "s17"), "pt5", "own_p", "p.pt5");
  const std::string own = dir.file("own_p/p/p.pt5");
  ASSERT_TRUE(fs::exists(own));
  sweep_reader("pt5", own, 29, {true, 0, true, true});

  const testing_support::Pt5Builder b = testing_support::Pt5Builder::full_session();
  const std::string seed = dir.file("seed.pt5");
  testing_support::write_file(seed, b.bytes());
  // A fade entry's number turned into another fade's (a crossfade's into
  // a fade-out's) changes which fade a clip gets: a value of the file that
  // another program's session cannot be checked by.
  sweep_reader("pt5", seed, 5, {true, 1, false, true});
}

// Nuendo XML track archives of another program and our own save: a tag
// whose class, element or attribute name a byte changed, a point without
// its X or Y, an event defined twice under one ID, and a clip that names
// no file the document defines, are told; our head mark damaged keeps the
// scene list. (Another program's automation lane whose Tag a byte turned
// into a number no lane has is still passed over without a word, as that
// program's lanes of other Tags are.)
TEST_F(FlippedBytes, NuendoArchivesOfAnotherProgramAndOurs) {
  sweep_reader("nuendo", list("nuendo_tracks.xml", "n"), 61, {true, 2});
  sweep_reader("nuendo", saved(list("samplitude_17.edl", "s17"), "nuendo", "own_n", "n.xml"), 199, {true, 0});
}
