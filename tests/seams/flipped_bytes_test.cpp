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
