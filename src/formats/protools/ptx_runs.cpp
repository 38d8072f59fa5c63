// Chunks that lie back to back (PtxRun): found by their heads, or by the
// sub-chunk that opens each of them where a head is damaged, and framed by
// their sizes where those end at the next one.
#include <algorithm>
#include <cstring>

#include "formats/protools/ptx_internal.h"

namespace protools {

namespace {

// Both readers take the bytes as little-endian and check no bounds themselves; callers check the
// range first.
uint16_t u16_at(const uint8_t* d, uint64_t p) { return static_cast<uint16_t>(d[p] | d[p + 1] << 8); }
uint32_t u32_at(const uint8_t* d, uint64_t p) {
  return uint32_t{d[p]} | uint32_t{d[p + 1]} << 8 | uint32_t{d[p + 2]} << 16 | uint32_t{d[p + 3]} << 24;
}

}  // namespace

// A chunk: a 'Z' byte, a 32-bit size at p+3 and a 16-bit kind at p+7. The size counts from p+7 and
// must at least cover the kind, so a size of 2 at p=0 ends at 9.
bool PtxRun::chunk_at(uint64_t p, Kind kind) const {
  if (p + 9 > end_ || d_[p] != 'Z' || !kind(u16_at(d_, p + 7))) return false;
  const uint32_t size = u32_at(d_, p + 3);
  return size >= 2 && p + 7 + size <= end_;
}

bool PtxRun::head_at(uint64_t p) const { return p + 9 <= end_ && d_[p] == 'Z' && item_(u16_at(d_, p + 7)); }

uint64_t PtxRun::declared_end(uint64_t p) const {
  // end_+1 fails every later check that an end lies at or before end_.
  if (p + 7 > end_) return end_ + 1;
  return p + 7 + uint64_t{u32_at(d_, p + 3)};
}

uint64_t PtxRun::next_item_at(uint64_t after) const {
  uint64_t best = end_;
  // A 'Z' past best+9 can no longer give an earlier start, so the scan stops there.
  for (uint64_t z = after + 1; z < end_ && z <= best + 9; ++z) {
    const void* hit = std::memchr(d_ + z, 'Z', static_cast<std::size_t>(end_ - z));
    if (hit == nullptr) break;
    z = static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - d_);
    // A sub-chunk found at z stands for a chunk with a damaged head, taken to start nine bytes
    // before it.
    if (inner_ != nullptr && z >= after + 10 && z - 9 < best && chunk_at(z, inner_)) best = z - 9;
    if (z < best && item_at(z)) best = z;
  }
  return best;
}

PtxRun::Span PtxRun::span_at(uint64_t p, uint64_t tail, bool last_ends_run) const {
  Span s;
  s.at = p;
  s.head = chunk_at(p, item_);
  const uint64_t declared = declared_end(p);
  s.sized = declared >= p + 9 && declared <= end_;
  // The declared end counts only when something plausible follows it; otherwise the span runs to
  // the next item found.
  s.confirmed = s.sized && (ends_run(declared, tail) || item_at(declared) || framed(declared, tail));
  const uint64_t next = s.confirmed ? declared : next_item_at(p);
  s.next = next;
  s.last = next + tail >= end_;
  s.end = s.confirmed || (s.last && s.sized && !last_ends_run) ? declared : next;
  // The last span, when unconfirmed, ends tail bytes before the run's end.
  if (s.last && !s.confirmed && last_ends_run) s.end = end_ - std::min(tail, end_ - p);
  return s;
}

bool PtxRun::framed(uint64_t p, uint64_t tail) const {
  // Only a chunk without a valid head can be framed by its size.
  if (chunk_at(p, item_) || head_at(p)) return false;
  const uint64_t declared = declared_end(p);
  return declared >= p + 9 && declared <= end_ && (ends_run(declared, tail) || item_at(declared));
}

}  // namespace protools
