// PTX clip lists with one entry damaged, entry by entry: its head (mark,
// type, size), its size cut short, 0, or 100 bytes too long, an audio
// clip's name part one byte short or long; and the playlists, their
// elements (and the placement in each) and the active-playlist entries,
// one at a time, the same way. The lists are
// the ones this program's writer makes (a session loaded from an AES31 list
// with media made by sox, saved with the default options) and one built in
// the form other programs write. Whatever the damage, every clip the damaged
// file still gives plays the region or file, and the part of it, that it
// played in the whole file; each clip left out is told with the number of
// its entry; the other entries keep their numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "adl_text.h"
#include "formats/protools/ptx_container.h"
#include "ptx_builder.h"
#include "ptx_lists_builder.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The places of the entries of the top-level list chunk of the given type
// in an unscrambled image (the list's head and count, then the entries
// back to back).
std::vector<std::size_t> entries_of(const std::string& plain, uint16_t type) {
  std::vector<std::size_t> at;
  for (const auto& [t, off] : PtxTopChunks(plain, protools::PTX_FIRST_CHUNK)) {
    if (t != type) continue;
    const uint32_t count = PtxU32At(plain, off + 9);
    std::size_t p = off + 13;
    for (uint32_t k = 0; k < count; ++k) {
      at.push_back(p);
      p += 7 + PtxU32At(plain, p + 3);
    }
  }
  return at;
}

// One damage to the entry at e. An entry whose size alone is wrong is
// read whole where another entry follows it (the entries lie back to back).
struct Damage {
  const char* what;
  void (*apply)(std::string& plain, std::size_t e);
  bool size_only;
  bool audio_only = false;  // an audio clip entry's (its name part's size)
};
const Damage kDamages[] = {
    {"its mark one bit off", [](std::string& b, std::size_t e) { b[e] = static_cast<char>(b[e] ^ 0x01); }, false},
    {"its type one bit off", [](std::string& b, std::size_t e) { b[e + 8] = static_cast<char>(b[e + 8] ^ 0x01); },
     false},
    {"its size past the list", [](std::string& b, std::size_t e) { b[e + 6] = static_cast<char>(b[e + 6] ^ 0x40); },
     true},
    {"its size's second byte 0xFF", [](std::string& b, std::size_t e) { b[e + 4] = static_cast<char>(0xFF); }, true},
    {"its size one byte short", [](std::string& b, std::size_t e) { PtxPutU32(b, e + 3, PtxU32At(b, e + 3) - 1); },
     true},
    {"its size 20 bytes short", [](std::string& b, std::size_t e) { PtxPutU32(b, e + 3, PtxU32At(b, e + 3) - 20); },
     true},
    {"its size 0", [](std::string& b, std::size_t e) { PtxPutU32(b, e + 3, 0); }, true},
    {"its size 100 bytes too long",
     [](std::string& b, std::size_t e) { PtxPutU32(b, e + 3, PtxU32At(b, e + 3) + 100); }, true},
    // The name part's size: the file and channel after it stand where the
    // entry's form puts them, whatever that size says.
    {"its name part's size one byte short",
     [](std::string& b, std::size_t e) { PtxPutU32(b, e + 12, PtxU32At(b, e + 12) - 1); }, true, true},
    {"its name part's size one byte long",
     [](std::string& b, std::size_t e) { PtxPutU32(b, e + 12, PtxU32At(b, e + 12) + 1); }, true, true},
};

// What a load gives, through the session dump with --lists: the clips
// (each with its track, where and what of which file it plays), the
// markers and scenes, the definition lines of each list, the messages.
struct Loaded {
  std::vector<std::string> clips, markers, messages;
  std::vector<std::string> defs[3];  // defclip, region, videoclip
};

const char* const kDefKinds[] = {"defclip", "region", "videoclip"};

