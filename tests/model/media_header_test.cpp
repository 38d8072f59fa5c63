// The media header reader on real files made by sox and ffmpeg, and on
// hand-made RIFF/IFF bytes where only they show a fault.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <cstdio>
#include <vector>

#include "model/arena.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/media_header.h"
#include "model/messages.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"

using namespace model;
using namespace testing_support;

namespace {

bool has_message(const std::string& prefix) {
  return std::any_of(LOGMESSAGES.begin(), LOGMESSAGES.end(),
                     [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
}

class MediaHeader : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
  }
  void TearDown() override {
    set_media_files(nullptr);
    LOGMESSAGES.clear();
    RESET_VARIABLEN();
  }

  // Reads bytes as the file at path through a memory file layer.
  audioliste read_bytes(const std::string& bytes, const std::string& path = "/mem/x.wav") {
    mem_.clear();
    mem_.put(path, bytes);
    set_media_files(&mem_);
    audioliste r;
    READ_FILE_PROPERTIES(path, r);
    set_media_files(nullptr);
    return r;
  }

  // A mono file whose bext description is the text given, read.
  audioliste read_description(const char* description) {
    BextFields b;
    b.description = description;
    return read_bytes(
        RiffBuilder().chunk("fmt ", fmt_body(1, 1, 48000, 16)).chunk("bext", bext_body(b)).chunk("data", "").bytes());
  }
  audioliste read_disk(const std::string& path) {
    audioliste r;
    READ_FILE_PROPERTIES(path, r);
    return r;
  }

  RecordingUi ui_;
  MemoryMediaFiles mem_;
};

// ---- real files ---------------------------------------------------------------

struct RealCase {
  const char* name;
  const char* file;
  // Makes the file from the folder's sources mono24.wav, stereo16.wav and
  // six.wav, 9600 frames each (whole MXF edit units at 25 frames).
  std::function<bool(const TempDir&, const std::string& out)> make;
  int format, channels, rate, bits, formattag;
  int64_t length;
};

std::string src(const TempDir& d, const char* n) { return d.file(n); }

TEST_F(MediaHeader, RealFilesGiveTheirHeaderFields) {
  TempDir dir;
  ASSERT_TRUE(sox({"-n", "-r", "48000", "-c", "1", "-b", "24", dir.file("mono24.wav"), "trim", "0s", "9600s"}))
      << "sox is needed";
  ASSERT_TRUE(sox({"-n", "-r", "48000", "-c", "2", "-b", "16", dir.file("stereo16.wav"), "trim", "0s", "9600s"}));
  ASSERT_TRUE(sox({"-n", "-r", "48000", "-c", "6", "-b", "16", dir.file("six.wav"), "trim", "0s", "9600s"}));
  const RealCase cases[] = {
        RealCase{"wav16_stereo", "a.wav",
                 [](const TempDir& d, const std::string& o) {
                   return sox({src(d, "stereo16.wav"), o});
                 },
                 1, 2, 48000, 16, 1, 9600},
        RealCase{"wav24_mono", "b.wav",
                 [](const TempDir& d, const std::string& o) {
                   return ffmpeg({"-i", src(d, "mono24.wav"), "-c:a", "pcm_s24le", o});
                 },
                 1, 1, 48000, 24, 1, 9600},
        RealCase{"float_six_channels", "c.wav",
                 [](const TempDir& d, const std::string& o) {
                   return ffmpeg({"-i", src(d, "six.wav"), "-c:a", "pcm_f32le", o});
                 },
                 1, 6, 48000, 32, 3, 9600},
        RealCase{"rf64", "d.wav",
                 [](const TempDir& d, const std::string& o) {
                   return ffmpeg({"-i", src(d, "stereo16.wav"), "-c:a", "pcm_s24le", "-rf64", "always", o});
                 },
                 1, 2, 48000, 24, 1, 9600},
        RealCase{"aiff_88111", "e.aif",
                 [](const TempDir& d, const std::string& o) {
                   return sox({"-r", "88111", "-c", "2", "-n", "-b", "16", o, "trim", "0s", "1000s"});
                 },
                 2, 2, 88111, 16, 0, 1000},
        RealCase{"aiff_named_wav", "f.wav",
                 [](const TempDir& d, const std::string& o) {
                   return sox({src(d, "mono24.wav"), "-t", "aiff", o});
                 },
                 2, 1, 48000, 24, 0, 9600},
        RealCase{"mxf_opatom", "g.mxf",
                 [](const TempDir& d, const std::string& o) {
                   return ffmpeg({"-i", src(d, "mono24.wav"), "-c:a", "pcm_s24le", "-f", "mxf_opatom", o});
                 },
                 3, 1, 48000, 24, 0, 9600},
        // QuickTime and MP4 files that begin with "ftyp" (as ffmpeg writes
        // both) keep the format 0 with the rate, channels, bits and length
        // of their sound stream, which a clip may play.
        RealCase{"mp4_sound_stream", "h.mp4",
                 [](const TempDir& d, const std::string& o) {
                   return ffmpeg({"-i", src(d, "stereo16.wav"), "-c:a", "aac", o});
                 },
                 0, 2, 48000, 16, 0, 9600},
        RealCase{"mov_pcm_sound_stream", "i.mov",
                 [](const TempDir& d, const std::string& o) {
                   return ffmpeg({"-i", src(d, "stereo16.wav"), "-c:a", "pcm_s24le", o});
                 },
                 0, 2, 48000, 24, 0, 9600},
        // A picture file without sound keeps only its size.
        RealCase{"mp4_picture_only", "j.mp4",
                 [](const TempDir&, const std::string& o) {
                   return ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=0.2", "-c:v", "mpeg4", o});
                 },
                 0, 0, 0, 0, 0, 0}};
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.file(c.file);
    ASSERT_TRUE(c.make(dir, out)) << "making " << c.file << " failed (sox/ffmpeg needed)";
    const audioliste r = read_disk(out);
    EXPECT_EQ(r.OFFLINE, 0);
    EXPECT_EQ(r.FORMAT, c.format);
    EXPECT_EQ(r.CHANNELS, c.channels);
    EXPECT_EQ(r.MULTICHANNEL, c.channels > 1 ? 1 : 0);
    EXPECT_EQ(r.RATE, c.rate);
    EXPECT_EQ(r.BITS, c.bits);
    EXPECT_EQ(r.FORMATTAG, c.formattag);
    EXPECT_EQ(r.LENGTH, c.length);
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(r.FILESIZE, st.st_size);
  }
}

TEST_F(MediaHeader, Rf64IsNamedInTheLog) {
  TempDir d;
  ASSERT_TRUE(sox({"-n", "-r", "48000", "-c", "1", "-b", "16", d.file("s.wav"), "trim", "0s", "100s"}));
  ASSERT_TRUE(ffmpeg({"-i", d.file("s.wav"), "-rf64", "always", d.file("r.wav")}));
  read_disk(d.file("r.wav"));
  EXPECT_TRUE(has_message("RF64 Format in " + d.file("r.wav")));
  EXPECT_EQ(WAV_FILE, 1);
}

// Broadcast-wave metadata as ffmpeg writes it, in RIFF and RF64.
TEST_F(MediaHeader, BroadcastWaveFromFfmpeg) {
  TempDir d;
  ASSERT_TRUE(sox({"-n", "-r", "48000", "-c", "1", "-b", "24", d.file("s.wav"), "trim", "0s", "480s"}));
  for (const bool rf64 : {false, true}) {
    SCOPED_TRACE(rf64 ? "rf64" : "riff");
    const std::string out = d.file(rf64 ? "rf.wav" : "bw.wav");
    std::vector<std::string> args = {"-i", d.file("s.wav"), "-c:a", "pcm_s24le", "-write_bext", "1",
                                     "-metadata", "description=sSCENE=12\r\nsTAKE=3\r\nsTAPE=T7\r\n",
                                     "-metadata", "originator=Rec1",
                                     "-metadata", "originator_reference=REF42",
                                     "-metadata", "origination_date=2024-05-06",
                                     "-metadata", "origination_time=10-20-30",
                                     "-metadata", "time_reference=172800000",
                                     "-metadata", "coding_history=A=PCM,F=48000,W=24,M=mono\r\n"};
    if (rf64) args.insert(args.end(), {"-rf64", "always"});
    args.push_back(out);
    ASSERT_TRUE(ffmpeg(args));
    const int before = BWF_FILE;
    const audioliste r = read_disk(out);
    EXPECT_EQ(r.meta().SCENE, "12");
    EXPECT_EQ(r.meta().TAKE, "3");
    EXPECT_EQ(r.meta().TAPE, "T7");
    EXPECT_EQ(r.meta().NOTE, "_");
    EXPECT_EQ(r.meta().ORIGINATOR, "Rec1");
    EXPECT_EQ(r.meta().ORIGINATORREF, "REF42");
    EXPECT_EQ(r.meta().BWFDATE, "2024-05-06");
    EXPECT_EQ(r.meta().BWFTIME, "10:20:30");
    EXPECT_EQ(r.TIMESTAMP, 172800000);
    EXPECT_EQ(r.meta().DESCRIPTOR, "A=PCM,F=48000,W=24,M=mono");
    EXPECT_EQ(r.LENGTH, 480);
    EXPECT_EQ(BWF_FILE, before + 1);
  }
}

TEST_F(MediaHeader, MxfTimecodeAtTheSessionRate) {
  TempDir d;
  ASSERT_TRUE(sox({"-n", "-r", "48000", "-c", "1", "-b", "24", d.file("s.wav"), "trim", "0s", "4800s"}));
  ASSERT_TRUE(ffmpeg({"-i", d.file("s.wav"), "-c:a", "pcm_s24le", "-timecode", "01:00:00:00", "-f", "mxf_opatom",
                      d.file("tc.mxf")}));
  ASSERT_TRUE(ffmpeg({"-i", d.file("s.wav"), "-c:a", "pcm_s24le", "-f", "mxf_opatom", d.file("none.mxf")}));
  EXPECT_EQ(read_disk(d.file("tc.mxf")).TIMESTAMP, 172800000);
  EXPECT_EQ(MXF_FILE, 1);
  // FFmpeg writes a timecode of 00:00:00:00 when none is asked for.
  EXPECT_EQ(read_disk(d.file("none.mxf")).TIMESTAMP, 0);
}

// OP1a with a 25 fps picture: the audio has no timecode of its own; the
// container's is taken, at the session's rates like every time stamp (the
// picture's frame rate plays no part).
TEST_F(MediaHeader, MxfContainerTimecodeAtTheSessionRates) {
  TempDir d;
  ASSERT_TRUE(sox({"-n", "-r", "48000", "-c", "2", "-b", "24", d.file("s.wav"), "trim", "0s", "4800s"}));
  ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x64:r=25:d=1", "-i", d.file("s.wav"), "-c:v",
                      "mpeg2video", "-c:a", "pcm_s24le", "-timecode", "10:00:00:12", "-f", "mxf",
                      d.file("op1a.mxf")}));
  FRAMERATE = 30;
  const audioliste r = read_disk(d.file("op1a.mxf"));
  EXPECT_EQ(r.FORMAT, 3);
  EXPECT_EQ(r.CHANNELS, 2);
  EXPECT_EQ(r.MULTICHANNEL, 1);
  EXPECT_EQ(r.RATE, 48000);
  EXPECT_EQ(r.TIMESTAMP, int64_t{36000} * 48000 + 12 * 48000 / 30);
  // A session at 44100 Hz: the same text at that rate.
  SAMPLERATE = 44100;
  EXPECT_EQ(read_disk(d.file("op1a.mxf")).TIMESTAMP, int64_t{36000} * 44100 + 12 * 44100 / 30);
}

