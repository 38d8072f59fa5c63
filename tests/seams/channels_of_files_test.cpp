// Clips that play one channel of a multichannel file, as field recorders'
// and conforms' lists name them (an AES31 list that plays channel 2 of a
// stereo file onto track 1 and channel 1 onto track 2, channels 3 and 5 of
// a six-channel poly file on two tracks) and as Pro Tools plays them (mono
// tracks on channels of a stereo file): every writer keeps each clip on
// the channel it plays, in sync with its file, on one track. The sound is
// checked where it lies: the written session is loaded back by its own
// reader, and each of its clips must play, from the file and channel it
// names, the samples the source clip played at the same places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "adl_text.h"
#include "model/konstanten.h"
#include "ptx_builder.h"
#include "ptx_lists_builder.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using testing_support::Adl;
using testing_support::DUMP_FIELD;
using testing_support::LINES_OF;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// ---- the media: a channel's samples --------------------------------------------------

// A PCM WAV file's frames as sample values per channel.
struct Pcm {
  int channels = 0, bytes = 0;
  std::string data;
  bool ok() const { return channels > 0 && bytes > 0; }
  int64_t frames() const { return ok() ? static_cast<int64_t>(data.size()) / (channels * bytes) : 0; }
  // The sample of a channel (from 1) at a frame, sign-extended.
  int32_t at(int64_t frame, int channel) const {
    const std::size_t p = static_cast<std::size_t>((frame * channels + channel - 1) * bytes);
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(data[p + i])) << (8 * i);
    const int shift = 32 - 8 * bytes;
    return static_cast<int32_t>(v << shift) >> shift;
  }
};

// The bytes of a file, read in one piece (media run to megabytes).
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string b(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
  in.seekg(0);
  in.read(b.data(), static_cast<std::streamsize>(b.size()));
  return b;
}

Pcm read_pcm(const std::string& path) {
  const std::string b = bytes_of(path);
  Pcm p;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const uint32_t size = static_cast<uint8_t>(b[at + 4]) | static_cast<uint8_t>(b[at + 5]) << 8 |
                          static_cast<uint8_t>(b[at + 6]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 7])) << 24;
    if (id == "fmt " && at + 24 <= b.size()) {
      p.channels = static_cast<uint8_t>(b[at + 10]) | static_cast<uint8_t>(b[at + 11]) << 8;
      p.bytes = (static_cast<uint8_t>(b[at + 22]) | static_cast<uint8_t>(b[at + 23]) << 8) / 8;
    }
    if (id == "data") {
      p.data = b.substr(at + 8, std::min<std::size_t>(size, b.size() - at - 8));
      break;
    }
    at += 8 + size + (size & 1);
  }
  return p;
}

// ---- a session as a dump gives it ---------------------------------------------------

// A sound clip of a loaded session: its track, places, and what it plays.
struct Played {
  std::string track, name, file;
  int file_channels = 0;
  int channel = 0;  // CHANNEL: 0 every channel of the file
  int64_t at = 0, end = 0, src = 0;
};

// The sound clips of a dump, track by track; each track with clips once.
struct Loaded {
  std::vector<std::string> tracks;  // tracks with sound clips, in order
  std::vector<Played> clips;
  std::vector<std::string> messages;
};

Loaded loaded_from(const std::string& dump) {
  Loaded l;
  std::map<std::string, std::pair<std::string, int>> files;  // id: path, channels
  for (const std::string& f : LINES_OF(dump, "file"))
    files[DUMP_FIELD(f, "ID")] = {DUMP_FIELD(f, "PFAD"), std::stoi(DUMP_FIELD(f, "CHANNELS"))};
  // A track by its place and name: a channel track has its head's name.
  std::string track;
  int places = 0;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("track ", 0) == 0) track = std::to_string(++places) + " " + DUMP_FIELD(line, "NAME");
    if (line.rfind("message ", 0) == 0) l.messages.push_back(DUMP_FIELD(line, "NAME"));
    if (line.rfind("clip ", 0) != 0 || DUMP_FIELD(line, "TYP") == "VIDEO" || DUMP_FIELD(line, "TYP") == "REGION")
      continue;
    Played p;
    p.track = track;
    p.name = DUMP_FIELD(line, "NAME");
    const auto f = files.find(DUMP_FIELD(line, "DATEIID"));
    if (f != files.end()) std::tie(p.file, p.file_channels) = f->second;
    p.channel = std::stoi(DUMP_FIELD(line, "CHANNEL"));
    p.at = std::stoll(DUMP_FIELD(line, "PLAYIN"));
    p.end = std::stoll(DUMP_FIELD(line, "PLAYOUT"));
    p.src = std::stoll(DUMP_FIELD(line, "RECIN"));
    if (l.tracks.empty() || l.tracks.back() != track) l.tracks.push_back(track);
    l.clips.push_back(p);
  }
  return l;
}

