// The MXF conversion: the converter's argument vector and every way it can
// fail, with a fake converter placed in the program's folder; the real
// ffmpeg on OP1a files made here (one stereo stream, two mono streams);
// the relinking of records and clips; cancels while the converter runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adl_text.h"
#include "audio/audio_steps.h"
#include "audio/convert.h"
#include "audio/wav_layout.h"
#include "formats/edl/aes31_read.h"
#include "model/clock.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/registry.h"
#include "model/media_header.h"
#include "model/ui_port.h"
#include "model/web_address.h"
#include "support/collected_messages.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "wav_parse.h"

using namespace model;
using namespace audio;
using testing_support::Adl;
using testing_support::COLLECTED_MESSAGES;
using testing_support::parse;
using testing_support::TempDir;

namespace {

// OP1a files with a picture (the muxer takes no audio-only file) and 24-bit
// audio at 48 kHz, starting at 10:00:00:00: one stereo stream, or two
// mono streams.
bool make_mxf(const std::string& path, bool two_streams, const std::string& seconds = "1") {
  std::vector<std::string> a = {"-f", "lavfi", "-i", "color=c=black:s=64x64:r=25:d=" + seconds,
                                "-f", "lavfi", "-i", "sine=f=440:r=48000:d=" + seconds};
  if (two_streams) {
    a.insert(a.end(), {"-f", "lavfi", "-i", "sine=f=880:r=48000:d=" + seconds, "-map", "0:v", "-map", "1:a", "-map", "2:a"});
  } else {
    a.insert(a.end(), {"-map", "0:v", "-map", "1:a", "-ac", "2"});
  }
  a.insert(a.end(), {"-c:v", "mpeg2video", "-c:a", "pcm_s24le", "-timecode", "10:00:00:00", path});
  return testing_support::ffmpeg(a);
}

// The text between <tag> and </tag> of the document.
std::string element(const std::string& doc, const std::string& tag) {
  const std::size_t a = doc.find("<" + tag + ">");
  const std::size_t b = doc.find("</" + tag + ">");
  if (a == std::string::npos || b == std::string::npos) return "?";
  return doc.substr(a + tag.size() + 2, b - a - tag.size() - 2);
}

class MxfConvert : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    media_ = new TempDir;
    ASSERT_TRUE(make_mxf(media_->file("one.mxf"), false)) << "ffmpeg is needed";
    ASSERT_TRUE(make_mxf(media_->file("two.mxf"), true));
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }
  void SetUp() override {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    saved_program_path_ = PROGRAM_PATH;
    saved_macpfad_ = MACPFAD;
    PROGRAM_PATH = fake.path() + "/";
    MACPFAD = "Quarvelintor_v7.app/Contents/MacOS/";
    SET_FIXED_CLOCK(true);
  }
  void TearDown() override {
    RESET_VARIABLEN();
    PROGRAM_PATH = saved_program_path_;
    MACPFAD = saved_macpfad_;
    SET_FIXED_CLOCK(false);
    CANCEL_REQUESTED = false;
  }
  // The fake converter: writes its arguments (each ended by a zero byte),
  // copies "output.wav" to its last argument when there is one, exits
  // with the code in "code" (0 without one); "sleep" makes it wait, and
  // "grow" makes it append a byte to the file it names.
  void install_fake() {
    const std::string script = fake.write("ffmpeg",
                                          "#!/bin/sh\n"
                                          "d=\"$(dirname \"$0\")\"\n"
                                          "printf '%s\\0' \"$@\" > \"$d/args\"\n"
                                          "if [ -f \"$d/sleep\" ]; then exec sleep 30; fi\n"
                                          "if [ -f \"$d/grow\" ]; then printf x >> \"$(cat \"$d/grow\")\"; fi\n"
                                          "for last; do :; done\n"
                                          "if [ -f \"$d/output.wav\" ]; then cp \"$d/output.wav\" \"${last#file:}\"; fi\n"
                                          "if [ -f \"$d/code\" ]; then exit $(cat \"$d/code\"); fi\n"
                                          "exit 0\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  }
  std::vector<std::string> fake_args() {
    const std::string raw = testing_support::ReadFile(fake.file("args"));
    std::vector<std::string> v;
    std::size_t from = 0;
    for (std::size_t z = raw.find('\0'); z != std::string::npos; z = raw.find('\0', from)) {
      v.push_back(raw.substr(from, z - from));
      from = z + 1;
    }
    return v;
  }
  // A WAV of the given channels for the fake to hand back.
  void fake_output(int channels) {
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", std::to_string(channels),
                                      fake.file("output.wav"), "synth", "0.1", "sine", "300"}));
  }
  audioliste mxf_record(const std::string& name) { return testing_support::RECORD_OF(media_->file(name)); }
  static std::vector<std::string> files_in(const std::string& folder) { return testing_support::FilesIn(folder); }
  static std::string local_date_time(bool date) {
    const std::time_t t = FIXED_CLOCK_TIME;
    struct tm tm {};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, date ? "%Y-%m-%d" : "%H-%M-%S", &tm);
    return buf;
  }
  // An ADL whose one track plays the given MXF files: sources 1, 2, ...
  // in order, and one clip per entry of uses (a source number), one clip
  // per file without them.
  std::string session(const std::vector<std::string>& files, std::vector<int> uses = {}) {
    Adl a;
    a.tracks = {"T"};
    for (std::size_t i = 0; i < files.size(); ++i)
      a.sources.push_back(Adl::source(static_cast<int>(i) + 1, "URL:file://localhost/" + media_->file(files[i]),
                                      "10.00.00.00/0000"));
    if (uses.empty())
      for (std::size_t i = 0; i < files.size(); ++i) uses.push_back(static_cast<int>(i) + 1);
    for (std::size_t i = 0; i < uses.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      a.events.push_back(Adl::event(static_cast<int>(i) + 1, uses[i], "1", "10.00.00.00/0000",
                                    "00.00.0" + n + ".00/0000", "00.00.0" + n + ".10/0000",
                                    {"(Rem)  NAME  \"Clip " + n + "\""}));
    }
    return a.text();
  }
  void load(const std::string& adl) {
    ui.open_files.push_back(std::vector<std::string>{adl});
    ASSERT_EQ(edl::LOAD_AES31(), frame::Outcome::Done);
  }
  std::vector<std::string> clip_names() {
    std::vector<std::string> v;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) v.push_back(c->NAME);
    return v;
  }

  static TempDir* media_;
  TempDir fake;
  TempDir dir;
  testing_support::RecordingUi ui;
  std::string saved_program_path_, saved_macpfad_;
};