TEST_F(MediaHeader, MxfWithoutAudioKeepsFormatAndSize) {
  TempDir d;
  ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x64:r=25:d=1", "-c:v", "mpeg2video", "-f", "mxf",
                      d.file("v.mxf")}));
  const audioliste r = read_disk(d.file("v.mxf"));
  EXPECT_EQ(r.OFFLINE, 0);
  EXPECT_EQ(r.FORMAT, 3);
  EXPECT_GT(r.FILESIZE, 0);
  EXPECT_EQ(r.CHANNELS, 0);
  EXPECT_EQ(r.RATE, 0);
  EXPECT_EQ(r.LENGTH, 0);
}

TEST_F(MediaHeader, MxfThatIsNoMxfKeepsFormatAndSize) {
  const audioliste r = read_bytes(std::string(4000, 'x'), "/mem/broken.mxf");
  EXPECT_EQ(r.OFFLINE, 0);
  EXPECT_EQ(r.FORMAT, 3);
  EXPECT_EQ(r.FILESIZE, 4000);
  EXPECT_EQ(r.CHANNELS, 0);
  EXPECT_EQ(r.LENGTH, 0);
  ASSERT_FALSE(ui_.log_lines.empty());
  EXPECT_EQ(ui_.log_lines.back(), "\n! Cannot open:\n\n  /mem/\n  broken.mxf");
}

// ---- files that are not there or not files -------------------------------------

TEST_F(MediaHeader, MissingFoldersAndFifosAreOfflineWithoutBlocking) {
  TempDir d;
  ASSERT_EQ(mkdir(d.file("folder.wav").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(d.file("pipe.wav").c_str(), 0600), 0);
  for (const char* name : {"missing.wav", "folder.wav", "pipe.wav"}) {
    SCOPED_TRACE(name);
    audioliste r;
    r.set_meta().SCENE = "old";
    READ_FILE_PROPERTIES(d.file(name), r);
    EXPECT_EQ(r.OFFLINE, 1);
    EXPECT_EQ(r.meta().SCENE, "");
  }
  EXPECT_EQ(WAV_FILE, 0);
}

TEST_F(MediaHeader, PathsThatCannotBeFilesAreOffline) {
  for (const char* path : {"relative/a.wav", "a:/x.wav", ""}) {
    SCOPED_TRACE(path);
    mem_.put(path, RiffBuilder().chunk("fmt ", fmt_body(1, 1, 48000, 16)).bytes());
    set_media_files(&mem_);
    audioliste r;
    READ_FILE_PROPERTIES(path, r);
    EXPECT_EQ(r.OFFLINE, 1);
  }
}

TEST_F(MediaHeader, RefusedOpenIsOfflineAndTold) {
  struct Refusing : MediaFiles {
    OpenResult result;
    OpenResult open(const std::string&, std::unique_ptr<MediaSource>& out) override { return result; }
    std::string local_path(const std::string&) override { return std::string(); }
  } files;
  set_media_files(&files);
  for (const OpenResult result : {OpenResult::Denied, OpenResult::Failed, OpenResult::Missing}) {
    LOGMESSAGES.clear();
    files.result = result;
    audioliste r;
    READ_FILE_PROPERTIES("/locked/a.wav", r);
    EXPECT_EQ(r.OFFLINE, 1);
    EXPECT_EQ(has_message("Access denieded. Or: file is in use: /locked/a.wav"), result == OpenResult::Denied);
  }
}

TEST_F(MediaHeader, TinyFileIsOnlineWithItsSizeOnly) {
  const audioliste r = read_bytes(std::string("RIFF\1\0\0\0W", 9));
  EXPECT_EQ(r.OFFLINE, 0);
  EXPECT_EQ(r.FILESIZE, 9);
  EXPECT_EQ(r.FORMAT, 0);
  EXPECT_EQ(WAV_FILE, 0);
}

TEST_F(MediaHeader, AbortFlagLeavesTheRecordAsItWas) {
  BreakFlag = true;
  audioliste r;
  r.set_meta().SCENE = "kept";
  READ_FILE_PROPERTIES("/mem/x.wav", r);
  EXPECT_EQ(r.OFFLINE, 1);
  EXPECT_EQ(r.meta().SCENE, "kept");
  BreakFlag = false;
}

// ---- hand-made WAV: sizes --------------------------------------------------------

std::string stereo24(std::size_t frames) { return std::string(frames * 6, '\0'); }

TEST_F(MediaHeader, LengthInFramesAndDataOffset) {
  const std::string bytes = RiffBuilder().chunk("fmt ", fmt_body(1, 2, 48000, 24)).chunk("data", stereo24(480)).bytes();
  const audioliste r = read_bytes(bytes);
  EXPECT_EQ(r.LENGTH, 480);
  EXPECT_EQ(r.DATAOFFSET, 12 + 8 + 16 + 8);
  EXPECT_EQ(r.FILESIZE, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(DIFFERING_FS_FILES, 0);
}

// What follows the last chunk is not walked as chunks: the zeros of a
// preallocated recording (a sparse gigabyte here) end the walk at once,
// and a file of countless empty chunks ends it after a bound, both with
// the audio's length read as usual.
TEST_F(MediaHeader, ZeroFillAndEndlessChunksEndTheWalk) {
  TempDir d;
  const std::string head = RiffBuilder().chunk("fmt ", fmt_body(1, 2, 48000, 24)).chunk("data", stereo24(480)).bytes();
  const std::string zero_tail = d.file("prealloc.wav");
  std::ofstream(zero_tail, std::ios::binary) << head;
  std::filesystem::resize_file(zero_tail, head.size() + (1ull << 30));
  std::string junk;
  for (int i = 0; i < 200000; ++i) junk += std::string("JUNK\0\0\0\0", 8);
  const std::string endless = d.file("endless.wav");
  std::ofstream(endless, std::ios::binary) << head << junk;
  for (const std::string& path : {zero_tail, endless}) {
    SCOPED_TRACE(path);
    const audioliste r = read_disk(path);
    EXPECT_EQ(r.OFFLINE, 0);
    EXPECT_EQ(r.LENGTH, 480);
  }
}

// RF64: the length is the ds64 data size, whatever the data chunk's own
// 32-bit field holds (0xFFFFFFFF, the low 32 bits, 0 or anything else, as
// writers differ), and the walk passes the audio by that size to a bext
// behind it.
TEST_F(MediaHeader, Rf64LengthIsTheDs64DataSize) {
  BextFields b;
  b.description = "sSCENE=4\r\n";
  b.time_reference = 48000 * 3600;
  const std::string audio = stereo24(300);
  for (const uint32_t field : {0xFFFFFFFFu, static_cast<uint32_t>(audio.size()), 0u, 600u}) {
    SCOPED_TRACE(field);
    LOGMESSAGES.clear();
    RiffBuilder rb("RF64", "WAVE");
    const std::string rest = RiffBuilder().chunk("fmt ", fmt_body(1, 2, 48000, 24)).bytes().substr(12);
    const uint64_t riff = 4 + (8 + 28) + rest.size() + (8 + audio.size()) + (8 + bext_body(b).size());
    rb.chunk("ds64", le64(riff) + le64(audio.size()) + le64(300) + le32(0));
    rb.raw(rest).lying_chunk("data", field, audio).chunk("bext", bext_body(b));
    const std::string bytes = rb.bytes_with_size(0xFFFFFFFFu);
    ASSERT_EQ(riff + 8, bytes.size());
    const audioliste r = read_bytes(bytes);
    EXPECT_EQ(r.LENGTH, 300);
    EXPECT_EQ(r.FILESIZE, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(r.TIMESTAMP, 48000 * 3600);
    EXPECT_EQ(r.meta().SCENE, "4");
    EXPECT_FALSE(has_message("Audio size error in data Chunk in file /mem/x.wav"));
  }
}

// A source that counts its reads and the bytes they asked for.
class CountingSource : public SpanSource {
 public:
  using SpanSource::SpanSource;
  int64_t read_at(uint64_t offset, void* buf, std::size_t n) override {
    ++reads;
    asked += n;
    return SpanSource::read_at(offset, buf, n);
  }
  int reads = 0;
  uint64_t asked = 0;
};

// The chunk list of a broadcast-wave file comes in one read when it lies
// at the file's start, and that read is sized to the header: a KiB of
// a long recording, never its audio; a short file comes whole (its iXML
// behind the audio too). A chunk past that costs one read more, never one
// per chunk.
TEST_F(MediaHeader, TheChunkListComesInAsFewReadsAsItNeeds) {
  BextFields b;
  b.description = "sSCENE=7\r\nsTAKE=2\r\n";
  b.time_reference = 48000 * 10;
  b.history = "A=PCM,F=48000,W=24,M=stereo\r\n";
  const std::string ixml = "<?xml version=\"1.0\"?><BWFXML><SCENE>7</SCENE><TAKE>2</TAKE></BWFXML>";
  struct Row {
    const char* what;
    std::size_t audio_frames;
    bool ixml_first;
    int reads;
    uint64_t most_asked;  // bytes, all reads together
  };
  // 1,400 frames make a file of 9 KB, read whole; 5,000 frames one of
  // 31 KB, whose iXML behind the audio takes a read of its own; 200,000
  // frames (1.2 MB) with every chunk before the audio need the first
  // KiB alone.
  for (const Row& r : {Row{"short file", 1400, false, 1, 16384}, Row{"iXML past the first read", 5000, false, 2, 8192},
                       Row{"long file, header before the audio", 200000, true, 1, 1024}}) {
    SCOPED_TRACE(r.what);
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    RiffBuilder rb;
    rb.chunk("bext", bext_body(b)).chunk("fmt ", fmt_body(1, 2, 48000, 24));
    if (r.ixml_first) rb.chunk("iXML", ixml);
    rb.chunk("data", stereo24(r.audio_frames));
    if (!r.ixml_first) rb.chunk("iXML", ixml);
    const std::string bytes = rb.bytes();
    CountingSource src(bytes.data(), bytes.size());
    audioliste rec;
    READ_FILE_PROPERTIES_FROM(src, "/mem/x.wav", rec);
    EXPECT_EQ(src.reads, r.reads) << bytes.size();
    EXPECT_LE(src.asked, r.most_asked) << bytes.size();
    EXPECT_EQ(rec.LENGTH, static_cast<int64_t>(r.audio_frames));
    EXPECT_EQ(rec.TIMESTAMP, 48000 * 10);
    EXPECT_EQ(rec.meta().SCENE, "7");
    EXPECT_EQ(rec.HASIXML, 1);
  }
}

// The fields the WAV branch reads, in one line.
// A record read with an arena has the metadata of its bext chunk made
// there; a file without metadata gets none made, and one whose metadata
// comes from elsewhere (iXML alone) has it as its own, as without an
// arena. The fields are the same either way.
TEST_F(MediaHeader, MetadataIsMadeInTheArenaTheRecordLivesIn) {
  BextFields b;
  b.description = "sSCENE=7\r\nsTAKE=2";
  b.originator = "Rec";
  const std::string ixml = "<?xml version=\"1.0\"?><BWFXML><SCENE>9</SCENE></BWFXML>";
  struct Row {
    const char* what;
    bool bext, ixml;
    std::size_t in_arena;
    const char* scene;
  };
  for (const Row& r : {Row{"bext", true, false, 1, "7"}, Row{"bext and iXML", true, true, 1, "9"},
                       Row{"iXML alone", false, true, 0, "9"}, Row{"neither", false, false, 0, ""}}) {
    SCOPED_TRACE(r.what);
    RiffBuilder rb;
    rb.chunk("fmt ", fmt_body(1, 2, 48000, 24));
    if (r.bext) rb.chunk("bext", bext_body(b));
    if (r.ixml) rb.chunk("iXML", ixml);
    rb.chunk("data", stereo24(100));
    const std::string bytes = rb.bytes();
    Arena arena;
    audioliste rec, plain;
    CountingSource src(bytes.data(), bytes.size());
    READ_FILE_PROPERTIES_FROM(src, "/mem/x.wav", rec, &arena);
    CountingSource again(bytes.data(), bytes.size());
    READ_FILE_PROPERTIES_FROM(again, "/mem/x.wav", plain);
    EXPECT_EQ(arena.count<audio_meta>(), r.in_arena);
    EXPECT_EQ(rec.has_meta(), r.bext || r.ixml);
    EXPECT_EQ(rec.meta().SCENE, r.scene);
    EXPECT_EQ(rec.meta(), plain.meta());
    EXPECT_EQ(rec.has_meta(), plain.has_meta());
  }
}

std::string wav_fields(const audioliste& r) {
  const audio_meta& m = r.meta();
  return "FORMAT=" + std::to_string(r.FORMAT) + " CHANNELS=" + std::to_string(r.CHANNELS) +
         " RATE=" + std::to_string(r.RATE) + " BITS=" + std::to_string(r.BITS) + " LENGTH=" + std::to_string(r.LENGTH) +
         " DATAOFFSET=" + std::to_string(r.DATAOFFSET) + " TIMESTAMP=" + std::to_string(r.TIMESTAMP) +
         " HASIXML=" + std::to_string(r.HASIXML) + " SCENE=" + m.SCENE + " TAKE=" + m.TAKE + " TAPE=" + m.TAPE +
         " TRACKNAMES=" + m.TRACKNAMES + " DESCRIPTOR=" + m.DESCRIPTOR + " TAKEID=" + m.TAKEID +
         " UMID=" + std::to_string(m.UMID1) + "," + std::to_string(m.UMID2);
}

// Headers whose chunks lie past the first read of a long file, or run
// across its end: a long coding history, iXML or LIST before the audio, a
// JUNK of 20 KiB in front, an RF64 ds64 with a long table, a bext across
// the end of the first 4 KiB, the iXML and label behind the audio. Each
// gives every field, from disk and from memory alike.
TEST_F(MediaHeader, ChunksPastTheFirstReadAreReadWhole) {
  BextFields b;
  b.description = "sSCENE=12\r\nsTAKE=3\r\n";
  b.time_reference = 48000ull * 7200;
  b.history = "A=PCM,F=48000,W=24,M=stereo,T=Rec\r\n";
  const std::string bext = bext_body(b);
  BextFields long_b = b;
  for (int i = 0; i < 300; ++i) long_b.history += "A=PCM,F=48000,W=24,M=stereo,T=Edit " + std::to_string(i) + "\r\n";
  const std::string long_bext = bext_body(long_b);
  const std::string names = "<TRACK_LIST><TRACK><NAME>Boom</NAME></TRACK><TRACK><NAME>Lav</NAME></TRACK></TRACK_LIST>";
  const std::string ixml = "<?xml version=\"1.0\"?><BWFXML><TAPE>DAY2</TAPE>" + names + "</BWFXML>";
  const std::string long_ixml =
      "<?xml version=\"1.0\"?><BWFXML><TAPE>DAY2</TAPE><USER>" + std::string(20000, 'u') + "</USER>" + names + "</BWFXML>";
  const std::string label = "adtllabl" + le32(9) + le32(1) + std::string("tk12\0", 5) + std::string(1, '\0');
  const std::string info = "INFOICMT" + le32(9000) + std::string(9000, 'i');
  std::string umid(64, '\0');
  umid.replace(8, 8, le32(0x01020304) + le32(0x05060708));
  const std::string fmt = fmt_body(1, 2, 48000, 24);
  const std::string audio = stereo24(4000);

  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"long coding history before fmt", RiffBuilder()
                                                          .chunk("bext", long_bext)
                                                          .chunk("fmt ", fmt)
                                                          .chunk("iXML", ixml)
                                                          .chunk("umid", umid)
                                                          .chunk("LIST", label)
                                                          .chunk("data", audio)
                                                          .bytes()});
  cases.push_back({"long iXML before the data", RiffBuilder()
                                                    .chunk("fmt ", fmt)
                                                    .chunk("bext", bext)
                                                    .chunk("iXML", long_ixml)
                                                    .chunk("LIST", label)
                                                    .chunk("umid", umid)
                                                    .chunk("data", audio)
                                                    .bytes()});
  cases.push_back({"long LIST before the label", RiffBuilder()
                                                     .chunk("fmt ", fmt)
                                                     .chunk("bext", bext)
                                                     .chunk("LIST", info)
                                                     .chunk("LIST", label)
                                                     .chunk("iXML", ixml)
                                                     .chunk("umid", umid)
                                                     .chunk("data", audio)
                                                     .bytes()});
  cases.push_back({"JUNK of 20 KiB first", RiffBuilder()
                                               .chunk("JUNK", std::string(20 * 1024, '\0'))
                                               .chunk("fmt ", fmt)
                                               .chunk("bext", bext)
                                               .chunk("iXML", ixml)
                                               .chunk("umid", umid)
                                               .chunk("LIST", label)
                                               .chunk("data", audio)
                                               .bytes()});
  {
    // The ds64 with a table of 700 chunk sizes (4 bytes of id, 8 of size).
    const std::string rest = RiffBuilder()
                                 .chunk("fmt ", fmt)
                                 .chunk("bext", bext)
                                 .chunk("iXML", ixml)
                                 .chunk("umid", umid)
                                 .chunk("LIST", label)
                                 .chunk("data", audio)
                                 .bytes()
                                 .substr(12);
    std::string table;
    for (int i = 0; i < 700; ++i) table += "junk" + le64(0);
    const std::string ds64 = le64(4 + 8 + 28 + table.size() + rest.size()) + le64(audio.size()) + le64(4000) +
                             le32(700) + table;
    RiffBuilder rb("RF64", "WAVE");
    rb.chunk("ds64", ds64).raw(rest);
    cases.push_back({"RF64 with a long ds64 table", rb.bytes_with_size(0xFFFFFFFFu)});
  }
  cases.push_back({"bext across the end of the first read", RiffBuilder()
                                                                .chunk("JUNK", std::string(3800, '\0'))
                                                                .chunk("bext", long_bext)
                                                                .chunk("fmt ", fmt)
                                                                .chunk("iXML", ixml)
                                                                .chunk("umid", umid)
                                                                .chunk("LIST", label)
                                                                .chunk("data", audio)
                                                                .bytes()});
  cases.push_back({"iXML and label behind the audio", RiffBuilder()
                                                          .chunk("fmt ", fmt)
                                                          .chunk("bext", bext)
                                                          .chunk("umid", umid)
                                                          .chunk("data", audio)
                                                          .chunk("iXML", long_ixml)
                                                          .chunk("LIST", label)
                                                          .bytes()});
  TempDir d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.bytes.size(), 16384u);  // longer than a file read whole
    const std::size_t data_at = c.bytes.find("data" + le32(static_cast<uint32_t>(audio.size())));
    ASSERT_NE(data_at, std::string::npos);
    const std::string want = "FORMAT=1 CHANNELS=2 RATE=48000 BITS=24 LENGTH=4000 DATAOFFSET=" +
                             std::to_string(data_at + 8) +
                             " TIMESTAMP=345600000 HASIXML=1 SCENE=12 TAKE=3 TAPE=DAY2 TRACKNAMES=Boom~Lav~"
                             " DESCRIPTOR=A=PCM,F=48000,W=24,M=stereo,T=Rec TAKEID=TK12 UMID=" + std::to_string(0x01020304) + "," + std::to_string(0x05060708);
    EXPECT_EQ(wav_fields(read_bytes(c.bytes)), want);
    const std::string path = d.file("x.wav");
    write_file(path, c.bytes);
    EXPECT_EQ(wav_fields(read_disk(path)), want);
  }
}

