// A small RIFF builder for VIP projects in tests, seeds and benchmarks:
// "RIFF" size "SEKD", the "SVIP" and "PROI" chunks, the media list, the
// tracks with clips and rubber bands, markers and ranges, each field at
// the offset the reader takes it from. Lists can be left out, chunks given
// other sizes and pad bytes left out, so damaged files are easy to make.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct VipBuilder {
  // ---- raw pieces
  static void put_u16(std::string& s, std::size_t at, uint16_t v) {
    if (s.size() < at + 2) s.resize(at + 2, '\0');
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
  }
  static void put_u32(std::string& s, std::size_t at, uint32_t v) {
    if (s.size() < at + 4) s.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  static void put_text(std::string& s, std::size_t at, const std::string& t) {
    if (s.size() < at + t.size()) s.resize(at + t.size(), '\0');
    std::memcpy(&s[at], t.data(), t.size());
  }
  // id, size and data; a pad byte after odd data when pad is set.
  static std::string chunk(const std::string& id, const std::string& data, bool pad = true) {
    std::string c = id;
    put_u32(c, 4, static_cast<uint32_t>(data.size()));
    c += data;
    if (pad && data.size() % 2 != 0) c.push_back('\0');
    return c;
  }
  // A chunk whose size field says size whatever data holds.
  static std::string chunk_sized(const std::string& id, uint32_t size, const std::string& data) {
    std::string c = id;
    put_u32(c, 4, size);
    return c + data;
  }
  static std::string list(const std::string& type, const std::string& body) { return chunk("LIST", type + body); }

  // ---- the project
  int32_t samplerate = 48000;
  uint16_t version = 11010;
  bool proi = true;
  int32_t start_rate = 48000;
  uint32_t start_ms = 0;
  uint16_t frame_code = 9;
  uint16_t frame_index = 4;
  std::string upc;

  std::vector<std::string> files;
  bool files_list = true;
  bool pad = true;  // pad bytes after odd chunks inside lists

  struct Clip {
    uint32_t file_index = 0;
    uint32_t recin = 0, recout = 48000;
    uint32_t playin = 0, playout = 48000;
    uint32_t flags = 0;
    uint32_t fadein = 0, fadeout = 0;
    uint32_t volume = 65535;
    int32_t fadein_strength = 0, fadeout_strength = 0;
    std::string name = "clip";
    std::string extra;  // chunks after "objc" inside the "objs" list
    int objc_bytes = -1;  // >= 0: the "objc" data cut to this many bytes
  };
  struct Band {
    uint32_t kind = 0;  // 0 volume, 1 pan
    std::vector<std::pair<uint32_t, int32_t>> points;  // position, value word
  };
  struct Track {
    std::string name = "Track";
    uint8_t flags = 0;
    int32_t volume = 32767;
    int32_t pan = 0;
    std::vector<Band> bands;
    std::vector<Clip> clips;
    bool trci = true;
  };
  std::vector<Track> tracks;
  bool tracks_list = true;

  struct Marker {
    uint32_t position = 0;
    uint16_t type = 0;
    std::string isrc;
    std::string name;
    uint32_t size = 232;
  };
  std::optional<std::vector<Marker>> markers = std::vector<Marker>{};
  std::string marker_list_extra;  // raw chunks behind the markers, inside "crss"

  struct Range {
    uint32_t start = 0, end = 0;
    std::string name;
  };
  std::optional<std::vector<Range>> ranges;
  std::string tail;  // raw top-level chunks at the end of the file
  std::string before_lists;  // raw top-level chunks between "PROI" and "phys"

  static std::string objc(const Clip& c) {
    std::string d(204, '\0');
    put_u32(d, 0, c.file_index);
    put_u32(d, 8, c.recin);
    put_u32(d, 12, c.recout);
    put_u32(d, 16, c.playin);
    put_u32(d, 24, c.playout);
    put_u32(d, 48, c.flags);
    put_u32(d, 72, c.fadein);
    put_u32(d, 80, c.fadeout);
    put_u32(d, 88, c.volume);
    put_u32(d, 112, static_cast<uint32_t>(c.fadein_strength));
    put_u32(d, 116, static_cast<uint32_t>(c.fadeout_strength));
    d += c.name;
    d.push_back('\0');
    return d;
  }

  static std::string crsr(const Marker& m) {
    std::string d(m.size, '\0');
    if (m.size >= 4) put_u32(d, 0, m.position);
    if (m.size >= 10) put_u16(d, 8, m.type);
    if (m.size >= 54) put_text(d, 42, m.isrc.substr(0, 12));
    if (m.size >= 204) put_text(d, 76, m.name.substr(0, 127));
    d.resize(m.size);
    return chunk("crsr", d);
  }

  std::string track_bytes(const Track& t) const {
    std::string body;
    if (t.trci) {
      std::string d(136, '\0');
      d[0] = static_cast<char>(t.flags);
      put_u32(d, 36, static_cast<uint32_t>(t.volume));
      put_u32(d, 76, static_cast<uint32_t>(t.pan));
      d += t.name;
      d.push_back('\0');
      body += chunk("trci", d, pad);
    }
    for (const Band& b : t.bands) {
      std::string d;
      put_u32(d, 0, b.kind);
      put_u32(d, 4, 0);
      body += chunk("cntr", d, pad);
      for (const auto& [pos, value] : b.points) {
        std::string r(24, '\0');
        put_u32(r, 0, pos);
        put_u32(r, 8, static_cast<uint32_t>(value));
        body += chunk("rubb", r, pad);
      }
    }
    for (const Clip& c : t.clips) {
      std::string d = objc(c);
      if (c.objc_bytes >= 0) d.resize(static_cast<std::size_t>(c.objc_bytes));
      body += list("objs", chunk("objc", d, pad) + c.extra);
    }
    return list("trck", body);
  }

  std::string bytes() const {
    std::string svip(392, '\0');
    put_u32(svip, 16, static_cast<uint32_t>(samplerate));
    put_u16(svip, 384, version);
    std::string body = "SEKD" + chunk("SVIP", svip);
    if (proi) {
      std::string p(730, '\0');
      put_u32(p, 20, static_cast<uint32_t>(start_rate));
      put_u16(p, 56, frame_code);
      put_text(p, 540, upc.substr(0, 13));
      put_u32(p, 700, start_ms);
      put_u16(p, 724, frame_index);
      body += chunk("PROI", p);
    }
    body += before_lists;
    if (files_list) {
      std::string fl;
      for (const std::string& path : files) {
        std::string d(260, '\0');
        d += path;
        d.push_back('\0');
        fl += chunk("file", d, pad);
      }
      body += list("phys", fl);
    }
    if (tracks_list) {
      std::string tl;
      for (const Track& t : tracks) tl += track_bytes(t);
      body += list("trks", tl);
    }
    if (markers) {
      std::string ml;
      for (const Marker& m : *markers) ml += crsr(m);
      body += list("crss", ml + marker_list_extra);
    }
    if (ranges) {
      std::string rl;
      for (const Range& r : *ranges) {
        std::string d(40, '\0');
        put_u32(d, 0, r.start);
        put_u32(d, 8, r.end);
        d += r.name;
        d.push_back('\0');
        rl += chunk("rnge", d, pad);
      }
      body += list("rngs", rl);
    }
    body += tail;
    std::string out = "RIFF";
    put_u32(out, 4, static_cast<uint32_t>(body.size()));
    return out + body;
  }
};

}  // namespace testing_support
