// Splitting multichannel WAV files: the samples against a de-interleave
// done here and against sox, the chunks of the channel files, the names,
// the save step's records, and every failure leaving no file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_steps.h"
#include "audio/split.h"
#include "audio/wav_layout.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/media_header.h"
#include "model/registry.h"
#include "model/save_target.h"
#include "model/ui_port.h"
#include "model/saveliste.h"
#include "session_build.h"
#include "support/collected_messages.h"
#include "support/file_size_limit.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "wav_parse.h"

using namespace model;
using namespace audio;
using testing_support::COLLECTED_MESSAGES;
using testing_support::RiffBuilder;
using testing_support::TempDir;
using testing_support::Parsed;
using testing_support::parse;
using testing_support::source_data;

namespace {

// Reference de-interleave the splitter's output is checked against. A frame is n*width bytes, and
// each frame's slice c goes to the end of out[c]. For example, n=2, width=2 and "abcdefghij" give
// the frames "abcd" and "efgh", so out[0]="abef" and out[1]="cdgh". n and width must both be
// positive, because an align of 0 would keep the loop from ever moving forward.
std::vector<std::string> deinterleave_here(const std::string& data, int n, int width) {
  std::vector<std::string> out(static_cast<std::size_t>(n));
  const std::size_t align = static_cast<std::size_t>(n * width);
  // The loop only takes a frame when all of it fits, so a partial frame at the end is dropped. In
  // the example, "ij" is dropped, which is the same rule the short-data case at the end of
  // BadSourcesWriteNothing expects from the splitter.
  for (std::size_t f = 0; f + align <= data.size(); f += align)
    for (int c = 0; c < n; ++c) out[static_cast<std::size_t>(c)] += data.substr(f + static_cast<std::size_t>(c * width), static_cast<std::size_t>(width));
  return out;
}

// Fixture for the split tests. SetUp clears the globals and fixes the session rate at 48000.
// TearDown removes both SaveTarget hooks and clears the globals again, so a test that stops on a
// failed ASSERT with a hook still set does not pass that hook to the next test.
class Split : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
  }
  void TearDown() override {
    SaveTarget::set_new_file_hook(nullptr);
    SaveTarget::set_free_space_hook(nullptr);
    RESET_VARIABLEN();
  }
  // Builds the listed record for a source the same way for every test, so SPLITAUDIO_WAV sees what
  // the program would have read for that file.
  audioliste record(const std::string& path) { return testing_support::RECORD_OF(path); }
  static std::vector<std::string> files_in(const std::string& folder) { return testing_support::FilesIn(folder); }
  // dir holds sources and tool outputs for the whole test. Tests that split several sources use
  // their own TempDir for each one, so the channel names start at #1 again. ui's on_pump hook is
  // what the cancel test uses to ask for a cancel partway through.
  TempDir dir;
  testing_support::RecordingUi ui;
};

// One generated source: the tool and its arguments, the channel count, the bytes per sample, and
// the format tag each channel file's fmt must carry.
struct Source {
  const char* name;
  int channels;
  int width;
  // Set to 1 for integer PCM and 3 for float. The extensible source also expects 3, so a split
  // never writes the extensible tag into a mono file.
  uint16_t tag_written;
  // Only the integer sources are compared with `sox remix`. The float sources are checked against
  // the local de-interleave alone.
  bool against_sox;
  std::vector<std::string> make;  // the tool's arguments after its name; "OUT" is the file
  const char* tool;
};

// Builds the sox synth arguments for 0.2 seconds with one sine per channel at 110, 220, 330 … Hz,
// so no two channels hold the same samples. For n=3 this gives "synth 0.2 sine 110 sine 220 sine
// 330".
std::vector<std::string> sines(int n) {
  std::vector<std::string> v{"synth", "0.2"};
  for (int c = 0; c < n; ++c) {
    v.push_back("sine");
    v.push_back(std::to_string(110 * (c + 1)));
  }
  return v;
}

// Makes four sources for each of 2, 6 and 8 channels, twelve in all: 16-bit and 24-bit integer,
// 32-bit float from sox, and float from ffmpeg. The width is bits/8, so 16 gives 2 and 24 gives 3.
std::vector<Source> sources() {
  std::vector<Source> v;
  for (int n : {2, 6, 8}) {
    for (int bits : {16, 24}) {
      std::vector<std::string> a{"-n", "-r", "48000", "-b", std::to_string(bits), "-c", std::to_string(n), "OUT"};
      for (const auto& s : sines(n)) a.push_back(s);
      v.push_back({"int", n, bits / 8, 1, true, a, "sox"});
    }
    std::vector<std::string> f{"-n", "-r", "48000", "-e", "floating-point", "-b", "32", "-c", std::to_string(n), "OUT"};
    for (const auto& s : sines(n)) f.push_back(s);
    v.push_back({"float", n, 4, 3, false, f, "sox"});
    // ffmpeg's pan makes channel c a scaled copy of c0 (c1=0.1*c0, c2=0.2*c0 …). For n=2 the
    // filter is "pan=2c|c0=c0|c1=0.1*c0". The differing scales make the channels differ even
    // though there is only one sine.
    v.push_back({"extensible float", n, 4, 3, false,
                 {"-f", "lavfi", "-i", "sine=f=220:d=0.2:r=48000", "-af", "pan=" + std::to_string(n) + "c|c0=c0" +
                      [&] { std::string s; for (int c = 1; c < n; ++c) s += "|c" + std::to_string(c) + "=" + std::to_string(0.1 * c) + "*c0"; return s; }(),
                  "-c:a", "pcm_f32le", "OUT"},
                 "ffmpeg"});
  }
  return v;
}

