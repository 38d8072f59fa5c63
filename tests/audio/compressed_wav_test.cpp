// WAV files of a compressed form (MPEG layer 2 as broadcast files carry it,
// MPEG layer 3, GSM, IMA ADPCM), made by sox and ffmpeg: media of their
// form with a length in frames, copied whole by "Copy all", and refused by
// the steps that take samples one by one, naming the file and why. All
// through the session dump: the "media" entry shows each file record, the
// AES31 load and save run the steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "adl_text.h"
#include "audio/audio_io.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using testing_support::Adl;
using testing_support::DUMP_FIELD;
using testing_support::DumpRun;
using testing_support::LINES_OF;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// One compressed file, the frames of its source and its fields.
struct Form {
  const char* name;
  const char* file;
  std::vector<std::string> make;  // the tool and its arguments ({src} is the source)
  bool by_sox;
  int channels, rate, bits;
  int64_t frames;        // of the source
  const char* told;      // the form as the steps name it
  int tag;               // the fmt tag, which the record keeps as its form
};

// A second of a two-tone stereo source at 48 kHz, and one of a mono
// source at 8 kHz (what GSM takes).
class CompressedWav : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "2", dir.file("src.wav"), "synth", "1",
                                      "sine", "300", "sine", "500", "vol", "0.5"}))
        << "sox is needed";
    ASSERT_TRUE(testing_support::sox(
        {"-n", "-r", "8000", "-b", "16", "-c", "1", dir.file("src8k.wav"), "synth", "1", "sine", "300", "vol", "0.5"}));
  }

  std::string make(const Form& f) {
    std::vector<std::string> args;
    for (const std::string& a : f.make)
      args.push_back(a == "{src}" ? dir.file(f.rate == 8000 ? "src8k.wav" : "src.wav") : a == "{out}" ? dir.file(f.file) : a);
    EXPECT_TRUE(f.by_sox ? testing_support::sox(args) : testing_support::ffmpeg(args))
        << "making " << f.file << " needs sox and ffmpeg";
    return dir.file(f.file);
  }

  // An ADL with one mono or stereo track per file, each one clip of a
  // tenth of a second.
  std::string list(const std::vector<std::string>& files) {
    Adl a;
    int id = 0;
    for (const std::string& f : files) {
      ++id;
      a.tracks.push_back("T" + std::to_string(id));
      a.sources.push_back(Adl::source(id, "URL:file://localhost/" + f));
      a.events.push_back(Adl::event(id, id, std::to_string(id), "00.00.00.00/0000", "00.00.00.00/0000",
                                    "00.00.00.02/0000"));
    }
    return dir.write("reel.adl", a.text());
  }

  TempDir dir;
};

const std::vector<Form>& forms() {
  static const std::vector<Form> f = {
      {"MPEG layer 2 (broadcast)", "mp2.wav", {"-i", "{src}", "-c:a", "mp2", "{out}"}, false, 2, 48000, 0, 48000,
       "MPEG", 0x50},
      {"MPEG layer 3", "mp3.wav", {"-i", "{src}", "-c:a", "libmp3lame", "{out}"}, false, 2, 48000, 0, 48000,
       "MPEG layer 3", 0x55},
      {"GSM", "gsm.wav", {"{src}", "-e", "gsm-full-rate", "{out}"}, true, 1, 8000, 0, 8000, "GSM 6.10", 0x31},
      {"IMA ADPCM by sox", "ima.wav", {"{src}", "-e", "ima-adpcm", "{out}"}, true, 2, 48000, 4, 48000, "IMA ADPCM",
       0x11},
      {"IMA ADPCM by ffmpeg", "imaff.wav", {"-i", "{src}", "-c:a", "adpcm_ima_wav", "{out}"}, false, 2, 48000, 4,
       48000, "IMA ADPCM", 0x11},
  };
  return f;
}

// Each is a WAV file of its rate, channels and bits (0 where the form has
// none), and its length is its frames: the count its fact chunk gives (the
// source's, or a little more where the coder fills its last block), never
// the data size over the block align (42 blocks of the MPEG layer 2 file,
// 94 of the IMA file). (Since headers without bits became no media, the
// MPEG, MPEG layer 3 and GSM files were no media; the IMA files had their
// blocks as length.)
TEST_F(CompressedWav, AreMediaOfTheirFormWithTheirFrames) {
  for (const Form& f : forms()) {
    SCOPED_TRACE(f.name);
    const std::string path = make(f);
    const DumpRun run = testing_support::dump({"media", path});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> files = LINES_OF(run.out, "file");
    ASSERT_EQ(files.size(), 1u) << run.out;
    const std::string& line = files[0];
    EXPECT_EQ(DUMP_FIELD(line, "OFFLINE"), "0");
    EXPECT_EQ(DUMP_FIELD(line, "FORMAT"), "1") << line;
    EXPECT_EQ(DUMP_FIELD(line, "CHANNELS"), std::to_string(f.channels));
    EXPECT_EQ(DUMP_FIELD(line, "RATE"), std::to_string(f.rate));
    EXPECT_EQ(DUMP_FIELD(line, "BITS"), std::to_string(f.bits));
    const int64_t length = std::stoll(DUMP_FIELD(line, "LENGTH"));
    EXPECT_GE(length, f.frames) << line;
    EXPECT_LT(length, f.frames + 2 * 1152) << line;
    EXPECT_EQ(run.out.find("Bad file format"), std::string::npos) << run.out;
  }
}

