// Writes the seed corpus of the Nuendo project marker fuzz target: builder
// projects with markers of every entry layout, a start and a pulled rate,
// a run of class definitions, no marker list, an unknown frame code, and a
// project cut before its end.
#include <cstdio>
#include <fstream>
#include <string>

#include "formats/nuendo/npr_builder.h"

using testing_support::NprBuilder;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_nuendo_marker_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  int n = 0;
  auto put = [&](const NprBuilder& b) {
    std::ofstream(dir + "/seed" + std::to_string(++n) + ".npr", std::ios::binary) << b.bytes();
  };

  NprBuilder full;
  full.start_seconds = 3600;
  full.rate = 47952.05f;
  full.frame_code = 4;
  full.nested_classes = {"PMarkerData"};
  full.markers = {{"Intro \"cold\"", 1.5, 0.0}, {"Cycle", 10.0, 5.0, 0x00010000u}, {"", 20.0, 0.0}};
  full.markers[0].flag = 1;
  full.markers[1].next_ref = 0;
  full.markers[2].next_ref = 0xFFFFFFFFu;
  full.markers[2].announced = 6;
  put(full);

  NprBuilder plain;
  plain.markers = {{"one", 1.0, 0.0}, {"two", 2.0, 1.0}};
  put(plain);

  NprBuilder none;
  none.marker_list = false;
  put(none);

  NprBuilder bad_rate = plain;
  bad_rate.frame_code = 1;
  put(bad_rate);

  // A project cut inside its marker list, shorter than its head says.
  const std::string whole = full.bytes();
  std::ofstream(dir + "/cut_in_the_markers.npr", std::ios::binary) << whole.substr(0, whole.size() - 40);
  return 0;
}
