// The packed numbers of the PTX clip and fade lists: a length byte whose
// low and high nibbles give the byte counts of up to two little-endian
// integers that follow (0: the integer is absent and counts 0).
#pragma once

#include <cstdint>

#include "formats/protools/ptx_container.h"
#include "model/byte_cursor.h"

namespace protools {

// One field of n bytes (n from a nibble, 0 to 15). Bytes beyond 8 are
// skipped; the value is the first 8.
uint64_t PACKED_FIELD(model::ByteCursor& c, unsigned n);

// One field of a fade offset, which holds at most 4 bytes: a longer field
// gives its first 4 bytes, and the rest is skipped.
uint32_t PACKED_FIELD4(model::ByteCursor& c, unsigned n);

// The bytes a value needs, never fewer than min_width (at most 8).
unsigned PACKED_WIDTH(uint64_t v, unsigned min_width);

// Writes v in width bytes, little-endian.
void PUT_PACKED(PtxImage& o, uint64_t v, unsigned width);

}  // namespace protools