// A source over bytes that notes the furthest byte any read asked for.
class FurthestReadSource : public CountingSource {
 public:
  using CountingSource::CountingSource;
  int64_t read_at(uint64_t offset, void* buf, std::size_t n) override {
    furthest = std::max<uint64_t>(furthest, offset + n);
    return CountingSource::read_at(offset, buf, n);
  }
  uint64_t furthest = 0;
};

// Headers of files longer than one read whole, laid around the end of the
// first read (1 KiB): a chunk's head or body across it, odd chunks with
// their pad bytes, the iXML behind the audio, and files cut short inside a
// chunk's head or inside the iXML. Each gives the same fields and messages
// from memory and from disk, and no read asks for a byte past the file.
TEST_F(MediaHeader, HeadersAroundTheFirstReadAndCutShort) {
  BextFields b;
  b.description = "sSCENE=21\r\nsTAKE=4\r\n";
  b.time_reference = 48000ull * 60;
  b.history = "A=PCM,F=48000,W=24,M=stereo\r\n";
  const std::string bext = bext_body(b);  // 602 + 29 bytes: odd, with a pad byte
  const std::string fmt = fmt_body(1, 2, 48000, 24);
  // Tabs are dropped from the iXML text, line feeds too when it is there
  // whole: in a tag's name, short or long, and in a value alike.
  const std::string ixml =
      "<?xml version=\"1.0\"?>\n<BWFXML>\n<TA\tPE>D\t3</TAPE>\n<NOTE>a &amp; b</NOTE>\n<TRACK_LIS\tT>\n"
      "<TRACK><NAME>Bo\nom</NAME></TRACK>\n<TRACK><NAME>Lav</NAME></TRACK>\n</TRACK_LIST>\n</BWFXML>\n";
  const std::string label = "adtllabl" + le32(9) + le32(1) + std::string("tk7\0\0", 5) + std::string(1, '\0');
  const std::string audio = stereo24(4000);
  // The body of a JUNK chunk that puts the next chunk at `at`, after
  // `before` bytes of file.
  const auto junk_to = [](std::size_t before, std::size_t at) { return std::string(at - before - 8, '\0'); };
  struct Case {
    const char* name;
    std::string bytes;
    const char* want;
  };
  std::vector<Case> cases;
  // fmt at 12..36; the JUNK after it puts the bext's head at 1020..1028.
  cases.push_back({"bext head across the first read's end",
                   RiffBuilder().chunk("fmt ", fmt).chunk("JUNK", junk_to(36, 1020)).chunk("bext", bext)
                       .chunk("iXML", ixml).chunk("data", audio).bytes(),
                   "FORMAT=1 CHANNELS=2 RATE=48000 BITS=24 LENGTH=4000 DATAOFFSET=1852 TIMESTAMP=2880000 HASIXML=1 "
                   "SCENE=21 TAKE=4 TAPE=D3 TRACKNAMES=Boom~Lav~ DESCRIPTOR=A=PCM,F=48000,W=24,M=stereo TAKEID= "
                   "UMID=0,0 |"});
  // The fmt's head ends at 1024, its body lies past the first read.
  cases.push_back({"fmt body past the first read's end",
                   RiffBuilder().chunk("JUNK", junk_to(12, 1016)).chunk("fmt ", fmt).chunk("data", audio).bytes(),
                   "FORMAT=1 CHANNELS=2 RATE=48000 BITS=24 LENGTH=4000 DATAOFFSET=1048 TIMESTAMP=0 HASIXML=0 "
                   "SCENE= TAKE= TAPE= TRACKNAMES= DESCRIPTOR= TAKEID= UMID=0,0 |"});
  // fmt 12..36, bext 36..676 (its pad byte included); the data's head at
  // 1020..1028.
  cases.push_back({"data head across the first read's end",
                   RiffBuilder().chunk("fmt ", fmt).chunk("bext", bext).chunk("JUNK", junk_to(676, 1020))
                       .chunk("data", audio).bytes(),
                   "FORMAT=1 CHANNELS=2 RATE=48000 BITS=24 LENGTH=4000 DATAOFFSET=1028 TIMESTAMP=2880000 HASIXML=0 "
                   "SCENE=21 TAKE=4 TAPE= TRACKNAMES= DESCRIPTOR=A=PCM,F=48000,W=24,M=stereo TAKEID= UMID=0,0 |"});
  // An odd JUNK and an odd iXML behind the audio, a label behind that:
  // each chunk after an odd one lies past its pad byte.
  cases.push_back({"odd chunks and the iXML behind the audio",
                   RiffBuilder().chunk("fmt ", fmt).chunk("JUNK", "odd").chunk("bext", bext).chunk("data", audio)
                       .chunk("iXML", ixml + " ").chunk("LIST", label).bytes(),
                   "FORMAT=1 CHANNELS=2 RATE=48000 BITS=24 LENGTH=4000 DATAOFFSET=696 TIMESTAMP=2880000 HASIXML=1 "
                   "SCENE=21 TAKE=4 TAPE=D3 TRACKNAMES=Boom~Lav~ DESCRIPTOR=A=PCM,F=48000,W=24,M=stereo TAKEID=TK7 "
                   "UMID=0,0 |"});
  {
    // Cut inside the data chunk's head: 16 KiB of JUNK first, so that the
    // chunks come in past the first read. Without a data chunk the audio
    // is what follows the last chunk (here the 6 bytes of the cut head),
    // and told.
    const std::string whole = RiffBuilder().chunk("JUNK", std::string(16384, '\0')).chunk("fmt ", fmt)
                                  .chunk("iXML", ixml).chunk("data", audio).bytes();
    const std::size_t data_at = whole.find("data" + le32(static_cast<uint32_t>(audio.size())));
    cases.push_back({"cut inside the data chunk's head", whole.substr(0, data_at + 6),
                     "FORMAT=1 CHANNELS=2 RATE=48000 BITS=24 LENGTH=1 DATAOFFSET=16612 TIMESTAMP=0 HASIXML=1 "
                     "SCENE= TAKE= TAPE=D3 TRACKNAMES=Boom~Lav~ DESCRIPTOR= TAKEID= UMID=0,0 "
                     "| Audio size error in data Chunk in file /mem/x.wav"});
  }
  {
    // Cut inside the iXML behind the audio: what is there of it is read,
    // up to the last track name's first letter, its line feeds kept (the
    // text is not there whole); and cut inside the iXML's
    // own head, which ends the walk before it.
    const std::string whole = RiffBuilder().chunk("fmt ", fmt).chunk("bext", bext).chunk("data", audio)
                                  .chunk("iXML", ixml).bytes();
    const std::size_t ixml_at = whole.find("iXML");
    cases.push_back({"cut inside the iXML", whole.substr(0, whole.find("<NAME>Lav") + 7),
                     "FORMAT=1 CHANNELS=2 RATE=48000 BITS=24 LENGTH=4000 DATAOFFSET=684 TIMESTAMP=2880000 HASIXML=1 "
                     "SCENE=21 TAKE=4 TAPE=D3 TRACKNAMES=Bo\nom~L~ DESCRIPTOR=A=PCM,F=48000,W=24,M=stereo TAKEID= "
                     "UMID=0,0 |"});
    cases.push_back({"cut inside the iXML's head", whole.substr(0, ixml_at + 5),
                     "FORMAT=1 CHANNELS=2 RATE=48000 BITS=24 LENGTH=4000 DATAOFFSET=684 TIMESTAMP=2880000 HASIXML=0 "
                     "SCENE=21 TAKE=4 TAPE= TRACKNAMES= DESCRIPTOR=A=PCM,F=48000,W=24,M=stereo TAKEID= UMID=0,0 |"});
  }
  const auto fields_and_messages = [](const audioliste& r) {
    std::string out = wav_fields(r) + " |";
    for (const std::string& m : LOGMESSAGES) out += (out.back() == '|' ? " " : " | ") + m;
    return out;
  };
  TempDir d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.bytes.size(), 16384u);  // longer than a file read whole
    LOGMESSAGES.clear();
    EXPECT_EQ(fields_and_messages(read_bytes(c.bytes)), c.want);
    LOGMESSAGES.clear();
    const std::string path = d.file("x.wav");
    write_file(path, c.bytes);
    std::string from_disk = fields_and_messages(read_disk(path));
    for (std::size_t at; (at = from_disk.find(path)) != std::string::npos;) from_disk.replace(at, path.size(), "/mem/x.wav");
    EXPECT_EQ(from_disk, c.want);
    LOGMESSAGES.clear();
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FurthestReadSource src(c.bytes.data(), c.bytes.size());
    audioliste rec;
    READ_FILE_PROPERTIES_FROM(src, "/mem/x.wav", rec);
    EXPECT_LE(src.furthest, c.bytes.size());
    EXPECT_EQ(fields_and_messages(rec), c.want);
  }
}

