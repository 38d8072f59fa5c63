// Pro Tools 5 session files for the tests, the seeds and the benchmark,
// made through the program's own resource writer: every resource of the
// seventeen types in the order and layout a session file has, with typed
// payloads. Types can be left out, the marker list stored under either of
// its type names, and any resource's bytes replaced.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formats/protools/pt5_file.h"

namespace testing_support {

// Describes a session as plain fields and turns it into file bytes with bytes(). The fields are
// read only inside bytes(), so a test can set them, call bytes(), change a field and call it
// again, as the dump test does with bits.
struct Pt5Builder {
  // Written into the PTBD resource, and as a 16-bit value into every floc entry.
  uint32_t bits = 24;
  // Written into PMsc and into every floc entry.
  uint32_t rate = 48000;
  uint16_t frame_code = 1;  // 25 fps
  // A signed frame count written into PMsc at data offset 48. The dump test reads 90 at 48000 Hz
  // and 25 fps back as OFFSET=172800: 90 / 25 = 3.6 s, times 48000.
  int32_t start_frames = 0;

  // One audio file. ddFP and floc both write the name plus "." plus ext, or the bare name when ext
  // is empty.
  struct File {
    std::string folder = "/Volumes/Audio/Session/";
    std::string name;
    std::string ext = "wav";
    // ddFP writes "AUDIO" in place of an empty volume; floc writes the volume as it is, cut to 31
    // characters.
    std::string volume = "Audio";
  };
  // Its size is the count word of both ddFP and floc.
  std::vector<File> files;

  // One record of AREg, handed to PT5_REGION_RECORD in vector order.
  struct Region {
    uint16_t file = 0;  // 0-based index into files
    std::string name = "region";
    // Sample positions within the file.
    uint32_t in = 0, out = 48000;
  };
  std::vector<Region> regions;

  // One record of XREg, 162 bytes as fades_of in the save test reads them: name length at 6,
  // length at 46, type at 68, shape at 72.
  struct Fade {
    uint16_t type = 3;  // 1 crossfade, 2 fade-out, 3 fade-in
    uint32_t length = 480;
    uint16_t shape = 2;
    uint16_t kind_in = 0, kind_out = 0;
    int16_t s_in = 0, s_out = 0;
    std::string name = "Fade";
  };
  std::vector<Fade> fades;

  // One 24-byte play-list entry of APla. As full_session uses it, number counts from 1 into
  // regions for kind 0 and into fades for kind 1.
  struct Entry {
    int32_t start = 0;
    uint32_t a = 0, b = 0;  // fade-in end, fade-out start
    int32_t end = 0;
    uint16_t number = 1;
    uint8_t kind = 0;  // 0 region, 1 fade
    uint8_t mute = 0, lock = 0;
  };
  // A region entry without fades of its own.
  static Entry region(uint16_t number, int32_t start, int32_t end) {
    // The fade-in end equals start and the fade-out start equals end, so no fade lies inside:
    // region(1, 0, 48000) gives 0, 0, 48000, 48000.
    return Entry{start, static_cast<uint32_t>(start), static_cast<uint32_t>(end), end, number, 0, 0, 0};
  }
  // All four positions stay zero; only the number and kind 1 are set.
  static Entry fade(uint16_t number) { return Entry{0, 0, 0, 0, number, 1, 0, 0}; }

  struct Track {
    std::string name = "Audio 1";
    uint16_t solo = 0, mute = 0;
    std::vector<Entry> entries;
    // (position, value) pairs, written in vector order as two signed 32-bit words each into AUvl,
    // AUpl and AUmt.
    std::vector<std::pair<int32_t, int32_t>> volume, pan, mutes;
    // Twelve bytes written as the id in the AUvl head; AUpl and AUmt take fixed ids.
    std::string volume_id = "DIGIProTVol ";
    int id = 0;  // the id of its resources but the play list (0: 999 + its running number)
  };
  std::vector<Track> tracks;

  struct Marker {
    uint16_t number = 1;
    std::string name;
    uint32_t position = 0;
  };
  // Written in vector order, so out-of-order numbers reach the file as given.
  std::vector<Marker> markers;
  // The type name the marker list is stored under; its data starts with "MeLc" under either name.
  std::string marker_type = "MLc2";