// Every source splits into its channels, sample for sample, with the fmt
// of a mono file of the source's sample width.
TEST_F(Split, SamplesEqualTheDeinterleaveOfTheSource) {
  for (const Source& s : sources()) {
    SCOPED_TRACE(std::string(s.name) + " " + std::to_string(s.channels) + "ch " + std::to_string(s.width * 8));
    // The source is removed before each tool run so the tool writes a fresh file instead of
    // meeting the one from the previous source.
    TempDir out;
    const std::string src = dir.file("src.wav");
    std::filesystem::remove(src);
    std::vector<std::string> args = s.make;
    // Puts the source path in place of the "OUT" placeholder in the tool's arguments.
    std::replace(args.begin(), args.end(), std::string("OUT"), src);
    ASSERT_TRUE(std::string(s.tool) == "sox" ? testing_support::sox(args) : testing_support::ffmpeg(args))
        << s.tool << " is needed";
    const std::string src_bytes = testing_support::ReadFile(src);
    if (std::string(s.name) == "extensible float") {
      // With fmt directly after the 12-byte RIFF header, the format tag sits at 12+8=20. 0xFFFE
      // there confirms ffmpeg wrote the extensible form, which this case exists to exercise.
      ASSERT_EQ(GET16(src_bytes, 20), 0xFFFE);
    }
    audioliste rec = record(src);
    // A base of "src#1" must give src#1.wav … src#n.wav, with NAMENARRAY listing them in channel
    // order.
    ASSERT_EQ(SPLITAUDIO_WAV(&rec, out.file("src#1")).files, s.channels);
    ASSERT_EQ(NAMENARRAY.size(), static_cast<std::size_t>(s.channels));
    const auto want = deinterleave_here(source_data(src_bytes), s.channels, s.width);
    for (int k = 1; k <= s.channels; ++k) {
      const std::string path = out.file("src#" + std::to_string(k) + ".wav");
      EXPECT_EQ(NAMENARRAY[static_cast<std::size_t>(k - 1)], path);
      const std::string bytes = testing_support::ReadFile(path);
      const Parsed p = parse(bytes);
      // Bytes 12..15 being "fmt " means the fmt chunk comes first, right after the RIFF header.
      EXPECT_EQ(bytes.substr(12, 4), "fmt ");
      const std::string fmt = p.get("fmt ");
      // The channel fmt is the plain 16-byte form, even when the source's fmt was extensible.
      ASSERT_EQ(fmt.size(), 16u);
      EXPECT_EQ(GET16(fmt, 0), s.tag_written);
      EXPECT_EQ(GET16(fmt, 2), 1);
      EXPECT_EQ(GET32(fmt, 4), 48000u);
      // The byte rate is the rate times the sample width of one channel. For 24-bit, that is
      // 48000*3 = 144000, with a block align of 3 and 24 bits.
      EXPECT_EQ(GET32(fmt, 8), 48000u * static_cast<uint32_t>(s.width));
      EXPECT_EQ(GET16(fmt, 12), s.width);
      EXPECT_EQ(GET16(fmt, 14), s.width * 8);
      EXPECT_EQ(p.get("data"), want[static_cast<std::size_t>(k - 1)]) << "channel " << k;
      if (s.against_sox) {
        const std::string ref = dir.file("ref.wav");
        // `sox remix k` pulls channel k into a mono file, and its data must match the split byte
        // for byte. ref.wav is overwritten for each channel.
        ASSERT_TRUE(testing_support::sox({src, ref, "remix", std::to_string(k)}));
        EXPECT_EQ(p.get("data"), source_data(testing_support::ReadFile(ref))) << "sox remix " << k;
      }
    }
  }
}

// 20-bit samples in 3-byte containers are split whole (sox does not take
// such a file).
TEST_F(Split, TwentyBitSamplesInThreeBytesSplitWhole) {
  // Hand-built source with 20 valid bits in 3-byte containers. Its data is 3*n*50 bytes, that is
  // 50 frames, and the i*7+3 pattern makes neighbouring bytes differ.
  for (int n : {2, 6, 8}) {
    TempDir out;
    std::string data;
    for (int i = 0; i < 3 * n * 50; ++i) data.push_back(static_cast<char>(i * 7 + 3));
    std::string fmt;
    PUT16(fmt, 1);
    PUT16(fmt, static_cast<uint16_t>(n));
    PUT32(fmt, 48000);
    // The byte rate and block align are those of the whole n-channel frame. Each channel file must
    // drop to 3 bytes a frame, giving 48000*3 = 144000, while keeping 20 as its bit count.
    PUT32(fmt, 48000u * 3u * static_cast<uint32_t>(n));
    PUT16(fmt, static_cast<uint16_t>(3 * n));
    PUT16(fmt, 20);
    const std::string src = dir.write("t20.wav", RiffBuilder().chunk("fmt ", fmt).chunk("data", data).bytes());
    audioliste rec = record(src);
    ASSERT_EQ(SPLITAUDIO_WAV(&rec, out.file("t20#1")).files, n);
    const auto want = deinterleave_here(data, n, 3);
    for (int k = 1; k <= n; ++k) {
      const Parsed p = parse(testing_support::ReadFile(NAMENARRAY[static_cast<std::size_t>(k - 1)]));
      EXPECT_EQ(GET16(p.get("fmt "), 12), 3);
      EXPECT_EQ(GET16(p.get("fmt "), 14), 20);
      EXPECT_EQ(GET32(p.get("fmt "), 8), 144000u);
      EXPECT_EQ(p.get("data"), want[static_cast<std::size_t>(k - 1)]);
    }
  }
}

// fmt body for 16-bit integer PCM with n channels. The tests below patch its channel count at
// offset 2 and its block align at offset 12.
std::string fmt16(int n, uint32_t rate = 48000) { return testing_support::fmt_body(1, static_cast<uint16_t>(n), rate, 16); }

// Bytes that differ from their neighbours, the same for a seed.
void fill_noise(std::string& bytes, uint32_t seed) {
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
}

