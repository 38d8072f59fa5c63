// The bit-depth conversion: every converter of the table sample by sample,
// whole files against ffmpeg's own conversion, the chunks and the record
// of a converted copy, the save step over the save list, refusals and
// cancels leaving no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "audio/audio_steps.h"
#include "audio/convert.h"
#include "audio/sample_convert.h"
#include "audio/wav_layout.h"
#include "model/konstanten.h"
#include "model/media_header.h"
#include "model/registry.h"
#include "model/save_target.h"
#include "model/ui_port.h"
#include "model/saveliste.h"
#include "support/collected_messages.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "wav_parse.h"

using namespace model;
using namespace audio;
using testing_support::COLLECTED_MESSAGES;
using testing_support::parse;
using testing_support::RiffBuilder;
using testing_support::source_data;
using testing_support::TempDir;

namespace {

// Copies the float's bytes as the host stores them; the expected outputs in the table are written
// little-endian, as WAV samples are, so the table reads as WAV bytes on a little-endian host.
std::string f32(float v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}
std::string f64(double v) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &v, 8);
  return s;
}
// Each int becomes one byte, so 0x80 to 0xFF are written as the raw bytes they name even though
// char may be signed.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// One table row: the source layout, the target bit count (16 or 24), one source sample as bytes
// and the exact bytes the converter must write for it.
struct SampleCase {
  const char* what;
  SampleFormat source;
  int target;
  std::string in;
  std::string want;
};

// Formats read {tag, width in bytes, bits}; tag 3 is IEEE float and tag 1 is integer PCM. Floats
// scale by 2^(target-1), cut toward zero and clamp: 0.5 to 24 gives 0.5*8388608 = 0x400000, bytes
// 00 00 40, while 1.0 gives 8388608, one past 0x7FFFFF, so it clamps. Integers keep their top
// bits: 0x123450 (20 bits) to 16 gives 0x1234.
std::vector<SampleCase> sample_cases() {
  // NaN is expected to come out as silence (all zero bytes) for both float widths.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // i20 is 20 valid bits in a 3-byte container, the same container as i24; only the bits field
  // differs.
  const SampleFormat fl{3, 4, 32}, db{3, 8, 64}, i8{1, 1, 8}, i16{1, 2, 16}, i20{1, 3, 20}, i24{1, 3, 24},
      i32{1, 4, 32};
  // Cut toward zero: -1.75/2^23 scales to -1.75, truncates to -1 (FF FF FF), where flooring would
  // give -2. 8-bit is unsigned around 0x80: 0x00 is -128, shifted up 8 bits to 0x8000 (bytes 00
  // 80); 0xFF is 127, giving 0x7F00.
  return {
      {"float 0.5 to 24", fl, 24, f32(0.5f), bytes({0, 0, 0x40})},
      {"float -0.5 to 24", fl, 24, f32(-0.5f), bytes({0, 0, 0xC0})},
      {"float 1.0 to 24 clamps", fl, 24, f32(1.0f), bytes({0xFF, 0xFF, 0x7F})},
      {"float 1.5 to 24 clamps", fl, 24, f32(1.5f), bytes({0xFF, 0xFF, 0x7F})},
      {"float -1.0 to 24", fl, 24, f32(-1.0f), bytes({0, 0, 0x80})},
      {"float -1.5 to 24 clamps", fl, 24, f32(-1.5f), bytes({0, 0, 0x80})},
      {"float NaN to 24", fl, 24, f32(nan), bytes({0, 0, 0})},
      {"float infinity to 24", fl, 24, f32(std::numeric_limits<float>::infinity()), bytes({0xFF, 0xFF, 0x7F})},
      {"float cut toward zero to 24", fl, 24, f32(-1.75f / 8388608.0f), bytes({0xFF, 0xFF, 0xFF})},
      {"float 0.5 to 16", fl, 16, f32(0.5f), bytes({0, 0x40})},
      {"float -0.5 to 16", fl, 16, f32(-0.5f), bytes({0, 0xC0})},
      {"float 1.0 to 16 clamps", fl, 16, f32(1.0f), bytes({0xFF, 0x7F})},
      {"float 1.5 to 16 clamps", fl, 16, f32(1.5f), bytes({0xFF, 0x7F})},
      {"float -1.0 to 16", fl, 16, f32(-1.0f), bytes({0, 0x80})},
      {"float NaN to 16", fl, 16, f32(nan), bytes({0, 0})},
      {"double 0.5 to 24", db, 24, f64(0.5), bytes({0, 0, 0x40})},
      {"double 1.0 to 24 clamps", db, 24, f64(1.0), bytes({0xFF, 0xFF, 0x7F})},
      {"double -1.0 to 16", db, 16, f64(-1.0), bytes({0, 0x80})},
      {"double NaN to 16", db, 16, f64(std::nan("")), bytes({0, 0})},
      {"int32 max to 24", i32, 24, bytes({0xFF, 0xFF, 0xFF, 0x7F}), bytes({0xFF, 0xFF, 0x7F})},
      {"int32 min to 24", i32, 24, bytes({0, 0, 0, 0x80}), bytes({0, 0, 0x80})},
      {"int32 max to 16", i32, 16, bytes({0xFF, 0xFF, 0xFF, 0x7F}), bytes({0xFF, 0x7F})},
      {"int32 min to 16", i32, 16, bytes({0, 0, 0, 0x80}), bytes({0, 0x80})},
      {"int32 -1 to 16", i32, 16, bytes({0xFF, 0xFF, 0xFF, 0xFF}), bytes({0xFF, 0xFF})},
      {"8-bit 0x80 to 16", i8, 16, bytes({0x80}), bytes({0, 0})},
      {"8-bit 0x00 to 16", i8, 16, bytes({0x00}), bytes({0, 0x80})},
      {"8-bit 0xFF to 16", i8, 16, bytes({0xFF}), bytes({0, 0x7F})},
      {"8-bit 0x80 to 24", i8, 24, bytes({0x80}), bytes({0, 0, 0})},
      {"8-bit 0x00 to 24", i8, 24, bytes({0x00}), bytes({0, 0, 0x80})},
      {"20 bits in 3 bytes to 16", i20, 16, bytes({0x50, 0x34, 0x12}), bytes({0x34, 0x12})},
      {"20 bits in 3 bytes to 24", i20, 24, bytes({0x50, 0x34, 0x12}), bytes({0x50, 0x34, 0x12})},
      {"24 0x7FFFFF to 16", i24, 16, bytes({0xFF, 0xFF, 0x7F}), bytes({0xFF, 0x7F})},
      {"24 0x800001 to 16", i24, 16, bytes({0x01, 0x00, 0x80}), bytes({0x00, 0x80})},
      {"24 -1 to 16 drops the low byte", i24, 16, bytes({0xFF, 0xFF, 0xFF}), bytes({0xFF, 0xFF})},
      {"16 0x1234 to 24", i16, 24, bytes({0x34, 0x12}), bytes({0, 0x34, 0x12})},
      {"16 0x8000 to 24", i16, 24, bytes({0x00, 0x80}), bytes({0, 0, 0x80})},
      {"16 0x7FFF to 24", i16, 24, bytes({0xFF, 0x7F}), bytes({0, 0xFF, 0x7F})},
      {"16 to 16 unchanged", i16, 16, bytes({0x34, 0x12}), bytes({0x34, 0x12})},
  };
}

