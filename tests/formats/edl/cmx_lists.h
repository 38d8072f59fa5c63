// Hand-made CMX lists shared by the reader tests and the fuzz seeds: one
// of each form the reader knows (cuts, dissolve pairs, wipes, comments,
// gain lines, video edits, "NONE" edits, the three source tables).
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Lines joined with CR LF (real lists come from several systems).
inline std::string CmxLines(const std::vector<std::string>& lines, const char* eol = "\r\n") {
  std::string s;
  for (const auto& l : lines) s += l + eol;
  return s;
}

// A list of cuts, a crossfade, a fade in from and a fade out to black, a
// wipe, channels A, A2, V and A12, comments and gains.
inline std::string CmxSampleList() {
  return CmxLines({
      "TITLE: Sample Reel",
      "FCM: NON-DROP FRAME",
      "",
      "001  REEL1    A     C        00:00:00:00 00:00:02:00 01:00:00:00 01:00:02:00",
      "* FROM CLIP NAME:  dialog take 1.wav",
      "* A1 VOL = -3.00 DB",
      "002  REEL1    A     C        00:00:04:00 00:00:04:00 01:00:02:00 01:00:02:00",
      "002  REEL2    A     D    025 00:00:10:00 00:00:12:00 01:00:02:00 01:00:04:00",
      "* TO CLIP NAME:  Müsik ½.wav",
      "003  BL       A2    C        00:00:00:00 00:00:00:00 01:00:00:00 01:00:00:00",
      "003  REEL3    A2    D    010 00:00:01:00 00:00:03:00 01:00:00:00 01:00:02:00",
      "AUDIO GAIN IS -3 DB AT 01:00:01:00",
      "004  REEL4    V     C        00:00:00:00 00:00:01:00 01:00:05:00 01:00:06:00",
      "005  REEL4    V     W001 020 00:00:01:00 00:00:02:00 01:00:03:00 01:00:04:00",
      "006  REEL5    A12   C        00:00:00:00 00:00:01:00 01:00:07:00 01:00:08:00",
      "* AUDIO LEVEL AT 00:00:00:12 IS -INF DB",
      "007  REEL5    A12   C        00:00:01:00 00:00:01:00 01:00:08:00 01:00:08:00",
      "007  BL       A12   D    025 00:00:00:00 00:00:01:00 01:00:08:00 01:00:09:00",
  });
}

// A Pyramix list: its table before the edits, after an "FCM:" line.
inline std::string CmxPyramixList() {
  return CmxLines({
      "TITLE: Pyramix",
      "FCM: NON-DROP FRAME",
      "FIXREEL: 1 \"first\"",
      "FIXREEL: 2 \"second\"",
      "001  1        A     C        00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00",
      "002  2        A     C        00:00:00:00 00:00:01:00 01:00:01:00 01:00:02:00",
  });
}

// A list with a CMX source table after its edits.
inline std::string CmxSourceTableList(const std::string& path_a, const std::string& path_b) {
  return CmxLines({
      "TITLE: With sources",
      "001  TAPE_A   A     C        00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00",
      "002  TAPE_B   A2    C        00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00",
      ">>> SOURCE " + path_a + " -> TAPE_A",
      ">>> SOURCE " + path_b + " -> TAPE_B",
  });
}

// A list with a Media 100 table after its edits.
inline std::string CmxMedia100List(const std::string& path_a, const std::string& path_b) {
  return CmxLines({
      "TITLE: Media 100",
      "001  TAPE_A   A     C        00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00",
      "002  TAPE_B   A2    C        00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00",
      "=> sources",
      "-> " + path_a + " = TAPE_A " + path_b + " = TAPE_B",
  });
}

}  // namespace testing_support