// A source of several blocks with a short last one, and a chunk before the
// data longer than a block: every sample lands in its channel in order and
// the chunk is copied whole, for every sample width and with a frame that
// does not divide the block.
TEST_F(Split, SourcesLongerThanABlockSplitWhole) {
  struct Shape {
    int channels, width;
  };
  // Includes widths of 1, 5 and 8 bytes and frames such as 3*5=15 and 8*3=24 bytes, which are
  // unlikely to divide the block size evenly.
  for (const Shape s : {Shape{2, 2}, Shape{3, 3}, Shape{8, 3}, Shape{5, 1}, Shape{4, 4}, Shape{2, 8}, Shape{3, 5}}) {
    SCOPED_TRACE(std::to_string(s.channels) + " channels of " + std::to_string(s.width) + " bytes");
    const std::size_t align = static_cast<std::size_t>(s.channels * s.width);
    // About two and a half blocks, rounded down to whole frames, plus 7 more frames. The data
    // therefore spans several blocks and ends in a short one.
    std::string data(kSplitBlock * 5 / 2 / align * align + 7 * align, '\0');
    // Seeded by the frame size so that each shape gets different data.
    fill_noise(data, static_cast<uint32_t>(align));
    // This chunk comes before the data, is longer than two blocks, and has odd length
    // (2*kSplitBlock+7), so a pad byte follows it in the file.
    std::string before(2 * kSplitBlock + 7, '\0');
    fill_noise(before, 99);
    std::string fmt;
    PUT16(fmt, 1);
    PUT16(fmt, static_cast<uint16_t>(s.channels));
    PUT32(fmt, 48000);
    PUT32(fmt, 48000u * static_cast<uint32_t>(align));
    PUT16(fmt, static_cast<uint16_t>(align));
    PUT16(fmt, static_cast<uint16_t>(8 * s.width));
    const std::string src =
        dir.write("long.wav", RiffBuilder().chunk("fmt ", fmt).chunk("big1", before).chunk("data", data).bytes());
    TempDir out;
    audioliste rec = record(src);
    ASSERT_EQ(SPLITAUDIO_WAV(&rec, out.file("long#1")).files, s.channels);
    const auto want = deinterleave_here(data, s.channels, s.width);
    for (int k = 1; k <= s.channels; ++k) {
      const Parsed p = parse(testing_support::ReadFile(NAMENARRAY[static_cast<std::size_t>(k - 1)]));
      // With no bext in the source, no iXML appears, and big1 keeps its place between fmt and
      // data.
      EXPECT_EQ(p.ids(), (std::vector<std::string>{"fmt ", "big1", "data"}));
      // EXPECT_TRUE with == keeps gtest from printing these multi-block strings when the check
      // fails.
      EXPECT_TRUE(p.get("big1") == before) << "channel " << k;
      EXPECT_TRUE(p.get("data") == want[static_cast<std::size_t>(k - 1)]) << "channel " << k;
    }
  }
}

// A 6-channel source with names, scene and stamp: six files with their own
// track line, reference and iXML name, the rest of the bext the source's;
// the media reader and ffprobe read them back.
TEST_F(Split, ChannelFilesCarryTheirNamesInBextAndIxml) {
  // The session rate differs from the file's rate. The stamp written into each channel file must
  // stay at the file's 48 kHz, while reading it back converts to the session's 96 kHz.
  SAMPLERATE = 96000;  // a 48 kHz file in a 96 kHz session
  testing_support::BextFields bf;
  bf.description = "dSCENE=12A\r\ndTAKE=3\r\ndTAPE=DAY1\r\n";
  bf.originator = "Recorder";
  bf.reference = "SRCREF";
  bf.date = "2024-05-06";
  bf.time = "07:08:09";
  // 48000*3600 = 172800000 samples, one hour at the file's rate.
  bf.time_reference = 48000ull * 3600;
  bf.history = "A=PCM";
  // Only channels 1 and 2 are named. The second name is XML-escaped and must come out as "R&D
  // <1>".
  const std::string ixml =
      "<?xml version=\"1.0\"?><BWFXML><SCENE>12A</SCENE><TAKE>3</TAKE><TRACK_LIST><TRACK_COUNT>6</TRACK_COUNT>"
      "<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><NAME>Boom</NAME></TRACK>"
      "<TRACK><CHANNEL_INDEX>2</CHANNEL_INDEX><NAME>R&amp;D &lt;1&gt;</NAME></TRACK>"
      "</TRACK_LIST></BWFXML>";
  std::string data;
  // 6 channels * 2 bytes * 100 frames = 1200 bytes, so each channel file holds 100 frames.
  for (int i = 0; i < 6 * 2 * 100; ++i) data.push_back(static_cast<char>(i));
  const std::string src = dir.write(
      "poly.wav", RiffBuilder()
                      .chunk("fmt ", fmt16(6))
                      .chunk("bext", testing_support::bext_body(bf))
                      .chunk("iXML", ixml)
                      .chunk("umid", std::string(24, 'u'))
                      .chunk("data", data)
                      .bytes());
  audioliste rec = record(src);
  // The reader joins the unescaped track names with "~" and lists only the named tracks.
  ASSERT_EQ(rec.meta().TRACKNAMES, "Boom~R&D <1>~");
  ASSERT_EQ(SPLITAUDIO_WAV(&rec, dir.file("out#1")).files, 6);
  const char* names[] = {"Boom", "R&D <1>", "", "", "", ""};
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    const std::string path = NAMENARRAY[static_cast<std::size_t>(k - 1)];
    const std::string bytes = testing_support::ReadFile(path);
    const Parsed p = parse(bytes);
    // The umid chunk of the source is left out of the channel files, and the chunk order is fmt,
    // bext, iXML, data.
    EXPECT_EQ(p.ids(), (std::vector<std::string>{"fmt ", "bext", "iXML", "data"}));
    const std::string bext = p.get("bext");
    // Bytes 288..319 of a bext are the originator reference. Each channel file gets its own track
    // name there, cut to 32 bytes and padded with spaces, so channels 3-6 hold 32 spaces.
    std::string ref = std::string(names[k - 1]).substr(0, 32);
    ref.resize(32, ' ');
    EXPECT_EQ(bext.substr(288, 32), ref);
    // The description gains a dTRKk=name line, even for channels whose name is empty.
    EXPECT_NE(bext.find("dTRK" + std::to_string(k) + "=" + names[k - 1] + "\r\n"), std::string::npos);
    // Bytes 256..287 (originator) are copied from the source unchanged.
    EXPECT_EQ(bext.substr(256, 32), testing_support::bext_body(bf).substr(256, 32));
    // Everything from byte 320 on (date, time, time reference, history …) matches the source, with
    // one extra NUL at the end.
    EXPECT_EQ(bext.substr(320), testing_support::bext_body(bf).substr(320) + std::string(1, '\0'));
    const std::string doc = p.get("iXML");
    EXPECT_NE(doc.find("<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>172800000<"), std::string::npos)
        << "the stamp at the file's rate";
    EXPECT_NE(doc.find("<CHANNEL_INDEX>" + std::to_string(k) + "<"), std::string::npos);
    // Trailing NUL padding is cut off before xmllint checks that the rewritten iXML is well
    // formed.
    const std::string xml = dir.write("doc.xml", doc.substr(0, doc.find_last_not_of('\0') + 1));
    EXPECT_EQ(testing_support::RUN_TOOL({"xmllint", "--noout", xml}), 0);

    audioliste back;
    READ_FILE_PROPERTIES(path, back);
    EXPECT_EQ(back.CHANNELS, 1);
    EXPECT_EQ(back.meta().TRACKNAMES, std::string(names[k - 1]) + "~");
    EXPECT_EQ(back.meta().SCENE, "12A");
    // 172800000 samples at 48 kHz read back at the 96 kHz session give 2*172800000 = 345600000.
    EXPECT_EQ(back.TIMESTAMP, 2 * 172800000) << "read back at the session rate";
    EXPECT_EQ(back.LENGTH, 100);
    EXPECT_EQ(p.get("data"), deinterleave_here(data, 6, 2)[static_cast<std::size_t>(k - 1)]);
  }
  // ffprobe reads the bext of a channel file.
  const std::string cmd_out = dir.file("p.txt");
  // Runs ffprobe through sh so its key=value output can be redirected into a file that the test
  // reads.
  ASSERT_EQ(testing_support::RUN_TOOL({"sh", "-c", "ffprobe -v error -show_entries format_tags=originator_reference,time_reference -of default=nw=1 '" + NAMENARRAY[0] + "' > '" + cmd_out + "'"}), 0);
  const std::string tags = testing_support::ReadFile(cmd_out);
  EXPECT_NE(tags.find("originator_reference=Boom"), std::string::npos) << tags;
  EXPECT_NE(tags.find("time_reference=172800000"), std::string::npos) << tags;
}

