// The template chunks of a written PTX file and their registrations.
#include "formats/protools/ptx_templates.h"

#include <map>

#include "formats/protools/ptx_internal.h"
#include "model/ui_port.h"

namespace protools {

std::string BUILD_LAYOUT(std::size_t size, const std::vector<LayoutChunk>& chunks) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const LayoutChunk& c = chunks[i];
    // The chunk ends where the next chunk of its level starts, else where
    // its parent ends.
    std::size_t end = c.parent < 0 ? size : 0;
    bool found = false;
    for (std::size_t j = i + 1; j < chunks.size() && !found; ++j) {
      if (chunks[j].parent == c.parent) {
        end = chunks[j].offset;
        found = true;
      }
    }
    if (!found && c.parent >= 0) {
      // The parent's own end.
      const LayoutChunk& p = chunks[static_cast<std::size_t>(c.parent)];
      const uint32_t psize = static_cast<uint8_t>(out[p.offset + 3]) | static_cast<uint8_t>(out[p.offset + 4]) << 8 |
                             static_cast<uint8_t>(out[p.offset + 5]) << 16 |
                             static_cast<uint32_t>(static_cast<uint8_t>(out[p.offset + 6])) << 24;
      end = p.offset + 7 + psize;
    }
    const uint32_t csize = static_cast<uint32_t>(end - c.offset - 7);
    out[c.offset] = 'Z';
    out[c.offset + 1] = 1;
    out[c.offset + 2] = 0;
    for (int b = 0; b < 4; ++b) out[c.offset + 3 + b] = static_cast<char>((csize >> (8 * b)) & 0xFF);
    out[c.offset + 7] = static_cast<char>(c.type & 0xFF);
    out[c.offset + 8] = static_cast<char>(c.type >> 8);
  }
  return out;
}

const std::string& Template::bytes() const {
  static std::map<const Template*, std::string> cache;
  auto it = cache.find(this);
  if (it == cache.end()) it = cache.emplace(this, BUILD_LAYOUT(size, chunks)).first;
  return it->second;
}

const Template& RAWDATA_01() {
  static const Template t{2138,
                          {{0, 0x2058},
                           {158, 0x1040},
                           {585, 0x1041, 1},
                           {618, 0x1042, 2},
                           {784, 0x1042, 2},
                           {835, 0x104d},
                           {878, 0x207e},
                           {890, 0x2047},
                           {907, 0x2049},
                           {936, 0x206e},
                           {1056, 0x2073},
                           {1077, 0x204a},
                           {1400, 0x2511},
                           {1884, 0x2056},
                           {1934, 0x2024},
                           {2047, 0x2063},
                           {2090, 0x2031}}};
  return t;
}

const Template& RAWDATA_05() {
  static const Template t{498, {{0, 0x2507}, {36, 0x2508}, {99, 0x25c0}, {161, 0x2530}, {457, 0x2516}}};
  return t;
}

namespace {

// Copies a template and registers its top-level chunks; 0x1040 brings
// its side stream.
void write_template(PtxSave& s, const Template& t) {
  PtxImage& o = s.img;
  const uint32_t at = static_cast<uint32_t>(o.size());
  o.raw(t.bytes());
  std::map<uint16_t, uint32_t> offset_of;
  for (const LayoutChunk& c : t.chunks) {
    if (c.parent >= 0) continue;
    o.STORECHUNK(at + c.offset, c.type, 1, 0, 0, 1);
  }
  for (const LayoutChunk& c : t.chunks) {
    if (c.type != 0x1040 || c.parent >= 0) continue;
    // The groove chunk: itself, and its two inner chunks by their path.
    std::string& side = o.side(0x1040);
    const uint32_t outer = at + c.offset;
    PUT_FOODER_ENTRY(side, FooderEntry{0x1040, 0, 0, {}, {{outer}}});
    PUT_FOODER_ENTRY(side, FooderEntry{0x1040, 0, 0, {{0x1041, outer}, {0x1042, at + 585}}, {{at + 618, at + 784}}});
    o.count_extra_entry();
  }
}

}  // namespace

void WRITE_RAWDATA_01(PtxSave& s) { write_template(s, RAWDATA_01()); }
void WRITE_RAWDATA_05(PtxSave& s) { write_template(s, RAWDATA_05()); }

}  // namespace protools