TempDir* MxfConvert::media_ = nullptr;

// The argument vector for one stream and for two, with blanks, quotes,
// "$(...)" and CR LF in the metadata each inside its argument; the
// converter found in the program's folder, the output given its iXML.
TEST_F(MxfConvert, ArgumentsForOneAndForTwoStreams) {
  install_fake();
  for (const char* file : {"one.mxf", "two.mxf"}) {
    SCOPED_TRACE(file);
    const bool two = std::string(file) == "two.mxf";
    fake_output(2);
    audioliste rec = mxf_record(file);
    ASSERT_EQ(rec.CHANNELS, two ? 1 : 2) << "the header reader keeps the first stream's channels";
    rec.set_meta().UBITS = "u b \"q\"";
    rec.set_meta().SCENE = "$(touch /tmp/qv-hostile)";
    rec.set_meta().TAKE = "it's";
    rec.set_meta().TAPE = "a\r\nb";
    rec.set_meta().TRACKNAMES = "Boom~Lav 1~";
    SAMPLERATE = 44100;
    rec.TIMESTAMP = 441000;  // 10 s at the session's rate
    TempDir out;
    std::string name = out.file("take.mxf");
    ASSERT_TRUE(CONVERTMXFFILE(&rec, name)) << testing_support::ReadFile(fake.file("args"));
    EXPECT_EQ(name, out.file("take.wav"));
    const std::vector<std::string> args = fake_args();
    std::vector<std::string> want = {
        "-nostdin", "-hide_banner", "-loglevel", "quiet", "-i", "file:" + media_->file(file),
        "-metadata", "originator=Quarvelintorum",
        "-metadata", std::string("originator_reference=") + WEB_ADDRESS,
        "-metadata", "origination_date=" + local_date_time(true),
        "-metadata", "origination_time=" + local_date_time(false),
        "-metadata", "description=dUBITS=u b \"q\"\r\ndSCENE=$(touch /tmp/qv-hostile)\r\ndTAKE=it's\r\ndTAPE=a\r\nb\r\ndTRK=Boom~Lav 1~\r\n",
        "-metadata", "time_reference=480000",
        "-metadata", "coding_history=A=PCM,F=48000,W=24,T=" + std::to_string(two ? 1 : 2) + "ch.",
        "-write_bext", "1"};
    if (two) {
      want.insert(want.end(), {"-filter_complex", "[0:a:0][0:a:1]amerge=inputs=2", "-c:a", "pcm_s24le"});
    } else {
      want.insert(want.end(), {"-c", "copy"});
    }
    ASSERT_EQ(args.size(), want.size() + 1);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.end() - 1), want);
    const std::string output = args.back();
    EXPECT_EQ(output.rfind("file:" + out.path() + "/.new.tmp-", 0), 0u) << output;
    EXPECT_EQ(output.substr(output.size() - 4), ".wav");
    EXPECT_FALSE(std::filesystem::exists("/tmp/qv-hostile"));
    // The file: the fake's WAV with the iXML chunk behind it.
    EXPECT_EQ(files_in(out.path()), (std::vector<std::string>{"take.wav"}));
    const std::string bytes = testing_support::ReadFile(name);
    const testing_support::Parsed p = parse(bytes);
    ASSERT_EQ(p.ids().back(), "iXML");
    EXPECT_EQ(element(p.get("iXML"), "CHANNEL_INDEX"), "1");
    EXPECT_EQ(element(p.get("iXML"), "NAME"), "Boom~Lav 1~");
    EXPECT_EQ(element(p.get("iXML"), "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO"), "480000");
    EXPECT_EQ(rec.CHANNELS, 2);
    EXPECT_EQ(rec.FORMAT, 1);
    EXPECT_EQ(rec.FILESIZE, static_cast<int64_t>(bytes.size()));
  }
}

