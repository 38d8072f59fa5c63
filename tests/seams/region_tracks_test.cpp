// Tracks named "MARKER" and "SCENES" in the files of other programs: only
// the region tracks this program's saves write are read back as markers
// and scenes. A file that names another program as its writer keeps its
// tracks of those names, empty or not, and the tracks behind them go out
// where they came in; a file whose format names no writer gives back only
// tracks whose every clip plays the placeholder.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "adl_text.h"
#include "formats/protools/ptx_builder.h"
#include "formats/protools/ptx_lists_builder.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using testing_support::Adl;
using testing_support::DUMP_FIELD;
using testing_support::dump;
using testing_support::DumpRun;
using testing_support::LINES_OF;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// Dialog, MARKER, SCENES and Music, as an AES31 list of creator: Dialog
// and Music play fx.wav, MARKER plays the file marker_file when it is
// given, SCENES nothing.
std::string adl(const TempDir& dir, const std::string& creator, const std::string& marker_file) {
  Adl a;
  a.creator = creator;
  a.bit_depth = "24";
  a.tracks = {"Dialog", "MARKER", "SCENES", "Music"};
  a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("fx.wav"))};
  a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000"),
              Adl::event(2, 1, "4", "00.00.00.00/0000", "00.00.02.00/0000", "00.00.03.00/0000")};
  if (!marker_file.empty()) {
    a.sources.push_back(Adl::source(2, "URL:file://localhost" + marker_file));
    a.events.push_back(Adl::event(3, 2, "2", "00.00.00.00/0000", "00.00.04.00/0000", "00.00.04.05/0000",
                                  {"(Rem)  NAME  \"Door\""}));
  }
  return a.text();
}

// The same four tracks as a Samplitude EDL: version 1.7 with the software
// line software, or version 1.5 (no software line) when it is empty.
std::string samplitude(const TempDir& dir, const std::string& software) {
  std::string s = software.empty() ? "Samplitude EDL File Format Version 1.5\n"
                                   : "Samplitude EDL File Format Version 1.7\n" + software + "\nSoftversion 1500\n";
  s += "Title: \"Reel 2\"\nSample Rate: 48000\nOutput Channels: 2\n\nSource Table Entries: 1\n";
  s += "   1 \"" + dir.file("fx.wav") + "\"" + (software.empty() ? "" : " AUDIO") + "\n";
  const auto track = [](int n, const std::string& name, int64_t at) {
    std::string t = "\nTrack " + std::to_string(n) + ": \"" + name + "\" Solo: 0 Mute: 0\n" +
                    "#Source Track Play-In     Play-Out    Record-In   Record-Out  Vol(dB)  MT LK FadeIn       %     "
                    "CurveType                          FadeOut      %     CurveType                          Name\n"
                    "#------\n";
    if (at >= 0)
      t += "      1 " + std::to_string(n) + " " + std::to_string(at) + " " + std::to_string(at + 48000) +
           "           0       48000     0.00  0  0            0     0 \"*default\"            0     0 \"*default\"  "
           "\"fx\"\n";
    return t;
  };
  return s + track(1, "Dialog", 0) + track(2, "MARKER", -1) + track(3, "SCENES", -1) + track(4, "Music", 96000) +
         "\n";
}