// One session_dump run in this process; the file the save wrote is taken
// before the run's session goes (a media step moves it into a project
// folder).
struct DumpOutcome {
  int status = 0;
  std::string out, err, saved;
};

DumpOutcome run(std::vector<std::string> args) {
  std::ostringstream out, err;
  model::ZIELDATEINAME.clear();
  DumpOutcome r;
  r.status = testing_support::RunSessionDump(args, out, err);
  r.out = out.str();
  r.err = err.str();
  r.saved = model::ZIELDATEINAME;
  model::RESET_VARIABLEN();
  return r;
}

// How a format's file is loaded back: a CMX list by the file names its
// comments carry.
std::vector<std::string> load_args(const std::string& format, const std::string& file) {
  std::vector<std::string> a = {format, file, "--answer", "yes"};
  if (format == "cmx")
    for (const char* s : {"cmx_set_useSourcetable=1", "cmx_useClipnamesAsFilenames=0"}) a.insert(a.end(), {"--set", s});
  return a;
}

// ---- the sources --------------------------------------------------------------------

class ChannelsOfFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each channel a tone of its own, so a channel is known by its samples.
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "2", dir.file("st.wav"), "synth", "4",
                                      "sine", "300", "sine", "1250"}))
        << "sox is needed";
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "6", dir.file("poly.wav"), "synth", "4",
                                      "sine", "110", "sine", "230", "sine", "470", "sine", "610", "sine", "890",
                                      "sine", "1330"}));
  }

  // The channel swap and the poly file's channels 3 and 5, as a field
  // recorder's list names them.
  std::string swap_list() {
    Adl a;
    a.creator = "Field Station";
    a.tracks = {"Left", "Right", "Boom", "Lav"};
    a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("st.wav")),
                 Adl::source(2, "URL:file://localhost" + dir.file("poly.wav"))};
    a.events = {Adl::event_of(1, 1, "2", "1", "00.00.01.00/0000", "00.00.00.00/0000", "00.00.02.00/0000",
                              {"(Rem)  NAME  \"swap R\""}),
                Adl::event_of(2, 1, "1", "2", "00.00.01.00/0000", "00.00.00.00/0000", "00.00.02.00/0000",
                              {"(Rem)  NAME  \"swap L\""}),
                Adl::event_of(3, 2, "3", "3", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.03.00/0000",
                              {"(Rem)  NAME  \"boom\""}),
                Adl::event_of(4, 2, "5", "4", "00.00.00.12/0000", "00.00.01.00/0000", "00.00.03.00/0000",
                              {"(Rem)  NAME  \"lav\""})};
    return dir.write("swap.adl", a.text());
  }

  // A Pro Tools session on the stereo file: the tracks, and per playlist
  // (in order) one clip of a second of the file's channel, from 0.5 s,
  // placed at 1 s; the active playlists.
  std::string ptx_on_stereo_file(const std::string& name, const std::vector<testing_support::PtxTrackRow>& tracks,
                                 const std::vector<std::pair<std::string, uint16_t>>& playlists,
                                 const std::vector<testing_support::PtxBytes>& active) {
    using namespace testing_support;
    PtxBytes b;
    b.raw(PtxSessionInfo().bytes()).raw(PtxFrameRate().bytes());
    b.raw(PtxTrackConfig(tracks).bytes());
    b.raw(PtxMediaList({{dir.file("st.wav"), 48000, 2, 24, 192000}}).bytes());
    std::vector<PtxBytes> clips, lists;
    for (const auto& [list, channel] : playlists) {
      PtxClipEntry e;
      e.name = channel == 0 ? "st.L" : "st.R";
      e.file = 0;
      e.start = 24000;
      e.length = 96000;
      e.channel = channel;
      clips.push_back(PtxAudioClip(e));
      lists.push_back(PtxPlaylist(list, {{static_cast<uint32_t>(lists.size()), 48000}}));
    }
    b.raw(PtxListChunk(0x262a, clips).bytes());
    b.raw(PtxListChunk(0x1054, lists).bytes());
    b.raw(PtxListChunk(0x1015, active).bytes());
    return dir.write(name, PtxFile(b));
  }

  // Two mono tracks on the stereo file's channels, swapped: "Left" plays
  // channel 2, "Right" channel 1.
  std::string ptx_swap() {
    using testing_support::PtxActive;
    return ptx_on_stereo_file("swap.ptx", {{0, "Left", 0}, {0, "Right", 0}}, {{"Left", 1}, {"Right", 0}},
                              {PtxActive("Left", 0, {0}), PtxActive("Right", 0, {1})});
  }

  // A stereo track: the head track plays the first channel, the channel
  // track the second, each clip at its place.
  std::string ptx_stereo_track() {
    using testing_support::PtxActive;
    return ptx_on_stereo_file("stereo.ptx", {{0, "Music", 1}}, {{"Music", 0}, {"Music.1", 1}},
                              {PtxActive("Music", 1, {0, 1})});
  }

  TempDir dir;
};