// Exit 1, exit 0 without a file and exit 0 with a channel missing: no
// file, no iXML, the record and clip still on the MXF, the messages (the
// last a fault of the save, which ends it).
TEST_F(MxfConvert, FailuresLeaveNoFileAndTheMxfLink) {
  install_fake();
  struct Case {
    const char* what;
    const char* code;
    int output_channels;  // 0: no file
    std::string message;  // before the name
    std::string why;      // the fault of the save, after the MXF file's path
  };
  const std::vector<Case> cases = {
      {"exit 1", "1", 2, "1 cannot write ", "the converter ended with code 1"},
      {"exit 0 without a file", "0", 0, "0 cannot write ", "the converter wrote no WAV file of its channels"},
      {"exit 0 with a channel missing", "0", 1, "0 cannot write ", "the converter wrote no WAV file of its channels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    std::filesystem::remove(fake.file("output.wav"));
    testing_support::write_file(fake.file("code"), c.code);
    if (c.output_channels > 0) fake_output(c.output_channels);
    TempDir proj;
    load(dir.write("reel.adl", session({"two.mxf"})));
    const std::vector<std::string> notes = COLLECTED_MESSAGES();
    CONVERTMXFFILES(proj.path(), proj.file("out.xml"));
    std::vector<std::string> want = notes;
    want.push_back(c.message + proj.file("Audio Files/two.wav"));
    want.push_back("Cannot convert this MXF file to WAV " + media_->file("two.mxf") + ": " + c.why);
    EXPECT_EQ(COLLECTED_MESSAGES(), want);
    EXPECT_TRUE(files_in(proj.file("Audio Files")).empty());
    EXPECT_EQ(ANFANG_DATEI_ZEIGER->PFAD, media_->file("two.mxf"));
    EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->PFAD, media_->file("two.mxf"));
    EXPECT_EQ(clip_names(), (std::vector<std::string>{"Clip 1"}));
  }
  // A converter file in the program's folder that cannot run is passed
  // over for the system's.
  EXPECT_EQ(CONVERTER_PROGRAM(), fake.file("ffmpeg"));
  ASSERT_EQ(::chmod(fake.file("ffmpeg").c_str(), 0644), 0);
  EXPECT_EQ(CONVERTER_PROGRAM(), "/usr/bin/ffmpeg");
}

