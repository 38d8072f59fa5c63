// Writes the seed corpus of the Samplitude EDL fuzz target: hand-made files
// of the reader tests at 1.7 and 1.5, whole and cut inside a clip table, a
// curve and the marker list's titles, each with LF and with CR LF line
// ends.
#include <cstdio>
#include <fstream>
#include <string>

#include "formats/edl/samplitude_text.h"

using namespace testing_support;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_samplitude_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  int n = 0;
  auto put = [&](const std::string& text) {
    std::ofstream(dir + "/seed" + std::to_string(++n) + ".edl", std::ios::binary) << text;
    std::string lf;
    for (char c : text)
      if (c != '\r') lf += c;
    std::ofstream(dir + "/seed" + std::to_string(++n) + ".edl", std::ios::binary) << lf;
  };
  for (const std::string version : {"1.7", "1.5"}) {
    const std::string kind = version == "1.7" ? "AUDIO" : "";
    const std::string whole = SampHeader(48000, version) + "Source Table Entries: 2\r\n" + SampSource(5, "/nonexistent/a.wav", kind) +
        SampSource(9, "/nonexistent/b.wav", kind) + "\r\n" + SampTrack(1, "Dialog: Scene 4", 1, 0) +
        SampRow(5, 100, 200, 0, 100, "a", "-3.5", 10, "\"*default2\"", 20) + SampRow(9, 50, 150, 0, 100, "b") +
        SampRow(5, 100, 203, 0, 100, "c") + "\r\n" + SampTrack(2, "Music", 0, 1) + SampRow(9, 0, 48000, 0, 48000) +
        "\r\n\r\n#Volume/Pan curves\r\n\r\n" +
        SampVolumeBlock(1, "           0    -0.000\r\n         100     -6.50\r\n", "           0   0.00000\r\n") +
        SampVolumeBlock(2, "           0    -0.000\r\n", "           0   2.00000\r\n") +
        SampMarkers("         100      1       \"DEABC1234567\" \"Song\"\r\n"
                    "         200      1                      \"Plain\"\r\n"
                    "         300      7                      \"Odd\"\r\n");
    put(whole);
    // Cut inside a clip table, inside the second volume curve and inside
    // the marker list's title lines.
    put(whole.substr(0, whole.find("\r\n\r\nTrack 2") + 2));
    put(whole.substr(0, whole.find("Volume for Track 2") + 60));
    put(whole.substr(0, whole.find("Markerlist:") + 14));
  }
  return 0;
}