// Every row must have a converter and produce its bytes; SCOPED_TRACE names the failing row.
TEST(SampleConverters, EverySampleAsTheTableSays) {
  for (const SampleCase& c : sample_cases()) {
    SCOPED_TRACE(c.what);
    // A null converter means the format/target pair is not supported, which the next test relies
    // on.
    const SampleConverter conv = FIND_CONVERTER(c.source, c.target);
    // ASSERT ends the whole test at the first missing converter, since calling a null pointer
    // would crash.
    ASSERT_NE(conv, nullptr);
    // Three samples, so that the stride of both sides is checked too.
    const std::string in = c.in + c.in + c.in;
    // Prefilled with 0x55 so a byte the converter fails to write shows up as a mismatch instead of
    // passing by chance.
    std::string out(c.want.size() * 3, '\x55');
    // The last argument counts samples, not bytes or frames: three samples of c.in's width are
    // read.
    conv(reinterpret_cast<const unsigned char*>(in.data()), reinterpret_cast<unsigned char*>(out.data()), 3);
    EXPECT_EQ(out, c.want + c.want + c.want);
  }
}

// Non-PCM tags, layouts whose bits do not match the container, and any target other than 16 or 24
// must all give no converter.
TEST(SampleConverters, OtherFormatsAndTargetsAreRefused) {
  const std::vector<std::pair<SampleFormat, int>> refused = {
      {{6, 1, 8}, 16},    // A-law
      {{7, 1, 8}, 24},    // mu-law
      {{2, 2, 4}, 16},    // ADPCM
      {{0, 2, 16}, 16},   // no sub-format
      {{1, 3, 12}, 16},   // 12 bits do not need 3 bytes
      {{1, 2, 17}, 16},   // more bits than the container holds
      {{1, 5, 40}, 24},   // 40-bit containers
      {{1, 2, 0}, 24},    // no bits
      {{3, 4, 24}, 24},   // float that is not 32 bits in 4 bytes
      {{3, 2, 16}, 16},   // half float
      {{1, 2, 16}, 32},   // targets other than 16 and 24
      {{1, 3, 24}, 8},
  };
  // The message prints the format's fields so a failing entry can be found among the twelve.
  for (const auto& [f, t] : refused)
    EXPECT_EQ(FIND_CONVERTER(f, t), nullptr) << f.tag << " " << f.width << " " << f.bits << " to " << t;
}