// An MXF file grown after the load, or while the converter reads it: the
// step takes it only as the load measured it, before the converter starts
// and once it has ended, leaves no file, and the record and clip stay on
// the MXF file (with a save running, the save fails).
TEST_F(MxfConvert, ASourceChangedSinceTheLoadIsNotConverted) {
  install_fake();
  fake_output(2);
  for (const bool during : {false, true}) {
    SCOPED_TRACE(during ? "while the converter runs" : "after the load");
    RESET_VARIABLEN();
    const std::string mxf = media_->file("changing.mxf");
    std::filesystem::remove(mxf);
    std::filesystem::copy_file(media_->file("two.mxf"), mxf);
    std::filesystem::remove(fake.file("grow"));
    TempDir proj;
    load(dir.write("reel.adl", session({"changing.mxf"})));
    if (during) testing_support::write_file(fake.file("grow"), mxf);
    else std::ofstream(mxf, std::ios::app | std::ios::binary) << 'x';
    CONVERTMXFFILES(proj.path(), proj.file("out.xml"));
    std::filesystem::remove(fake.file("grow"));
    const std::vector<std::string> m = COLLECTED_MESSAGES();
    EXPECT_EQ(std::count_if(m.begin(), m.end(),
                            [&](const std::string& s) {
                              return s.rfind("Cannot convert this MXF file to WAV " + mxf +
                                                 ": the file is longer than when the session was loaded (",
                                             0) == 0;
                            }),
              1);
    EXPECT_TRUE(files_in(proj.file("Audio Files")).empty());
    EXPECT_EQ(ANFANG_DATEI_ZEIGER->PFAD, mxf);
    EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->PFAD, mxf);
  }
  std::filesystem::remove(media_->file("changing.mxf"));
}

// The step relinks every clip of a converted file, passes over a clip
// without a record and goes on with the rest of its track.
TEST_F(MxfConvert, StepRelinksRecordsAndClips) {
  install_fake();
  fake_output(2);
  load(dir.write("reel.adl", session({"one.mxf", "two.mxf"}, {1, 1, 2, 1})));
  ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
  EVENTZEIGER first = ANFANGTRACKZEIGER->CLIPLISTE;
  ASSERT_NE(first, nullptr);
  // The first clip's file is gone from the list.
  first->DATEIID = 999;
  TempDir proj;
  MXF_FILE = 2;
  CONVERTMXFFILES(proj.path(), proj.file("out.xml"));
  EXPECT_EQ(files_in(proj.file("Audio Files")), (std::vector<std::string>{"one.wav", "two.wav"}));
  EXPECT_EQ(clip_names(), (std::vector<std::string>{"Clip 1", "Clip 2_Mxf", "Clip 3_Mxf", "Clip 4_Mxf"}));
  EXPECT_EQ(first->PFAD, media_->file("one.mxf"));
  EXPECT_EQ(first->NEXT->PFAD, proj.file("Audio Files/one.wav"));
  EXPECT_EQ(first->NEXT->NEXT->PFAD, proj.file("Audio Files/two.wav"));
  EXPECT_EQ(first->NEXT->NEXT->NEXT->PFAD, proj.file("Audio Files/one.wav"));
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->PFAD, proj.file("Audio Files/one.wav"));
  EXPECT_EQ(ZIELDATEINAME, proj.file("out.xml"));
  EXPECT_EQ(ui.progress_values.back(), 100);
}

// Picture and sound files are numbered apart: a picture file registered
// before the MXF sound file has its number. The sound clip's file is the
// MXF file all the same, and it is converted.
TEST_F(MxfConvert, StepConvertsTheSoundFileOfTheClipsNumberNotThePictureFile) {
  install_fake();
  fake_output(2);
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=1", "-c:v", "mpeg4",
                                       dir.file("cam_b.mov")}));
  std::string picture = dir.file("cam_b.mov"), sound = media_->file("one.mxf");
  int64_t picture_id = 0, sound_id = 0, offset = 0;
  uint8_t multichannel = 0;
  PROOF_EXIST(ANFANG_DATEI_ZEIGER, picture, picture_id, multichannel, offset, 0, 0, "VIDEO", 0);
  PROOF_EXIST(ANFANG_DATEI_ZEIGER, sound, sound_id, multichannel, offset, 0, 48000, "AUDIO", 0);
  ASSERT_EQ(picture_id, sound_id) << "the picture file is to have the sound file's number";
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->SELECTED = 1;
  EVENTZEIGER c = nullptr;
  APPENDCLIP(t->CLIPLISTE, c);
  c->DATEIID = c->ORIGDATEIID = sound_id;
  c->TYP = "AUDIO";
  c->PFAD = sound;
  c->NAME = "Take";
  c->PLAYOUT = c->RECOUT = 48000;
  TempDir proj;
  MXF_FILE = 1;
  CONVERTMXFFILES(proj.path(), proj.file("out.xml"));
  EXPECT_EQ(files_in(proj.file("Audio Files")), (std::vector<std::string>{"one.wav"}));
  EXPECT_EQ(c->PFAD, proj.file("Audio Files/one.wav"));
  EXPECT_EQ(c->NAME, "Take_Mxf");
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->PFAD, picture);
}

