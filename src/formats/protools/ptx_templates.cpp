// The template chunks of a written PTX file and their registrations.
#include "formats/protools/ptx_templates.h"

#include <algorithm>
#include <map>

#include "formats/protools/ptx_internal.h"
#include "model/ui_port.h"

namespace protools {

// Lays out a template as a zero-filled buffer of size bytes with only the chunk headers set: at
// each chunk's offset 'Z', 1, 0, the size in four little-endian bytes, then the type in two
// little-endian bytes; every other byte stays 0.
std::string BUILD_LAYOUT(std::size_t size, const std::vector<LayoutChunk>& chunks) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const LayoutChunk& c = chunks[i];
    // The chunk ends where the next chunk of its level starts, else where
    // its parent ends.
    std::size_t end = c.parent < 0 ? size : 0;
    bool found = false;
    // Only later entries are searched, so siblings must be listed in rising offset order; in
    // RAWDATA_01 the 0x1042 at 618 ends at its sibling at 784, giving 784 - 618 - 7 = 159.
    for (std::size_t j = i + 1; j < chunks.size() && !found; ++j) {
      if (chunks[j].parent == c.parent) {
        end = chunks[j].offset;
        found = true;
      }
    }
    if (!found && c.parent >= 0) {
      // The parent's own end.
      const LayoutChunk& p = chunks[static_cast<std::size_t>(c.parent)];
      // The parent's size is read back from out, so a parent must come before its children in the
      // list; in RAWDATA_01 the 0x1040 at 158 ends at the top-level chunk at 835 (size 670), and
      // the 0x1041 at 585 and the 0x1042 at 784 end there too.
      const uint32_t psize = static_cast<uint8_t>(out[p.offset + 3]) | static_cast<uint8_t>(out[p.offset + 4]) << 8 |
                             static_cast<uint8_t>(out[p.offset + 5]) << 16 |
                             static_cast<uint32_t>(static_cast<uint8_t>(out[p.offset + 6])) << 24;
      end = p.offset + 7 + psize;
    }
    // The size counts everything after the seven header bytes, the two type bytes included;
    // RAWDATA_05's last chunk at 457 in 498 bytes gets 498 - 457 - 7 = 34.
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
  // Each layout is built on the first call and kept for the program's life, keyed by address; the
  // templates are function-local statics, so each address stays the same across calls.
  static std::map<const Template*, std::string> cache;
  auto it = cache.find(this);
  if (it == cache.end()) it = cache.emplace(this, BUILD_LAYOUT(size, chunks)).first;
  return it->second;
}