Loaded load(const std::string& file, std::string& out) {
  const DumpRun r = dump({"ptx", file, "--answer", "yes", "--lists"});
  out = r.out + r.err;
  Loaded l;
  std::istringstream in(r.out);
  std::string track;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("track ", 0) == 0) track = DUMP_FIELD(line, "NAME");
    if (line.rfind("clip ", 0) == 0) {
      std::string c = track;
      for (const char* f : {"TYP", "NAME", "DATEIID", "PFAD", "CHANNEL", "PLAYIN", "PLAYOUT", "RECIN", "RECOUT"})
        c += std::string(" ") + f + "=" + DUMP_FIELD(line, f);
      l.clips.push_back(c);
    }
    if (line.rfind("marker ", 0) == 0 || line.rfind("scene ", 0) == 0) l.markers.push_back(line);
    if (line.rfind("message ", 0) == 0) l.messages.push_back(DUMP_FIELD(line, "NAME"));
    // A definition by the fields its entry gives (a region's claims by the
    // region names depend on the other regions).
    for (int k = 0; k < 3; ++k) {
      if (line.rfind(std::string(kDefKinds[k]) + " ", 0) != 0) continue;
      std::string def = kDefKinds[k];
      for (const char* f : {"CLIPINDEX", "TYP", "NAME", "DATEIID", "CHANNEL", "PLAYIN", "RECIN", "RECOUT", "ENVELOPEID"})
        def += std::string(" ") + f + "=" + DUMP_FIELD(line, f);
      l.defs[k].push_back(def);
    }
  }
  std::sort(l.clips.begin(), l.clips.end());
  std::sort(l.markers.begin(), l.markers.end());
  return l;
}

// A PTX file as its image unscrambled, and the loads of that image with
// bytes changed.
class Plain {
 public:
  explicit Plain(const std::string& path) : bytes(read_file(path)) {
    if (bytes.size() <= protools::PTX_FIRST_CHUNK) return;
    scramble_ = static_cast<uint8_t>(bytes[18]);
    key_ = static_cast<uint8_t>(bytes[19]);
    protools::PTX_SCRAMBLE(bytes.data(), bytes.size(), scramble_, key_);
  }
  std::string bytes;
  // The load of a changed copy of bytes, written into dir.
  Loaded load_changed(const TempDir& dir, std::string changed, std::string& out) const {
    protools::PTX_SCRAMBLE(changed.data(), changed.size(), scramble_, key_);
    return load(dir.write("damaged.ptx", changed), out);
  }

 private:
  uint8_t scramble_ = 0, key_ = 0;
};

// What of want got lacks (as multisets); empty when got holds anything
// want has not (noted in extra).
std::vector<std::string> missing(std::vector<std::string> want, const std::vector<std::string>& got,
                                 std::vector<std::string>& extra) {
  for (const std::string& g : got) {
    const auto it = std::find(want.begin(), want.end(), g);
    if (it == want.end()) extra.push_back(g);
    else want.erase(it);
  }
  return want;
}

std::size_t count_with(const std::vector<std::string>& v, const std::string& part) {
  return static_cast<std::size_t>(
      std::count_if(v.begin(), v.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; }));
}