  std::set<std::string> leave_out;                   // types not written
  // Only resource 0 of the type is replaced, and a type that is also in leave_out is not written
  // at all.
  std::map<std::string, std::string> replace_first;  // type -> data of its first resource

  // Writes the seventeen types in a fixed order and hands their references to finish(), which
  // returns the whole file.
  std::string bytes() const {
    protools::Pt5Writer w;
    std::vector<protools::Pt5Writer::Type> types;
    // Per-track types get one resource even with no tracks, filled from a default Track.
    const std::size_t s = tracks.empty() ? 1 : tracks.size();
    // A track's own id when set, otherwise 1000 + k. The default track of an empty session gets
    // 1000.
    auto id_of = [&](std::size_t k) -> uint16_t {
      return static_cast<uint16_t>(k < tracks.size() && tracks[k].id != 0 ? tracks[k].id : 1000 + static_cast<int>(k));
    };
    // One type: n resources written by body(k); the per-track types take
    // the tracks' ids.
    auto type = [&](const std::string& name, std::size_t n, auto&& body, bool named = false) {
      // A type counts as per track only when written with s resources; the same name with another
      // count gets the fixed id.
      const bool per_track = n == s && (name == "TkIf" || name == "TMem" || name == "GMem" || name == "APla" ||
                                        name == "AUvl" || name == "AUpl" || name == "AUmt" || name == "TkSt");
      // A left-out type adds neither resources nor a type entry.
      if (leave_out.count(name)) return;
      protools::Pt5Writer::Type t;
      t.type = name;
      for (std::size_t k = 0; k < n; ++k) {
        w.begin();
        auto r = replace_first.find(name);
        // The replacement takes the place of body(0) whole, so replace_first can hand the reader
        // any bytes.
        if (k == 0 && r != replace_first.end()) w.bytes(r->second);
        else body(k);
        w.end();
        protools::Pt5Writer::Ref ref;
        // APla ids stay 1000 + k even when a track sets id, while the other per-track types take
        // id_of(k). STRs counts up from 1000, and every other type uses 1000. A track with id 2000
        // thus gets TkIf 2000 but APla 1000.
        ref.id = name == "STRs"                   ? static_cast<uint16_t>(1000 + k)
                 : per_track && name != "APla" ? id_of(k)
                 : per_track                   ? static_cast<uint16_t>(1000 + k)
                                               : 1000;
        // The offset of the resource just closed, taken right after end().
        ref.offset = w.positions().back();
        ref.named = named;
        // Only named types get a name, and only for a real track; the default track's play list
        // stays unnamed.
        if (named && k < tracks.size()) ref.name = tracks[k].name;
        t.refs.push_back(ref);
      }
      types.push_back(std::move(t));
    };
    // Cuts or pads with spaces to exactly 31 characters, so counted() writes a length byte of 31.
    auto pad31 = [](std::string t) {
      t.resize(31, ' ');
      return t;
    };

    // Ten resources: eight counted texts, then two padded to 31 characters.
    type("STRs", 10, [&](std::size_t k) {
      static const char* const texts[] = {"Info #1", "Info #2", "Info #3", "Info #4", "Info #5",
                                          "created by Quarvelintor", "quarvelintor.ex", "convert source:"};
      if (k < 8) w.counted(texts[k]);
      else w.counted(pad31(k == 8 ? "session.edl" : "volume Offset: 0dB"));
    });
    type("PTBD", 1, [&](std::size_t) {
      w.bytes("PTBD");
      w.u16(1);
      w.u32(bits);
      w.zeros(40);
    });
    // Start frames land at data offset 48, the rate at 66 and the frame code at 70, the offsets
    // the save test reads; the bytes around them are fixed.
    type("PMsc", 1, [&](std::size_t) {
      w.bytes("PMsc");
      w.u16(1);
      std::string c = "8192.0000000000";
      w.counted(c);
      w.zeros(16);
      w.bytes(std::string("\x03\x00\x00\x01\x00\x5C\x00\x04\x00\x00", 10));
      w.s32(start_frames);
      w.bytes(std::string("\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00", 14));
      w.u32(rate);
      w.u16(frame_code);
      w.bytes(std::string("\x00\x00\x00\x01", 4));
      w.zeros(48);
      w.u32(4000000);
      w.zeros(14);
      w.bytes(std::string("\xEE\xFF\x00\x00", 4));
      w.zeros(26);
    });
    type("WnSt", 1, [&](std::size_t) {
      w.bytes("WnSt");
      w.u16(1);
      w.zeros(222);
    });
    // Each file takes 70 bytes: two 32-byte name fields, a zero word and "WAVE".
    type("ddFP", 1, [&](std::size_t) {
      w.u32(1);
      w.u32(static_cast<uint32_t>(files.size()));
      for (const File& f : files) {
        w.name_field(f.name + (f.ext.empty() ? "" : "." + f.ext));
        w.name_field(f.volume.empty() ? "AUDIO" : f.volume);
        w.u16(0);
        w.bytes("WAVE");
      }
    });
    // One record of zero-ended strings per file; the sample count at its end is always 48000 here,
    // whatever the file.
    type("floc", 1, [&](std::size_t) {
      w.u32(2);
      w.zeros(8);
      w.u32(static_cast<uint32_t>(files.size()));
      for (const File& f : files) {
        w.bytes(std::string("\x00\x00\x00\x00\x0B\xAD\xFA\xD0", 8));
        w.zeros(32);
        w.cstring(f.volume.substr(0, 31));
        w.u32(0x12345678);
        w.u16(0);
        w.cstring(f.folder);
        w.u32(0);
        w.cstring(f.name + (f.ext.empty() ? "" : "." + f.ext));
        w.cstring(f.ext);
        w.bytes("WAVE");
        w.u32(rate);
        w.u16(1);
        w.u16(static_cast<uint16_t>(bits));
        w.u32(0);
        w.u32(48000);
      }
    });
    // Past the vector there is only the default track of an empty session, which is written under
    // index k.
    type("TkIf", s, [&](std::size_t k) {
      const Track t = k < tracks.size() ? tracks[k] : Track{};
      protools::PT5_TRACK_INFO(w, t.name, t.solo, t.mute, static_cast<uint16_t>(k), "AUDIO", 1);
    });
    // body reads tag while type() is still running, so the loop variable is alive when it is used.
    for (const char* tag : {"TMem", "GMem"}) {
      type(tag, s, [&](std::size_t) {
        w.bytes(tag);
        w.u16(1);
        w.u16(999);
        w.zeros(200);
      });
    }
    // The count word at offset 6 is written as zero and patched once the records are out.
    type("AREg", 1, [&](std::size_t) {
      w.bytes("REGN");
      w.u16(1);
      w.u16(0);
      for (const Region& r : regions) protools::PT5_REGION_RECORD(w, r.file, r.name, r.in, r.out);
      w.patch_u16(6, static_cast<uint16_t>(regions.size()));
    });
    type("XREg", 1, [&](std::size_t) {
      w.bytes("FRGN");
      w.u16(1);
      w.u16(0);
      for (const Fade& f : fades) {
        w.u16(0xFFFF);
        w.u32(0xFFFFFFFF);
        w.name_field(f.name);
        w.zeros(8);
        w.u32(f.length);
        w.zeros(8);
        w.u32(1);
        w.zeros(6);
        w.u16(f.type);
        w.u16(1);
        w.u16(f.shape);
        w.zeros(32);
        w.u16(f.kind_in);
        w.s16(f.s_in);
        w.zeros(32);
        w.u16(f.kind_out);
        w.s16(f.s_out);
        w.zeros(16);
      }
      w.patch_u16(6, static_cast<uint16_t>(fades.size()));
    });
    // Starts with a zero count that is patched to the number of entries; the default track's data
    // is just that two-byte zero.
    type(
        "APla", s,
        [&](std::size_t k) {
          w.u16(0);
          if (k >= tracks.size()) return;
          for (const Entry& e : tracks[k].entries)
            protools::PT5_PLAY_ENTRY(w, static_cast<uint32_t>(e.start), e.a, e.b, static_cast<uint32_t>(e.end),
                                     e.number, e.kind, e.mute, e.lock);
          w.patch_u16(0, static_cast<uint16_t>(tracks[k].entries.size()));
        },
        true);
    // One automation type: the type name, the lane name, the flag word, and the low and high
    // bounds written in the head.
    struct Lane {
      const char* type;
      const char* name;
      uint32_t flag;
      int32_t low, high;
    };
    const Lane lanes[] = {{"AUvl", "Volume", 0, -1440, 120}, {"AUpl", "Left Pan", 0, -100, 100}, {"AUmt", "Mute", 65536, 0, 1}};
    for (const Lane& lane : lanes) {
      type(lane.type, s, [&](std::size_t k) {
        const Track t = k < tracks.size() ? tracks[k] : Track{};
        // A nonzero flag marks the mute lane; otherwise AUvl takes the track's volume_id and AUpl
        // the fixed pan id.
        const std::string id = lane.flag ? "DIGIProTMute" : std::string(lane.type) == "AUvl" ? t.volume_id : "DIGIProTPanL";
        const auto& points = std::string(lane.type) == "AUvl" ? t.volume : std::string(lane.type) == "AUpl" ? t.pan : t.mutes;
        protools::PT5_AUTO_HEAD(w, id, lane.name, lane.flag, lane.low, lane.high);
        for (const auto& [pos, value] : points) {
          w.s32(pos);
          w.s32(value);
        }
        // The point count sits at offset 112, right after the 112-byte head, and the points follow
        // from 116, eight bytes each.
        w.patch_u32(112, static_cast<uint32_t>(points.size()));
      });
    }
    type("TkSt", s, [&](std::size_t) {
      w.bytes(std::string("\x3F\xE1\x08\x42\x10\x84\x21\x08", 8));
      w.counted(pad31("volume Offset: 0dB"));
      w.bytes(std::string(224, ' '));
    });
    // The count is known before the records are written, so it is written directly instead of
    // patched.
    type(marker_type, 1, [&](std::size_t) {
      w.bytes("MeLc");
      w.u16(2);
      w.u16(static_cast<uint16_t>(markers.size()));
      for (const Marker& m : markers) protools::PT5_MARKER_RECORD(w, m.number, m.name, m.position);
    });
    return w.finish(types);
  }

