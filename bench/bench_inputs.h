// The large inputs of the load benchmarks, made in memory: a CMX list, an
// AES31 ADL and a builder VIP of any size. The in-memory benchmarks read
// them as bytes; the whole-process benchmark and the bench_inputs program
// write them to files for the session_dump program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "formats/edl/vip_builder.h"
#include "support/picture_list.h"

namespace bench_inputs {

// A CMX list of `edits` edits on eight audio channels and a video channel,
// a dissolve pair every tenth edit and a clip-name comment on every edit,
// 5,000 reels. With own_files every comment names a file of its own
// ("take_N.wav"), so the load registers one media file per edit; without,
// the comments name 700 takes and no file.
inline std::string cmx_tc(int64_t frames) { return testing_support::CMX_TC(frames); }

inline std::string make_cmx(int edits, bool own_files) {
  static const char* const kChannels[] = {"A", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "V"};
  std::string s = "TITLE: Bench\r\nFCM: NON-DROP FRAME\r\n\r\n";
  s.reserve(static_cast<std::size_t>(edits) * 115);
  char line[200];
  for (int e = 1; e <= edits; ++e) {
    const char* ch = kChannels[e % 9];
    const int64_t rec = 90000 + static_cast<int64_t>(e / 9) * 50;
    const std::string reel = "R" + std::to_string(e % 5000);
    if (e % 10 == 0) {
      std::snprintf(line, sizeof line, "%06d  %-8s %-5s C        %s %s %s %s\r\n", e, reel.c_str(), ch,
                    cmx_tc(100).c_str(), cmx_tc(100).c_str(), cmx_tc(rec).c_str(), cmx_tc(rec).c_str());
      s += line;
      std::snprintf(line, sizeof line, "%06d  %-8s %-5s D    010 %s %s %s %s\r\n", e, reel.c_str(), ch,
                    cmx_tc(200).c_str(), cmx_tc(250).c_str(), cmx_tc(rec).c_str(), cmx_tc(rec + 50).c_str());
    } else {
      std::snprintf(line, sizeof line, "%06d  %-8s %-5s C        %s %s %s %s\r\n", e, reel.c_str(), ch,
                    cmx_tc(100).c_str(), cmx_tc(150).c_str(), cmx_tc(rec).c_str(), cmx_tc(rec + 50).c_str());
    }
    s += line;
    if (own_files) s += "* FROM CLIP NAME:  take_" + std::to_string(e) + ".wav\r\n";
    else s += "* FROM CLIP NAME:  take " + std::to_string(e % 700) + "\r\n";
  }
  return s;
}

// A CMX list of `audio` sound edits on eight audio channels and `markers`
// picture edits, each on a file of its own; the reader makes a marker of
// each picture edit's clip name. Edits follow each other a second apart on
// the record side, so no two lie on one another.
inline std::string make_cmx_markers(int audio, int markers) {
  static const char* const kAudio[] = {"A", "A2", "A3", "A4", "A5", "A6", "A7", "A8"};
  const int total = audio + markers;
  std::string s = "TITLE: Bench markers\r\nFCM: NON-DROP FRAME\r\n\r\n";
  s.reserve(static_cast<std::size_t>(total) * 115);
  char line[200];
  for (int e = 1; e <= total; ++e) {
    // Picture edits spread evenly among the sound edits.
    const bool picture = static_cast<int64_t>(e) * markers / total > static_cast<int64_t>(e - 1) * markers / total;
    const char* ch = picture ? "V" : kAudio[e % 8];
    const int64_t rec = 90000 + static_cast<int64_t>(e) * 25;
    std::snprintf(line, sizeof line, "%06d  R%-7d %-5s C        %s %s %s %s\r\n", e, e % 5000, ch,
                  cmx_tc(100).c_str(), cmx_tc(125).c_str(), cmx_tc(rec).c_str(), cmx_tc(rec + 25).c_str());
    s += line;
    s += "* FROM CLIP NAME:  take_" + std::to_string(e) + ".wav\r\n";
  }
  return s;
}

// An AES31 ADL of `events` events spread over 64 tracks and `files` source
// files; every eighth event fades in, every eighth has a gain, every eighth
// a clip name.
inline std::string adl_tc(int64_t samples) {
  const int64_t rate = 48000, fr = 25;
  const int64_t h = samples / (rate * 3600);
  samples -= h * rate * 3600;
  const int64_t m = samples / (rate * 60);
  samples -= m * rate * 60;
  const int64_t s = samples / rate;
  samples -= s * rate;
  const int64_t f = samples / (rate / fr);
  const int64_t r = samples - f * (rate / fr);
  // Room for five numbers of any size, so no field can be cut.
  char buf[112];
  std::snprintf(buf, sizeof buf, "%02lld.%02lld.%02lld.%02lld/%04lld", static_cast<long long>(h),
                static_cast<long long>(m), static_cast<long long>(s), static_cast<long long>(f),
                static_cast<long long>(r));
  return buf;
}

// An AES31 ADL of `events` events over `tracks` tracks (64 unless given)
// on `files` files that do not exist, a fade, a gain or a name on every
// eighth event each; with `markers`, a Nuendo cue list of that many
// markers after the events.
inline std::string make_adl(int events, int files, int tracks = 64, int markers = 0) {
  std::string s;
  s.reserve(static_cast<std::size_t>(events) * 110 + static_cast<std::size_t>(files) * 200 +
            static_cast<std::size_t>(markers) * 50);
  s += "<ADL>\r\n   <VERSION>\r\n      (VER_ADL_VERSION)   01.01.00.00.03\r\n   </VERSION>\r\n";
  s += "   <PROJECT>\r\n      (PROJ_TITLE)        \"Bench\"\r\n   </PROJECT>\r\n";
  s += "   <SEQUENCE>\r\n      (SEQ_SAMPLE_RATE)   S48000\r\n      (SEQ_FRAME_RATE)    25\r\n";
  s += "      (SEQ_DEST_START)    00.00.00.00/0000\r\n   </SEQUENCE>\r\n   <TRACKLIST>\r\n";
  for (int t = 1; t <= tracks; ++t) s += "      (Track)   " + std::to_string(t) + "   \"Track " + std::to_string(t) + "\"\r\n";
  s += "   </TRACKLIST>\r\n   <SOURCE_INDEX>\r\n";
  char idx[16];
  for (int i = 1; i <= files; ++i) {
    std::snprintf(idx, sizeof idx, "%04d", i);
    s += std::string("      (Index)  ") + idx + "  (F)  \"URL:file://localhost//nonexistent/bench/f" + idx +
         ".wav\"  _  \r\n      00.00.00.00/0000  _  \"f" + idx + ".wav\"  N\r\n";
  }
  s += "   </SOURCE_INDEX>\r\n   <EVENT_LIST>\r\n";
  for (int e = 0; e < events; ++e) {
    const int track = e % tracks + 1;
    const int64_t start = static_cast<int64_t>(e / tracks) * 96000;
    s += "      (Entry)  " + std::to_string(e + 1) + "  (Cut)  I  " + std::to_string(e % files + 1) + "  1  " +
         std::to_string(track) + "  " + adl_tc(start % 4800000) + "  " + adl_tc(start) + "  " +
         adl_tc(start + 48000) + "  _\r\n";
    if (e % 8 == 0) s += "         (Infade)  00.00.00.05/0000  LIN _ _ _\r\n";
    if (e % 8 == 1) s += "         (Gain)  _       -3.00\r\n";
    if (e % 8 == 2) s += "         (Rem)  NAME  \"clip " + std::to_string(e) + "\"\r\n";
  }
  s += "   </EVENT_LIST>\r\n";
  if (markers > 0) {
    s += "   <NUENDO_CUELIST>\r\n";
    for (int m = 0; m < markers; ++m)
      s += "      " + adl_tc(int64_t{m} * 7200) + "          \"Cue " + std::to_string(m + 1) + "\"\r\n";
    s += "   </NUENDO_CUELIST>\r\n";
  }
  s += "</ADL>\r\n";
  return s;
}

// The input of the PTX save's peak: an ADL of 50,000 events over 32 tracks
// on 50,000 files that do not exist, with a Nuendo cue list of 20,000
// markers.
inline std::string make_ptx_peak_adl() { return make_adl(50000, 50000, 32, 20000); }

// A builder VIP: `clips` clips on 64 tracks from `files` files, a rubber
// band on every track and one marker.
inline std::string make_vip(int clips, int files) {
  testing_support::VipBuilder b;
  for (int i = 1; i <= files; ++i) b.files.push_back("/Volumes/Bench/f" + std::to_string(i) + ".wav");
  b.tracks.resize(64);
  for (int t = 0; t < 64; ++t) {
    b.tracks[static_cast<std::size_t>(t)].name = "Track " + std::to_string(t + 1);
    b.tracks[static_cast<std::size_t>(t)].bands = {{0, {{0, 0}, {48000, 16384}}}};
  }
  for (int e = 0; e < clips; ++e) {
    testing_support::VipBuilder::Clip c;
    c.file_index = static_cast<uint32_t>(e % files);
    c.playin = static_cast<uint32_t>(e / 64) * 96000u;
    c.playout = c.playin + 48000;
    c.recin = static_cast<uint32_t>(e % 100) * 48000u;
    c.recout = c.recin + 48000;
    c.fadein = e % 8 == 0 ? 240 : 0;
    c.name = "clip " + std::to_string(e);
    b.tracks[static_cast<std::size_t>(e % 64)].clips.push_back(std::move(c));
  }
  b.markers = std::vector<testing_support::VipBuilder::Marker>{{100, 0, "", "old"}};
  return b.bytes();
}

// Writes bytes to path; false when the file cannot be written whole.
inline bool write_file(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The whole-process cases at scale 1 (scale 10 makes ten times as much of
// everything): CMX 50,000 edits each on its own file, ADL 100,000 events on
// 20,000 files, VIP 100,000 clips on 2,000 files.
struct Case {
  const char* format;  // the session_dump format name
  const char* file;    // the file name the input is written under
};
inline constexpr Case kCases[] = {{"cmx", "bench.edl"}, {"aes31", "bench.adl"}, {"vip", "bench.vip"}};

inline std::string make_case(const std::string& format, int scale) {
  if (format == "cmx") return make_cmx(50000 * scale, true);
  if (format == "aes31") return make_adl(100000 * scale, 20000 * scale);
  return make_vip(100000 * scale, 2000);
}

}  // namespace bench_inputs