// An interrupted recording: RIFF and data sizes 0 (or the RIFF size past
// the end). The bext before the audio is read, the length comes from the
// real size.
TEST_F(MediaHeader, InterruptedRecordingKeepsItsTimeStamp) {
  BextFields b;
  b.description = "sSCENE=9\r\n";
  b.time_reference = 48000 * 3600;
  RiffBuilder rb;
  rb.chunk("bext", bext_body(b)).chunk("fmt ", fmt_body(1, 2, 48000, 24)).lying_chunk("data", 0, stereo24(100));
  for (const uint32_t outer : {0u, 0x7FFFFFF0u}) {
    SCOPED_TRACE(outer);
    LOGMESSAGES.clear();
    const std::string bytes = rb.bytes_with_size(outer);
    const audioliste r = read_bytes(bytes);
    EXPECT_EQ(r.TIMESTAMP, 48000 * 3600);
    EXPECT_EQ(r.meta().SCENE, "9");
    EXPECT_EQ(r.LENGTH, 100);
    EXPECT_EQ(r.FILESIZE, static_cast<int64_t>(bytes.size()));
    EXPECT_TRUE(has_message("Audio size error in data Chunk in file /mem/x.wav"));
  }
}

// Sizes that lie: every one ends in a partial record, never a read past the
// file, a huge allocation or a loop.
struct HostileCase {
  const char* name;
  std::function<std::string()> bytes;
  int64_t length;
  bool data_past_end = false;  // told as a data chunk past the file's end
};

TEST_F(MediaHeader, HostileSizesEndInAPartialRecord) {
  const HostileCase cases[] = {
        HostileCase{"data_past_the_end",
                    [] {
                      return RiffBuilder().chunk("fmt ", fmt_body(1, 1, 48000, 16)).lying_chunk("data", 0xFFFFFFF0u, std::string(200, '\0')).bytes();
                    },
                    100, true},
        HostileCase{"ixml_past_the_end",
                    [] {
                      return RiffBuilder().chunk("fmt ", fmt_body(1, 1, 48000, 16)).chunk("data", std::string(20, '\0'))
                          .lying_chunk("iXML", 0xFFFFFFFFu, "<?xml?><BWFXML><SCENE>1").bytes();
                    },
                    10},
        HostileCase{"bext_cut_short",
                    [] {
                      return RiffBuilder().chunk("fmt ", fmt_body(1, 1, 48000, 16)).chunk("data", std::string(20, '\0'))
                          .lying_chunk("bext", 602, "sSCENE=1\n").bytes();
                    },
                    10},
        HostileCase{"fmt_cut_short",
                    [] { return RiffBuilder().lying_chunk("fmt ", 16, std::string(6, '\1')).bytes(); }, 0},
        HostileCase{"no_fmt",
                    [] { return RiffBuilder().chunk("data", std::string(20, '\0')).bytes(); }, 0},
        HostileCase{"ds64_cut_short", [] { return std::string("RF64\xff\xff\xff\xffWAVEds64\x1c\0\0\0", 20); }, 0},
        HostileCase{"rf64_huge_data",
                    [] {
                      RiffBuilder rb("RF64", "WAVE");
                      rb.chunk("ds64", le64(0xFFFFFFFFFFFFull) + le64(0xFFFFFFFFFFFFull) + le64(0) + le32(0));
                      rb.chunk("fmt ", fmt_body(1, 1, 48000, 16)).lying_chunk("data", 0xFFFFFFFFu, std::string(64, '\0'));
                      return rb.bytes_with_size(0xFFFFFFFFu);
                    },
                    32, true},
        HostileCase{"label_past_the_end",
                    [] {
                      return RiffBuilder().chunk("fmt ", fmt_body(1, 1, 48000, 16)).chunk("data", std::string(20, '\0'))
                          .lying_chunk("LIST", 0x7FFFFFFFu, "adtllabl\xff\xff\xff\x7f" "1234take").bytes();
                    },
                    10}};
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const audioliste r = read_bytes(c.bytes());
    EXPECT_EQ(r.OFFLINE, 0);
    EXPECT_EQ(r.LENGTH, c.length);
    EXPECT_EQ(has_message("Audio size error: data Chunk runs past the end of file /mem/x.wav"), c.data_past_end);
    LOGMESSAGES.clear();
  }
}