// The same four tracks as a Pro Tools session of the program that names
// itself product in its version chunk.
std::string ptx(const TempDir& dir, const std::string& product) {
  using namespace testing_support;
  PtxBytes version;
  version.u8(1).str(product).u32(3).u32(11).u32(4).u32(1).str("11.4.1").u8(1).str("Release").u8(0);
  version.str("Pro Tools Session File").u16(0x0106).str("Windows");
  PtxBytes b;
  b.chunk(0x0003, version, 4).raw(PtxSessionInfo().bytes()).raw(PtxFrameRate().bytes());
  b.raw(PtxTrackConfig({{0, "Dialog", 0}, {0, "MARKER", 0}, {0, "SCENES", 0}, {0, "Music", 0}}).bytes());
  b.raw(PtxMediaList({{dir.file("fx.wav"), 48000, 1, 24, 240000}}).bytes());
  auto clip = [](const std::string& name) {
    PtxClipEntry e;
    e.name = name;
    return PtxAudioClip(e);
  };
  b.raw(PtxListChunk(0x262a, {clip("fx"), clip("fx-01")}).bytes());
  b.raw(PtxListChunk(0x1054, {PtxPlaylist("Dialog", {{0, 0}}), PtxPlaylist("MARKER", {}), PtxPlaylist("SCENES", {}),
                              PtxPlaylist("Music", {{1, 96000}})})
            .bytes());
  b.raw(PtxListChunk(0x1015, {PtxActive("Dialog", 0, {0}), PtxActive("MARKER", 0, {1}), PtxActive("SCENES", 0, {2}),
                              PtxActive("Music", 0, {3})})
            .bytes());
  return PtxFile(b);
}

std::vector<std::string> track_names(const std::string& out) {
  std::vector<std::string> v;
  for (const std::string& t : LINES_OF(out, "track")) v.push_back(DUMP_FIELD(t, "NAME"));
  return v;
}

// The destination tracks of the events of a written ADL that begin at the
// time code at.
std::vector<std::string> tracks_of_events_at(const std::string& text, const std::string& at) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    std::string entry, number, cut, kind, index, channels, dest, source_in, dest_in;
    if (f >> entry >> number >> cut >> kind >> index >> channels >> dest >> source_in >> dest_in &&
        entry == "(Entry)" && dest_in.rfind(at, 0) == 0)
      v.push_back(dest);
  }
  return v;
}

TEST(RegionTracks, OnlyThisProgramsFilesGiveTheirMarkerTracksBack) {
  TempDir dir;
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file("fx.wav"), "synth", "5",
                                    "sine", "700"}))
      << "sox is needed";
  // This program's placeholder.
  const std::string placeholder = std::string(QV_SUPPORT_DIR) + "/DUMMY.WAV";
  const std::vector<std::string> all = {"Dialog", "MARKER", "SCENES", "Music"};
  const std::vector<std::string> without = {"Dialog", "Music"};
  struct Case {
    const char* what;
    const char* format;
    std::string text;
    std::vector<std::string> tracks;  // as loaded
    std::size_t markers;
  };
  const Case cases[] = {
      {"an AES31 list of another program with empty tracks", "aes31", adl(dir, "Audio Station", ""), all, 0},
      {"an AES31 list of another program, its MARKER track on the placeholder", "aes31",
       adl(dir, "Audio Station", placeholder), all, 0},
      {"this program's AES31 list", "aes31", adl(dir, "Quarvelintor", placeholder), without, 1},
      {"a Samplitude EDL of another program", "samplitude", samplitude(dir, "Software Audio Workstation"), all, 0},
      {"a Samplitude EDL that names no writer", "samplitude", samplitude(dir, ""), all, 0},
      {"a Pro Tools session of another program", "ptx", ptx(dir, "Pro Tools"), all, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string list = dir.write(std::string("list.") + c.format, c.text);
    const DumpRun loaded = dump({c.format, list, "--answer", "yes"});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(track_names(loaded.out), c.tracks) << loaded.out;
    EXPECT_EQ(LINES_OF(loaded.out, "marker").size(), c.markers) << loaded.out;
    // An AES31 save writes every track where it was: Music's clip goes out
    // on the list track that holds it.
    TempDir out;
    const DumpRun saved = dump({c.format, list, "--answer", "yes", "--save", "aes31", out.file("out.adl")});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string written = ReadFile(out.file("out.adl"));
    EXPECT_EQ(tracks_of_events_at(written, "00.00.02.00"), std::vector<std::string>{std::to_string(c.tracks.size())})
        << written;
  }
}

}  // namespace
