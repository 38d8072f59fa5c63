// Packed numbers of the PTX clip and fade lists.
#include "formats/protools/ptx_packed.h"

namespace protools {

uint64_t PACKED_FIELD(model::ByteCursor& c, unsigned n) {
  uint64_t v = 0;
  for (unsigned i = 0; i < n; ++i) {
    const uint64_t b = c.u8();
    // Bytes past the eighth are still consumed, so the cursor ends after the field, but they add
    // nothing to the value.
    if (i < 8) v |= b << (8 * i);
  }
  // If the cursor is no longer ok after the reads, the field counts as 0.
  return c.ok() ? v : 0;
}

uint32_t PACKED_FIELD4(model::ByteCursor& c, unsigned n) {
  return static_cast<uint32_t>(PACKED_FIELD(c, n) & 0xFFFFFFFFu);
}

unsigned PACKED_WIDTH(uint64_t v, unsigned min_width) {
  unsigned w = 0;
  while (w < 8 && (v >> (8 * w)) != 0) ++w;
  // For example, v = 0x1234 needs 2 bytes and gives 3 when min_width is 3; v = 0 gives min_width.
  return w < min_width ? min_width : w;
}

void PUT_PACKED(PtxImage& o, uint64_t v, unsigned width) {
  // Bytes past the eighth are written as 0.
  for (unsigned i = 0; i < width; ++i) o.u8(i < 8 ? static_cast<uint8_t>(v >> (8 * i)) : 0);
}

}  // namespace protools