TEST_F(MediaHeader, ValuesOutsideTheFormatMakeABadHeaderNotAWrappedRecord) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* path;
    int channels, rate;
    int64_t length;
    const char* message;  // nullptr: none beginning "Bad file format! Rate"
  };
  auto aiff = [](uint16_t channels, uint32_t frames, const std::string& rate80) {
    return RiffBuilder("FORM", "AIFF")
        .chunk("COMM", be16(channels) + be32(frames) + be16(16) + rate80)
        .chunk("SSND", be32(0) + be32(0) + std::string(400, '\0'))
        .bytes();
  };
  const std::string nan80("\x7f\xff\xc0\0\0\0\0\0\0\0", 10);
  const std::string rate48k = comm_body(1, 1, 16, 48000).substr(8, 10);
  std::string negative80 = rate48k;
  negative80[0] = static_cast<char>(negative80[0] | 0x80);
  const Case cases[] = {
      {"rate 0xFFFFFFFF", RiffBuilder().chunk("fmt ", fmt_body(1, 1, 0xFFFFFFFFu, 16)).chunk("data", std::string(20, '\0')).bytes(),
       "/mem/x.wav", 0, 0, 0, "Bad file format! Rate 4294967295, channels 1: "},
      {"rate 0", RiffBuilder().chunk("fmt ", fmt_body(1, 1, 0, 16)).chunk("data", std::string(20, '\0')).bytes(),
       "/mem/x.wav", 0, 0, 0, "Bad file format! Rate 0, channels 1: "},
      {"channels 0", RiffBuilder().chunk("fmt ", fmt_body(1, 0, 48000, 16)).chunk("data", std::string(20, '\0')).bytes(),
       "/mem/x.wav", 0, 0, 0, "Bad file format! Rate 48000, channels 0: "},
      // More channels than a record holds: kept at 255 and told.
      {"channels 256", RiffBuilder().chunk("fmt ", fmt_body(1, 256, 48000, 16)).chunk("data", std::string(512, '\0')).bytes(),
       "/mem/x.wav", 255, 48000, 1, "More than 255 channels (256) in "},
      {"channels 65535", RiffBuilder().chunk("fmt ", fmt_body(1, 65535, 48000, 16)).chunk("data", std::string(512, '\0')).bytes(),
       "/mem/x.wav", 255, 48000, 0, "More than 255 channels (65535) in "},
      // 100 frames of 300 channels at 16 bits: the 400 bytes of samples
      // hold no whole frame (never the byte count).
      {"AIFF channels 300", aiff(300, 100, rate48k), "/mem/a.aif", 255, 48000, 0, "More than 255 channels (300) in "},
      {"AIFF rate NaN", aiff(1, 100, nan80), "/mem/a.aif", 0, 0, 0, "Bad file format! Rate 0, channels 1: "},
      {"AIFF rate negative", aiff(1, 100, negative80), "/mem/a.aif", 0, 0, 0, "Bad file format! Rate 0, channels 1: "},
      {"AIFF channels 0", aiff(0, 100, rate48k), "/mem/a.aif", 0, 0, 0, "Bad file format! Rate 48000, channels 0: "},
      {"AIFF frames 0", aiff(1, 0, rate48k), "/mem/a.aif", 1, 48000, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LOGMESSAGES.clear();
    const audioliste r = read_bytes(c.bytes, c.path);
    EXPECT_EQ(r.OFFLINE, 0);
    EXPECT_EQ(r.CHANNELS, c.channels);
    EXPECT_EQ(r.RATE, c.rate);
    EXPECT_EQ(r.LENGTH, c.length);
    if (c.message) {
      EXPECT_TRUE(has_message(std::string(c.message) + c.path));
    }
    if (!c.message || std::string(c.message).rfind("Bad file format!", 0) != 0) {
      EXPECT_FALSE(has_message("Bad file format! Rate"));
    }
  }
}

// A header without a rate, channels or bits, and an AIFF file without
// COMM, describe no samples: the file is no media file (as a WAV file
// without fmt), named once, counted with the other files and not as a WAV
// or AIFF file, with no size a step would hold it to. (Such files were
// WAV or AIFF files of rate, channels or bits 0, copied and converted.)
TEST_F(MediaHeader, HeadersWithoutRateChannelsOrBitsAreNoMedia) {
  const std::string rate48k = comm_body(1, 1, 16, 48000).substr(8, 10);
  const std::string rate0(10, '\0');
  auto aiff = [](uint16_t channels, uint16_t bits, const std::string& rate80) {
    return RiffBuilder("FORM", "AIFF")
        .chunk("COMM", be16(channels) + be32(100) + be16(bits) + rate80)
        .chunk("SSND", be32(0) + be32(0) + std::string(400, '\0'))
        .bytes();
  };
  auto wav = [](const char* form, uint16_t channels, uint32_t rate, uint16_t bits) {
    RiffBuilder b(form, "WAVE");
    if (std::string(form) == "RF64") b.chunk("ds64", le64(0) + le64(400) + le64(0) + le32(0));
    return b.chunk("fmt ", fmt_body(1, channels, rate, bits)).chunk("data", std::string(400, '\0')).bytes();
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"WAV rate 0", wav("RIFF", 1, 0, 16), "/mem/x.wav", "Bad file format! Rate 0, channels 1: "},
      {"WAV channels 0", wav("RIFF", 0, 48000, 16), "/mem/x.wav", "Bad file format! Rate 48000, channels 0: "},
      {"WAV bits 0", wav("RIFF", 2, 48000, 0), "/mem/x.wav", "Bad file format! Bits per sample 0: "},
      {"RF64 rate 0", wav("RF64", 1, 0, 24), "/mem/x.wav", "Bad file format! Rate 0, channels 1: "},
      {"RF64 bits 0", wav("RF64", 1, 48000, 0), "/mem/x.wav", "Bad file format! Bits per sample 0: "},
      {"AIFF rate 0", aiff(1, 16, rate0), "/mem/a.aif", "Bad file format! Rate 0, channels 1: "},
      {"AIFF channels 0", aiff(0, 16, rate48k), "/mem/a.aif", "Bad file format! Rate 48000, channels 0: "},
      {"AIFF bits 0", aiff(2, 0, rate48k), "/mem/a.aif", "Bad file format! Bits per sample 0: "},
      {"AIFF without COMM",
       RiffBuilder("FORM", "AIFF").chunk("SSND", be32(0) + be32(0) + std::string(400, '\0')).bytes(), "/mem/a.aif",
       "Bad file format! No COMM chunk found! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    const audioliste r = read_bytes(c.bytes, c.path);
    EXPECT_EQ(r.OFFLINE, 0);
    EXPECT_EQ(r.FORMAT, 9);
    EXPECT_EQ(r.FILESIZE, 0);
    EXPECT_EQ(r.CHANNELS, 0);
    EXPECT_EQ(r.MULTICHANNEL, 0);
    EXPECT_EQ(r.RATE, 0);
    EXPECT_EQ(r.BITS, 0);
    EXPECT_EQ(r.LENGTH, 0);
    EXPECT_EQ(WAV_FILE + AIF_FILE, 0);
    EXPECT_EQ(OTHERFORMATS, 1);
    EXPECT_EQ(std::count(LOGMESSAGES.begin(), LOGMESSAGES.end(), std::string(c.message) + c.path), 1);
  }
}

// A length is the frames the samples hold, never their bytes: an AIFF
// whose COMM gives more frames than its SSND holds has the frames the
// SSND holds (at the bytes its channels and bits take) and is told; a WAV
// whose block align is 0 counts frames of its channels and bits. (The
// AIFF had the SSND's byte count, 480,000 for 160,000 frames.)
TEST_F(MediaHeader, LengthsAreTheFramesTheSamplesHold) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* path;
    int64_t length;
    bool told;
  };
  auto aiff = [](const char* form, uint16_t channels, uint32_t frames, uint16_t bits, std::size_t bytes) {
    return RiffBuilder("FORM", form)
        .chunk("COMM", comm_body(channels, frames, bits, 48000))
        .chunk("SSND", be32(0) + be32(0) + std::string(bytes, '\0'))
        .bytes();
  };
  std::string align0 = fmt_body(1, 2, 48000, 24);
  align0[12] = align0[13] = '\0';
  const Case cases[] = {
      {"AIFF as COMM says", aiff("AIFF", 1, 160000, 24, 480000), "/mem/a.aif", 160000, false},
      {"AIFF COMM past the SSND", aiff("AIFF", 1, 500000, 24, 480000), "/mem/a.aif", 160000, true},
      {"AIFF COMM past the SSND, fewer than its bytes", aiff("AIFF", 1, 300000, 24, 480000), "/mem/a.aif", 160000,
       true},
      {"AIFF stereo COMM past the SSND", aiff("AIFF", 2, 300000, 16, 480000), "/mem/a.aif", 120000, true},
      {"AIFF SSND holding more than COMM", aiff("AIFF", 2, 1000, 16, 8000), "/mem/a.aif", 1000, false},
      {"WAV block align 0", RiffBuilder().chunk("fmt ", align0).chunk("data", std::string(6000, '\0')).bytes(),
       "/mem/x.wav", 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LOGMESSAGES.clear();
    const audioliste r = read_bytes(c.bytes, c.path);
    EXPECT_NE(r.FORMAT, 9);
    EXPECT_EQ(r.LENGTH, c.length);
    EXPECT_EQ(has_message("Audio size error: COMM gives more frames than the SSND Chunk holds in file /mem/a.aif"),
              c.told);
  }
}

// The load measures every file it reads on a drive: its device, inode,
// size and time of the last write as fstat gives them on the descriptor it
// read; a file that is no file on a drive has none.
TEST_F(MediaHeader, TheLoadStampsTheFileItRead) {
  TempDir dir;
  ASSERT_TRUE(sox({"-n", "-r", "48000", "-c", "1", "-b", "16", dir.file("a.wav"), "trim", "0s", "100s"}))
      << "sox is needed";
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("a.wav").c_str(), &st), 0);
  const audioliste r = read_disk(dir.file("a.wav"));
  EXPECT_EQ(r.STAMP.device, static_cast<uint64_t>(st.st_dev));
  EXPECT_EQ(r.STAMP.inode, static_cast<uint64_t>(st.st_ino));
  EXPECT_EQ(r.STAMP.bytes, st.st_size);
  EXPECT_EQ(r.STAMP.changed, int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec);
  const audioliste m = read_bytes(read_file(dir.file("a.wav")));
  EXPECT_EQ(m.STAMP, FileStamp{});
  const audioliste gone = read_disk(dir.file("none.wav"));
  EXPECT_EQ(gone.STAMP, FileStamp{});
}

TEST_F(MediaHeader, Rf64WithoutDs64IsToldSo) {
  RiffBuilder rb("RF64", "WAVE");
  rb.chunk("fmt ", fmt_body(1, 1, 48000, 16)).chunk("data", std::string(20, '\0'));
  read_bytes(rb.bytes());
  EXPECT_TRUE(has_message("RF64 Format without ds64 chunk in /mem/x.wav"));
  EXPECT_FALSE(has_message("Bad file format! No FMT chunk found!"));
}

