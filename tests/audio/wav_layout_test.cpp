// The bytes of the WAV/BWF files the audio steps write: header, the
// generated bext, the iXML document and its chunk, and the source walk.
#include "audio/wav_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/media_header.h"
#include "support/media_tools.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using namespace model;
using namespace audio;
using testing_support::RiffBuilder;
using testing_support::TempDir;

namespace {

// Fields in order: format 1, one channel, 48000 Hz, 144000 bytes a second (48000 × 3), block align
// 3, 24 bits. The 36 bytes are the 12-byte RIFF header and the 24-byte fmt chunk, and the RIFF
// size is written as given, 1234.
TEST(WavLayout, HeaderIsThirtySixBytesWithAPlainFmt) {
  FmtValues f{1, 1, 48000, 144000, 3, 24};
  const std::string h = FILE_HEADER(f, 1234);
  ASSERT_EQ(h.size(), 36u);
  EXPECT_EQ(h.substr(0, 4), "RIFF");
  EXPECT_EQ(GET32(h, 4), 1234u);
  EXPECT_EQ(h.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(GET32(h, 16), 16u);
  EXPECT_EQ(GET16(h, 20), 1);
  EXPECT_EQ(GET16(h, 22), 1);
  EXPECT_EQ(GET32(h, 24), 48000u);
  EXPECT_EQ(GET32(h, 28), 144000u);
  EXPECT_EQ(GET16(h, 32), 3);
  EXPECT_EQ(GET16(h, 34), 24);
}

// CHANNEL_NAME takes field k, counting from 1, of a list in which each name ends with "~". A field
// without its closing "~" (B in "A~B", "Mix") gives "", as do a k past the end and the empty first
// field of "~Lav~".
TEST(WavLayout, ChannelNamesFromTheTrackNames) {
  struct Case {
    const char* names;
    int k;
    const char* want;
  } cases[] = {{"Boom~Lav1~", 1, "Boom"}, {"Boom~Lav1~", 2, "Lav1"}, {"Boom~Lav1~", 3, ""},
               {"", 1, ""},               {"Mix", 1, ""},          {"A~B", 2, ""},
               {"~Lav~", 1, ""},          {"~Lav~", 2, "Lav"}};
  for (const Case& c : cases) EXPECT_EQ(CHANNEL_NAME(c.names, c.k), c.want) << c.names << " " << c.k;
}

// A record with every metadata field set, 48 kHz, 24 bits and two channel names, shared by the
// bext and iXML tests.
audioliste metadata_record() {
  audioliste r;
  r.set_meta().SPEED = "25";
  r.set_meta().UBITS = "00000000";
  r.set_meta().SCENE = "12A";
  r.set_meta().TAKE = "3";
  r.set_meta().TAPE = "DAY1";
  r.set_meta().TAG = "t";
  r.set_meta().NOTE = "n";
  r.RATE = 48000;
  r.BITS = 24;
  r.set_meta().TRACKNAMES = "Boom~Lav1~";
  return r;
}

// One "d<KEY>=value\r\n" line each for SPEED, UBITS, SCENE, TAKE, TAPE, TAG, TRK<k> with the given
// name, and NOTE, zero-filled to 256 bytes; here the lines take 90 bytes and 166 zeros follow.
TEST(WavLayout, DescriptionLinesAreCutOrFilledToTheField) {
  audioliste r = metadata_record();
  const std::string d = DESCRIPTION_FIELD(r, 2, "Lav1");
  const std::string lines =
      "dSPEED=25\r\ndUBITS=00000000\r\ndSCENE=12A\r\ndTAKE=3\r\ndTAPE=DAY1\r\ndTAG=t\r\ndTRK2=Lav1\r\ndNOTE=n\r\n";
  EXPECT_EQ(d, lines + std::string(256 - lines.size(), '\0'));

  // Lines of exactly 256 bytes fill the field without a zero byte.
  const std::size_t fixed = std::string("dSPEED=\r\ndUBITS=\r\ndSCENE=\r\ndTAKE=\r\ndTAPE=\r\ndTAG=\r\ndTRK1=\r\ndNOTE=\r\n").size();
  // With every value empty the lines take 66 bytes, so a NOTE of 190 x's makes exactly 256.
  audioliste e;
  e.set_meta().NOTE = std::string(256 - fixed, 'x');
  const std::string exact = DESCRIPTION_FIELD(e, 1, "");
  ASSERT_EQ(exact.size(), 256u);
  EXPECT_EQ(exact.find('\0'), std::string::npos);
  EXPECT_EQ(exact.substr(250), std::string(4, 'x') + "\r\n");

  // 300 bytes of lines are cut after byte 256, inside the last line.
  e.set_meta().NOTE = std::string(300 - fixed, 'y');
  // A NOTE of 234 y's: its line starts at byte 58 and its y's run from 64 past 256, so the cut
  // leaves a y as the last byte.
  const std::string cut = DESCRIPTION_FIELD(e, 1, "");
  ASSERT_EQ(cut.size(), 256u);
  EXPECT_EQ(cut.back(), 'y');
}

// GENERATED_BEXT copies the source body but writes the generated description into bytes 0-256 and
// the channel name, space-padded or cut to 32 bytes, into 288-320. An odd body gets one zero byte
// that the size counts, so the size is the source's plus 1.
TEST(WavLayout, GeneratedBextKeepsTheSourceAroundTheChannelFields) {
  audioliste r = metadata_record();
  testing_support::BextFields bf;
  bf.description = "source description";
  bf.originator = "Recorder 7";
  bf.reference = "REF-OF-SOURCE";
  bf.date = "2024-01-02";
  bf.time = "10:11:12";
  bf.time_reference = 123456789;
  bf.history = "A=PCM,F=48000\r\n";  // odd total: the size goes up to even
  const std::string src = testing_support::bext_body(bf);
  ASSERT_EQ(src.size() % 2, 1u) << "the fixture needs an odd source size";

  struct Case {
    const char* name;
    std::string want_ref;
  } cases[] = {
      {"Boom", "Boom" + std::string(28, ' ')},
      {"abcde", "abcde" + std::string(27, ' ')},
      {"0123456789012345678901234567890123456789", "01234567890123456789012345678901"},
      {"", std::string(32, ' ')},
  };
  for (const Case& c : cases) {
    const std::string b = GENERATED_BEXT(r, 1, c.name, src);
    ASSERT_EQ(b.substr(0, 4), "bext");
    const uint32_t size = GET32(b, 4);
    EXPECT_EQ(size, src.size() + 1);
    ASSERT_EQ(b.size(), 8 + size);
    const std::string payload = b.substr(8);
    EXPECT_EQ(payload.substr(0, 256), DESCRIPTION_FIELD(r, 1, c.name));
    EXPECT_EQ(payload.substr(256, 32), src.substr(256, 32));
    EXPECT_EQ(payload.substr(288, 32), c.want_ref) << c.name;
    EXPECT_EQ(payload.substr(320, src.size() - 320), src.substr(320));
    EXPECT_EQ(payload.back(), '\0');
  }

  // A source of fewer than 320 bytes: the whole fixed part, zero-filled.
  const std::string small = GENERATED_BEXT(r, 1, "Boom", src.substr(0, 100));
  // A 100-byte source lies inside the description, so the body grows to the 602-byte fixed part:
  // the originator at 256 and all 282 bytes from 320 on are zeros.
  EXPECT_EQ(GET32(small, 4), 602u);
  ASSERT_EQ(small.size(), 610u);
  EXPECT_EQ(small.substr(8 + 256, 32), std::string(32, '\0'));
  EXPECT_EQ(small.substr(8 + 320), std::string(282, '\0'));
}

// Channel 3 with an empty name gives one TRACK entry and TRACK_COUNT 1. Rate and depth come from
// the record and MASTER_SPEED from SPEED; every line is tab-indented and ends in CRLF.
TEST(WavLayout, IxmlDocumentLineByLine) {
  audioliste r = metadata_record();
  const std::string t = IXML_DOCUMENT(r, 5000000000ull, 3, "");
  const std::string want =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<BWFXML>\r\n"
      "\t<SCENE>12A</SCENE>\r\n"
      "\t<TAKE>3</TAKE>\r\n"
      "\t<TAPE>DAY1</TAPE>\r\n"
      "\t<UBITS>00000000</UBITS>\r\n"
      "\t<NOTE>n</NOTE>\r\n"
      "\t<SPEED>\r\n"
      "\t\t<MASTER_SPEED>25</MASTER_SPEED>\r\n"
      "\t\t<FILE_SAMPLE_RATE>48000</FILE_SAMPLE_RATE>\r\n"
      "\t\t<AUDIO_BIT_DEPTH>24</AUDIO_BIT_DEPTH>\r\n"
      "\t\t<DIGITIZER_SAMPLE_RATE>48000</DIGITIZER_SAMPLE_RATE>\r\n"
      "\t\t<TIMESTAMP_SAMPLE_RATE>48000</TIMESTAMP_SAMPLE_RATE>\r\n"
      "\t\t<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>0</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>\r\n"
      "\t\t<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>5000000000</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>\r\n"
      "\t</SPEED>\r\n"
      "\t<TRACK_LIST>\r\n"
      "\t\t<TRACK>\r\n"
      "\t\t\t<CHANNEL_INDEX>3</CHANNEL_INDEX>\r\n"
      "\t\t\t<NAME></NAME>\r\n"
      "\t\t</TRACK>\r\n"
      "\t\t<TRACK_COUNT>1</TRACK_COUNT>\r\n"
      "\t</TRACK_LIST>\r\n"
      "</BWFXML>\r\n";
  EXPECT_EQ(t, want);
}

// The size field holds the padded length, 4 for both the three- and four-byte texts, and the odd
// text gets one zero byte.
TEST(WavLayout, IxmlChunkCountsThePadOfAnOddText) {
  const std::string odd = IXML_CHUNK("abc");
  EXPECT_EQ(odd, std::string("iXML") + testing_support::le32(4) + "abc" + std::string(1, '\0'));
  const std::string even = IXML_CHUNK("abcd");
  EXPECT_EQ(even, std::string("iXML") + testing_support::le32(4) + "abcd");
}

// A channel name with the characters XML reserves reads back through the
// media reader as written, and the document passes a conforming parser.
TEST(WavLayout, EscapedNamesReadBackAndTheDocumentIsWellFormed) {
  TempDir dir;
  audioliste r = metadata_record();
  r.set_meta().SCENE = "S&<1>";
  const std::string doc = IXML_DOCUMENT(r, 7, 1, "R&D <1>");
  // &, < and > are written as entities; xmllint --noout exits 0 only for a well-formed document.
  EXPECT_NE(doc.find("<NAME>R&amp;D &lt;1&gt;</NAME>"), std::string::npos);
  const std::string xml = dir.write("doc.xml", doc);
  EXPECT_EQ(testing_support::RUN_TOOL({"xmllint", "--noout", xml}), 0);

  RiffBuilder b;
  b.chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 16));
  // raw, because IXML_CHUNK already gives the chunk with its id and size.
  b.raw(IXML_CHUNK(doc));
  b.chunk("data", std::string(4, '\0'));
  const std::string wav = dir.write("x.wav", b.bytes());
  // The reader works with the session SAMPLERATE, so the globals are reset and set before reading
  // and reset again after.
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  audioliste back;
  READ_FILE_PROPERTIES(wav, back);
  // The reader gives the name back unescaped and closed with "~", and the scene unescaped too.
  EXPECT_EQ(back.meta().TRACKNAMES, "R&D <1>~");
  EXPECT_EQ(back.meta().SCENE, "S&<1>");
  RESET_VARIABLEN();
}