// Each test starts from reset globals at 48 kHz; TearDown also clears the new-file hook and
// restores PROJECT_BITRATE and CANCEL_REQUESTED, which tests below change and which would
// otherwise leak into later tests.
class Convert : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
  }
  void TearDown() override {
    SaveTarget::set_new_file_hook(nullptr);
    RESET_VARIABLEN();
    PROJECT_BITRATE = 24;
    CANCEL_REQUESTED = false;
  }
  // Builds the file record for a path the way the program reads it, so BITS and FILESIZE start as
  // the source's.
  audioliste record(const std::string& path) { return testing_support::RECORD_OF(path); }
  static std::vector<std::string> files_in(const std::string& folder) { return testing_support::FilesIn(folder); }
  // Scratch folder for sources and copies; TempDir objects made inside tests separate the output
  // so an empty listing proves nothing was written.
  TempDir dir;
  // Stands in for the UI; tests hook on_pump to raise Stop or cancel while a conversion runs.
  testing_support::RecordingUi ui;
};

// Integer sources made by sox, converted here and by ffmpeg: the samples
// agree byte for byte, the fmt is the target's.
TEST_F(Convert, IntegerSourcesEqualFfmpegsConversion) {
  // A sox-made source: the name used in file names and the encoding arguments that pick its sample
  // format.
  struct Src {
    const char* name;
    std::vector<std::string> sox;  // encoding arguments
  };
  const std::vector<Src> sources = {
      {"u8", {"-e", "unsigned-integer", "-b", "8"}},
      {"s16", {"-e", "signed-integer", "-b", "16"}},
      {"s24", {"-e", "signed-integer", "-b", "24"}},
      {"s32", {"-e", "signed-integer", "-b", "32"}},
  };
  // Each source is made once and then converted to both 16 and 24 bits.
  for (const Src& s : sources) {
    const std::string src = dir.file(std::string(s.name) + ".wav");
    // -n is sox's null input; 44.1 kHz and 3 channels differ from the fixture's 48 kHz, so the
    // copy's rate must come from the source.
    std::vector<std::string> args{"-n", "-r", "44100", "-c", "3"};
    args.insert(args.end(), s.sox.begin(), s.sox.end());
    // 0.3 s mixing two sines and white noise, at volume 0.9 to stay below full scale.
    for (const char* a : {"synth", "0.3", "sine", "100", "sine", "1234", "whitenoise", "vol", "0.9"})
      args.push_back(a);
    // The output file must sit between the format options and the synth effect: after the five
    // fixed arguments plus the encoding ones, e.g. index 9 for u8's four arguments.
    args.insert(args.begin() + 5 + static_cast<long>(s.sox.size()), src);
    ASSERT_TRUE(testing_support::sox(args)) << "sox is needed";
    for (int target : {16, 24}) {
      SCOPED_TRACE(std::string(s.name) + " to " + std::to_string(target));
      const std::string codec = target == 16 ? "pcm_s16le" : "pcm_s24le";
      // ffmpeg's copy at the same target depth is the reference the program's samples are compared
      // with.
      const std::string theirs = dir.file(std::string(s.name) + "_ff" + std::to_string(target) + ".wav");
      ASSERT_TRUE(testing_support::ffmpeg({"-i", src, "-c:a", codec, theirs}));
      // A fresh record per target, because a successful CONVERTFILE rewrites BITS and FILESIZE in
      // it.
      audioliste rec = record(src);
      // Not const: CONVERTFILE may change the name when the file already exists (see the
      // take_Res#1 check).
      std::string name = dir.file(std::string(s.name) + "_to" + std::to_string(target) + ".wav");
      ASSERT_TRUE(CONVERTFILE(&rec, name, target));
      const std::string out = testing_support::ReadFile(name);
      const testing_support::Parsed p = parse(out);
      const std::string fmt = p.get("fmt ");
      // A 16-byte fmt is the plain PCM form, so the copy is never written as extensible.
      ASSERT_EQ(fmt.size(), 16u);
      // Fields of the plain fmt: tag, channels, rate, byte rate, block align, bits; for 24 bits
      // byte rate is 44100*3*3 = 396900 and block align 9.
      EXPECT_EQ(GET16(fmt, 0), 1);
      EXPECT_EQ(GET16(fmt, 2), 3);
      EXPECT_EQ(GET32(fmt, 4), 44100u);
      EXPECT_EQ(GET32(fmt, 8), 44100u * 3 * static_cast<uint32_t>(target / 8));
      EXPECT_EQ(GET16(fmt, 12), 3 * target / 8);
      EXPECT_EQ(GET16(fmt, 14), target);
      const std::string want = source_data(testing_support::ReadFile(theirs));
      // Sizes are compared first so a length mismatch reports briefly; the content check then uses
      // == so a failure does not print megabytes of samples.
      ASSERT_EQ(p.get("data").size(), want.size());
      EXPECT_TRUE(p.get("data") == want) << "samples differ from ffmpeg's";
      // After success the record describes the copy: the target depth and the copy's exact byte
      // size.
      EXPECT_EQ(rec.BITS, target);
      EXPECT_EQ(rec.FILESIZE, static_cast<int64_t>(out.size()));
    }
  }
}

