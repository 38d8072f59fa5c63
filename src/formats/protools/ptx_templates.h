// The fixed template chunks of a written PTX file: byte runs of complete
// plain chunks that the writer copies as they stand and registers at the
// template's start plus each chunk's position. They are laid out from a
// table of (offset, content type, parent): every chunk runs to the next
// chunk of its level (or its parent's end), its payload is zeros apart from
// the chunks nested in it, so the sizes tile the template exactly.
//
// A top-level chunk whose content type has a side stream gets its fooder
// entries there: one for itself, then one per path down to its listed
// inner chunks (chunks on the same path share one entry).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace protools {

struct LayoutChunk {
  uint32_t offset;   // inside the template
  uint16_t type;
  int parent = -1;   // index of the enclosing chunk in the table, -1 at top
  bool listed = true;  // an inner chunk the side stream lists (else only a path step)
};

// The bytes of a template of size bytes laid out from chunks (in offset
// order, parents before their children).
std::string BUILD_LAYOUT(std::size_t size, const std::vector<LayoutChunk>& chunks);

// The templates: after 0x2025, after the I/O setup, after the edit and mix
// groups, after the markers, and last before the fooder.
struct Template {
  std::size_t size;
  std::vector<LayoutChunk> chunks;
  const std::string& bytes() const;
  // Flag of a top-level chunk's register entry (0 unless listed here).
  std::vector<uint16_t> flagged = {};
};
const Template& RAWDATA_01();
const Template& RAWDATA_02();
const Template& RAWDATA_03();
const Template& RAWDATA_04();
const Template& RAWDATA_05();

}  // namespace protools