// The free space is compared with all the channel files a split writes,
// each with its own copy of a large bext, not with the source alone: a
// volume that holds the source but not the channel files gets none.
TEST_F(Split, FreeSpaceCountsEveryChannelFile) {
  testing_support::BextFields bf;
  // A 64 KiB history makes the bext dominate the file size. Every channel file carries its own
  // copy, so eight channel files need about eight times the source's size.
  bf.history = std::string(64 * 1024, 'h');
  std::string data(8 * 2 * 10, '\1');
  const std::string src = dir.write(
      "poly.wav", RiffBuilder().chunk("fmt ", fmt16(8)).chunk("bext", testing_support::bext_body(bf)).chunk("data", data).bytes());
  const int64_t source_size = static_cast<int64_t>(std::filesystem::file_size(src));
  // source+1000 holds the source but not eight copies. 9*source holds all eight.
  for (const int64_t free : {source_size + 1000, 9 * source_size}) {
    SCOPED_TRACE(free);
    TempDir out;
    // LOGMESSAGES and NAMENARRAY accumulate across splits, so both are cleared for each free-space
    // value.
    LOGMESSAGES.clear();
    NAMENARRAY.clear();
    SaveTarget::set_free_space_hook([free](const std::string&) { return free; });
    audioliste rec = record(src);
    const bool room = free > 8 * source_size;
    EXPECT_EQ(SPLITAUDIO_WAV(&rec, out.file("poly#1")).files, room ? 8 : 0);
    SaveTarget::set_free_space_hook(nullptr);
    EXPECT_EQ(testing_support::FilesIn(out.path()).size(), room ? 8u : 0u);
    const auto& msgs = LOGMESSAGES;
    // The space message must appear exactly in the case without room, and only then.
    EXPECT_EQ(std::find(msgs.begin(), msgs.end(), "Not enouth HD space on the current drive for this file: " + src) !=
                  msgs.end(),
              !room);
  }
}

TEST_F(Split, NamesCountUpPastTakenOnes) {
  // 24 bytes are two frames of 6-channel 16-bit data.
  const std::string src = dir.write("poly.wav", RiffBuilder().chunk("fmt ", fmt16(6)).chunk("data", std::string(24, 'd')).bytes());
  audioliste rec = record(src);
  TempDir out;
  // poly#1.wav already exists in out, so the split must number from #2 to #7 and leave this file's
  // content alone.
  const std::string existing = out.write("poly#1.wav", "keep me");
  ASSERT_EQ(SPLITAUDIO_WAV(&rec, out.file("poly#1")).files, 6);
  std::vector<std::string> want;
  for (int k = 2; k <= 7; ++k) want.push_back(out.file("poly#" + std::to_string(k) + ".wav"));
  EXPECT_EQ(NAMENARRAY, want);
  EXPECT_EQ(testing_support::ReadFile(existing), "keep me");

  // The source's own path as base: the source's name counts as taken.
  ASSERT_EQ(SPLITAUDIO_WAV(&rec, src).files, 6);
  EXPECT_EQ(NAMENARRAY.front(), dir.file("poly#1.wav"));
  EXPECT_EQ(NAMENARRAY.back(), dir.file("poly#6.wav"));
}