// Float files (plain and extensible, 32 and 64 bits) from sox and ffmpeg:
// every sample as the clamping rule gives it.
TEST_F(Convert, FloatSourcesScaleCutAndClamp) {
  // vol 1.4 pushes peaks past full scale, so the clamp branch is reached, which the final check in
  // this test requires.
  const std::string plain = dir.file("f32.wav");
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-e", "floating-point", "-b", "32", "-c", "2", plain,
                                    "synth", "0.2", "sine", "440", "sine", "50", "vol", "1.4"}));
  const std::string wide = dir.file("f64.wav");
  ASSERT_TRUE(testing_support::ffmpeg({"-i", plain, "-c:a", "pcm_f64le", wide}));
  const std::string ext = dir.file("f32ext.wav");
  // Three channels make ffmpeg write WAVE_FORMAT_EXTENSIBLE; the next line confirms tag 0xFFFE at
  // byte 20, which is the fmt body's first field when fmt follows the 12-byte RIFF header.
  ASSERT_TRUE(testing_support::ffmpeg({"-i", plain, "-af", "pan=3c|c0=c0|c1=c1|c2=c0", "-c:a", "pcm_f32le", ext}));
  ASSERT_EQ(GET16(testing_support::ReadFile(ext), 20), 0xFFFE);
  for (const std::string& src : {plain, wide, ext}) {
    const std::string in = source_data(testing_support::ReadFile(src));
    // Only the f64 source has 8-byte samples; both 32-bit sources have 4.
    const std::size_t width = src == wide ? 8 : 4;
    for (int target : {16, 24}) {
      SCOPED_TRACE(src + " to " + std::to_string(target));
      audioliste rec = record(src);
      std::string name = dir.file("out.wav");
      // Removed before each run so the name is free; otherwise the converter would pick a numbered
      // name and "out.wav" would still hold the previous copy.
      std::filesystem::remove(name);
      ASSERT_TRUE(CONVERTFILE(&rec, name, target));
      const std::string data = parse(testing_support::ReadFile(name)).get("data");
      // n counts samples over all channels, since conversion is sample by sample whatever the
      // channel count.
      const std::size_t n = in.size() / width;
      ASSERT_EQ(data.size(), n * static_cast<std::size_t>(target / 8));
      // Full-scale value: 2^15 = 32768 for 16 bits, 2^23 = 8388608 for 24.
      const double scale = std::ldexp(1.0, target - 1);
      int clamped = 0;
      for (std::size_t i = 0; i < n; ++i) {
        double x;
        if (width == 4) {
          float f;
          std::memcpy(&f, in.data() + i * 4, 4);
          x = f;
        } else {
          std::memcpy(&x, in.data() + i * 8, 8);
        }
        // The reference rule: truncate toward zero, then clamp to [-scale, scale-1]; x = 1.2 at 16
        // bits gives 39321.6, cut to 39321, clamped to 32767.
        double y = std::trunc(x * scale);
        if (y > scale - 1) y = scale - 1, ++clamped;
        if (y < -scale) y = -scale, ++clamped;
        int32_t got = 0;
        // Rebuilds the little-endian sample from its top byte down.
        for (int b = target / 8 - 1; b >= 0; --b)
          got = got << 8 | static_cast<uint8_t>(data[i * static_cast<std::size_t>(target / 8) + static_cast<std::size_t>(b)]);
        // Sign-extends the 24- or 16-bit value so negative samples compare equal to y.
        if (target == 24 && (got & 0x800000)) got -= 0x1000000;
        if (target == 16 && (got & 0x8000)) got -= 0x10000;
        ASSERT_EQ(got, static_cast<int32_t>(y)) << "sample " << i << " " << x;
      }
      EXPECT_GT(clamped, 0) << "the source is meant to pass full scale";
    }
  }
}