// Every damage at every entry of the list of the given type (0x262a audio
// clips, 0x262c regions, list index 0 and 1 of Loaded::defs) of the PTX
// file whole, checked against the load of the whole file.
void every_damage_at_every_entry(const TempDir& dir, const std::string& whole, uint16_t type, int defs,
                                 const std::string& label) {
  const Plain image(whole);
  const std::string& plain = image.bytes;
  ASSERT_GT(plain.size(), protools::PTX_FIRST_CHUNK);
  const std::vector<std::size_t> entries = entries_of(plain, type);
  ASSERT_GE(entries.size(), 3u);
  std::string out;
  const Loaded want = load(whole, out);
  ASSERT_EQ(want.defs[defs].size(), entries.size()) << out;
  ASSERT_FALSE(want.clips.empty()) << out;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    for (const Damage& d : kDamages) {
      if (d.audio_only && type != 0x262a) continue;
      SCOPED_TRACE(label + " entry " + std::to_string(k + 1) + " of " + std::to_string(entries.size()) + ": " +
                   d.what);
      std::string bad = plain;
      d.apply(bad, entries[k]);
      const Loaded got = image.load_changed(dir, bad, out);
      // The other entries keep their numbers and values; the damaged one is
      // read whole or left out.
      std::vector<std::string> extra;
      const std::vector<std::string> lost_defs = missing(want.defs[defs], got.defs[defs], extra);
      EXPECT_TRUE(extra.empty()) << "entries read otherwise than whole:\n" << extra.front() << "\n" << out;
      EXPECT_LE(lost_defs.size(), 1u) << out;
      if (lost_defs.size() > 1) continue;
      if (d.size_only && k + 1 < entries.size()) {
        EXPECT_TRUE(lost_defs.empty()) << "read whole\n" << out;
      }
      if (!lost_defs.empty()) {
        EXPECT_NE(lost_defs.front().find(" CLIPINDEX=" + std::to_string(k) + " "), std::string::npos) << out;
      }
      for (int other = 0; other < 3; ++other) {
        if (other != defs) {
          EXPECT_EQ(got.defs[other], want.defs[other]) << out;
        }
      }
      // Every clip and marker is as in the whole file, or gone.
      extra.clear();
      const std::vector<std::string> lost_clips = missing(want.clips, got.clips, extra);
      const std::vector<std::string> lost_markers = missing(want.markers, got.markers, extra);
      EXPECT_TRUE(extra.empty()) << "a clip that plays otherwise than in the whole file:\n"
                                 << (extra.empty() ? "" : extra.front()) << "\n"
                                 << out;
      // What is gone is told, entry and clips, by the entry's number.
      extra.clear();
      const std::vector<std::string> told = missing(got.messages, want.messages, extra);
      const std::string entry = "entry " + std::to_string(k + 1) + " of " + std::to_string(entries.size());
      if (lost_defs.empty()) {
        EXPECT_TRUE(told.empty()) << told.front() << "\n" << out;
        EXPECT_TRUE(lost_clips.empty() && lost_markers.empty()) << out;
        continue;
      }
      EXPECT_EQ(count_with(told, "Loading: PTX: " + label + ": " + entry + " cannot be read; it is left out"), 1u)
          << out;
      // Each clip placed from the entry is told (a marker also kept in the
      // marker list stays, though its region clip is left out).
      const std::size_t clips_told = count_with(
          told, "plays entry " + std::to_string(k + 1) + " of the " + label + ", which cannot be read; it is left out");
      EXPECT_GE(clips_told, std::max<std::size_t>(1, lost_clips.size() + lost_markers.size())) << out;
      EXPECT_EQ(told.size(), 1 + clips_told) << out;
    }
  }
}

// The session: three files made by sox (two mono, one stereo), clips of
// both mono files on two tracks, the stereo file on a stereo pair, and two
// markers (which the save writes as regions), saved as PTX; its path ("" when
// sox or the save failed).
std::string writers_session(const TempDir& dir) {
  for (const auto& [name, channels] : {std::pair{"a.wav", "1"}, {"b.wav", "1"}, {"st.wav", "2"}})
    if (!sox({"-n", "-r", "48000", "-b", "24", "-c", channels, dir.file(name), "synth", "20", "sine", "440"}))
      return {};  // sox is needed
  Adl a;
  a.bit_depth = "24";
  a.tracks = {"Dialog", "FX", "St L", "St R"};
  a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("a.wav")),
               Adl::source(2, "URL:file://localhost" + dir.file("b.wav")),
               Adl::source(3, "URL:file://localhost" + dir.file("st.wav"))};
  a.events = {Adl::event(1, 1, "1", "00.00.01.00/0000", "00.00.00.00/0000", "00.00.02.00/0000"),
              Adl::event(2, 2, "2", "00.00.03.00/0000", "00.00.01.00/0000", "00.00.03.00/0000"),
              Adl::event(3, 1, "1", "00.00.05.00/0000", "00.00.04.00/0000", "00.00.05.00/0000"),
              Adl::event(4, 3, "3~4", "00.00.02.00/0000", "00.00.00.00/0000", "00.00.04.00/0000")};
  a.markers = {"00.00.01.00/0000          \"Start\"", "00.00.03.00/0000          \"Middle\""};
  const std::string list = dir.write("list.adl", a.text());
  fs::create_directories(dir.file("out"));
  const DumpRun save = dump({"aes31", list, "--answer", "yes", "--save", "ptx", dir.file("out/s.ptx")});
  EXPECT_EQ(save.status, 0) << save.err;
  std::string whole;
  for (const auto& e : fs::recursive_directory_iterator(dir.file("out")))
    if (e.path().filename() == "s.ptx") whole = e.path().string();
  return whole;
}

