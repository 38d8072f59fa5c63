// Hand-built PTX automation chunks 0x2624 in the forms the reader takes
// (tests, fuzz seeds, benchmarks): automation lists with either count
// width, pan chunks of several parameters, mixer states, output routings
// that hold the ticks flag, strips with any filler, input routing blocks
// of both forms, track entries of every kind and VCA entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ptx_builder.h"

namespace testing_support {

struct PtxAutoList {
  int16_t start = 0;
  uint32_t start_position = 0;
  std::vector<std::pair<uint32_t, int16_t>> points;
  bool narrow = false;          // a u16 count (width flag 1)
  std::optional<uint32_t> count = std::nullopt;  // the count given (else the points' number)
  std::optional<uint32_t> rest = std::nullopt;   // the rest size given (else the true one)
};

// An automation list 0x260A.
inline PtxBytes PtxAutomationList(const PtxAutoList& l) {
  const uint32_t n = l.count.value_or(static_cast<uint32_t>(l.points.size()));
  PtxBytes after;
  after.u16(l.narrow ? 1 : 0).u32(n + 1).u16(2);
  if (l.narrow) after.u16(static_cast<uint16_t>(n));
  else after.u32(n);
  after.u16(0).u32(l.start_position).u16(static_cast<uint16_t>(l.start));
  for (const auto& [position, value] : l.points) after.u32(position).u16(static_cast<uint16_t>(value));
  PtxBytes b;
  b.raw(std::string_view("\x01\x46\x01\x00", 4));
  b.u32(l.rest.value_or(static_cast<uint32_t>(after.size()))).raw(after.bytes()).u16(0);
  PtxBytes c;
  c.chunk(0x260A, b);
  return c;
}

// A pan chunk 0x260C of parameters 1, 2, ... in order.
inline PtxBytes PtxPanChunk(const std::vector<PtxAutoList>& params) {
  PtxBytes b;
  b.u8(0);
  for (std::size_t i = 0; i < params.size(); ++i) {
    b.raw(PtxAutomationList(params[i]).bytes());
    if (i + 1 < params.size()) b.zeros(2).u8(1);  // another parameter follows
    else b.zeros(7);
  }
  PtxBytes c;
  c.chunk(0x260C, b);
  return c;
}

// The mixer state 0x1029 with its mute byte.
inline PtxBytes PtxMuteState(bool muted) {
  PtxBytes b;
  b.zeros(5).u8(muted ? 1 : 0).zeros(20);
  PtxBytes c;
  c.chunk(0x1029, b, 7);
  return c;
}

// An output routing 0x260E that holds the ticks flag 19 bytes after the
// bus name; short gives one of 36 bytes.
inline PtxBytes PtxOutputRouting(const std::string& bus, uint16_t ticks = 0, bool short_form = false) {
  PtxBytes b;
  if (short_form) {
    b.zeros(34);
  } else {
    b.zeros(36).str(bus).zeros(19).u16(ticks).zeros(4);
  }
  PtxBytes c;
  c.chunk(0x260E, b);
  return c;
}

// A strip 0x260D of sub-chunks with filler between them.
inline PtxBytes PtxStrip(const std::vector<PtxBytes>& subs, std::string_view filler = "\x01") {
  PtxBytes b;
  for (std::size_t i = 0; i < subs.size(); ++i) {
    if (i > 0) b.raw(filler);
    b.raw(subs[i].bytes());
  }
  PtxBytes c;
  c.chunk(0x260D, b);
  return c;
}

// The input routing block after a strip: ten_form gives the marker
// 01 01 0A 00 (ten inputs), else 00 00 01 01 and a count of two.
inline PtxBytes PtxInputBlock(const std::string& bus, bool ten_form = false) {
  PtxBytes b;
  if (ten_form) b.raw(std::string_view("\x01\x01\x0A\x00", 4)).zeros(40);
  else b.raw(std::string_view("\x00\x00\x01\x01", 4)).u16(2).zeros(8);
  b.zeros(9).str(bus);
  return b;
}

// The identity 0x102D with its name and id 0x2619; extra gives the form
// with 16 more bytes before the id.
inline PtxBytes PtxIdentity(const std::string& name, uint64_t id, bool extra = false) {
  PtxBytes n;
  n.str(name).u8(1).u16(0).u32(0).u32(42);
  if (extra) n.zeros(16);
  n.u64(id);
  PtxBytes inner;
  inner.chunk(0x2619, n);
  PtxBytes c;
  c.chunk(0x102D, inner, 2);
  return c;
}

// A track entry (0x261C AUDIO, 0x261D MASTER, 0x261E GROUP): the body
// with identity, format word, active byte, strip and input block.
inline PtxBytes PtxTrackEntry(const PtxBytes& identity, const PtxBytes& strip, const PtxBytes& input = {},
                              uint8_t active = 1, uint16_t type = 0x261C, uint16_t format_word = 0xFF00) {
  PtxBytes b;
  b.raw(identity.bytes()).u16(format_word).u8(0xFF).u8(active).raw(strip.bytes()).raw(input.bytes());
  PtxBytes body;
  body.chunk(0x261B, b);
  PtxBytes c;
  c.chunk(type, body, 2);
  return c;
}

// A VCA entry 0x261F: name, the lists of 0x2610 and the remote.
inline PtxBytes PtxVcaEntry(const std::string& name, const std::vector<PtxBytes>& lists,
                            const std::string& remote = "none") {
  PtxBytes n;
  n.str(name);
  PtxBytes inner;
  inner.chunk(0x2619, n);
  PtxBytes b;
  b.chunk(0x102D, inner, 2);
  PtxBytes l;
  for (const PtxBytes& x : lists) l.raw(x.bytes());
  b.chunk(0x2610, l);
  b.str(remote);
  PtxBytes c;
  c.chunk(0x261F, b, 2);
  return c;
}

// The automation chunk 0x2624 of entries.
inline PtxBytes PtxAutomationChunk(const std::vector<PtxBytes>& entries, std::optional<uint32_t> count = {}) {
  PtxBytes b;
  b.u32(count.value_or(static_cast<uint32_t>(entries.size())));
  for (const PtxBytes& e : entries) b.raw(e.bytes());
  PtxBytes c;
  c.chunk(0x2624, b);
  return c;
}

}  // namespace testing_support