// An A-law file is no PCM the program converts: false and no file.
TEST_F(Convert, ALawIsRefusedWithoutAFile) {
  const std::string src = dir.file("alaw.wav");
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "8000", "-e", "a-law", "-c", "1", src, "synth", "0.1", "sine", "300"}));
  // A separate folder for the copy, so an empty listing shows that neither the copy nor a
  // temporary file was left.
  TempDir out;
  audioliste rec = record(src);
  std::string name = out.file("alaw_Res.wav");
  EXPECT_FALSE(CONVERTFILE(&rec, name, 16));
  EXPECT_TRUE(files_in(out.path()).empty());
  // A refused source leaves the record as read: still 8 bits.
  EXPECT_EQ(rec.BITS, 8);
}

// fmt body for the given tag, channel count and bits at 48 kHz.
std::string fmt_of(uint16_t tag, uint16_t n, uint16_t bits) { return testing_support::fmt_body(tag, n, 48000, bits); }

// The copy of a 16-bit stereo file at 24 bits: the header, the data size,
// bext, iXML and other chunks in their order and unchanged, no UMID, the
// odd chunk padded; the record follows the copy.
TEST_F(Convert, ResCopyOfA16BitFile) {
  // 50 frames of 4 bytes, i.e. 100 stereo 16-bit samples (200 bytes).
  std::string data;
  for (int i = 0; i < 50; ++i) data += bytes({i, 0x80 + i, 0xFF - i, i});
  testing_support::BextFields bf;
  bf.description = "desc";
  bf.time_reference = 123456;
  const std::string bext = testing_support::bext_body(bf);
  const std::string ixml = "<BWFXML><NOTE>n</NOTE></BWFXML>";
  // Chunks around data include a umid chunk that must be dropped, an odd-sized LIST (7 bytes, so
  // it needs a pad byte) and a chunk after data.
  const std::string src = dir.write("take.wav", RiffBuilder()
                                                    .chunk("fmt ", fmt_of(1, 2, 16))
                                                    .chunk("bext", bext)
                                                    .chunk("umid", std::string(24, 'u'))
                                                    .chunk("iXML", ixml)
                                                    .chunk("LIST", "INFOodd")
                                                    .chunk("data", data)
                                                    .chunk("cue ", std::string(28, 'c'))
                                                    .bytes());
  const std::string before = testing_support::ReadFile(src);
  audioliste rec = record(src);
  std::string name = dir.file("take_Res.wav");
  ASSERT_TRUE(CONVERTFILE(&rec, name, 24));
  EXPECT_EQ(name, dir.file("take_Res.wav"));
  const std::string out = testing_support::ReadFile(name);
  const testing_support::Parsed p = parse(out);
  // Order kept, umid gone.
  EXPECT_EQ(p.ids(), (std::vector<std::string>{"fmt ", "bext", "iXML", "LIST", "data", "cue "}));
  // Block align at byte 32 (fmt body offset 12 after the 20 header bytes): 2 channels × 3 bytes.
  EXPECT_EQ(GET16(out, 32), 6) << "block align";
  // Byte rate at byte 28: 48000 × 6 = 288000.
  EXPECT_EQ(GET32(out, 28), 48000u * 6);
  // 200 bytes of 16-bit samples become 100 × 3 = 300 bytes.
  EXPECT_EQ(p.get("data").size(), data.size() / 2 * 3);
  std::string want;
  // Each 16-bit sample becomes 24-bit by gaining a zero low byte before its two bytes.
  for (std::size_t i = 0; i < data.size(); i += 2) want += std::string(1, '\0') + data.substr(i, 2);
  EXPECT_EQ(p.get("data"), want);
  EXPECT_EQ(p.get("bext"), bext);
  EXPECT_EQ(p.get("iXML"), ixml);
  EXPECT_EQ(p.get("LIST"), "INFOodd");
  EXPECT_EQ(rec.BITS, 24);
  EXPECT_EQ(rec.FILESIZE, static_cast<int64_t>(out.size()));
  // CONVERTFILE does not repoint the record at the copy; the caller moves PFAD itself.
  EXPECT_EQ(rec.PFAD, src) << "the path is the caller's to set";
  // The source file is never written to.
  EXPECT_EQ(testing_support::ReadFile(src), before);
  // The name is taken now: the next copy gets the next number.
  audioliste again = record(src);
  std::string second = dir.file("take_Res.wav");
  ASSERT_TRUE(CONVERTFILE(&again, second, 24));
  // The taken name gets "#1" before the extension, and the caller's string is updated to it.
  EXPECT_EQ(second, dir.file("take_Res#1.wav"));
}