// Each case lists the chunk ids the channel files must have. Where a bext is present, an iXML is
// added after it.
TEST_F(Split, OtherChunksAreCopiedWithinTheirLimits) {
  struct Case {
    const char* name;
    RiffBuilder file;
    std::vector<std::string> ids;
  };
  testing_support::BextFields bf;
  const std::string bext = testing_support::bext_body(bf);
  // The LIST body has odd length (7), so copying it tests the pad byte on both read and write.
  std::vector<Case> cases = {
      {"stereo without bext", RiffBuilder().chunk("fmt ", fmt16(2)).chunk("LIST", "INFOodd").chunk("data", std::string(8, 'd')),
       {"fmt ", "LIST", "data"}},
      {"big chunk after bext and data dropped",
       RiffBuilder().chunk("fmt ", fmt16(2)).chunk("bext", bext).chunk("data", std::string(8, 'd'))
           .chunk("big1", std::string(6000, 'b')).chunk("smal", "s"),
       {"fmt ", "bext", "iXML", "data"}},
      {"big chunk before data copied",
       RiffBuilder().chunk("fmt ", fmt16(2)).chunk("bext", bext).chunk("big1", std::string(6000, 'b'))
           .chunk("data", std::string(8, 'd')).chunk("smal", "s"),
       {"fmt ", "bext", "iXML", "big1", "data", "smal"}},
      {"empty chunk and ds64 left out, mixed case ids",
       RiffBuilder().chunk("FMT ", fmt16(2)).chunk("emty", "").chunk("ds64", std::string(28, 'z'))
           .chunk("Data", std::string(8, 'd')).chunk("IXml", "<x/>"),
       {"fmt ", "Data"}},
  };
  for (Case& c : cases) {
    TempDir out;
    const std::string src = dir.write("s.wav", c.file.bytes());
    audioliste rec = record(src);
    ASSERT_EQ(SPLITAUDIO_WAV(&rec, out.file("s#1")).files, 2) << c.name;
    for (const std::string& path : NAMENARRAY) {
      const Parsed p = parse(testing_support::ReadFile(path));
      std::vector<std::string> want = c.ids;
      if (want.back() == "Data") want.back() = "data";  // the data chunk is written anew
      EXPECT_EQ(p.ids(), want) << c.name;
      if (std::string(c.name) == "stereo without bext") {
        EXPECT_EQ(p.get("LIST"), "INFOodd");
      }
    }
  }
}

TEST_F(Split, Rf64SourceGivesRiffFiles) {
  const std::string src = dir.file("rf.wav");
  // ffmpeg writes a 4-channel, 24-bit, 0.1-second RF64 file. The pan gives each channel its own
  // scale of one sine.
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "sine=f=300:d=0.1:r=48000", "-af", "pan=4c|c0=c0|c1=0.5*c0|c2=0.25*c0|c3=0.1*c0",
                                       "-c:a", "pcm_s24le", "-rf64", "always", src}));
  const std::string bytes = testing_support::ReadFile(src);
  ASSERT_EQ(bytes.substr(0, 4), "RF64");
  audioliste rec = record(src);
  RESET_VARIABLEN();  // the reader's own RF64 note goes
  SAMPLERATE = 48000;
  ASSERT_EQ(SPLITAUDIO_WAV(&rec, dir.file("rf#1")).files, 4);
  // After the reset, the split's own note on the RF64 source is the only message.
  EXPECT_EQ(COLLECTED_MESSAGES(), (std::vector<std::string>{"Wav64/RF64 format in " + src}));
  const auto want = deinterleave_here(source_data(bytes), 4, 3);
  for (int k = 1; k <= 4; ++k) {
    const std::string out = testing_support::ReadFile(NAMENARRAY[static_cast<std::size_t>(k - 1)]);
    EXPECT_EQ(out.substr(0, 4), "RIFF");
    EXPECT_EQ(parse(out).get("data"), want[static_cast<std::size_t>(k - 1)]);
    // 0.1 s at 48000 is 4800 frames, times 3 bytes, which is 14400 bytes for each channel.
    EXPECT_EQ(parse(out).get("data").size(), 4800u * 3);
  }
}

// Sources that give no split: no file, no division by zero, no crash.
TEST_F(Split, BadSourcesWriteNothing) {
  // Broken fmt bodies are made by patching the 16-bit fmt: bytes 2..3 hold the channel count and
  // bytes 12..13 the block align, both little-endian.
  std::string no_channels = fmt16(0);
  std::string zero_align = fmt16(2);
  zero_align[12] = zero_align[13] = 0;
  std::string odd_align = fmt16(2);
  odd_align[12] = 3;
  std::string many_channels = fmt16(2);
  many_channels[2] = 0;
  // 0x0100 channels = 256, with a block align of 0x0200 = 512 so that only the channel count is at
  // fault.
  many_channels[3] = 1;  // 256
  many_channels[12] = 0;
  many_channels[13] = 2;  // block align 512
  // Each case says why in its own words.
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"no channels", RiffBuilder().chunk("fmt ", no_channels).chunk("data", "abcd").bytes(),
       "no channels in the fmt chunk"},
      {"more than 255 channels", RiffBuilder().chunk("fmt ", many_channels).chunk("data", "abcd").bytes(),
       "256 channels, more than 255"},
      {"block align 0", RiffBuilder().chunk("fmt ", zero_align).chunk("data", "abcd").bytes(), "block align 0"},
      {"block align not whole channels", RiffBuilder().chunk("fmt ", odd_align).chunk("data", "abcdef").bytes(),
       "block align 3 is no whole sample for 2 channels"},
      {"data before fmt", RiffBuilder().chunk("data", "abcd").chunk("fmt ", fmt16(2)).bytes(),
       "data chunk before the fmt chunk"},
      {"data of size 0", RiffBuilder().chunk("fmt ", fmt16(2)).chunk("data", "").bytes(), "no data chunk with samples"},
      {"no data", RiffBuilder().chunk("fmt ", fmt16(2)).bytes(), "no data chunk with samples"},
      {"short fmt", RiffBuilder().chunk("fmt ", "abcd").chunk("data", "abcd").bytes(), "no fmt chunk"},
      {"no fmt", RiffBuilder().chunk("data", "abcd").bytes(), "no fmt chunk"},
      {"truncated header", std::string("RIFF\x10\0\0\0WAV", 11), "no RIFF or RF64 WAVE file"},
      {"aiff", RiffBuilder("FORM", "AIFF").bytes(), "no RIFF or RF64 WAVE file"},
      {"huge size field", RiffBuilder().chunk("fmt ", fmt16(2)).lying_chunk("bext", 0xFFFFFFF0u, "b").bytes(),
       "no data chunk with samples"},
  };
  for (const Case& c : cases) {
    TempDir out;
    const std::string src = dir.write("bad.wav", c.bytes);
    audioliste rec = record(src);
    // Cleared after record() so the check below only sees names added by this split.
    NAMENARRAY.clear();
    const StepResult r = SPLITAUDIO_WAV(&rec, out.file("bad#1"));
    EXPECT_EQ(r.files, 0) << c.name;
    EXPECT_EQ(r.reason, c.reason) << c.name;
    EXPECT_TRUE(testing_support::FilesIn(out.path()).empty()) << c.name;
    EXPECT_TRUE(NAMENARRAY.empty()) << c.name;
  }
  // A source gone since it was listed.
  {
    audioliste rec = record(dir.write("gone.wav", RiffBuilder().chunk("fmt ", fmt16(2)).chunk("data", "abcd").bytes()));
    // The file is removed after its record was built, as if it vanished between listing and
    // splitting.
    std::filesystem::remove(rec.PFAD);
    EXPECT_EQ(SPLITAUDIO_WAV(&rec, dir.file("gone#1")).reason, "the file is missing");
  }
  // Data that ends early gives shorter files of whole frames.
  TempDir out;
  // The data chunk claims 4000 bytes but holds 10. With 4-byte stereo frames this gives "abcd" and
  // "efgh", the trailing "ij" is dropped, and channel 1 is "abef".
  const std::string src = dir.write("short.wav", RiffBuilder().chunk("fmt ", fmt16(2)).lying_chunk("data", 4000, "abcdefghij").bytes());
  audioliste rec = record(src);
  ASSERT_EQ(SPLITAUDIO_WAV(&rec, out.file("short#1")).files, 2);
  EXPECT_EQ(parse(testing_support::ReadFile(NAMENARRAY[0])).get("data"), "abef");
}