TEST_F(MediaHeader, TimeStampsPastTheSessionLimitAreClampedAndTold) {
  constexpr int64_t kLimit = int64_t{1} << 60;
  struct Case {
    const char* name;
    std::string bytes;
    const char* path;
    int64_t expected;
  };
  auto bwf = [](uint64_t stamp, bool aiff) {
    BextFields b;
    b.time_reference = stamp;
    b.big_endian_time = aiff;
    if (aiff)
      return RiffBuilder("FORM", "AIFF")
          .chunk("COMM", comm_body(1, 10, 16, 48000))
          .chunk("SSND", be32(0) + be32(0) + std::string(20, '\0'))
          .chunk("APPL", "bext" + bext_body(b))
          .bytes();
    return RiffBuilder().chunk("fmt ", fmt_body(1, 1, 48000, 16)).chunk("bext", bext_body(b)).chunk("data", "\0\0").bytes();
  };
  const std::string ixml = RiffBuilder()
                               .chunk("fmt ", fmt_body(1, 1, 48000, 16))
                               .chunk("iXML",
                                      "<?xml version=\"1.0\"?>\n<BWFXML><BEXT><BWF_TIME_REFERENCE_LOW>"
                                      "18446744073709551615</BWF_TIME_REFERENCE_LOW></BEXT></BWFXML>\n")
                               .chunk("data", "\0\0")
                               .bytes();
  const Case cases[] = {
      {"bext 2^63", bwf(uint64_t{1} << 63, false), "/mem/x.wav", kLimit},
      {"bext 2^64-1", bwf(UINT64_MAX, false), "/mem/x.wav", kLimit},
      {"bext at the limit", bwf(uint64_t{1} << 60, false), "/mem/x.wav", kLimit},
      {"AIFF bext 2^64-1", bwf(UINT64_MAX, true), "/mem/a.aif", kLimit},
      {"iXML 2^64-1", ixml, "/mem/x.wav", kLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LOGMESSAGES.clear();
    const audioliste r = read_bytes(c.bytes, c.path);
    EXPECT_EQ(r.TIMESTAMP, c.expected);
    EXPECT_EQ(has_message(std::string("time stamp out of range in ") + c.path), c.expected == kLimit && std::string(c.name) != "bext at the limit");
  }
}

TEST_F(MediaHeader, OddChunksAreFollowedByTheirPadByte) {
  const std::string bytes = RiffBuilder()
                                .chunk("JUNK", std::string(3, 'j'))
                                .chunk("fmt ", fmt_body(1, 1, 48000, 16))
                                .chunk("umid", std::string(8, '\0') + le32(0x11223344) + le32(0x55667788) + "x")
                                .chunk("data", std::string(20, '\0'))
                                .bytes();
  const audioliste r = read_bytes(bytes);
  EXPECT_EQ(r.RATE, 48000);
  EXPECT_EQ(r.LENGTH, 10);
  EXPECT_EQ(r.meta().UMID1, 0x11223344u);
  EXPECT_EQ(r.meta().UMID2, 0x55667788u);
}

// The record keeps the form the sub-format names, and the line says it:
// PCM and float by their names, a compressed form (0x92, AC-3 through
// S/PDIF) as one the program does not know; an extensible header without
// its sub-format stands for PCM. (0x92 was PCM in the record and the line.)
TEST_F(MediaHeader, ExtensibleTagTakesTheSubFormat) {
  struct {
    uint16_t sub;
    bool has_sub;
    int expected;
    const char* line;
  } cases[] = {{1, true, 1, "extensible PCM"},
               {3, true, 3, "extensible IEEE float"},
               {0x92, true, 0x92, "extensible unknown"},
               {0, false, 1, "extensible unknown"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sub);
    LOGMESSAGES.clear();
    const std::string fmt =
        fmt_body(0xFFFE, 2, 48000, 32) +
        (c.has_sub ? le16(22) + le16(32) + le32(3) + le16(c.sub) +
                         std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14)
                   : std::string());
    const audioliste r = read_bytes(RiffBuilder().chunk("fmt ", fmt).chunk("data", std::string(16, '\0')).bytes());
    EXPECT_EQ(r.FORMATTAG, c.expected);
    EXPECT_TRUE(has_message(std::string(c.line) + " Format. It is 65534 in file /mem/x.wav"));
  }
}

// ---- bext ------------------------------------------------------------------------

struct DescriptionCase {
  const char* name;
  const char* description;
  const char* scene;
  const char* take;
  const char* note;
  const char* tracknames;
};

TEST_F(MediaHeader, DescriptionLinesGoToTheirFields) {
  const DescriptionCase cases[] = {DescriptionCase{"crlf", "sSCENE=12\r\nsTAKE=3\r\n", "12", "3", "_", ""},
                      DescriptionCase{"no_last_line_end", "sSCENE=12\r\nsTAKE=3", "12", "", "3_", ""},
                      DescriptionCase{"track_names", "sTRK1=Boom\r\nsTRK2=Lav\r\n", "", "", "Lav__", "Boom~"},
                      DescriptionCase{"lf_only_keeps_last_character", "sSCENE=12\nsTAKE=3\n", "12", "3", "_", ""},
                      DescriptionCase{"first_scene_wins", "sSCENE=1\r\nsSCENE=2\r\n", "1", "", "2__", ""},
                      DescriptionCase{"plain_text", "just a note", "", "", "just a note_", ""}};
  for (const DescriptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const audioliste r = read_description(c.description);
    EXPECT_EQ(r.meta().SCENE, c.scene);
    EXPECT_EQ(r.meta().TAKE, c.take);
    EXPECT_EQ(r.meta().NOTE, c.note);
    EXPECT_EQ(r.meta().TRACKNAMES, c.tracknames);
  }
}

// Every key of a description line to its field, in any case of its
// letters: the last UBITS holds, a field a line before set sends the line
// to the note, and a key that only begins like one is a note.
TEST_F(MediaHeader, EveryDescriptionKeyGoesToItsField) {
  const struct {
    const char* description;
    const char* fields;  // UBITS|SCENE|TAKE|TAPE|TAG|SPEED|TRACKNAMES|NOTE
  } cases[] = {
      {"sUBITS=01\r\nsUBITS=02\r\n", "02|||||||_"},
      {"sSUBITS=AA\r\n", "AA|||||||_"},
      {"sTAG=t1\r\nsEVENT=e\r\nsFILENAME=f\r\n", "||||t1|||e_f__"},
      {"sFILENAME=f\r\n", "||||f|||_"},
      {"sEVENT=e\r\n", "||||e|||_"},
      {"sFRAMERATE=25\r\nsSPEED=24\r\n", "|||||25||24__"},
      {"sSPEED=24\r\n", "|||||24||_"},
      {"sCHNL=Mix\r\nsTRK=X\r\n", "||||||Mix~|X__"},
      {"stape=T1\r\nsTake=2\r\nsscene=5\r\n", "|5|2|T1||||_"},
      {"sTRACK=x\r\nsTAGS=y\r\nsTRK9=z\r\n", "||||||z~|x_y__"},
      {"s=v\r\nsSCENE=1\r\n", "|||||||v_"},
      {"sSCENE\r\nsTAKE=1\r\n", "|||||||sSCENE_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    const audioliste r = read_description(c.description);
    const audio_meta& m = r.meta();
    EXPECT_EQ(m.UBITS + "|" + m.SCENE + "|" + m.TAKE + "|" + m.TAPE + "|" + m.TAG + "|" + m.SPEED + "|" +
                  m.TRACKNAMES + "|" + m.NOTE,
              c.fields);
  }
}

TEST_F(MediaHeader, TimeReferenceIsSixtyFourBitsAndConverted) {
  struct {
    uint64_t stamp;
    int session;
    int64_t expected;
  } cases[] = {
      {172800000, 96000, 345600000},
      {172800000, 0, 172800000},
      {(uint64_t{1} << 32) + 7, 48000, (int64_t{1} << 32) + 7},
      {3, 44100, 3},  // 3 * 44100 / 48000 = 2.76 -> 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamp);
    SAMPLERATE = c.session;
    BextFields b;
    b.time_reference = c.stamp;
    const audioliste r = read_bytes(RiffBuilder().chunk("fmt ", fmt_body(1, 1, 48000, 16)).chunk("bext", bext_body(b)).chunk("data", "\0\0").bytes());
    EXPECT_EQ(r.TIMESTAMP, c.expected);
  }
}

TEST_F(MediaHeader, BextFixedFieldsAreCleaned) {
  BextFields b;
  b.originator = "  Rec/ord:er\n1";
  b.time = "bad time";
  b.history = "  A=PCM,F=48000\tW=24\r\nnext";
  const audioliste r = read_bytes(RiffBuilder().chunk("fmt ", fmt_body(1, 1, 48000, 16)).chunk("bext", bext_body(b)).chunk("data", "\0\0").bytes());
  EXPECT_EQ(r.meta().ORIGINATOR, "Recorder'1");
  EXPECT_EQ(r.meta().BWFTIME, "BAD TIME");
  EXPECT_EQ(r.meta().DESCRIPTOR, "A=PCM,F=48000");
}

// ---- iXML, label ----------------------------------------------------------------------

const char* kIxml =
    "<?xml version=\"1.0\"?>\n<BWFXML>\n<IXML_VERSION>1.5</IXML_VERSION>\n<SCENE>44A</SCENE>\n"
    "<TAKE>2</TAKE>\n<NOTE>wind</NOTE>\n<SPEED><MASTER_SPEED>25/1</MASTER_SPEED>\n"
    "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>999</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO></SPEED>\n"
    "<HISTORY><ORIGINAL_FILENAME>orig.wav</ORIGINAL_FILENAME></HISTORY>\n"
    "<TRACK_LIST><TRACK><NAME>Boom</NAME></TRACK><TRACK><NAME>Lav</NAME></TRACK></TRACK_LIST>\n"
    "<BEXT><BWF_ORIGINATOR>Mixer</BWF_ORIGINATOR><BWF_ORIGINATOR_REFERENCE>XREF</BWF_ORIGINATOR_REFERENCE>"
    "<BWF_TIME_REFERENCE_LOW>96000</BWF_TIME_REFERENCE_LOW></BEXT>\n</BWFXML>\n";

TEST_F(MediaHeader, IxmlBeforeBextTakesTheTimeOnce) {
  BextFields b;
  b.time_reference = 5;
  b.description = "sTRK1=X\r\n";
  const std::string bytes = RiffBuilder()
                                .chunk("fmt ", fmt_body(1, 2, 48000, 16))
                                .chunk("iXML", kIxml)
                                .chunk("bext", bext_body(b))
                                .chunk("data", std::string(8, '\0'))
                                .chunk("LIST", "adtllabl" + le32(9) + le32(1) + "tk12\0" + std::string(1, '\0'))
                                .bytes();
  const audioliste r = read_bytes(bytes);
  EXPECT_EQ(r.HASIXML, 1);
  EXPECT_EQ(r.meta().SCENE, "44A");
  EXPECT_EQ(r.meta().TAKE, "2");
  EXPECT_EQ(r.meta().SPEED, "25/1");
  EXPECT_EQ(r.meta().TAG, "orig.wav");
  EXPECT_EQ(r.meta().IXMLREFERENCE, "XREF");
  EXPECT_EQ(r.TIMESTAMP, 96000);
  EXPECT_EQ(BWF_FILE, 1);
  // The bext's own track name gives way to the iXML track list.
  EXPECT_EQ(r.meta().TRACKNAMES, "Boom~Lav~");
  EXPECT_EQ(r.meta().TAKEID, "TK12");
}

TEST_F(MediaHeader, IxmlWithoutEndOrTimeLeavesTheStampToBext) {
  BextFields b;
  b.time_reference = 4800;
  const std::string bytes = RiffBuilder()
                                .chunk("fmt ", fmt_body(1, 1, 48000, 16))
                                .chunk("iXML", "<?xml?><BWFXML><SCENE>7</SCENE><TAKE>1")
                                .chunk("bext", bext_body(b))
                                .chunk("data", std::string(8, '\0'))
                                .bytes();
  const audioliste r = read_bytes(bytes);
  EXPECT_EQ(r.meta().SCENE, "7");
  EXPECT_EQ(r.meta().TAKE, "1");
  EXPECT_EQ(r.TIMESTAMP, 4800);
  EXPECT_EQ(BWF_FILE, 1);
}

// ---- AIFF ------------------------------------------------------------------------------

TEST_F(MediaHeader, AiffRateBytes) {
  struct {
    const char* bytes;
    int rate;
  } cases[] = {
      {"\x40\x0E\xAC\x44\0\0\0\0\0\0", 44100},
      {"\x40\x0F\xBB\x80\0\0\0\0\0\0", 96000},
      {"\x40\x0D\xAC\x44\0\0\0\0\0\0", 22050},
      {"\x40\x0F\xAC\x11\x40\0\0\0\0\0", 88098},  // 88098.5, to even
      {"\x40\x0F\xAC\x17\x80\0\0\0\0\0", 88111},
      {"\xC0\x0E\xAC\x44\0\0\0\0\0\0", 0},        // negative
      {"\x7F\xFF\x80\0\0\0\0\0\0\0", 0},          // infinite
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    const std::string comm = be16(2) + be32(1000) + be16(16) + std::string(c.bytes, 10);
    const audioliste r = read_bytes(RiffBuilder("FORM", "AIFF").chunk("COMM", comm).bytes(), "/mem/a.aif");
    EXPECT_EQ(r.RATE, c.rate);
  }
}

TEST_F(MediaHeader, AiffLengthAndApplBext) {
  BextFields b;
  b.description = "sSCENE=4\nsTAKE=2\nsTRK1=Boom\nsTRK2=Lav\n";
  b.originator = "rec";
  b.reference = "ref9";
  b.time_reference = (uint64_t{2} << 32) | 7;
  b.big_endian_time = true;
  SAMPLERATE = 44100;
  const std::string bytes = RiffBuilder("FORM", "AIFF")
                                .chunk("NAME", "odd")
                                .chunk("COMM", comm_body(2, 1000, 16, 44100))
                                .chunk("SSND", be32(0) + be32(0) + std::string(4000, '\0'))
                                .chunk("APPL", "bext" + bext_body(b))
                                .bytes();
  const audioliste r = read_bytes(bytes, "/mem/a.aif");
  EXPECT_EQ(r.FORMAT, 2);
  EXPECT_EQ(r.LENGTH, 1000);
  EXPECT_EQ(r.meta().SCENE, "4");
  EXPECT_EQ(r.meta().TAKE, "2");
  EXPECT_EQ(r.meta().TRACKNAMES, "Boom~Lav~");
  EXPECT_EQ(r.meta().ORIGINATOR, "REC");
  EXPECT_EQ(r.meta().ORIGINATORREF, "REF9");
  EXPECT_EQ(r.TIMESTAMP, (int64_t{2} << 32) | 7);
  EXPECT_EQ(BAF_FILE, 1);
  EXPECT_EQ(AIF_FILE, 1);
}

TEST_F(MediaHeader, QuickTimeWithoutFtypEndsAsAnotherFile) {
  const audioliste r = read_bytes(le32(0x10000000) + "moov" + std::string(30, '\0'), "/mem/v.mov");
  EXPECT_EQ(r.FORMAT, 9);
  EXPECT_EQ(r.FILESIZE, 0);
  EXPECT_EQ(OTHERFORMATS, 1);
}

}  // namespace