// An RF64 source is converted after its note; the copy is a RIFF file
// without the ds64 chunk.
TEST_F(Convert, Rf64SourceGivesARiffCopy) {
  const std::string src = dir.file("rf.wav");
  // ffmpeg writes RF64 even for this small file, so the RF64 path is taken.
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "sine=f=300:d=0.1:r=48000", "-c:a", "pcm_s24le", "-rf64",
                                       "always", src}));
  audioliste rec = record(src);
  // Resets the globals between reading and converting, so the message list checked below holds the
  // conversion's note alone.
  RESET_VARIABLEN();
  std::string name = dir.file("rf_Res.wav");
  ASSERT_TRUE(CONVERTFILE(&rec, name, 16));
  EXPECT_EQ(COLLECTED_MESSAGES(), (std::vector<std::string>{"Wav64/RF64 format in " + src}));
  const std::string out = testing_support::ReadFile(name);
  const testing_support::Parsed p = parse(out);
  const std::vector<std::string> ids = p.ids();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "ds64"), 0);
  // 0.1 s at 48 kHz is 4800 mono samples, 2 bytes each at 16 bits.
  EXPECT_EQ(p.get("data").size(), 4800u * 2);
}

// Sources that give no copy: no file (no temporary file either), the
// record unchanged.
TEST_F(Convert, BadSourcesWriteNothing) {
  // Each case is refused: missing or misordered chunks, zero channels, AIFF, and non-RIFF or empty
  // content.
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"no fmt", RiffBuilder().chunk("data", "abcd").bytes()},
      {"no data", RiffBuilder().chunk("fmt ", fmt_of(1, 2, 16)).bytes()},
      {"data before fmt", RiffBuilder().chunk("data", "abcd").chunk("fmt ", fmt_of(1, 2, 16)).bytes()},
      {"no channels", RiffBuilder().chunk("fmt ", fmt_of(1, 0, 16)).chunk("data", "abcd").bytes()},
      {"AIFF", RiffBuilder("FORM", "AIFF").chunk("COMM", testing_support::comm_body(1, 2, 16, 48000)).bytes()},
      {"text", "just some text"},
      {"empty", ""},
  };
  for (const auto& [what, content] : bad) {
    SCOPED_TRACE(what);
    TempDir out;
    const std::string src = dir.write("bad.wav", content);
    // Built by hand, since these files cannot be read into a record; BITS 16 is then checked to
    // stay unchanged.
    audioliste rec;
    rec.PFAD = src;
    rec.BITS = 16;
    std::string name = out.file("bad_Res.wav");
    EXPECT_FALSE(CONVERTFILE(&rec, name, 24));
    EXPECT_TRUE(files_in(out.path()).empty());
    EXPECT_EQ(rec.BITS, 16);
  }
  audioliste missing;
  missing.PFAD = dir.file("missing.wav");
  std::string name = dir.file("x.wav");
  // A path with no file, and a null record, both return false.
  EXPECT_FALSE(CONVERTFILE(&missing, name, 24));
  EXPECT_FALSE(CONVERTFILE(nullptr, name, 24));
}