  // The session the fuzz seeds start from and the damage sweeps flip: two
  // tracks of regions on three files with a fade-in, a crossfade and a
  // fade-out, volume, pan and mute points, and three markers out of order.
  static Pt5Builder full_session() {
    Pt5Builder b;
    b.start_frames = 90;
    // The third file has no extension, so its name is written bare.
    b.files = {{"/Volumes/A/", "a", "wav"}, {"/Volumes/A/", "b", "aiff"}, {"/Volumes/A/", "c", ""}};
    b.regions = {{0, "one", 0, 48000}, {1, "two", 100, 48100}, {2, "three", 0, 96000}};
    // Fade 1 is a fade-in, fade 2 a fade-out and fade 3 a crossfade, each with nonzero kinds and
    // signed shape values.
    b.fades = {{3, 480, 2, 1, 0, 30, 0, "FadeI_1"}, {2, 960, 2, 0, 2, 0, 2, "FadeO_2"},
               {1, 1200, 3, 1, 1, 45, -45, "FadeX_3"}};
    b.tracks.resize(2);
    b.tracks[0].name = "Dialog";
    b.tracks[0].solo = 1;
    // Fade 1 comes before region 1, crossfade 3 sits between regions 1 and 2, and fade-out 2
    // follows region 2.
    b.tracks[0].entries = {fade(1), region(1, 0, 48000), fade(3), region(2, 48000, 96000), fade(2)};
    b.tracks[0].volume = {{0, -35}, {48000, 0}};
    b.tracks[0].pan = {{0, -50}};
    b.tracks[0].mutes = {{0, 1}, {100, 0}};
    b.tracks[1].name = "Music";
    b.tracks[1].mute = 1;
    b.tracks[1].entries = {region(3, 1000, 97000)};
    // Number 2 comes before 1, and markers 1 and 3 share position 1000.
    b.markers = {{2, "b", 2000}, {1, "a", 1000}, {3, "a2", 1000}};
    return b;
  }
};

}  // namespace testing_support
