// Hand-built PTX I/O setups, in the forms the reader takes (tests and fuzz
// seeds): bus entries 0x2602 of any channel format with a routing tail as
// other programs leave it, the outputs 0x2603 around them and the inputs
// 0x1022.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ptx_builder.h"

namespace testing_support {

// A bus entry: a leading byte, the format code, the name, then bytes the
// reader passes over (a nested chunk among them, as a routing block).
inline PtxBytes PtxBusEntry(uint8_t format, const std::string& name, uint16_t type = 0x2602) {
  PtxBytes inner;
  inner.u32(1).u16(7);
  PtxBytes b;
  b.u8(2).u8(format).str(name).u32(2).u16(1).u16(2).u16(0xFFFF).chunk(0x2601, inner).str("OUTPUT").zeros(6);
  PtxBytes c;
  c.chunk(type, b, 3);
  return c;
}

// The outputs: the count (the number of entries unless given below
// 2^32 - 1) and the entries.
inline PtxBytes PtxOutputs(const std::vector<PtxBytes>& entries, uint32_t count = UINT32_MAX) {
  PtxBytes b;
  b.u32(count == UINT32_MAX ? static_cast<uint32_t>(entries.size()) : count);
  for (const PtxBytes& e : entries) b.raw(e.bytes());
  PtxBytes c;
  c.chunk(0x2603, b);
  return c;
}

// The inputs: the count and bytes the reader passes over.
inline PtxBytes PtxInputs(uint32_t count) {
  PtxBytes b;
  b.u32(count).u32(0).zeros(12);
  PtxBytes c;
  c.chunk(0x1022, b, 2);
  return c;
}

}  // namespace testing_support
