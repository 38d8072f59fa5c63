// Writes the seed corpus of the CMX fuzz target: the hand-made lists of the
// reader tests and a picture editor's list, each with LF and with CR LF line
// ends, and that list cut inside its first dissolve and inside its last line.
#include <cstdio>
#include <fstream>
#include <string>

#include "formats/edl/cmx_lists.h"
#include "seams/picture_editor_list.h"

using namespace testing_support;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_cmx_seeds FOLDER\n");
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
  put(CmxSampleList());
  put(CmxPyramixList());
  put(CmxSourceTableList("/nonexistent/a.wav", "/nonexistent/b.wav"));
  put(CmxMedia100List("/nonexistent/a.wav", "/nonexistent/b.wav"));
  put(CmxLines({"TITLE: none", "001  AX  NONE  C  00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00",
                "AUD  3    4", "002  AX  A  K B 000  00:00:00:00 00:00:01:00 01:00:01:00 01:00:02:00",
                "002  AX  A  K O 000  00:00:00:00 00:00:01:00 01:00:01:00 01:00:02:00",
                "REEL AX IS CLIP some clip.wav", "FINAL CUT PRO REEL: AX REPLACED BY: AY",
                "CLIP: name.wav", "EFFECTS NAME IS CROSS DISSOLVE"}));
  const std::string picture = picture_editor_list("/nonexistent");
  put(picture);
  put(picture.substr(0, picture.find(" D ")));
  put(picture.substr(0, picture.size() - 7));
  return 0;
}