// A source larger than the free space, and one whose channel files would
// pass the 4 GB of a RIFF file: sparse files, nothing read.
TEST_F(Split, SizeCausesAreSaid) {
  // The real free space of the temp folder decides below whether the 4 GB cause can be reached at
  // all.
  const int64_t free = SaveTarget::FREE_SPACE(dir.path());
  ASSERT_GE(free, 0);
  // An RF64 stereo source whose data holds 9 GB: 4.5 GB a channel.
  const uint64_t data = 9ull << 30;
  // Little-endian 64-bit value: low word first, then high word.
  auto PUT64 = [](std::string& out, uint64_t v) {
    PUT32(out, static_cast<uint32_t>(v));
    PUT32(out, static_cast<uint32_t>(v >> 32));
  };
  std::string head = "RF64";
  PUT32(head, 0xFFFFFFFFu);
  head += "WAVEds64";
  // ds64 body: 8-byte RIFF size, 8-byte data size, 8-byte sample count and 4-byte table length, 28
  // bytes in all.
  PUT32(head, 28);
  PUT64(head, 0);  // RIFF size, not read
  PUT64(head, data);
  PUT64(head, 0);
  PUT32(head, 0);
  head += "fmt ";
  PUT32(head, 16);
  head += fmt16(2);
  head += "data";
  // 0xFFFFFFFF in the data size tells an RF64 reader to take the size from ds64.
  PUT32(head, 0xFFFFFFFFu);
  const std::string big = dir.write("big.wav", head);
  // Extends the file to its full declared length without writing 9 GiB of samples.
  std::filesystem::resize_file(big, head.size() + data);
  audioliste rec = record(big);
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  TempDir out;
  // The size cause is only checked when the drive could hold the source, so the free-space check
  // cannot answer first.
  if (static_cast<uint64_t>(free) > head.size() + data) {
    EXPECT_EQ(SPLITAUDIO_WAV(&rec, out.file("big#1")).reason,
              "a channel file would be larger than a RIFF file can be (4 GB)");
  }
  // Channel files larger than the drive has free (a small drive): each
  // file of 2044 bytes, headers included.
  const std::string huge = dir.write("huge.wav", RiffBuilder().chunk("fmt ", fmt16(2)).chunk("data", std::string(4000, 'd')).bytes());
  audioliste hrec = record(huge);
  RESET_VARIABLEN();
  SaveTarget::set_free_space_hook([](const std::string&) { return int64_t{3000}; });
  const StepResult r = SPLITAUDIO_WAV(&hrec, out.file("huge#1"));
  SaveTarget::set_free_space_hook(nullptr);
  EXPECT_EQ(r.reason, "not enough space on the drive: 4088 bytes to write, 3000 free");
  // A lack of space marks the result as broken, besides giving the reason.
  EXPECT_TRUE(r.broken);
  EXPECT_EQ(COLLECTED_MESSAGES(),
            (std::vector<std::string>{"Not enouth HD space on the current drive for this file: " + huge}));
  EXPECT_TRUE(testing_support::FilesIn(out.path()).empty());
}

// A folder that is not there: no file can be made in it, and the reason
// names the folder and the system's answer.
TEST_F(Split, AMissingFolderIsSaid) {
  audioliste rec = record(dir.write("two.wav", RiffBuilder().chunk("fmt ", fmt16(2)).chunk("data", "abcd").bytes()));
  // The folder "nowhere" does not exist under dir. The reason names the folder with its trailing
  // slash, followed by the system's text for ENOENT.
  const StepResult r = SPLITAUDIO_WAV(&rec, dir.file("nowhere/two#1.wav"));
  EXPECT_EQ(r.files, 0);
  EXPECT_EQ(r.reason, "cannot create a file in " + dir.file("nowhere/") + ": No such file or directory");
}

// ---- the save step

class SplitStep : public Split {
 protected:
  // A save list of the given files, in order.
  void save_list(const std::vector<std::string>& paths) {
    // Records get ids 1, 2, 3 … in the order of paths, each added as TYP "AUDIO" through
    // SAVE_FILE_NEU.
    int64_t id = 0;
    for (const std::string& p : paths) {
      ++id;
      uint8_t mc = 0;
      int64_t want = id;
      SAVE_FILE_NEU(p, want, mc, "AUDIO");
    }
  }
  // Walks the save list from ANF_SAVE_ZEIGER along NEXT, keeping the order the split left.
  std::vector<SAVEZEIGER> records() {
    std::vector<SAVEZEIGER> v;
    for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) v.push_back(f);
    return v;
  }
  // Project folder. The split writes channel files into its "Audio Files" subfolder.
  std::string P() { return dir.file("proj"); }
};

