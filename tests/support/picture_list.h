// A CMX list as a picture editor hands a long cut over: four sound
// channels, edits of one to five seconds from three takes, a dissolve into
// every thirteenth edit, every thirteenth edit (from the sixth) laid over
// the start of the one before it on its channel, every thirteenth (from
// the tenth) starting a third of a second inside the one before without a
// dissolve, and every seventeenth laid inside the one before. The takes
// are named by "* SOURCE FILE:" lines under folder (three files, take_0.wav
// to take_2.wav, of twenty seconds each suffice: no edit reads past 17 s).
// The tests make it of a few thousand edits, the benchmarks of half a
// million.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace testing_support {

// A timecode of a frame count at 25 frames a second, as CMX lists write it.
inline std::string CMX_TC(int64_t frames) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld:%02lld", static_cast<long long>(frames / 90000 % 24),
                static_cast<long long>(frames / 1500 % 60), static_cast<long long>(frames / 25 % 60),
                static_cast<long long>(frames % 25));
  return buf;
}

inline std::string PICTURE_EDITOR_LIST(int edits, const std::string& folder) {
  static const char* const kChannels[] = {"A", "A2", "A3", "A4"};
  struct Channel {
    int64_t rec_in = 90000, rec_out = 90000, src_out = 0;
    int take = 0;
  } ch[4];
  std::string s = "TITLE: CUT 12\r\nFCM: NON-DROP FRAME\r\n\r\n";
  s.reserve(static_cast<std::size_t>(edits) * 200);
  char line[256];
  const auto tc = CMX_TC;
  for (int e = 1; e <= edits; ++e) {
    Channel& c = ch[e % 4];
    const char* name = kChannels[e % 4];
    const int take = e % 3;
    const int64_t length = 25 + (e * 37) % 100;  // 1 to 5 s
    const int64_t src_in = 25 + (e * 17) % 275;  // 1 to 12 s
    const int kind = e % 13;
    int64_t rec_in = c.rec_out;
    if (kind == 6 && e > 4) rec_in = c.rec_in;                                        // over the start
    if (kind == 10 && e > 4 && c.rec_out - c.rec_in > 8) rec_in = c.rec_out - 8;      // inside, no dissolve
    if (e % 17 == 0 && e > 4 && c.rec_out - c.rec_in > 20) rec_in = c.rec_in + 10;    // laid inside
    const int64_t rec_out = rec_in + length;
    if (kind == 0 && e > 4) {
      // A dissolve from the clip before, which plays on through it.
      const int64_t d = 10 + e % 21;
      std::snprintf(line, sizeof line, "%06d  T%-7d %-5s C        %s %s %s %s\r\n", e, c.take, name,
                    tc(c.src_out).c_str(), tc(c.src_out).c_str(), tc(rec_in).c_str(), tc(rec_in).c_str());
      s += line;
      std::snprintf(line, sizeof line, "%06d  T%-7d %-5s D    %03lld %s %s %s %s\r\n", e, take, name,
                    static_cast<long long>(d), tc(src_in).c_str(), tc(src_in + length).c_str(), tc(rec_in).c_str(),
                    tc(rec_out).c_str());
      s += line;
    } else {
      std::snprintf(line, sizeof line, "%06d  T%-7d %-5s C        %s %s %s %s\r\n", e, take, name,
                    tc(src_in).c_str(), tc(src_in + length).c_str(), tc(rec_in).c_str(), tc(rec_out).c_str());
      s += line;
    }
    s += "* FROM CLIP NAME:  take_" + std::to_string(take) + ".wav\r\n";
    s += "* SOURCE FILE: " + folder + "/take_" + std::to_string(take) + ".wav\r\n";
    if (rec_out > c.rec_out) {
      c.rec_in = rec_in;
      c.rec_out = rec_out;
      c.src_out = src_in + length;
      c.take = take;
    }
  }
  return s;
}

}  // namespace testing_support