// A data chunk cut short by the end of the file: its whole frames.
TEST_F(Convert, ShortDataGivesItsWholeFrames) {
  // The data chunk claims 4000 bytes but holds 10; at 4 bytes per stereo frame that is 2 whole
  // frames (8 bytes), and the trailing "ee" is dropped.
  const std::string src = dir.write("short.wav", RiffBuilder()
                                                      .chunk("fmt ", fmt_of(1, 2, 16))
                                                      .lying_chunk("data", 4000, "aabbccddee")
                                                      .bytes());
  audioliste rec = record(src);
  std::string name = dir.file("short_Res.wav");
  ASSERT_TRUE(CONVERTFILE(&rec, name, 24));
  // The four 16-bit samples each gain a zero low byte: 12 bytes.
  EXPECT_EQ(parse(testing_support::ReadFile(name)).get("data"), std::string("\0aa\0bb\0cc\0dd", 12));
}

// A copy that would pass 4 GiB cannot be a RIFF file: refused before a
// byte is written (the source is a sparse file of 3 GiB of 16-bit data).
TEST_F(Convert, CopyPastFourGibIsRefused) {
  // 3 GiB of 16-bit data is 4.5 GiB at 24 bits, beyond what 32-bit RIFF sizes hold.
  const uint32_t data = 3u << 30;
  // The builder's first 36 bytes (RIFF header and fmt) followed by a data header that declares the
  // 3 GiB.
  const std::string src = dir.write("huge.wav", RiffBuilder().chunk("fmt ", fmt_of(1, 2, 16)).bytes().substr(0, 36) +
                                                    "data" + testing_support::le32(data));
  // Extends the file to its declared length without writing the data, sparsely where the file
  // system allows.
  std::filesystem::resize_file(src, 44 + uint64_t{data});
  audioliste rec;
  rec.PFAD = src;
  rec.BITS = 16;
  TempDir out;
  std::string name = out.file("huge_Res.wav");
  EXPECT_FALSE(CONVERTFILE(&rec, name, 24));
  EXPECT_TRUE(files_in(out.path()).empty());
}

// A Stop, a cancel and a failing open or rename: no file at all.
TEST_F(Convert, StopCancelAndFailuresLeaveNoFile) {
  // Eight 24-bit channels with more than three blocks of data (48 bytes = two frames extra), so
  // the conversion pumps the UI more than once and the second pump has work after it.
  const std::string src = dir.write("big.wav", RiffBuilder()
                                                    .chunk("fmt ", fmt_of(1, 8, 24))
                                                    .chunk("data", std::string(3 * kConvertBlock + 48, 'b'))
                                                    .bytes());
  TempDir out;
  {
    audioliste rec = record(src);
    int pumps = 0;
    // Stop on the second pump: the conversion returns false, deletes its partial output and leaves
    // the record at 24 bits.
    ui.on_pump = [&](int) {
      if (++pumps == 2) BreakFlag = true;
    };
    std::string name = out.file("big_Res.wav");
    EXPECT_FALSE(CONVERTFILE(&rec, name, 16));
    EXPECT_TRUE(files_in(out.path()).empty());
    EXPECT_EQ(rec.BITS, 24);
    // Cleared before the next case, which would otherwise stop at once.
    BreakFlag = false;
    ui.on_pump = nullptr;
  }
  {
    audioliste rec = record(src);
    int pumps = 0;
    // Cancel on the second pump: CONVERTFILE throws Cancelled rather than returning, and still
    // leaves no file.
    ui.on_pump = [&](int) {
      if (++pumps == 2) CANCEL_REQUESTED = true;
    };
    std::string name = out.file("big_Res.wav");
    EXPECT_THROW(CONVERTFILE(&rec, name, 16), Cancelled);
    EXPECT_TRUE(files_in(out.path()).empty());
    CANCEL_REQUESTED = false;
    ui.on_pump = nullptr;
  }
  // The new-file hook makes opening the temporary file, or committing it under its name, fail with
  // EIO; 0 lets the other step pass.
  for (SaveTarget::NewFileStep step : {SaveTarget::NewFileStep::Open, SaveTarget::NewFileStep::Commit}) {
    // Reset each round so the message list holds only this round's "cannot write".
    RESET_VARIABLEN();
    audioliste rec = record(src);
    SaveTarget::set_new_file_hook([&](SaveTarget::NewFileStep s, const std::string&) { return s == step ? EIO : 0; });
    std::string name = out.file("big_Res.wav");
    EXPECT_FALSE(CONVERTFILE(&rec, name, 16));
    SaveTarget::set_new_file_hook(nullptr);
    EXPECT_TRUE(files_in(out.path()).empty());
    EXPECT_EQ(COLLECTED_MESSAGES(), (std::vector<std::string>{"cannot write " + out.file("big_Res.wav")}));
  }
}

// ---- the save step over the save list