// The header reader's line on a fmt tag above 3 names what the file
// holds, and the record keeps that form: the compressed forms by their
// names, sox's extensible header of plain samples as extensible PCM, a
// plain PCM header without a line. (Every one of them was "extensible PCM
// Format" in the log and PCM in the record.)
TEST_F(CompressedWav, TheFormatLineNamesWhatTheFileHolds) {
  struct Case {
    std::string name, path;
    int tag;
    std::string line;  // "" where none is written
  };
  std::vector<Case> cases;
  for (const Form& f : forms())
    cases.push_back({f.name, make(f), f.tag, std::string(f.told) + " Format. It is " + std::to_string(f.tag)});
  ASSERT_TRUE(testing_support::sox({dir.file("src.wav"), "-b", "24", dir.file("pcm24.wav")}));
  cases.push_back({"PCM, 24 bits by sox (extensible)", dir.file("pcm24.wav"), 1, "extensible PCM Format. It is 65534"});
  cases.push_back({"PCM, 16 bits by sox", dir.file("src.wav"), 1, ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DumpRun run = testing_support::dump({"media", c.path});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> files = LINES_OF(run.out, "file");
    ASSERT_EQ(files.size(), 1u) << run.out;
    EXPECT_EQ(DUMP_FIELD(files[0], "FORMATTAG"), std::to_string(c.tag)) << files[0];
    const std::vector<std::string> lines = LINES_OF(run.out, "message");
    std::vector<std::string> format_lines;
    for (const std::string& m : lines)
      if (m.find(" Format. It is ") != std::string::npos) format_lines.push_back(DUMP_FIELD(m, "NAME"));
    if (c.line.empty()) {
      EXPECT_TRUE(format_lines.empty()) << run.out;
    } else {
      EXPECT_EQ(format_lines, std::vector<std::string>{c.line + " in file " + c.path}) << run.out;
    }
  }
}

// Hand-made files where only they show it: without a fact chunk the
// length is what the data lasts at the byte rate; without either it is
// not known, and told; a fact whose data the file cuts short counts the
// share the file holds, and the cut is told. A rate or channel count of 0
// is still no media, whatever the form.
TEST_F(CompressedWav, LengthWithoutFactAndCutDataAreTold) {
  using testing_support::le16;
  using testing_support::le32;
  auto fmt = [](uint16_t tag, uint16_t channels, uint32_t rate, uint32_t byte_rate) {
    return le16(tag) + le16(channels) + le32(rate) + le32(byte_rate) + le16(1152) + le16(0);
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* format;
    const char* length;
    const char* message;  // a message that names the file, or ""
  };
  const Case cases[] = {
      {"byte rate, no fact",
       testing_support::RiffBuilder().chunk("fmt ", fmt(0x50, 2, 48000, 24000)).chunk("data", std::string(48000, 'm')).bytes(),
       "1", "96000", ""},
      {"neither",
       testing_support::RiffBuilder().chunk("fmt ", fmt(0x55, 2, 48000, 0)).chunk("data", std::string(4800, 'm')).bytes(),
       "1", "0", "No length known for the compressed sound of "},
      {"fact, data cut to a quarter",
       testing_support::RiffBuilder()
           .chunk("fmt ", fmt(0x50, 2, 48000, 24000))
           .chunk("fact", le32(48384))
           .lying_chunk("data", 48000, std::string(12000, 'm'))
           .bytes(),
       "1", "12096", "Audio size error: data Chunk runs past the end of file "},
      {"rate 0",
       testing_support::RiffBuilder().chunk("fmt ", fmt(0x50, 2, 0, 24000)).chunk("data", std::string(4800, 'm')).bytes(),
       "9", "0", "Bad file format! Rate 0, channels 2: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("hand.wav", c.bytes);
    const DumpRun run = testing_support::dump({"media", path});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> files = LINES_OF(run.out, "file");
    ASSERT_EQ(files.size(), 1u) << run.out;
    EXPECT_EQ(DUMP_FIELD(files[0], "FORMAT"), c.format);
    EXPECT_EQ(DUMP_FIELD(files[0], "LENGTH"), c.length);
    if (*c.message != '\0') {
      EXPECT_NE(run.out.find("message NAME=\"" + std::string(c.message) + path + "\""), std::string::npos) << run.out;
    }
  }
}

// "Copy all" copies each of them whole into the project, and the saved
// list names the copies. (Three of the four kinds were left where they
// were, named as no media.)
TEST_F(CompressedWav, CopyAllCopiesThemWhole) {
  std::vector<std::string> files;
  for (const Form& f : forms()) files.push_back(make(f));
  TempDir out;
  const DumpRun run = testing_support::dump(
      {"aes31", list(files), "--answer", "yes", "--set", "COPYALL=1", "--save", "aes31", out.file("copied.adl")});
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  const std::string saved = ReadFile(dir.file("reel#1/copied.adl"));
  for (const Form& f : forms()) {
    SCOPED_TRACE(f.name);
    const std::string copy = dir.file(std::string("reel#1/Audio Files/") + f.file);
    EXPECT_EQ(ReadFile(copy), ReadFile(dir.file(f.file)));
    EXPECT_NE(saved.find(std::string("/Audio Files/") + f.file + "\""), std::string::npos) << saved;
  }
  EXPECT_EQ(run.out.find("not copied"), std::string::npos) << run.out;
}

// The split and the conversion take samples one by one: each refuses
// every compressed file, naming it and why, and the save fails before it
// writes any file, its box saying the way on: the option to turn off, or
// the file to make a PCM WAV file. (The IMA file was split into channel
// files of 256-byte "samples", noise; the others were passed over as no
// media, without a word; then the split refused them with a line in the
// log and the save ended as done, playing the undivided files.)
TEST_F(CompressedWav, SplitAndConversionRefuseThemAndFailTheSave) {
  std::vector<std::string> files;
  for (const Form& f : forms()) files.push_back(make(f));
  const std::string reel = list(files);
  struct Step {
    const char* name;
    std::vector<std::string> options;
    const char* told;  // what the step says before the path
    const char* way_on;
    bool mono_too;     // whether the step takes the mono file too
  };
  const Step steps[] = {
      {"split", {"--set", "SPLIT=1"}, "Cannot split stereo file ", audio::SPLIT_WAY_ON, false},
      {"conversion", {"--set", "CONVERT=1", "--set", "PROJECT_BITRATE=24"}, "Cannot convert this file ",
       audio::CONVERT_WAY_ON, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    TempDir out;
    std::vector<std::string> args = {"aes31", reel, "--answer", "yes"};
    args.insert(args.end(), step.options.begin(), step.options.end());
    for (const char* a : {"--save", "aes31"}) args.push_back(a);
    args.push_back(out.file("out.adl"));
    const std::vector<std::string> before = testing_support::PathsBelow(dir.path());
    const DumpRun run = testing_support::dump(args);
    EXPECT_NE(run.status, 0) << run.err;
    const std::vector<std::string> boxes = LINES_OF(run.err, "box ERROR");
    ASSERT_EQ(boxes.size(), 1u) << run.err;
    EXPECT_NE(boxes[0].find("nothing is saved"), std::string::npos) << boxes[0];
    // The box's text as the dump writes it: quoted, its quotes escaped.
    const std::string way_on = testing_support::DumpValue(step.way_on);
    EXPECT_NE(boxes[0].find(way_on.substr(1, way_on.size() - 2)), std::string::npos) << boxes[0];
    for (const Form& f : forms()) {
      SCOPED_TRACE(f.name);
      if (f.channels == 1 && !step.mono_too) continue;
      const std::string said =
          step.told + dir.file(f.file) + ": the sound is compressed (" + std::string(f.told) + ")";
      EXPECT_NE(run.out.find(said), std::string::npos) << run.out << run.err;
    }
    EXPECT_EQ(testing_support::PathsBelow(dir.path()), before);
    EXPECT_FALSE(std::filesystem::exists(out.file("out.adl")));
  }
}

// The save's summary of a 24-bit project counts among the files to convert
// only those the conversion can convert (a 16-bit PCM file) and names
// each compressed one, with its form, as one it cannot convert. (It asked
// to convert all six, and the conversion then failed on each.)
TEST_F(CompressedWav, TheSummaryAsksToConvertNoneOfThem) {
  std::vector<std::string> files;
  for (const Form& f : forms()) files.push_back(make(f));
  files.push_back(dir.file("src.wav"));
  TempDir out;
  const DumpRun run = testing_support::dump(
      {"aes31", list(files), "--answer", "yes", "--set", "PROJECT_BITRATE=24", "--save", "aes31", out.file("o.adl")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string summary;
  for (const std::string& b : LINES_OF(run.err, "box"))
    if (b.find("files should be converted!") != std::string::npos) summary = b;
  ASSERT_FALSE(summary.empty()) << run.err;
  EXPECT_NE(summary.find("!\\r\\n1 files should be converted!"), std::string::npos) << summary;
  EXPECT_NE(summary.find(std::to_string(forms().size()) + " files cannot be converted to the session bit rate:"),
            std::string::npos)
      << summary;
  for (const Form& f : forms()) {
    SCOPED_TRACE(f.name);
    EXPECT_NE(summary.find(dir.file(f.file) + " (" + f.told + ")"), std::string::npos) << summary;
  }
  EXPECT_EQ(summary.find(dir.file("src.wav")), std::string::npos) << summary;
}

}  // namespace