TEST(PtxDamagedClipList, TheWritersListsEntryByEntry) {
  TempDir dir;
  const std::string whole = writers_session(dir);
  ASSERT_FALSE(whole.empty()) << "sox and the save are needed";
  every_damage_at_every_entry(dir, whole, 0x262a, 0, "Audio Clips");
  every_damage_at_every_entry(dir, whole, 0x262c, 1, "Regions");
}

// The places of the playlists (0x1052) of the playlist chunks, of their
// elements (0x1050, each holding its placement 0x104f nine bytes on), and
// of the active-playlist entries (0x1014), in an unscrambled image.
struct PlaylistParts {
  std::vector<std::size_t> playlists, elements, active;
};
PlaylistParts playlist_parts(const std::string& plain) {
  PlaylistParts parts;
  for (const auto& [t, off] : PtxTopChunks(plain, protools::PTX_FIRST_CHUNK)) {
    if (t != 0x1054 && t != 0x1015) continue;
    const std::size_t end = off + 7 + PtxU32At(plain, off + 3);
    for (std::size_t p = off + 13; p + 9 <= end; p += 7 + PtxU32At(plain, p + 3)) {
      if (t == 0x1015) {
        parts.active.push_back(p);
        continue;
      }
      parts.playlists.push_back(p);
      const std::size_t playlist_end = p + 7 + PtxU32At(plain, p + 3);
      for (std::size_t q = p + 13 + PtxU32At(plain, p + 9) + 4; q + 9 <= playlist_end; q += 7 + PtxU32At(plain, q + 3))
        parts.elements.push_back(q);
    }
  }
  return parts;
}

// Every damage of kDamages (and of a placement's head) at every playlist,
// element and active entry of the PTX file whole: one size, mark or type
// damaged is read by the part's form, and every clip plays as in the whole
// file; a structural box may be shown, nothing is lost or told lost.
void every_damage_at_every_playlist_part(const TempDir& dir, const std::string& whole) {
  const Plain image(whole);
  const std::string& plain = image.bytes;
  ASSERT_GT(plain.size(), protools::PTX_FIRST_CHUNK);
  const PlaylistParts parts = playlist_parts(plain);
  ASSERT_GE(parts.elements.size(), 6u);
  ASSERT_GE(parts.active.size(), 3u);
  std::string out;
  const Loaded want = load(whole, out);
  ASSERT_FALSE(want.clips.empty()) << out;
  struct Part {
    const char* what;
    std::size_t at;
  };
  std::vector<Part> all;
  for (std::size_t p : parts.playlists) all.push_back({"playlist", p});
  for (std::size_t p : parts.elements) all.push_back({"element", p});
  for (std::size_t p : parts.elements) all.push_back({"placement", p + 9});
  for (std::size_t p : parts.active) all.push_back({"active entry", p});
  for (const Part& part : all) {
    for (const Damage& d : kDamages) {
      if (d.audio_only) continue;
      SCOPED_TRACE(std::string(part.what) + " at byte " + std::to_string(part.at) + ": " + d.what);
      std::string bad = plain;
      d.apply(bad, part.at);
      const Loaded got = image.load_changed(dir, bad, out);
      EXPECT_EQ(got.clips, want.clips) << out;
      EXPECT_EQ(got.markers, want.markers) << out;
      std::vector<std::string> extra;
      const std::vector<std::string> told = missing(got.messages, want.messages, extra);
      EXPECT_EQ(count_with(told, "left out") + count_with(told, "cannot be"), 0u) << out;
    }
  }
}

// The writer's playlists: a stereo pair, two mono tracks with cuts and
// fades, and the marker tracks.
TEST(PtxDamagedPlaylists, TheWritersPlaylistsPartByPart) {
  TempDir dir;
  const std::string whole = writers_session(dir);
  ASSERT_FALSE(whole.empty()) << "sox and the save are needed";
  every_damage_at_every_playlist_part(dir, whole);
}

