// Writes the seed corpus of the VIP fuzz target: small builder VIPs with
// media, tracks, rubber bands, clips, markers and ranges, with and without
// pad bytes, with a start and at 96 kHz.
#include <cstdio>
#include <fstream>
#include <string>

#include "formats/edl/vip_builder.h"

using testing_support::VipBuilder;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_vip_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  int n = 0;
  auto put = [&](const VipBuilder& b) {
    std::ofstream(dir + "/seed" + std::to_string(++n) + ".vip", std::ios::binary) << b.bytes();
  };

  VipBuilder full;
  full.files = {"/Volumes/A/a.wav", "/Volumes/A/bb.wav"};
  VipBuilder::Track t;
  t.name = "Dialog";
  t.bands = {{0, {{100, 0}, {200, 16384}}}, {1, {{300, -16384}}}};
  VipBuilder::Clip c;
  c.name = "Take";
  c.flags = 0x80 | 0x200000 | 0xC;
  c.fadein = 10;
  t.clips = {c, c};
  t.clips[1].file_index = 1;
  t.clips[1].playin = 100;
  full.tracks = {t, t};
  full.markers = std::vector<VipBuilder::Marker>{{48000, 512, "DEABC1234567", "CD one"}, {96000, 0, "", "plain"}};
  full.ranges = std::vector<VipBuilder::Range>{{1000, 2000, "range"}};
  put(full);

  VipBuilder no_pad = full;
  no_pad.pad = false;
  no_pad.start_ms = 36000480;
  put(no_pad);

  VipBuilder hi = full;
  hi.samplerate = 96000;
  hi.start_rate = 96000;
  hi.version = 12001;
  hi.markers.reset();
  hi.tail = VipBuilder::chunk("tail", "odd");
  put(hi);
  return 0;
}
