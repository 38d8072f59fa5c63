// Writes the seed corpus of the media header fuzz target into a folder:
// small WAV, RF64, AIFF and QuickTime files with the chunks the reader
// knows, each behind the name byte of the target (0 .wav, 1 .aif, 2 .mxf,
// 3 .mov), and the build's DUMMY.WAV.
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/media_tools.h"

using namespace testing_support;

namespace {

// Each seed file is one kind byte followed by the file body, so the target sees the kind first and
// the media bytes after it.
void seed(const std::string& dir, const std::string& name, char kind, const std::string& bytes) {
  write_file(dir + "/" + name, std::string(1, kind) + bytes);
}

}  // namespace

// Exits with 2 when no folder is given, writes the hand-built seeds, then the tool-made ones, and
// returns 1 if sox or ffmpeg fails.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [DUMMY.WAV]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);

  BextFields b;
  b.description = "sSCENE=12\r\nsTAKE=3\r\nsTRK1=Boom\r\nsNOTE=x\r\n";
  b.originator = "Rec";
  b.reference = "REF";
  b.date = "2024-05-06";
  b.time = "10:20:30";
  // 172800000 samples is 3600 × 48000, one hour at the rate the fmt chunks declare.
  b.time_reference = 172800000;
  b.history = "A=PCM,F=48000,W=24,M=mono,T=x\r\n";
  const std::string ixml =
      "<?xml version=\"1.0\"?><BWFXML><IXML_VERSION>1.5</IXML_VERSION><SCENE>1</SCENE><TAKE>2</TAKE>"
      "<TAPE>T</TAPE><NOTE>n</NOTE><SPEED><MASTER_SPEED>25/1</MASTER_SPEED><TIMESTAMP_LIST><TIMESTAMP>"
      "<TIMESTAMP_FUNCTION>ORIGINATION</TIMESTAMP_FUNCTION><TIMESTAMP_ID>TP</TIMESTAMP_ID></TIMESTAMP>"
      "</TIMESTAMP_LIST></SPEED><HISTORY><PARENT_FILENAME>p.wav</PARENT_FILENAME></HISTORY>"
      "<TRACK_LIST><TRACK><NAME>A</NAME></TRACK></TRACK_LIST><BEXT><BWF_TIME_REFERENCE_LOW>48000"
      "</BWF_TIME_REFERENCE_LOW></BEXT></BWFXML>";

  // The fmt arguments are format tag, channels, rate and bits, so 60 data bytes at 2 channels of
  // 24 bits make 6 bytes per frame, which is 10 frames.
  seed(dir, "plain.wav", 0, RiffBuilder().chunk("fmt ", fmt_body(1, 2, 48000, 24)).chunk("data", std::string(60, '\0')).bytes());
  // Here bext comes before fmt and iXML after data. The labl size of 9 is a 4-byte cue id plus
  // "take\0", and one pad byte follows to reach an even length.
  seed(dir, "bwf.wav", 0,
       RiffBuilder()
           .chunk("bext", bext_body(b))
           .chunk("fmt ", fmt_body(1, 1, 48000, 24))
           .chunk("umid", std::string(24, '\x01'))
           .chunk("data", std::string(30, '\0'))
           .chunk("iXML", ixml)
           .chunk("LIST", "adtllabl" + le32(9) + le32(1) + std::string("take\0", 5) + std::string(1, '\0'))
           .bytes());
  // The data chunk and the RIFF header both declare a size of 0, yet 40 data bytes follow.
  seed(dir, "interrupted.wav", 0,
       RiffBuilder().chunk("bext", bext_body(b)).chunk("fmt ", fmt_body(1, 2, 48000, 16)).lying_chunk("data", 0, std::string(40, '\0')).bytes_with_size(0));
  // 22 extra bytes hold the valid bits (2), the channel mask 3 (4) and a 16-byte subformat GUID
  // whose first field is 3.
  const std::string ext = fmt_body(0xFFFE, 2, 48000, 32) + le16(22) + le16(32) + le32(3) + le16(3) + std::string(14, '\0');
  seed(dir, "extensible.wav", 0, RiffBuilder().chunk("fmt ", ext).chunk("data", std::string(16, '\0')).bytes());
  // The data chunk declares 0xFFFFFFFF, so its real size comes from the ds64 data size of 64,
  // which is 16 frames of 2 channels × 2 bytes and matches the sample count.
  RiffBuilder rf("RF64", "WAVE");
  rf.chunk("ds64", le64(200) + le64(64) + le64(16) + le32(0)).chunk("fmt ", fmt_body(1, 2, 48000, 16));
  rf.chunk("bext", bext_body(b)).lying_chunk("data", 0xFFFFFFFFu, std::string(64, '\0'));
  seed(dir, "rf64.wav", 0, rf.bytes_with_size(0xFFFFFFFFu));
  BextFields ab = b;
  ab.big_endian_time = true;
  // The SSND offset and block size are 0, and the 40 bytes that follow are 10 frames × 2 channels
  // × 2 bytes.
  seed(dir, "bwf.aif", 1,
       RiffBuilder("FORM", "AIFF")
           .chunk("COMM", comm_body(2, 10, 16, 88111))
           .chunk("SSND", be32(0) + be32(0) + std::string(40, '\0'))
           .chunk("APPL", "bext" + bext_body(ab))
           .bytes());
  // Box size 20 = 4 size bytes + "ftyp" + the 4-byte brand + 8 zero bytes.
  seed(dir, "ftyp.mov", 3, be32(20) + "ftypqt  " + std::string(8, '\0'));
  seed(dir, "moov.mov", 3, be32(20) + "moov" + std::string(20, '\0'));
  seed(dir, "junk.mxf", 2, std::string("\x06\x0e\x2b\x34\x02\x05\x01\x01", 8) + std::string(40, '\0'));

  // Files made by the tools themselves: an OP-Atom MXF and an AIFF.
  const std::string tmp = dir + "/.tools";
  std::filesystem::create_directories(tmp);
  // 1920 samples at 48000 Hz last 0.04 s. The && chain runs each tool only after the previous one
  // succeeded.
  const bool made = sox({"-n", "-r", "48000", "-c", "1", "-b", "24", tmp + "/s.wav", "trim", "0s", "1920s"}) &&
                    ffmpeg({"-i", tmp + "/s.wav", "-c:a", "pcm_s24le", "-timecode", "01:00:00:00", "-f",
                            "mxf_opatom", tmp + "/s.mxf"}) &&
                    sox({tmp + "/s.wav", tmp + "/s.aif"});
  if (made) {
    seed(dir, "tool.mxf", 2, read_file(tmp + "/s.mxf"));
    seed(dir, "tool.aif", 1, read_file(tmp + "/s.aif"));
  }
  // The scratch folder is removed whether or not the tools succeeded, while the seeds already
  // written stay.
  std::filesystem::remove_all(tmp);
  if (!made) {
    std::fprintf(stderr, "sox and ffmpeg are needed for the seeds\n");
    return 1;
  }

  // The optional second argument adds the build's DUMMY.WAV, and an empty read writes no seed.
  if (argc > 2) {
    const std::string dummy = read_file(argv[2]);
    if (!dummy.empty()) seed(dir, "dummy.wav", 0, dummy);
  }
  return 0;
}