// The same in the form other programs write: tracks A and B (mono) and S
// (stereo), five audio clips of three online files, three regions placed
// on A and B; each list entry names a file of its own or a channel of it.
std::string another_programs_session(const TempDir& dir) {
  for (const auto& [name, channels] : {std::pair{"a.wav", "1"}, {"b.wav", "1"}, {"st.wav", "2"}})
    if (!sox({"-n", "-r", "48000", "-b", "24", "-c", channels, dir.file(name), "synth", "20", "sine", "440"}))
      return {};  // sox is needed
  constexpr uint64_t S = 48000;
  const auto clip = [](const std::string& name, uint32_t file, uint16_t channel, uint64_t start, uint64_t length) {
    PtxClipEntry e;
    e.name = name;
    e.file = file;
    e.channel = channel;
    e.start = start;
    e.length = length;
    return PtxAudioClip(e);
  };
  PtxBytes b;
  b.raw(PtxSessionInfo().bytes());
  b.raw(PtxMediaList({{dir.file("a.wav"), 48000, 1, 24, 20 * S},
                      {dir.file("b.wav"), 48000, 1, 24, 20 * S},
                      {dir.file("st.wav"), 48000, 2, 24, 20 * S}})
            .bytes());
  b.raw(PtxTrackConfig({{0, "A", 0}, {0, "B", 0}, {0, "S", 1}}).bytes());
  b.raw(PtxListChunk(0x262c, {PtxRegion("R0", S, 3 * S, 10), PtxRegion("R1", 2 * S, 4 * S, 11),
                              PtxRegion("R2", S / 2, 7 * S, 12)})
            .bytes());
  b.raw(PtxListChunk(0x262a, {clip("A1", 0, 0, S, S), clip("B1", 1, 0, 2 * S, S), clip("S.L", 2, 0, 0, 2 * S),
                              clip("S.R", 2, 1, 0, 2 * S), clip("A2", 0, 0, 5 * S, S)})
            .bytes());
  b.raw(PtxListChunk(0x1054, {PtxPlaylist("A", {{0, 0}, {4, 3 * S}, {1, 6 * S, 3, 0, 1}}),
                              PtxPlaylist("B", {{1, S}, {0, 5 * S, 3, 0, 1}, {2, 9 * S, 3, 0, 1}}),
                              PtxPlaylist("S.L", {{2, 0}}), PtxPlaylist("S.R", {{3, 0}})})
            .bytes());
  b.raw(PtxListChunk(0x1015, {PtxActive("A", 0, {0}), PtxActive("B", 0, {1}), PtxActive("S", 1, {2, 3})}).bytes());
  return dir.write("hand.ptx", PtxFile(b));
}

TEST(PtxDamagedClipList, AnotherProgramsListsEntryByEntry) {
  TempDir dir;
  const std::string whole = another_programs_session(dir);
  ASSERT_FALSE(whole.empty()) << "sox is needed";
  every_damage_at_every_entry(dir, whole, 0x262a, 0, "Audio Clips");
  every_damage_at_every_entry(dir, whole, 0x262c, 1, "Regions");
}

TEST(PtxDamagedPlaylists, AnotherProgramsPlaylistsPartByPart) {
  TempDir dir;
  const std::string whole = another_programs_session(dir);
  ASSERT_FALSE(whole.empty()) << "sox is needed";
  every_damage_at_every_playlist_part(dir, whole);
}

// The writer's session, its image and its load whole, for the cases that
// change a byte or a number of it.
class PtxDamagedWritersSession : public ::testing::Test {
 protected:
  void SetUp() override {
    whole = writers_session(dir);
    ASSERT_FALSE(whole.empty()) << "sox and the save are needed";
    image = std::make_unique<Plain>(whole);
    want = load(whole, out);
  }
  TempDir dir;
  std::string whole, out;
  std::unique_ptr<Plain> image;
  Loaded want;
};

// A top-level chunk whose content type has one bit flipped is read as the
// type the index lists at its offset: the clip lists, fades, playlists,
// active playlists and the audio file list of the writer's session.
TEST_F(PtxDamagedWritersSession, AChunkOfDamagedTypeIsReadAsTheIndexListsIt) {
  const std::string& plain = image->bytes;
  ASSERT_FALSE(want.clips.empty()) << out;
  int damaged = 0;
  for (const auto& [t, off] : PtxTopChunks(plain, protools::PTX_FIRST_CHUNK)) {
    if (t != 0x262a && t != 0x262c && t != 0x2630 && t != 0x1054 && t != 0x1015 && t != 0x1004) continue;
    for (const std::size_t byte : {off + 7, off + 8}) {
      SCOPED_TRACE("chunk " + std::to_string(t) + " type byte " + std::to_string(byte - off - 7));
      std::string bad = plain;
      bad[byte] = static_cast<char>(bad[byte] ^ (byte == off + 7 ? 0x40 : 0x01));
      const Loaded got = image->load_changed(dir, bad, out);
      EXPECT_EQ(got.clips, want.clips) << out;
      EXPECT_EQ(got.defs[0], want.defs[0]) << out;
      ++damaged;
    }
  }
  EXPECT_EQ(damaged, 12);
}

