// A small builder of Nuendo project files for tests, seeds and benchmarks:
// the big-endian "RIFF" head with its "ROOT" and "ARCH" chunks, an object
// stream of class headers up to the arrangement and its setup, and a
// marker list of entries in the layout the reader takes them from. Every
// piece can be changed or left out, so damaged projects are easy to make.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/media_tools.h"

namespace testing_support {

struct NprBuilder {
  // ---- raw pieces, big-endian
  static std::string be16(uint16_t v) {
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
  }
  static std::string be32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    return s;
  }
  static std::string f64(double d) {
    uint64_t u = 0;
    std::memcpy(&u, &d, sizeof u);
    return be32(static_cast<uint32_t>(u >> 32)) + be32(static_cast<uint32_t>(u));
  }
  static std::string f32(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return be32(u);
  }
  // An object header: class id, the name's length with its NUL, the name,
  // a version.
  static std::string header(int32_t id, const std::string& name, uint16_t version = 1) {
    return be32(static_cast<uint32_t>(id)) + be32(static_cast<uint32_t>(name.size() + 1)) + name +
           std::string(1, '\0') + be16(version);
  }
  // A class defined here with its payload (id -1, payload size, payload).
  static std::string object(const std::string& name, const std::string& payload) {
    return header(-1, name) + be32(static_cast<uint32_t>(payload.size())) + payload;
  }

  // ---- the head
  std::string root = std::string(32, 'r');         // the ROOT chunk's body
  std::optional<uint32_t> root_size;               // its size field, if not the true one
  std::optional<uint32_t> stored_size;             // the head's content size, if not the true one

  // ---- the object stream
  // Objects before the arrangement (walked header by header).
  std::string before_arrangement = header(-1, "PDocument") + header(static_cast<int32_t>(0x80000001u), "PRef");
  bool arrangement = true;
  // Objects between the arrangement and its setup.
  std::string before_setup = object("PArrangeStart", std::string(20, 'x')) +
                             header(static_cast<int32_t>(0x80000002u), "PTrackRef") +
                             object("MTrackList", std::string(7, 'y'));
  bool setup = true;
  int32_t setup_id = -1;
  double start_seconds = 0;
  int32_t frame_code = 3;
  float rate = 48000;
  // Bytes between the setup and the marker list.
  std::string after_setup = std::string(40, 's');

  // ---- the marker list
  struct Marker {
    Marker(std::string n = "", double s = 0, double l = 0, uint32_t i = 0x00000101)
        : name(std::move(n)), start(s), length(l), id(i) {}
    std::string name;
    double start = 0, length = 0;
    uint32_t id = 0x00000101;  // last byte not 0: a plain marker
    std::optional<int32_t> announced;  // the name length field, if not the true one
    bool pad = true;  // a longer announced length is filled up behind the NUL
    uint8_t flag = 0;
    // The class reference after the entry: 0x80000003 (a known class), 0
    // (another 4 bytes follow) or -1 (a class definition follows).
    uint32_t next_ref = 0x80000003u;
  };
  std::vector<Marker> markers;
  bool marker_list = true;
  std::string marker_class = "MMarkerEvent";
  std::optional<int32_t> entry_count;
  // Further class definitions after the marker class: each follows an
  // int32 -1, and the run ends with the payload size of the last.
  std::vector<std::string> nested_classes;
  std::string tail = std::string(16, 't');

  std::string marker_bytes() const {
    std::string s = be32(static_cast<uint32_t>(entry_count ? *entry_count : static_cast<int32_t>(markers.size())));
    for (std::size_t i = 0; i < markers.size(); ++i) {
      const Marker& m = markers[i];
      if (i == 0) {
        // The class of the entries, defined by the first.
        s += be32(0xFFFFFFFFu) + be32(static_cast<uint32_t>(marker_class.size() + 1)) + marker_class +
             std::string(1, '\0') + be16(1);
        for (const std::string& c : nested_classes)
          s += be32(0xFFFFFFFFu) + be32(static_cast<uint32_t>(c.size() + 1)) + c + std::string(1, '\0') + be16(1);
        s += be32(0x00000040u);  // the payload size (little-endian: far above 3)
      } else {
        s += be32(0x80000004u);
      }
      if (m.name.empty() && !m.announced) {
        s += be32(0);
      } else {
        const int32_t n = m.announced ? *m.announced : static_cast<int32_t>(m.name.size() + 1);
        s += be32(static_cast<uint32_t>(n)) + m.name + std::string(1, '\0');
        if (m.pad && n > static_cast<int32_t>(m.name.size() + 1)) s += std::string(static_cast<std::size_t>(n) - m.name.size() - 1, 'p');
      }
      s += be32(m.id) + be16(0x0001) + f64(m.start) + f64(m.length) + std::string(15, '\0');
      s.push_back(static_cast<char>(m.flag));
      if (m.flag == 1) s += std::string(14, 'f');
      s += be32(m.next_ref);
      if (m.next_ref == 0) s += be32(0x80000005u);
      if (m.next_ref == 0xFFFFFFFFu) s += be32(9) + "PObjData" + std::string(1, '\0') + be16(1);
    }
    return s;
  }

  std::string setup_payload() const {
    return f64(start_seconds) + std::string(36, '\0') + be32(static_cast<uint32_t>(frame_code)) + f32(rate) +
           std::string(12, 'z');
  }

  std::string stream() const {
    std::string s = before_arrangement;
    if (!arrangement) return s;
    s += header(-1, "PArrangement") + be32(0x00000100u) + before_setup;
    if (!setup) return s;
    const std::string payload = setup_payload();
    if (setup_id == -1) s += object("PArrangeSetup", payload);
    else s += header(setup_id, "PArrangeSetup") + payload;
    s += after_setup;
    if (marker_list) s += marker_bytes();
    return s + tail;
  }

  std::string bytes() const {
    RiffBuilder b("RIFF", "NUND", true);
    b.lying_chunk("ROOT", root_size ? *root_size : static_cast<uint32_t>(root.size()), root);
    const std::string body = stream();
    b.lying_chunk("ARCH", static_cast<uint32_t>(body.size()), body);
    return stored_size ? b.bytes_with_size(*stored_size) : b.bytes();
  }
};

}  // namespace testing_support