// The clips of the source and of the trip, track by track, must match one
// to one: the same number of tracks with sound and of clips; each clip of
// the trip plays one channel (a channel of its file, or a file of one
// channel) and, at a few places within both clips, the samples the source
// clip plays there.
void expect_same_sound(const Loaded& source, const Loaded& trip, const std::string& what) {
  ASSERT_EQ(trip.tracks.size(), source.tracks.size()) << what << ": tracks with sound";
  ASSERT_EQ(trip.clips.size(), source.clips.size()) << what << ": clips";
  std::map<std::string, Pcm> media;
  const auto pcm = [&media](const std::string& path) -> const Pcm& {
    auto it = media.find(path);
    if (it == media.end()) it = media.emplace(path, read_pcm(path)).first;
    return it->second;
  };
  for (std::size_t i = 0; i < source.clips.size(); ++i) {
    const Played& s = source.clips[i];
    const Played& t = trip.clips[i];
    SCOPED_TRACE(what + ": clip \"" + s.name + "\" on " + s.track + ", back as " + t.file + " channel " +
                 std::to_string(t.channel) + " on " + t.track);
    EXPECT_TRUE(t.file_channels == 1 || t.channel >= 1) << "it plays every channel of its file";
    const Pcm& a = pcm(s.file);
    const Pcm& b = pcm(t.file);
    ASSERT_TRUE(a.ok() && b.ok());
    const int ta = s.channel > 0 ? s.channel : 1;
    const int tb = t.channel > 0 ? t.channel : 1;
    ASSERT_LE(tb, b.channels);
    // Places within both clips, clear of the automatic fades' ends.
    const int64_t from = std::max(s.at, t.at) + 480, to = std::min(s.end, t.end) - 480;
    ASSERT_LT(from, to);
    int compared = 0;
    for (int64_t x = from; x < to; x += (to - from) / 5 + 1) {
      for (int64_t k = 0; k < 4; ++k) {
        const int64_t fa = s.src + x + k - s.at, fb = t.src + x + k - t.at;
        ASSERT_TRUE(fa >= 0 && fa < a.frames() && fb >= 0 && fb < b.frames());
        EXPECT_EQ(b.at(fb, tb), a.at(fa, ta)) << "at " << x + k;
        ++compared;
      }
    }
    EXPECT_GE(compared, 20);
  }
}

struct Writer {
  const char* id;
  const char* format;
  const char* ext;
  std::vector<std::string> sets;
};

// Every writer. AES31 and PTX name a clip's channel; the Nuendo XML save
// splits the files of such clips (its split box is preset for them); the
// others name no channel of a file and take the split ("split mulichannel
// files", which the options dialog ticks for a session of multichannel
// files), which gives each clip its channel's file.
const Writer kWriters[] = {
    {"aes31", "aes31", ".adl", {}},
    {"ptx", "ptx", ".ptx", {}},
    {"nuendo", "nuendo", ".xml", {}},
    {"aes31_split", "aes31", ".adl", {"SPLIT=1"}},
    {"ptx_split", "ptx", ".ptx", {"SPLIT=1"}},
    {"cmx", "cmx", ".edl", {"SPLIT=1", "CMX_SAVE_Use_Filenames=1"}},
    {"samplitude17", "samplitude", ".edl", {"SPLIT=1"}},
    {"samplitude15", "samplitude", ".edl", {"SPLIT=1", "SaveAsVersion15=1"}},
    {"opentl", "opentl", ".tl", {"SPLIT=1"}},
    {"vegas", "vegas", ".txt", {"SPLIT=1"}},
    {"pt5", "pt5", ".pt5", {"SPLIT=1"}},
};