TEST(WavLayout, RecordStampGoesBackToTheFileRate) {
  RESET_VARIABLEN();
  audioliste r;
  r.RATE = 48000;
  r.TIMESTAMP = 2000;
  SAMPLERATE = 96000;  // the reader held the stamp at the session rate
  // The stamp is scaled by RATE over SAMPLERATE: 2000 × 48000 / 96000 = 1000. At equal rates it is
  // unchanged, and a stamp above 2^32 keeps its full value.
  EXPECT_EQ(FILE_RATE_STAMP(r), 1000u);
  SAMPLERATE = 48000;
  EXPECT_EQ(FILE_RATE_STAMP(r), 2000u);
  r.TIMESTAMP = 5000000000;
  EXPECT_EQ(FILE_RATE_STAMP(r), 5000000000u);
  RESET_VARIABLEN();
}

// Ids match regardless of case, so FMT is read as the fmt chunk and DaTa as DATA; align 4 is two
// channels of 2 bytes.
TEST(WavLayout, WalkTakesMixedCaseIdsAndPadBytes) {
  RiffBuilder b;
  b.chunk("FMT ", testing_support::fmt_body(1, 2, 44100, 16));
  b.chunk("junk", "abc");  // odd: a pad byte follows
  b.chunk("DaTa", std::string(8, '\1'));
  const std::string bytes = b.bytes();
  SpanSource src(bytes.data(), bytes.size());
  WavWalk w;
  ASSERT_TRUE(WALK_WAV(src, w));
  EXPECT_EQ(w.form, WavForm::Riff);
  ASSERT_TRUE(w.has_fmt);
  EXPECT_EQ(w.fmt.channels, 2);
  EXPECT_EQ(w.fmt.align, 4);
  ASSERT_EQ(w.chunks.size(), 3u);
  EXPECT_TRUE(IS_CHUNK(w.chunks[2], "DATA"));
  // The data chunk starts at byte 48: 12 bytes of RIFF header, 24 of fmt, then 8 + 3 of junk and
  // its pad byte.
  EXPECT_EQ(w.chunks[2].start, 12u + 24 + 12);

  // A FORM/AIFF file is not RIFF WAVE, so the walk returns false.
  const std::string aiff = RiffBuilder("FORM", "AIFF").bytes();
  SpanSource other(aiff.data(), aiff.size());
  EXPECT_FALSE(WALK_WAV(other, w));
}

}  // namespace