class ConvertStep : public Convert {
 protected:
  // Adds a path to the save list under the next id, starting from 1; the list entry reads the
  // file, so BITS and OFFLINE reflect it.
  SAVEZEIGER add(const std::string& path, const std::string& typ = "AUDIO") {
    int64_t id = ++ids_;
    uint8_t mc = 0;
    return SAVE_FILE_NEU(path, id, mc, typ);
  }
  // The project folder; converted copies go into its "Audio Files".
  std::string P() { return dir.file("proj"); }
  int64_t ids_ = 0;
};

TEST_F(ConvertStep, ConvertsEveryOnlineFileOfAnotherDepthOnce) {
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", dir.file("a.wav"), "synth", "0.05", "sine", "100"}));
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", dir.file("b.wav"), "synth", "0.05", "sine", "100"}));
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", dir.file("c.aiff"), "synth", "0.05", "sine", "100"}));
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", dir.file("v.wav"), "synth", "0.05", "sine", "100"}));
  // Occupying a_Res.wav forces the copy of a.wav to take a_Res#1.wav.
  std::filesystem::create_directories(P() + "/Audio Files");
  testing_support::write_file(P() + "/Audio Files/a_Res.wav", "taken");
  PROJECT_BITRATE = 24;
  BITWEITE = 2;
  SAVEZEIGER a = add(dir.file("a.wav"));
  SAVEZEIGER b = add(dir.file("b.wav"));
  // gone.wav does not exist, so the entry is offline and must be skipped.
  SAVEZEIGER off = add(dir.file("gone.wav"));
  // Only AUDIO entries are converted; the 16-bit video stays as it is.
  SAVEZEIGER video = add(dir.file("v.wav"), "VIDEO");
  ASSERT_EQ(a->BITS, 16);
  ASSERT_EQ(off->OFFLINE(), 1);
  // Messages from reading the files; the conversion step must add none.
  const std::vector<std::string> reader_notes = COLLECTED_MESSAGES();
  CONVERTFILES(P(), dir.file("out.adl"));
  EXPECT_EQ(COLLECTED_MESSAGES(), reader_notes);
  EXPECT_EQ(a->PFAD, P() + "/Audio Files/a_Res#1.wav");
  EXPECT_EQ(a->BITS, 24);
  EXPECT_EQ(b->PFAD, dir.file("b.wav")) << "already at the project depth";
  EXPECT_EQ(video->PFAD, dir.file("v.wav"));
  EXPECT_EQ(files_in(P() + "/Audio Files"), (std::vector<std::string>{"a_Res#1.wav", "a_Res.wav"}));
  EXPECT_EQ(ZIELDATEINAME, P() + "/out.adl");
  // Progress ends at 100.
  EXPECT_EQ(ui.progress_values.back(), 100);
  // Run again: nothing is converted twice.
  CONVERTFILES(P(), dir.file("out.adl"));
  EXPECT_EQ(files_in(P() + "/Audio Files").size(), 2u);

  // An AIFF of another depth cannot be converted: the message says why,
  // and no file is converted (with a save running, the save fails).
  RESET_VARIABLEN();
  ids_ = 0;
  SAVEZEIGER aiff = add(dir.file("c.aiff"));
  // a.wav is still 16 bits here, so its unchanged path shows that the failure on the AIFF stops
  // the step before any later file is converted.
  SAVEZEIGER after = add(dir.file("a.wav"));
  std::vector<std::string> want = COLLECTED_MESSAGES();
  want.push_back("Cannot convert this file " + dir.file("c.aiff") + ": no RIFF or RF64 WAVE file");
  CONVERTFILES(P(), dir.file("out.adl"));
  EXPECT_EQ(COLLECTED_MESSAGES(), want);
  EXPECT_EQ(aiff->PFAD, dir.file("c.aiff"));
  EXPECT_EQ(after->PFAD, dir.file("a.wav"));
}

TEST_F(ConvertStep, FileAtTheProjectDepthIsUntouched) {
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", dir.file("a.wav"), "synth", "0.05", "sine", "100"}));
  // Project and file both at 16 bits: nothing is converted and "Audio Files" gets no copy.
  PROJECT_BITRATE = 16;
  SAVEZEIGER a = add(dir.file("a.wav"));
  CONVERTFILES(P(), dir.file("out.adl"));
  EXPECT_EQ(a->PFAD, dir.file("a.wav"));
  EXPECT_TRUE(files_in(P() + "/Audio Files").empty());
}

}  // namespace