std::vector<std::string> save_args(const std::string& format, const std::string& file, const Writer& w,
                                   const std::string& out) {
  std::vector<std::string> a = load_args(format, file);
  for (const std::string& s : w.sets) a.insert(a.end(), {"--set", s});
  a.insert(a.end(), {"--save", w.format, out});
  return a;
}

// Out through every writer (those that split, with split_only) and back,
// twice: each trip plays what the source played, channel by channel, and
// the second trip what the first did.
void trips_keep_the_channels(const std::string& format, const std::string& source, const TempDir& dir,
                             bool split_only = false) {
  const DumpOutcome first_load = run(load_args(format, source));
  ASSERT_EQ(first_load.status, 0) << first_load.err;
  const Loaded before = loaded_from(first_load.out);
  ASSERT_EQ(before.clips.size(), before.tracks.size());
  for (const Played& p : before.clips) ASSERT_GE(p.channel, 1) << p.name << " loads as a clip of its channel";
  for (const Writer& w : kWriters) {
    if (split_only && std::find(w.sets.begin(), w.sets.end(), "SPLIT=1") == w.sets.end()) continue;
    SCOPED_TRACE(w.id);
    std::string from_format = format, from = source;
    Loaded last = before;
    for (int trip = 1; trip <= 2; ++trip) {
      const std::string folder = dir.file(std::string(w.id) + "_" + std::to_string(trip));
      std::filesystem::create_directories(folder);
      const DumpOutcome saved = run(save_args(from_format, from, w, folder + "/trip" + w.ext));
      ASSERT_EQ(saved.status, 0) << saved.err;
      ASSERT_FALSE(saved.saved.empty());
      const DumpOutcome back = run(load_args(w.format, saved.saved));
      ASSERT_EQ(back.status, 0) << back.err;
      const Loaded now = loaded_from(back.out);
      expect_same_sound(before, now, std::string(w.id) + " trip " + std::to_string(trip));
      if (trip == 2) expect_same_sound(last, now, std::string(w.id) + " second trip against the first");
      last = now;
      from_format = w.format;
      from = saved.saved;
    }
  }
}

TEST_F(ChannelsOfFiles, SwappedAndPolyChannelsOfAListKeepTheirChannelThroughEveryWriter) {
  trips_keep_the_channels("aes31", swap_list(), dir);
}

TEST_F(ChannelsOfFiles, ProToolsTracksOnChannelsOfAFileKeepTheirChannelThroughEveryWriter) {
  trips_keep_the_channels("ptx", ptx_swap(), dir);
}

// A Pro Tools stereo track saved with the split: its head track plays the
// first channel's file, its channel track the second's, whatever the
// format (a split gave the channel track a file of its own, not a second
// head).
TEST_F(ChannelsOfFiles, SplitOfAProToolsStereoTrackGivesEachChannelTrackItsChannel) {
  trips_keep_the_channels("ptx", ptx_stereo_track(), dir, true);
}

// An AES31 list goes out with the source channels and tracks it came in
// with: each entry one channel onto its one track.
TEST_F(ChannelsOfFiles, ListGoesOutWithItsSourceChannelsAndTracks) {
  const DumpOutcome saved = run(save_args("aes31", swap_list(), kWriters[0], dir.file("out.adl")));
  ASSERT_EQ(saved.status, 0) << saved.err;
  std::vector<std::string> fields;
  std::istringstream lines(ReadFile(saved.saved));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    std::string entry, number, cut, kind, index, channels, tracks;
    if (f >> entry >> number >> cut >> kind >> index >> channels >> tracks && entry == "(Entry)")
      fields.push_back(index + " " + channels + " " + tracks);
    if (line.find("(Track)") != std::string::npos) fields.push_back(line.substr(line.find("(Track)")));
  }
  EXPECT_EQ(fields, (std::vector<std::string>{"(Track)   1   \"Left\"\r", "(Track)   2   \"Right\"\r",
                                              "(Track)   3   \"Boom\"\r", "(Track)   4   \"Lav\"\r", "1 2 1", "1 1 2",
                                              "2 3 3", "2 5 4"}));
}