// While a load holds the folder memo, a folder found missing is not asked
// again for its other files; a folder that is there still has each of its
// files opened, and the memo goes with its scope.
// ---- read-ahead -------------------------------------------------------------

// Every field of a record a header read writes, with the messages it left.
std::string header_fields(const audioliste& r) {
  const audio_meta& m = r.meta();
  std::string s = "OFFLINE=" + std::to_string(r.OFFLINE) + " FORMAT=" + std::to_string(r.FORMAT) +
                  " CHANNELS=" + std::to_string(r.CHANNELS) + " RATE=" + std::to_string(r.RATE) +
                  " BITS=" + std::to_string(r.BITS) + " LENGTH=" + std::to_string(r.LENGTH) +
                  " DATAOFFSET=" + std::to_string(r.DATAOFFSET) + " FILESIZE=" + std::to_string(r.FILESIZE) +
                  " STAMP=" + std::to_string(r.STAMP.device) + "," + std::to_string(r.STAMP.inode) + "," +
                  std::to_string(r.STAMP.bytes) + "," + std::to_string(r.STAMP.changed) +
                  " TIMESTAMP=" + std::to_string(r.TIMESTAMP) + " HASIXML=" + std::to_string(r.HASIXML) +
                  " SCENE=" + m.SCENE + " TAKE=" + m.TAKE + " NOTE=" + m.NOTE + " DESCRIPTOR=" + m.DESCRIPTOR +
                  " ORIGINATOR=" + m.ORIGINATOR + " TRACKNAMES=" + m.TRACKNAMES + " CODE=" + std::to_string(CODE);
  for (const std::string& msg : LOGMESSAGES) s += " | " + msg;
  LOGMESSAGES.clear();
  return s;
}

// A folder of files as a metadata viewer or a source table finds them: WAV
// and AIFF files from sox, a broadcast-wave file whose iXML runs far past
// the first read, short and empty files, a folder, a FIFO, files that are
// not there, two in a folder that is not there, and one file named twice.
struct AheadFolder {
  TempDir d;
  std::vector<std::string> paths;
  bool made = false;
  AheadFolder() {
    const std::string mono = d.file("mono.wav"), aif = d.file("six.aif");
    if (!sox({"-n", "-b", "24", "-r", "48000", "-c", "1", mono, "synth", "0.2", "sine", "440"}) ||
        !sox({"-n", "-b", "16", "-r", "44100", "-c", "6", aif, "synth", "0.1", "sine", "440"}))
      return;
    BextFields b;
    b.description = "sSCENE=12\r\nsTAKE=3\r\n";
    b.originator = "Recorder";
    b.time_reference = 48000 * 3600;
    b.history = "A=PCM,F=48000\r\n";
    const std::string ixml = "<?xml version=\"1.0\"?><BWFXML><NOTE>" + std::string(40000, 'n') +
                             "</NOTE><TAKE>7</TAKE><TRACK_LIST><TRACK><NAME>Boom</NAME></TRACK></TRACK_LIST></BWFXML>";
    write_file(d.file("long.wav"), RiffBuilder()
                                       .chunk("fmt ", fmt_body(1, 2, 48000, 24))
                                       .chunk("bext", bext_body(b))
                                       .chunk("iXML", ixml)
                                       .chunk("data", std::string(6 * 3000, '\x11'))
                                       .bytes());
    write_file(d.file("short.wav"), RiffBuilder().chunk("fmt ", fmt_body(1, 1, 48000, 16)).chunk("data", "ab").bytes());
    write_file(d.file("empty.wav"), "");
    write_file(d.file("tiny.wav"), "RIFF");
    if (mkdir(d.file("dir.wav").c_str(), 0700) != 0 || mkfifo(d.file("fifo.wav").c_str(), 0600) != 0) return;
    paths = {mono, d.file("long.wav"), d.file("none.wav"), aif, d.file("gone") + "/x.wav", d.file("gone") + "/y.wav",
             d.file("short.wav"), d.file("dir.wav"), d.file("fifo.wav"), d.file("empty.wav"), mono,
             d.file("tiny.wav"), "", d.file("long.wav")};
    made = true;
  }
};

// Headers read from a read-ahead are the headers read file by file: every
// field, the stamps, the close's result and the messages, with the folder
// memo and without, in batches that split the list anywhere, and when the
// files are opened in another order than the list's.
TEST_F(MediaHeader, HeadersReadAheadAreTheHeadersReadOneByOne) {
  AheadFolder f;
  if (!f.made) GTEST_SKIP() << "sox, a folder or a FIFO could not be made";
  const auto read_all = [&](bool memo, std::size_t batch, bool reversed) {
    std::optional<MediaFolderMemo> folders;
    if (memo) folders.emplace();
    std::optional<MediaReadAhead> ahead;
    if (batch != 0) ahead.emplace();
    std::vector<std::string> out(f.paths.size());
    const std::size_t n = f.paths.size();
    for (std::size_t from = 0; from < n; from += batch == 0 ? n : batch) {
      const std::size_t to = batch == 0 ? n : std::min(n, from + batch);
      if (ahead) ahead->fetch(f.paths.data() + from, f.paths.data() + to);
      for (std::size_t k = 0; k < to - from; ++k) {
        const std::size_t i = reversed ? to - 1 - k : from + k;
        audioliste r;
        READ_FILE_PROPERTIES(f.paths[i], r);
        out[i] = f.paths[i] + ": " + header_fields(r);
      }
    }
    return out;
  };
  for (const bool memo : {false, true}) {
    const std::vector<std::string> want = read_all(memo, 0, false);
    ASSERT_NE(want[1].find("TAKE=7"), std::string::npos) << want[1];
    ASSERT_NE(want[1].find("SCENE=12"), std::string::npos) << want[1];
    for (const std::size_t batch : {std::size_t{1}, std::size_t{3}, std::size_t{5}, MediaReadAhead::kBatch})
      for (const bool reversed : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "memo " << memo << " batch " << batch << " reversed " << reversed);
        const std::vector<std::string> got = read_all(memo, batch, reversed);
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]);
      }
  }
}

// A file put under its name after it was read ahead is not read past the
// bytes read then: a read there fails, as the file stamped is gone. A file
// left as it was is read there from itself.
TEST_F(MediaHeader, AFileReplacedAfterItsReadAheadIsNotReadPastItsFirstBytes) {
  AheadFolder f;
  if (!f.made) GTEST_SKIP() << "sox, a folder or a FIFO could not be made";
  const std::string path = f.d.file("long.wav");
  const std::string kept = f.d.file("kept.wav");
  const std::string before = read_file(path);
  write_file(kept, before);
  const std::vector<std::string> list = {path, kept};
  MediaReadAhead ahead;
  ahead.fetch(list.data(), list.data() + list.size());
  const std::string other = f.d.file("other.wav");
  write_file(other, std::string(before.size(), 'x'));
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);

  for (const std::string& p : list) {
    SCOPED_TRACE(p);
    std::unique_ptr<MediaSource> src;
    ASSERT_EQ(media_files().open(p, src), OpenResult::Ok);
    ASSERT_EQ(src->size(), before.size());
    char head[16] = {};
    ASSERT_EQ(src->read_at(0, head, sizeof head), 16);
    EXPECT_EQ(std::string(head, sizeof head), before.substr(0, 16));
    char far[16] = {};
    const int64_t got = src->read_at(30000, far, sizeof far);
    if (p == path) {
      EXPECT_EQ(got, -1);
    } else {
      ASSERT_EQ(got, 16);
      EXPECT_EQ(std::string(far, sizeof far), before.substr(30000, 16));
    }
    EXPECT_EQ(src->close(), 0);
  }
}