// The real ffmpeg: both layouts give 2-channel files with the iXML of the
// record, the clip named "_Mxf" and the bext time reference at the file's
// rate (the session runs at 44.1 kHz, the files at 48 kHz).
TEST_F(MxfConvert, RealConverterGivesTwoChannelFiles) {
  PROGRAM_PATH = fake.path() + "/";  // no converter there: the system's
  load(dir.write("reel.adl", [&] {
    std::string s = session({"one.mxf", "two.mxf"});
    const std::size_t at = s.find("S48000");
    return s.replace(at, 6, "S44100");
  }()));
  ASSERT_EQ(SAMPLERATE, 44100);
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) f->set_meta().TRACKNAMES = "Mix~";
  TempDir proj;
  CONVERTMXFFILES(proj.path(), proj.file("out.xml"));
  EXPECT_EQ(files_in(proj.file("Audio Files")), (std::vector<std::string>{"one.wav", "two.wav"}));
  EXPECT_EQ(clip_names(), (std::vector<std::string>{"Clip 1_Mxf", "Clip 2_Mxf"}));
  for (const char* f : {"one.wav", "two.wav"}) {
    SCOPED_TRACE(f);
    const std::string bytes = testing_support::ReadFile(proj.file(std::string("Audio Files/") + f));
    const testing_support::Parsed p = parse(bytes);
    EXPECT_EQ(GET16(p.get("fmt "), 2), 2) << "channels";
    ASSERT_EQ(p.ids().back(), "iXML");
    EXPECT_EQ(element(p.get("iXML"), "CHANNEL_INDEX"), "1");
    EXPECT_EQ(element(p.get("iXML"), "NAME"), "Mix~");
    const std::string bext = p.get("bext");
    ASSERT_GE(bext.size(), 346u);
    EXPECT_EQ(GET64(bext, 338), 10ull * 3600 * 48000);
    EXPECT_EQ(p.get("data").size(), 48000u * 2 * 3);
    // The media reader takes the file as it is.
    audioliste back;
    READ_FILE_PROPERTIES(proj.file(std::string("Audio Files/") + f), back);
    EXPECT_EQ(back.CHANNELS, 2);
    EXPECT_EQ(back.OFFLINE, 0);
  }
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) EXPECT_EQ(f->CHANNELS, 2) << f->PFAD;

  // Names that ffmpeg would take for an option or a protocol are files.
  const std::string odd = dir.file("-odd pipe:x.mxf");
  std::filesystem::copy_file(media_->file("one.mxf"), odd);
  audioliste rec;
  READ_FILE_PROPERTIES(odd, rec);
  rec.PFAD = odd;
  TempDir out;
  std::string name = out.file("-take.mxf");
  ASSERT_TRUE(CONVERTMXFFILE(&rec, name));
  EXPECT_EQ(name, out.file("-take.wav"));
  EXPECT_EQ(files_in(out.path()), (std::vector<std::string>{"-take.wav"}));
  EXPECT_EQ(GET16(parse(testing_support::ReadFile(name)).get("fmt "), 2), 2);
}

// A cancel while the converter runs (the fake that waits, then the real
// one): the converter is ended, no file and no child process remain.
TEST_F(MxfConvert, CancelWhileTheConverterRunsLeavesNothing) {
  for (bool real : {false, true}) {
    SCOPED_TRACE(real ? "ffmpeg" : "fake");
    if (real) {
      std::filesystem::remove(fake.file("ffmpeg"));
    } else {
      install_fake();
      testing_support::write_file(fake.file("sleep"), "");
    }
    audioliste rec = mxf_record("two.mxf");
    int pumps = 0;
    ui.on_pump = [&](int) {
      if (++pumps == (real ? 1 : 3)) CANCEL_REQUESTED = true;
    };
    TempDir out;
    std::string name = out.file("two.wav");
    EXPECT_THROW(CONVERTMXFFILE(&rec, name), Cancelled);
    ui.on_pump = nullptr;
    CANCEL_REQUESTED = false;
    EXPECT_TRUE(files_in(out.path()).empty());
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(rec.PFAD, media_->file("two.mxf"));
  }
}

}  // namespace