// A format that names no channel of a file, saved without the split:
// each clip plays its whole file on its one track, and the save names
// every such clip.
TEST_F(ChannelsOfFiles, FormatWithoutChannelsTellsEachClipItPlaysWhole) {
  const std::string list = swap_list();
  for (const Writer& w : kWriters) {
    if (w.sets.empty() || std::string(w.id).find("split") != std::string::npos) continue;
    SCOPED_TRACE(w.id);
    Writer plain = w;
    plain.sets.erase(std::remove(plain.sets.begin(), plain.sets.end(), "SPLIT=1"), plain.sets.end());
    const std::string folder = dir.file(std::string("whole_") + w.id);
    std::filesystem::create_directories(folder);
    const DumpOutcome saved = run(save_args("aes31", list, plain, folder + "/whole" + w.ext));
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.err.find("box \"Channels played whole!\" \"4 clip(s) play one channel of their file"),
              std::string::npos)
        << saved.err;
    const Loaded told = loaded_from(saved.out);
    for (const auto& [track, name, channel] :
         {std::tuple{"Left", "swap R", 2}, {"Right", "swap L", 1}, {"Boom", "boom", 3}, {"Lav", "lav", 5}}) {
      const std::string line = std::string("Saving: ") + track + " \"" + name + "\" at ";
      bool found = false;
      for (const std::string& m : told.messages)
        found = found || (m.rfind(line, 0) == 0 && m.find(" plays channel " + std::to_string(channel) + " of ") !=
                                                       std::string::npos);
      EXPECT_TRUE(found) << line;
    }
    const DumpOutcome back = run(load_args(w.format, saved.saved));
    ASSERT_EQ(back.status, 0) << back.err;
    const Loaded now = loaded_from(back.out);
    EXPECT_EQ(now.tracks.size(), 4u) << "a track of sound per clip";
    for (const Played& p : now.clips) EXPECT_EQ(p.channel, 0) << p.name << " plays its whole file";
  }
}

// A list of many such clips: the log window counts them in one line
// with the first, the Save Log (the dump's messages) names each.
TEST_F(ChannelsOfFiles, ManyClipsOfOneChannelAreCountedInTheLogWindowAndEachInTheSaveLog) {
  Adl a;
  a.creator = "Field Station";
  a.tracks = {"Boom"};
  a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("poly.wav"))};
  // Twelve takes a third of a second long, half a second apart.
  const auto tc = [](int frames) {
    char t[48];
    std::snprintf(t, sizeof t, "00.00.%02d.%02d/0000", frames / 25, frames % 25);
    return std::string(t);
  };
  for (int k = 0; k < 12; ++k)
    a.events.push_back(Adl::event_of(k + 1, 1, "3", "1", tc(0), tc(k * 12), tc(k * 12 + 8),
                                     {"(Rem)  NAME  \"take " + std::to_string(k) + "\""}));
  model::LOGMESSAGES.clear();
  const DumpOutcome saved =
      run(save_args("aes31", dir.write("many.adl", a.text()), {"samplitude", "samplitude", ".edl", {}}, dir.file("many.edl")));
  ASSERT_EQ(saved.status, 0) << saved.err;
  int each = 0;
  for (const std::string& m : loaded_from(saved.out).messages)
    each += m.rfind("Saving: Boom \"take ", 0) == 0 && m.find(" plays channel 3 of ") != std::string::npos;
  EXPECT_EQ(each, 12);
  std::vector<std::string> window;
  for (const std::string& m : model::LOGMESSAGES)
    if (m.find("play") != std::string::npos && m.find("channel") != std::string::npos) window.push_back(m);
  ASSERT_EQ(window.size(), 1u) << ::testing::PrintToString(window);
  EXPECT_EQ(window[0].rfind("Saving: 12 clips play one channel of their file, and this format plays every channel of "
                            "it; the first: Boom \"take 0\" at ",
                            0),
            0u)
      << window[0];
}

}  // namespace
