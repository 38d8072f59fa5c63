// The broadcast-wave files of the header benchmarks (media_bench,
// header_floor_bench and `bench_inputs --headers`): file n of a layout,
// with bext and iXML, written by the tests' RIFF helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/media_tools.h"

namespace bench_bwf {

// ixml_after_audio: 8 KB files whose iXML follows the audio; before_audio:
// 25 KB files whose chunks all come before the audio, at byte 954.
enum Layout { kIxmlAfterAudio, kBeforeAudio };

inline std::string bwf_bytes(int n, Layout layout) {
  testing_support::BextFields b;
  b.description = "sSCENE=" + std::to_string(n % 97) + "\r\nsTAKE=" + std::to_string(n % 13) +
                  "\r\nsTAPE=DAY1\r\nsTRK1=Boom\r\nsTRK2=Lav\r\nsNOTE=quiet\r\n";
  b.originator = "Recorder";
  b.reference = "REF" + std::to_string(n);
  b.date = "2024-05-06";
  b.time = "10:20:30";
  b.time_reference = 172800000ull + static_cast<uint64_t>(n) * 48000;
  b.history = "A=PCM,F=48000,W=24,M=stereo,T=Recorder\r\n";
  if (layout == kBeforeAudio) {
    // A short iXML in front of 4,000 frames of stereo audio; the
    // filler in the note puts the audio at byte 954 whatever n is.
    const std::string bext = testing_support::bext_body(b);
    const std::string head = "<?xml version=\"1.0\"?><BWFXML><SCENE>" + std::to_string(n % 97) +
                             "</SCENE><TAKE>" + std::to_string(n % 13) + "</TAKE><TAPE>DAY1</TAPE><NOTE>";
    const std::string tail =
        "</NOTE><TRACK_LIST><TRACK><NAME>Boom</NAME></TRACK><TRACK><NAME>Lav</NAME></TRACK></TRACK_LIST></BWFXML>";
    const std::size_t ixml_size = 954 - 12 - 24 - 8 - (bext.size() + (bext.size() & 1)) - 8 - 8;
    const std::string ixml = head + std::string(ixml_size - head.size() - tail.size(), 'q') + tail;
    return testing_support::RiffBuilder()
        .chunk("fmt ", testing_support::fmt_body(1, 2, 48000, 24))
        .chunk("bext", bext)
        .chunk("iXML", ixml)
        .chunk("data", std::string(4000 * 6, '\x11'))
        .bytes();
  }
  const std::string ixml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BWFXML>\n<IXML_VERSION>2.0</IXML_VERSION>\n"
      "<PROJECT>Feature</PROJECT>\n<SCENE>" + std::to_string(n % 97) + "</SCENE>\n<TAKE>" +
      std::to_string(n % 13) + "</TAKE>\n<TAPE>DAY1</TAPE>\n<NOTE>quiet</NOTE>\n"
      "<SPEED>\n<MASTER_SPEED>25/1</MASTER_SPEED>\n<TIMECODE_RATE>25/1</TIMECODE_RATE>\n"
      "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>0</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>\n"
      "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>172800000</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>\n</SPEED>\n"
      "<HISTORY>\n<ORIGINAL_FILENAME>T" + std::to_string(n) + ".WAV</ORIGINAL_FILENAME>\n</HISTORY>\n"
      "<TRACK_LIST>\n<TRACK_COUNT>2</TRACK_COUNT>\n<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><NAME>Boom</NAME></TRACK>\n"
      "<TRACK><CHANNEL_INDEX>2</CHANNEL_INDEX><NAME>Lav</NAME></TRACK>\n</TRACK_LIST>\n"
      "<BEXT>\n<BWF_DESCRIPTION>sSCENE=1</BWF_DESCRIPTION>\n<BWF_ORIGINATOR>Recorder</BWF_ORIGINATOR>\n"
      "<BWF_TIME_REFERENCE_LOW>172800000</BWF_TIME_REFERENCE_LOW>\n<BWF_TIME_REFERENCE_HIGH>0</BWF_TIME_REFERENCE_HIGH>\n"
      "</BEXT>\n</BWFXML>\n";
  return testing_support::RiffBuilder()
      .chunk("bext", testing_support::bext_body(b))
      .chunk("fmt ", testing_support::fmt_body(1, 2, 48000, 24))
      .chunk("data", std::string(1000 * 6, '\0'))
      .chunk("iXML", ixml)
      .bytes();
}

}  // namespace bench_bwf