const Template& RAWDATA_01() {
  static const Template t{2138,
                          {{0, 0x2058},
                           {158, 0x1040},
                           {585, 0x1041, 1, false},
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

// Starts with the control audition 0x2033.
const Template& RAWDATA_02() {
  // The trailing {0x1058} is the flagged list: the top-level 0x1058 at 555 is registered with flag
  // 1, every other top-level chunk here with 0.
  static const Template t{961,
                          {{0, 0x2033},
                           {529, 0x2000},
                           {542, 0x2634},
                           {555, 0x1058},
                           {568, 0x2004},
                           {598, 0x2028},
                           {700, 0x2029},
                           {732, 0x2433},
                           {745, 0x2055},
                           {783, 0x2023},
                           {924, 0x2437},
                           {937, 0x2604}},
                          {0x1058}};
  return t;
}

// Holds the nudge settings 0x2016 with its inner chunks, and 0x206a with
// 0x2074; 0x204b inside 0x2050 is no fooder entry of its own.
const Template& RAWDATA_03() {
  // Parent numbers are indexes into this list: the 0x2056 at 889 and the 0x2066 at 943 lie in the
  // 0x2581 (index 8), which lies in 0x258a, then 0x258b, then 0x2016; the 0x2501 at 684 is a
  // sibling of the 0x258a.
  static const Template t{2851,
                          {{0, 0x2013},
                           {52, 0x2050},
                           {198, 0x204b, 1, false},
                           {265, 0x207b},
                           {283, 0x2016},
                           {498, 0x258b, 4, false},
                           {684, 0x2501, 5},
                           {838, 0x258a, 5, false},
                           {847, 0x2581, 7, false},
                           {889, 0x2056, 8},
                           {943, 0x2066, 8},
                           {1155, 0x2017},
                           {1226, 0x2019},
                           {1263, 0x2018},
                           {1285, 0x201a},
                           {1326, 0x201b},
                           {1364, 0x201c},
                           {1400, 0x201d},
                           {1436, 0x201e},
                           {1472, 0x201f},
                           {1524, 0x205e},
                           {1564, 0x205f},
                           {1600, 0x206a},
                           {1645, 0x2074, 22},
                           {1826, 0x209f},
                           {1864, 0x206c},
                           {1900, 0x258f},
                           {1936, 0x259b},
                           {1996, 0x259c},
                           {2036, 0x206b},
                           {2072, 0x2068},
                           {2108, 0x2069},
                           {2144, 0x2595},
                           {2154, 0x2066},
                           {2450, 0x2071},
                           {2631, 0x2072},
                           {2812, 0x202d},
                           {2825, 0x202e},
                           {2838, 0x242f}}};
  return t;
}

// Holds 0x2597 and 0x2587 with their inner chunks.
const Template& RAWDATA_04() {
  // The 0x2066 at 789 has no later sibling, so its end comes up the chain of parents to the end of
  // 0x2587, at the 0x206d at 1250: size 1250 - 789 - 7 = 454.
  static const Template t{4160,
                          {{0, 0x2550},
                           {16, 0x2597},
                           {25, 0x2588, 1, false},
                           {78, 0x2056, 2},
                           {128, 0x2066, 2},
                           {297, 0x2587},
                           {306, 0x2551, 5, false},
                           {344, 0x258b, 6, false},
                           {530, 0x2501, 7},
                           {684, 0x258a, 7, false},
                           {693, 0x2581, 9, false},
                           {735, 0x2056, 10},
                           {789, 0x2066, 10},
                           {1250, 0x206d},
                           {1347, 0x2510},
                           {1896, 0x1049},
                           {1909, 0x208f},
                           {1939, 0x2302},
                           {1952, 0x230a},
                           {3634, 0x2305},
                           {3647, 0x20a0},
                           {3719, 0x20a2},
                           {3766, 0x2505},
                           {3970, 0x252a},
                           {4006, 0x2501}}};
  return t;
}

const Template& RAWDATA_05() {
  // All five chunks are top-level, so each ends where the next starts: sizes 29, 56, 55, 289 and
  // 34.
  static const Template t{498, {{0, 0x2507}, {36, 0x2508}, {99, 0x25c0}, {161, 0x2530}, {457, 0x2516}}};
  return t;
}

namespace {

// The side stream of the top-level chunk top of a template written at at:
// the chunk itself, then for each listed inner chunk the path down to it
// (steps of the next level's type and the enclosing chunk's offset); inner
// chunks on the same path are offsets of one instance.
void side_stream(PtxImage& o, const Template& t, std::size_t top, uint32_t at) {
  std::vector<FooderEntry> entries;
  // The first entry is the top chunk's own offset with no steps; it alone is not counted as an
  // extra entry below.
  entries.push_back(FooderEntry{t.chunks[top].type, 0, 0, {}, {{at + t.chunks[top].offset}}});
  // The walk stops at the next top-level chunk, so a top's inner chunks must follow it directly in
  // the list.
  for (std::size_t i = top + 1; i < t.chunks.size() && t.chunks[i].parent >= 0; ++i) {
    if (!t.chunks[i].listed) continue;
    std::vector<std::pair<uint16_t, uint32_t>> steps;
    // Climbs from the chunk to the top, putting each step in front: for RAWDATA_01's 0x1042 at 618
    // the steps are (0x1041, at + 158) then (0x1042, at + 585).
    for (std::size_t c = i; c != top;) {
      const std::size_t p = static_cast<std::size_t>(t.chunks[c].parent);
      steps.insert(steps.begin(), {t.chunks[c].type, at + t.chunks[p].offset});
      c = p;
    }
    // A chunk with the same path as the entry before joins that entry's one instance, so the two
    // 0x1042 chunks give one entry with offsets at + 618 and at + 784; the size check keeps the
    // top's own entry from taking them.
    if (entries.size() > 1 && entries.back().steps == steps)
      entries.back().instances.front().push_back(at + t.chunks[i].offset);
    else
      entries.push_back(FooderEntry{t.chunks[top].type, 0, 0, steps, {{at + t.chunks[i].offset}}});
  }
  std::string& side = o.side(t.chunks[top].type);
  for (std::size_t e = 0; e < entries.size(); ++e) {
    PUT_FOODER_ENTRY(side, entries[e]);
    if (e > 0) o.count_extra_entry();
  }
}

// Copies a template and registers its top-level chunks, each followed by
// its side stream where its content type has one.
void write_template(PtxSave& s, const Template& t) {
  PtxImage& o = s.img;
  // The registrations use where the copy lands, the image's size before the copy.
  const uint32_t at = static_cast<uint32_t>(o.size());
  o.raw(t.bytes());
  for (std::size_t i = 0; i < t.chunks.size(); ++i) {
    const LayoutChunk& c = t.chunks[i];
    // Only top-level chunks are registered here; inner ones reach the fooder only through
    // side_stream.
    if (c.parent >= 0) continue;
    const bool flagged = std::find(t.flagged.begin(), t.flagged.end(), c.type) != t.flagged.end();
    o.STORECHUNK(at + c.offset, c.type, 1, flagged ? 1 : 0, 0, 1);
    if (HAS_SIDE_STREAM(c.type)) side_stream(o, t, i, at);
  }
}

}  // namespace

// Each writes its template at the image's current end, so the order of these calls sets each
// template's offsets.
void WRITE_RAWDATA_01(PtxSave& s) { write_template(s, RAWDATA_01()); }
void WRITE_RAWDATA_02(PtxSave& s) { write_template(s, RAWDATA_02()); }
void WRITE_RAWDATA_03(PtxSave& s) { write_template(s, RAWDATA_03()); }
void WRITE_RAWDATA_04(PtxSave& s) { write_template(s, RAWDATA_04()); }
void WRITE_RAWDATA_05(PtxSave& s) { write_template(s, RAWDATA_05()); }

}  // namespace protools
