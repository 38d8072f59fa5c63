// A picture editor's CMX list as such programs write it, for the tests of
// the CMX reader's picture edits and of lists cut short: title, frame-code
// line, comment lines, video edits of camera reels at their time of day
// with dissolves (one from black), the cameras' sound, sound edits with a
// dissolve, reels with and without source-file lines, a black video edit,
// locators and effect lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

// Frames at 25 frames per second as a CMX timecode.
inline std::string frames_tc(int64_t f) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d:%02d", static_cast<int>(f / 90000), static_cast<int>(f / 1500 % 60),
                static_cast<int>(f / 25 % 60), static_cast<int>(f % 25));
  return b;
}

// One edit line in the columns picture editors write; a dissolve's length
// in frames when dissolve is not negative.
inline std::string edit_line(int n, const std::string& reel, const std::string& channel,
                             const std::string& transition, int64_t source_in, int64_t length, int64_t record_in,
                             int dissolve = -1) {
  char b[160];
  const std::string d = dissolve < 0 ? "" : std::to_string(1000 + dissolve).substr(1);
  std::snprintf(b, sizeof b, "%03d  %-8s %-5s %-4s %3s %s %s %s %s\r\n", n, reel.c_str(), channel.c_str(),
                transition.c_str(), d.c_str(), frames_tc(source_in).c_str(), frames_tc(source_in + length).c_str(),
                frames_tc(record_in).c_str(), frames_tc(record_in + length).c_str());
  return b;
}

struct Reel {
  const char* name;
  const char* file;  // its "SOURCE FILE:" line: "@DIR@/" for the test's folder, null for none
  int64_t source;    // where its takes begin (frames)
};

// The reels of the list: camera files not on this machine (named on
// source-file lines, or by their reel alone), one camera file and the sound
// files that are there.
inline const Reel kCameras[] = {
    {"A001C003", "/Volumes/OCN_RAID/Day01/A001C003_220914_R1AB.mov", 14 * 90000 + 22 * 1500 + 10 * 25 + 5},
    {"A001C007", "/Volumes/OCN_RAID/Day01/A001C007_220914_R1AB.mov", 14 * 90000 + 40 * 1500},
    {"A002C001", nullptr, 15 * 90000 + 10 * 1500 + 2 * 25 + 12},
    {"A002C004", nullptr, 15 * 90000 + 30 * 1500 + 11 * 25},
    {"B001C002", "/Volumes/OCN_RAID/Day02/B001C002_220915_R2CD.mov", 9 * 90000 + 5 * 1500},
    {"B001C010", nullptr, 10 * 90000 + 15 * 1500 + 20 * 25},
    {"CAM03", "@DIR@/cam03.mov", 0},
};
inline const Reel kSounds[] = {
    {"SND01", "@DIR@/snd01.wav", 0},
    {"SND02", "@DIR@/snd02.wav", 0},
    {"FX_07", "/Volumes/SFX_LIB/FX_07_DOOR.wav", 0},
    {"VO_03", nullptr, 3 * 90000},
};

// The file names the list's reels come to: a source-file line names the
// file, a reel without one is a file named like the reel.
inline std::set<std::string> reel_files() {
  std::set<std::string> files;
  for (const auto& group : {std::vector<Reel>(std::begin(kCameras), std::end(kCameras)),
                            std::vector<Reel>(std::begin(kSounds), std::end(kSounds))})
    for (const Reel& r : group) files.insert(r.file ? std::filesystem::path(r.file).filename().string() : r.name);
  return files;
}