TEST_F(SplitStep, ThreeChannelsBecomeAChainOfRecords) {
  // A mono source must pass through unsplit. "aabbcc" is one 3-channel 16-bit frame.
  const std::string mono = dir.write("mono.wav", RiffBuilder().chunk("fmt ", fmt16(1)).chunk("data", "ab").bytes());
  const std::string three = dir.write("three.wav", RiffBuilder().chunk("fmt ", fmt16(3)).chunk("data", "aabbcc").bytes());
  save_list({mono, three});
  // The count of saved audio files before the step. After it, the three channel files replace the
  // one source, giving 4.
  SAVEDAUDIODATEIEN = 2;
  SPLIT_STEREO_FILES(P(), dir.file("out.adl"));
  // Only the file name of the given target is kept and joined to the project folder.
  EXPECT_EQ(ZIELDATEINAME, P() + "/out.adl");
  const auto r = records();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0]->PFAD, mono) << "a mono file is not split";
  EXPECT_EQ(r[1]->PFAD, P() + "/Audio Files/three#1.wav");
  EXPECT_EQ(r[1]->CHANNELS, 1);
  EXPECT_EQ(r[2]->PFAD, P() + "/Audio Files/three#2.wav");
  EXPECT_EQ(r[3]->PFAD, P() + "/Audio Files/three#3.wav");
  // The first channel record keeps the source's id 2, and the later channels get 3 and 4.
  EXPECT_EQ(r[2]->ID, 3);
  EXPECT_EQ(r[3]->ID, 4);
  // PARTNERID chains the channel records in order, 2→3→4, and the last one holds 0.
  EXPECT_EQ(r[1]->extra().PARTNERID, 3);
  EXPECT_EQ(r[2]->extra().PARTNERID, 4);
  EXPECT_EQ(r[3]->extra().PARTNERID, 0);
  EXPECT_EQ(r[2]->CHANNELS, 1);
  EXPECT_EQ(r[2]->TYP, "AUDIO");
  EXPECT_EQ(SAVEDAUDIODATEIEN, 4);
  // The source file itself stays byte for byte as it was.
  EXPECT_EQ(testing_support::ReadFile(three), RiffBuilder().chunk("fmt ", fmt16(3)).chunk("data", "aabbcc").bytes());
}

// A drive with room for each multichannel file of the save alone but not
// for all of them: told at once, before any file is written, and nothing
// is split (the drive would otherwise fill up only after many files).
TEST_F(SplitStep, TooLittleSpaceForAllFilesIsToldBeforeAnyIsWritten) {
  const std::string a = dir.write("a.wav", RiffBuilder().chunk("fmt ", fmt16(2)).chunk("data", std::string(4000, 'a')).bytes());
  const std::string b = dir.write("b.wav", RiffBuilder().chunk("fmt ", fmt16(2)).chunk("data", std::string(4000, 'b')).bytes());
  save_list({a, b});
  // one is the size of each source. With 1.5*one free, either source alone fits but both together
  // do not.
  const int64_t one = static_cast<int64_t>(std::filesystem::file_size(a));
  int writes = 0;
  // Counts each file the split starts. It returns 0 so a start would succeed, but the count must
  // stay 0.
  SaveTarget::set_new_file_hook([&](SaveTarget::NewFileStep, const std::string&) {
    ++writes;
    return 0;
  });
  SaveTarget::set_free_space_hook([one](const std::string&) { return one + one / 2; });
  SPLIT_STEREO_FILES(P(), "out.adl");
  SaveTarget::set_free_space_hook(nullptr);
  SaveTarget::set_new_file_hook(nullptr);
  EXPECT_EQ(writes, 0);
  // Not even the "Audio Files" folder is made when space is short.
  EXPECT_FALSE(std::filesystem::exists(P() + "/Audio Files"));
  const auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]->PFAD, a);
  EXPECT_EQ(r[1]->PFAD, b);
  EXPECT_EQ(COLLECTED_MESSAGES(),
            (std::vector<std::string>{"Not enouth HD space on the current drive for this file: " + P() +
                                      ": 2 files to split, not enough space on the drive: 8176 bytes to write, " +
                                      std::to_string(one + one / 2) + " free"}));
}

// A failure anywhere in a source leaves no file of it, the record as it
// was and the message once; files that were there stay untouched.
TEST_F(SplitStep, FailureAtAChosenChannelLeavesNoFile) {
  // Runs the same failure once at file creation and once at the commit of the channel file.
  for (SaveTarget::NewFileStep step : {SaveTarget::NewFileStep::Open, SaveTarget::NewFileStep::Commit}) {
    RESET_VARIABLEN();
    TempDir here;
    const std::string six = here.write("six.wav", RiffBuilder().chunk("fmt ", fmt16(6)).chunk("data", std::string(120, 's')).bytes());
    save_list({six});
    // The folder exists beforehand, so the emptiness check looks at a real folder that the split
    // must not leave files in.
    std::filesystem::create_directories(P() + "/Audio Files");
    int seen = 0;
    SaveTarget::set_new_file_hook([&](SaveTarget::NewFileStep s, const std::string&) {
      // The && short-circuits, so seen only counts calls for the chosen step, and the 4th
      // channel's file fails with EIO.
      return s == step && ++seen == 4 ? EIO : 0;
    });
    SPLIT_STEREO_FILES(P(), "out.adl");
    SaveTarget::set_new_file_hook(nullptr);
    EXPECT_TRUE(testing_support::FilesIn(P() + "/Audio Files").empty()) << static_cast<int>(step);
    EXPECT_EQ(records().size(), 1u);
    EXPECT_EQ(ANF_SAVE_ZEIGER->PFAD, six);
    EXPECT_EQ(ANF_SAVE_ZEIGER->CHANNELS, 6);
    // A failed open names the folder, while a failed commit names the channel file, here
    // six#4.wav.
    const std::string why = step == SaveTarget::NewFileStep::Open
                                ? "cannot create a file in " + P() + "/Audio Files/: Input/output error"
                                : "cannot write " + P() + "/Audio Files/six#4.wav: Input/output error";
    EXPECT_EQ(COLLECTED_MESSAGES(), (std::vector<std::string>{"Cannot split stereo file " + six + ": " + why}));
    // The project is removed between the two runs so the names start at #1 again.
    std::filesystem::remove_all(P());
  }
}