// In a session this program wrote each entry is placed once: a clip
// element's number damaged into another element's entry is told, with both
// clips, whichever number is the damaged one; and a region flag is 0 or 1:
// one damaged into 256 leaves its element out, told.
TEST_F(PtxDamagedWritersSession, NumbersDamagedIntoOthersAreTold) {
  const std::string& plain = image->bytes;
  // The clip elements (kind byte 0 at the element's end) and the entries
  // they place: the number stands 2 bytes into the placement's payload.
  std::vector<std::size_t> numbers;
  for (const std::size_t e : playlist_parts(plain).elements)
    if (plain[e + 7 + PtxU32At(plain, e + 3) - 1] == 0) numbers.push_back(e + 18 + 2);
  ASSERT_GE(numbers.size(), 4u);
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    const std::size_t other = numbers[(k + 1) % numbers.size()];
    if (PtxU32At(plain, other) == PtxU32At(plain, numbers[k])) continue;
    SCOPED_TRACE("clip element " + std::to_string(k + 1));
    std::string bad = plain;
    PtxPutU32(bad, numbers[k], PtxU32At(plain, other));
    const Loaded got = image->load_changed(dir, bad, out);
    std::vector<std::string> extra;
    const std::vector<std::string> told = missing(got.messages, want.messages, extra);
    EXPECT_EQ(count_with(told, ": one of the two numbers is damaged"), 1u) << out;
  }
  // The region flag stands 16 bytes after the number.
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    SCOPED_TRACE("clip element " + std::to_string(k + 1) + "'s region flag");
    std::string bad = plain;
    PtxPutU32(bad, numbers[k] + 16, PtxU32At(plain, numbers[k] + 16) | 0x100);
    const Loaded got = image->load_changed(dir, bad, out);
    std::vector<std::string> extra;
    const std::vector<std::string> lost = missing(want.clips, got.clips, extra);
    EXPECT_TRUE(extra.empty()) << out;
    EXPECT_LE(lost.size(), 1u) << out;
    const std::vector<std::string> told = missing(got.messages, want.messages, extra);
    EXPECT_EQ(count_with(told, " has a region flag of 25"), 1u) << out;
  }
}

// A clip entry whose file number names no file of the file list plays no
// other file, nor the placeholder: it is left out and told, entry and clip.
TEST(PtxDamagedClipList, AFileNumberTheListLacksLeavesItsClipOutTold) {
  TempDir dir;
  const std::string whole = another_programs_session(dir);
  ASSERT_FALSE(whole.empty()) << "sox is needed";
  std::string plain = read_file(whole);
  const std::vector<std::size_t> entries = entries_of(plain, 0x262a);
  ASSERT_EQ(entries.size(), 5u);
  std::string out;
  const Loaded want = load(whole, out);
  // B1 (entry 2) names file 1 of three: it names file 7 now. The file
  // number stands after the entry's name part.
  std::string bad = plain;
  const std::size_t name_part = entries[1] + 9;
  const std::size_t file_at = name_part + 7 + PtxU32At(plain, name_part + 3);
  ASSERT_EQ(PtxU32At(plain, file_at), 1u);
  PtxPutU32(bad, file_at, 7);
  const Loaded got = load(dir.write("damaged.ptx", bad), out);
  std::vector<std::string> extra;
  const std::vector<std::string> lost = missing(want.clips, got.clips, extra);
  EXPECT_TRUE(extra.empty()) << out;
  ASSERT_EQ(lost.size(), 1u) << out;
  EXPECT_NE(lost[0].find("NAME=B1 "), std::string::npos) << lost[0];
  const std::vector<std::string> told = missing(got.messages, want.messages, extra);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "Loading: PTX: Audio Clips: entry 2 of 5 names no file of the file list; it is left out",
                      "Loading: B: the clip at 00:00:01:00 plays entry 2 of the Audio Clips, which names no file of "
                      "the file list; it is left out"}))
      << out;
}

}  // namespace