// The list, its source-file lines naming files of the test's folder where
// they begin with "@DIR@/": 18 video edits ("V", every sixth a dissolve,
// the first from black, a black edit after the tenth), 6 of the cameras'
// sound ("AA/V"), 8 sound edits ("A", a dissolve between the first two
// files). The files the test's folder is to hold: cam03.mov (10 s, with
// sound), snd01.wav and snd02.wav (20 s).
inline std::string picture_editor_list(const std::string& folder) {
  std::string s = "TITLE: LOCKED CUT V7 REEL 2\r\nFCM: NON-DROP FRAME\r\n\r\n";
  s += "* PICTURE LOCK 2022-09-30 - SOUND TURNOVER\r\n";
  int n = 0;
  auto comments = [&](const Reel& r, int i) {
    std::string c = "* FROM CLIP NAME:  " + std::string(r.name) + "_TK" + std::to_string(i + 1) + "\r\n";
    if (r.file != nullptr) {
      std::string f = r.file;
      if (f.compare(0, 6, "@DIR@/") == 0) f = folder + "/" + f.substr(6);
      c += "* SOURCE FILE: " + f + "\r\n";
    }
    if (i % 5 == 2) c += "* LOC: " + frames_tc(90000 + i * 75) + " RED     CHECK SYNC\r\n";
    return c;
  };
  // The picture: 18 edits, every sixth a dissolve from the one before,
  // the first from black.
  const int64_t kRecord = 90000;
  int64_t record = kRecord;
  const Reel* before = nullptr;
  for (int i = 0; i < 18; ++i) {
    const Reel& r = kCameras[i % std::size(kCameras)];
    const int64_t length = 50 + (i % 3) * 12;
    const int64_t in = r.source + (r.source == 0 ? (i % 3) * 25 : i * 75);
    ++n;
    if (i == 0 || i % 6 == 4) {
      const std::string from = before == nullptr ? "BL" : before->name;
      s += edit_line(n, from, "V", "C", before == nullptr ? 0 : before->source, 0, record);
      s += edit_line(n, r.name, "V", "D", in, length, record, 12);
      s += "* EFFECT NAME: CROSS DISSOLVE\r\n";
    } else {
      s += edit_line(n, r.name, "V", "C", in, length, record);
    }
    s += comments(r, i);
    record += length;
    before = &r;
    if (i == 9) {
      // A second of black between two scenes.
      s += edit_line(++n, "BL", "V", "C", 0, 25, record);
      record += 25;
    }
  }
  // The cameras' own sound under some of the picture.
  record = kRecord;
  for (int i = 0; i < 6; ++i) {
    const Reel& r = kCameras[(i * 2) % std::size(kCameras)];
    const int64_t in = r.source + (r.source == 0 ? 25 : i * 75);
    s += edit_line(++n, r.name, "AA/V", "C", in, 75, record);
    s += comments(r, i);
    record += 100;
  }
  // Dialogue and effects, a dissolve from the first sound file to the second.
  record = kRecord;
  for (int i = 0; i < 8; ++i) {
    const Reel& r = kSounds[i % std::size(kSounds)];
    const int64_t in = r.source + (i / 4) * 100;
    if (i == 1) {
      s += edit_line(++n, kSounds[0].name, "A", "C", kSounds[0].source + 100, 0, record);
      s += edit_line(n, r.name, "A", "D", in, 80, record, 10);
    } else {
      s += edit_line(++n, r.name, "A", "C", in, 80, record);
    }
    s += comments(r, i);
    record += 80;
  }
  return s;
}

// A picture editor's list of picture alone, as an editing system hands it
// over: six-digit event numbers, reels of 32 characters (camera clip names
// of offline camera files, named by no "SOURCE FILE:" line), the clip
// names on comment lines, cuts and every twentieth edit a dissolve from
// the one before, the last edit shorter than a second. edits picture
// edits, back to back from 10:00:00:00.
inline std::string picture_only_list(int edits) {
  std::string s = "TITLE: PICTURE LOCK REEL 1\r\nFCM: NON-DROP FRAME\r\n\r\n";
  int64_t record = 10 * 90000;
  std::string before;
  int64_t before_out = 0;
  char b[200];
  for (int e = 1; e <= edits; ++e) {
    std::snprintf(b, sizeof b, "A%03dC%03d_220914_R1AB_TAKE%02d_CAMERA", e % 40, e % 17, e % 9);
    const std::string reel = std::string(b).substr(0, 32);
    const int64_t source = 14 * 90000 + e * 300;
    const int64_t length = e == edits ? 15 : 40 + (e * 7) % 80;
    if (e % 20 == 0) {
      std::snprintf(b, sizeof b, "%06d  %-32s V     C        %s %s %s %s\r\n", e, before.c_str(),
                    frames_tc(before_out).c_str(), frames_tc(before_out).c_str(), frames_tc(record).c_str(),
                    frames_tc(record).c_str());
      s += b;
      std::snprintf(b, sizeof b, "%06d  %-32s V     D    012 %s %s %s %s\r\n", e, reel.c_str(),
                    frames_tc(source).c_str(), frames_tc(source + length).c_str(), frames_tc(record).c_str(),
                    frames_tc(record + length).c_str());
    } else {
      std::snprintf(b, sizeof b, "%06d  %-32s V     C        %s %s %s %s\r\n", e, reel.c_str(),
                    frames_tc(source).c_str(), frames_tc(source + length).c_str(), frames_tc(record).c_str(),
                    frames_tc(record + length).c_str());
    }
    s += b;
    s += "* FROM CLIP NAME:  " + reel + "\r\n";
    record += length;
    before = reel;
    before_out = source + length;
  }
  return s;
}

}  // namespace testing_support