// A write that fails partway (the file size limit below a channel file's
// size) in a child process: nothing of the source is left.
TEST_F(SplitStep, WriteFailingPartwayLeavesNoFile) {
  // 400000 bytes of stereo data give 200000 bytes for each channel, over the 100000-byte limit, so
  // the write fails partway through a file.
  const std::string two = dir.write("two.wav", RiffBuilder().chunk("fmt ", fmt16(2)).chunk("data", std::string(400000, 'w')).bytes());
  const std::string existing_dir = P() + "/Audio Files";
  std::filesystem::create_directories(existing_dir);
  // two#1.wav is already taken, so the split's names would start at #2. Afterwards only this file
  // may remain, unchanged.
  const std::string existing = existing_dir + "/two#1.wav";
  testing_support::write_file(existing, "already here");
  // The lambda runs in a child process under the file size limit. Its result, not gtest checks,
  // carries success back to the parent, so the checks are folded into one boolean.
  EXPECT_TRUE(testing_support::RUN_WITH_FILE_SIZE_LIMIT(100000, [&] {
    RESET_VARIABLEN();
    save_list({two});
    SPLIT_STEREO_FILES(P(), "out.adl");
    return records().size() == 1 && ANF_SAVE_ZEIGER->PFAD == two && ANF_SAVE_ZEIGER->CHANNELS == 2 &&
           COLLECTED_MESSAGES() == std::vector<std::string>{"Cannot split stereo file " + two + ": write error in " +
                                                            P() + "/Audio Files/: File too large"};
  }));
  EXPECT_EQ(testing_support::FilesIn(existing_dir), (std::vector<std::string>{"two#1.wav"}));
  EXPECT_EQ(testing_support::ReadFile(existing), "already here");
}

// Makes a folder read-only, for root too where the file system lets a
// folder be made immutable, or writable again. Whether files can then
// neither be made nor removed there.
bool LOCK_FOLDER(const std::string& folder, bool lock) {
  // The immutable flag is set first because mode bits alone do not stop root from creating files.
  // Filesystems without FS_IOC_GETFLAGS just skip this step.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = lock ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }
  ::chmod(folder.c_str(), lock ? 0555 : 0755);
  // Unlocking always returns false, and its result is not used.
  if (!lock) return false;
  const std::string probe = folder + "/probe";
  // Probes the lock by trying to create a file. Failing to create it means the folder is locked. A
  // probe that succeeds is removed, and the lock counts as not working.
  const int p = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (p < 0) return true;
  ::close(p);
  ::unlink(probe.c_str());
  return false;
}

// A folder made read-only while the channel files are written: the hidden
// temporary files cannot be removed then, and the message names them.
TEST_F(SplitStep, AFolderMadeReadOnlyNamesTheFilesLeft) {
  const std::string folder = P() + "/Audio Files";
  std::filesystem::create_directories(folder);
  // Tries the lock once and undoes it, then skips the test where no lock holds, for example for
  // root on a filesystem without the immutable flag.
  const bool can_lock = LOCK_FOLDER(folder, true);
  LOCK_FOLDER(folder, false);
  if (!can_lock) GTEST_SKIP() << "no folder can be made read-only here";

  const std::string four =
      dir.write("four.wav", RiffBuilder().chunk("fmt ", fmt16(4)).chunk("data", std::string(80, 'f')).bytes());
  save_list({four});
  bool locked = false;
  // The folder is locked at the first commit. The test expects four temporary files already there
  // at that point, so every channel is written before the first commit, and every commit and
  // removal after that fails.
  SaveTarget::set_new_file_hook([&](SaveTarget::NewFileStep s, const std::string&) {
    if (s == SaveTarget::NewFileStep::Commit && !locked) locked = LOCK_FOLDER(folder, true);
    return 0;
  });
  SPLIT_STEREO_FILES(P(), "out.adl");
  SaveTarget::set_new_file_hook(nullptr);
  // The listing is taken before unlocking, and the unlock comes before any ASSERT, so a failed
  // check still leaves the folder writable for TempDir's cleanup.
  const std::vector<std::string> left = testing_support::FilesIn(folder);
  LOCK_FOLDER(folder, false);
  ASSERT_TRUE(locked);

  ASSERT_EQ(left.size(), 4u);
  const std::vector<std::string> messages = COLLECTED_MESSAGES();
  ASSERT_EQ(messages.size(), 1u);
  const std::string& m = messages[0];
  const std::string head = "Cannot split stereo file " + four + ": cannot write " + folder + "/four#1.wav: ";
  EXPECT_EQ(m.substr(0, head.size()), head) << m;
  const std::size_t list = m.find("; files that could not be removed:");
  ASSERT_NE(list, std::string::npos) << m;
  for (const std::string& name : left) {
    // rfind(prefix, 0) == 0 tests that the name starts with ".new.tmp-".
    EXPECT_EQ(name.rfind(".new.tmp-", 0), 0u) << name;
    EXPECT_NE(m.find(" " + folder + "/" + name, list), std::string::npos) << m;
  }
  EXPECT_EQ(ANF_SAVE_ZEIGER->PFAD, four);
  EXPECT_EQ(ANF_SAVE_ZEIGER->CHANNELS, 4);
}

// A cancel in the middle of a source's data: the step leaves as
// Cancelled and no temporary file stays.
TEST_F(SplitStep, CancelMidFileLeavesNoTemporaryFile) {
  // 20 MiB of 8-channel data takes several pumps to split. The third pump asks for a cancel while
  // the source's data is still being written.
  const std::string big = dir.write("big.wav", RiffBuilder().chunk("fmt ", fmt16(8)).chunk("data", std::string(20u << 20, 'c')).bytes());
  save_list({big});
  int pumps = 0;
  ui.on_pump = [&](int) {
    if (++pumps == 3) CANCEL_REQUESTED = true;
  };
  // The cancel leaves the step as a Cancelled exception. The record still points to the source,
  // and the folder holds no temporary file.
  EXPECT_THROW(SPLIT_STEREO_FILES(P(), "out.adl"), Cancelled);
  EXPECT_TRUE(testing_support::FilesIn(P() + "/Audio Files").empty());
  EXPECT_EQ(ANF_SAVE_ZEIGER->PFAD, big);
  // The cancel flag is cleared so it does not reach later tests.
  CANCEL_REQUESTED = false;
}

}  // namespace