TEST(MediaFolderMemo, MissingFolderIsAskedOncePerScope) {
  TempDir d;
  const std::string gone = d.file("gone") + "/";
  const std::string here = d.file("here") + "/";
  ASSERT_EQ(mkdir(here.c_str(), 0700), 0);
  auto open = [](const std::string& path) {
    std::unique_ptr<MediaSource> src;
    return media_files().open(path, src);
  };
  auto put = [](const std::string& path) { std::ofstream(path) << "RIFF"; };
  {
    MediaFolderMemo memo;
    EXPECT_EQ(open(gone + "a.wav"), OpenResult::Missing);
    ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
    put(gone + "b.wav");
    // The folder was missing when the load began: its files stay missing
    // for this load.
    EXPECT_EQ(open(gone + "b.wav"), OpenResult::Missing);

    EXPECT_EQ(open(here + "a.wav"), OpenResult::Missing);
    put(here + "a.wav");
    EXPECT_EQ(open(here + "a.wav"), OpenResult::Ok);
    // A file standing where a folder is named.
    EXPECT_EQ(open(here + "a.wav/x.wav"), OpenResult::Missing);
    {
      MediaFolderMemo inner;  // nested: the outer memo stays
      EXPECT_EQ(open(gone + "b.wav"), OpenResult::Missing);
    }
    EXPECT_EQ(open(gone + "b.wav"), OpenResult::Missing);
  }
  EXPECT_EQ(open(gone + "b.wav"), OpenResult::Ok);
}

// The header read takes its path where it is; a path held in a field the
// read itself writes (the volume fields, the metadata) reads as well as one
// held apart.
TEST_F(MediaHeader, PathHeldInTheRecordItself) {
  const std::string path = "/mem/held.wav";
  mem_.put(path, RiffBuilder().chunk("fmt ", fmt_body(1, 2, 48000, 24)).chunk("data", std::string(600, '\0')).bytes());
  set_media_files(&mem_);
  audioliste apart;
  READ_FILE_PROPERTIES(path, apart);
  ASSERT_EQ(apart.OFFLINE, 0);
  for (int where = 0; where < 3; ++where) {
    SCOPED_TRACE(where);
    audioliste r;
    r.set_meta().NOTE = "old";
    std::string& held = where == 0 ? r.PFAD : (where == 1 ? r.set_volume().LWNAME : r.set_meta().TAKE);
    held = path;
    READ_FILE_PROPERTIES(held, r);
    EXPECT_EQ(r.OFFLINE, 0);
    EXPECT_EQ(r.CHANNELS, apart.CHANNELS);
    EXPECT_EQ(r.BITS, apart.BITS);
    EXPECT_EQ(r.LENGTH, apart.LENGTH);
    EXPECT_EQ(r.FILESIZE, apart.FILESIZE);
  }
  set_media_files(nullptr);
}

// The iXML fields of a file whose iXML holds what recorders and other
// programs write besides the plain form: repeated tags (the last value
// stands, a later track list adds its names), entities, CDATA and comments
// (read as text: the reader knows no XML beyond tags), Latin-1 bytes,
// attributes and lower case (no match), values on both sides of 16 and 32
// bytes, tabs, NULs and line feeds, a tag cut at the end, empty values in
// the last bytes of the text, a chunk that runs
// past the end of the file and one past the first read.
TEST_F(MediaHeader, IxmlFieldsOfVariedTexts) {
  const auto ixml_fields = [](const audioliste& r) {
    const audio_meta& m = r.meta();
    return "SCENE=" + m.SCENE + " TAKE=" + m.TAKE + " TAPE=" + m.TAPE + " NOTE=" + m.NOTE + " SPEED=" + m.SPEED +
           " TAG=" + m.TAG + " DESCRIPTOR=" + m.DESCRIPTOR + " ORIGINATOR=" + m.ORIGINATOR +
           " IXMLREFERENCE=" + m.IXMLREFERENCE + " TRACKNAMES=" + m.TRACKNAMES +
           " TIMESTAMP=" + std::to_string(r.TIMESTAMP) + " HASIXML=" + std::to_string(r.HASIXML);
  };
  const auto none = [](const std::string& scene, const std::string& take, const std::string& tape,
                       const std::string& note, const std::string& names) {
    return "SCENE=" + scene + " TAKE=" + take + " TAPE=" + tape + " NOTE=" + note +
           " SPEED= TAG= DESCRIPTOR= ORIGINATOR= IXMLREFERENCE= TRACKNAMES=" + names + " TIMESTAMP=0 HASIXML=1";
  };
  std::string names;
  std::string names_want;
  for (int k : {3, 15, 16, 17, 31, 32, 33, 47, 48, 49}) {
    const std::string name = (k < 10 ? "n0" : "n") + std::to_string(k) + std::string(static_cast<std::size_t>(k - 3), 'x');
    names += "<TRACK><NAME>" + name + "</NAME></TRACK>";
    names_want += name + "~";
  }
  static constexpr char kLowBytes[] =
      "\t\0\n<?xml?>\n<BWFXML>\n<SC\tENE>a\tb\nc</SCENE>\n<NO\0TE>x\0y</NOTE>\n<TRACK_LIST><TRACK><NAME>L\nf</NAME>"
      "</TRACK></TRACK_LIST></BWFXML>\n";
  struct Case {
    const char* name;
    std::string ixml;
    std::string want;
    uint32_t declared = 0;  // a size past the end of the file, else 0
  };
  const std::vector<Case> cases = {
      {"repeated tags",
       "<?xml version=\"1.0\"?><BWFXML><SCENE>1</SCENE><SCENE>2</SCENE><TAKE>3</TAKE><NOTE>a</NOTE><NOTE>b</NOTE>"
       "<TAPE>T1</TAPE><TAPE></TAPE></BWFXML>",
       none("2", "3", "", "b", "")},
      {"track lists after each other, the version between them",
       "<?xml?><BWFXML><TRACK_LIST><TRACK><NAME>A</NAME></TRACK></TRACK_LIST><IXML_VERSION>2</IXML_VERSION>"
       "<TRACK_LIST><TRACK><NAME>B</NAME></TRACK><TRACK><NAME>C</NAME></TRACK></TRACK_LIST>"
       "<TRACK_LIST><TRACK><NAME>D</NAME></TRACK></TRACK_LIST></BWFXML>",
       none("", "", "", "", "A~B~C~D~")},
      {"CDATA and entities",
       "<?xml?><BWFXML><NOTE><![CDATA[x<y & z]]></NOTE><SCENE>s&amp;t&lt;&gt;&quot;&apos;&bogus;&am</SCENE>"
       "<TAKE>&</TAKE></BWFXML>",
       none("s&t<>\"'&bogus;&am", "&", "", "", "")},
      {"comments",
       "<?xml?><BWFXML><!-- <SCENE>no</SCENE> --><TAKE>7</TAKE><!--<TAPE>x</TAPE>--><NOTE>n</NOTE></BWFXML>",
       none("no", "7", "x", "n", "")},
      {"Latin-1",
       "<?xml?><BWFXML><SCENE>Sz\xe8ne</SCENE><NOTE>caf\xe9 \xfc</NOTE><TRACK_LIST><TRACK><NAME>Gr\xfcn</NAME>"
       "</TRACK></TRACK_LIST></BWFXML>",
       none("Sz\xe8ne", "", "", "caf\xe9 \xfc", "Gr\xfcn~")},
      {"the sections",
       "<?xml?><BWFXML><SPEED><MASTER_SPEED>25</MASTER_SPEED><TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>100"
       "</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO><TIMESTAMP_LIST><TIMESTAMP><TIMESTAMP_FUNCTION>ORIGINATION"
       "</TIMESTAMP_FUNCTION><TIMESTAMP_ID>T9</TIMESTAMP_ID></TIMESTAMP><TIMESTAMP><TIMESTAMP_FUNCTION>OTHER"
       "</TIMESTAMP_FUNCTION><TIMESTAMP_ID>T8</TIMESTAMP_ID></TIMESTAMP></TIMESTAMP_LIST></SPEED><BEXT>"
       "<BWF_DESCRIPTION>d</BWF_DESCRIPTION><BWF_ORIGINATOR>o</BWF_ORIGINATOR><BWF_ORIGINATOR_REFERENCE>r"
       "</BWF_ORIGINATOR_REFERENCE><BWF_TIME_REFERENCE_LOW>4800</BWF_TIME_REFERENCE_LOW></BEXT><HISTORY>"
       "<ORIGINAL_FILENAME>a.wav</ORIGINAL_FILENAME><PARENT_FILENAME>b.wav</PARENT_FILENAME></HISTORY>"
       "<SCENE>top</SCENE></BWFXML>",
       "SCENE=top TAKE= TAPE=T9 NOTE= SPEED=25 TAG=b.wav DESCRIPTOR=d ORIGINATOR=o IXMLREFERENCE=r TRACKNAMES= "
       "TIMESTAMP=4800 HASIXML=1"},
      {"attributes and lower case",
       "<?xml?><BWFXML><SCENE id=\"1\">x</SCENE><TAKE >y</TAKE><scene>z</scene><TAPE>ok</TAPE></BWFXML>",
       none("", "", "ok", "", "")},
      {"values about 16 and 32 bytes long",
       "<?xml?><BWFXML><TRACK_LIST>" + names + "</TRACK_LIST><NOTE>" + std::string(40, 'q') + "</NOTE></BWFXML>",
       none("", "", "", std::string(40, 'q'), names_want)},
      {"no BWFXML element",
       "<?xml?><X><SCENE>no</SCENE></X><BWFXM><TAKE>no</TAKE></BWFXM>", none("", "", "", "", "")},
      {"a tag cut at the end", "<?xml?><BWFXML><SCENE>1</SCENE><TAKE", none("1", "", "", "", "")},
      {"empty values near the end", "<?xml?><BWFXML><SCENE>s</SCENE><TAKE></TAKE><TAPE></TAPE>",
       none("s", "", "", "", "")},
      {"tabs, NULs and line feeds",
       std::string(kLowBytes, sizeof kLowBytes - 1),
       none("abc", "", "", "xy", "Lf~")},
      {"a tab only in the last bytes of a long text",
       "<?xml?><BWFXML><NOTE>" + std::string(61, 'q') + "</NOTE><TAKE>c\td",
       none("", "cd", "", std::string(61, 'q'), "")},
      {"unknown elements and a tag of the top inside a section",
       "<?xml?><BWFXML><USER><SCENE>u</SCENE></USER><LOCATION><LOCATION_NAME>n</LOCATION_NAME></LOCATION><SPEED>"
       "<SCENE>insp</SCENE></SPEED><SCENE>after</SCENE></BWFXML>",
       none("after", "", "", "", "")},
      {"a chunk past the end of the file",
       "<?xml?>\n<BWFXML>\n<SCENE>c\nut</SCENE>\n<TRACK_LIST><TRACK><NAME>Bo\nom</NAME></TRACK><TRACK><NAME>La",
       none("c\nut", "", "", "", "Bo\nom~La~"), 600},
      {"tags past the first read",
       "<?xml?><BWFXML><NOTE>" + std::string(20000, 'f') +
           "</NOTE><SCENE>far</SCENE><TRACK_LIST><TRACK><NAME>Z</NAME></TRACK></TRACK_LIST></BWFXML>",
       none("far", "", "", std::string(20000, 'f'), "Z~")},
  };
  const std::string fmt = fmt_body(1, 1, 48000, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RiffBuilder rb;
    rb.chunk("fmt ", fmt).chunk("data", std::string(100, '\x11'));
    if (c.declared != 0) rb.lying_chunk("iXML", c.declared, c.ixml);
    else rb.chunk("iXML", c.ixml);
    EXPECT_EQ(ixml_fields(read_bytes(rb.bytes())), c.want);
  }
}
