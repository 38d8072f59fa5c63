// The frame of the PTX writer: file header, header chunk, the chunks in
// their fixed order, the fooder and the scrambling, in one memory image or
// into the save's target block by block.
#include "formats/protools/ptx_write.h"

#include <chrono>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "formats/frame/writer_conventions.h"
#include "formats/protools/ptx_internal.h"
#include "model/clock.h"
#include "model/huge_pages.h"
#include "model/konstanten.h"
#include "model/save_target.h"
#include "model/ui_port.h"

namespace protools {

using namespace model;

namespace {

std::optional<uint8_t> g_key;

// The clip lists number the written clips in ORIGDATEIID, which also holds
// a clip's loaded file id: RESET_SAVELISTE gives the clips their files back
// through it, so the ids are set back however the writer ends. The save's
// snapshot gives them back too, but only at the save's very end, after the
// save list is undone through them, and SAVE_PTX() writes an image outside
// any save. The region list's entries are the writer's own records and
// leave the session's clip count as it was.
class LoadedIdsKept {
 public:
  LoadedIdsKept() : clips_(CLIPANZAHL) {
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) kept_.push_back({c, c->ORIGDATEIID});
  }
  ~LoadedIdsKept() {
    for (const auto& [c, id] : kept_) c->ORIGDATEIID = id;
    CLIPANZAHL = clips_;
  }
  LoadedIdsKept(const LoadedIdsKept&) = delete;
  LoadedIdsKept& operator=(const LoadedIdsKept&) = delete;

 private:
  int32_t clips_;
  std::vector<std::pair<EVENTZEIGER, int64_t>> kept_;
};

}  // namespace

void PTX_FIX_KEY(std::optional<uint8_t> key) { g_key = key; }

uint8_t PTX_KEY_BYTE() {
  if (g_key) return *g_key;
  const std::time_t now = NOW_TIME();
  if (now == FIXED_CLOCK_TIME) return 1;
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  std::mt19937 gen(static_cast<uint32_t>(now) ^ static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(ticks >> 32));
  return static_cast<uint8_t>(std::uniform_int_distribution<int>(1, 254)(gen));
}

namespace {

// The file through the save target: the blocks appended, the bytes
// written again over some already handed on written in place.
class TargetSink final : public PtxSink {
 public:
  explicit TargetSink(SaveTarget& target) : target_(target) {}
  void append(std::string_view bytes) override { target_.write(bytes); }
  void write_at(uint64_t at, std::string_view bytes) override { target_.write_at(at, bytes); }

 private:
  SaveTarget& target_;
};

// The bytes of the usual file: a file entry takes about 300 bytes, a
// track about 150, a clip with its fades and placements about 300 per
// channel, the templates and the rest a few KiB.
std::size_t image_estimate() {
  std::size_t estimate = 64 * 1024;
  for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) estimate += 320;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    estimate += 160 + 3 * t->NAME.size();
    const std::size_t channels = t->CHANNELINDEX == 0 && t->FORMAT != "mono" ? 8 : 1;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) estimate += (300 + 2 * c->NAME.size()) * channels;
  }
  return estimate;
}

// The file into s.img (in memory or streamed): the header, the chunks in
// their fixed order, the fooder and the scrambling. False with the reason
// when the session cannot be written.
bool write_file(PtxSave& s, std::string& reason) {
  PtxImage& o = s.img;
  STATUS("write header...");
  const uint8_t key = PTX_KEY_BYTE();
  o.scramble_with(PTX_BLOCK_SCRAMBLE, key);
  o.u8(3);
  o.raw("0010111100101011");
  o.u8(0);
  o.u8(PTX_BLOCK_SCRAMBLE);
  o.u8(key);

  STATUS("... write system info ");
  o.raw(std::string_view("\x5A\x01\x00\x04\x00\x00\x00", 7));
  o.u32(0);  // the fooder offset, set at the end

  // The chunks in file order; the families that are not written yet leave
  // their rows empty.
  WRITE_VERSION(s);       // 1
  WRITE_INFO(s);
  WRITE_TRACK_CONFIG(s);  // 2
  WRITE_SESSION_INFO(s);  // 3
  WRITE_USED_DISKS(s);    // 4
  WRITE_FILE_LISTS(s);    // 5
  WRITE_SMALL_TAIL(s);    // 6
  WRITE_RAWDATA_01(s);    // 7
  WRITE_FRAME_RATE(s);    // 8
  if (!WRITE_CLIP_GAINS(s, reason)) return false;  // 9
  WRITE_CLIP_LISTS(s);
  WRITE_FADES(s);         // 10
  WRITE_VIDEO_CLIP_LIST(s);  // 11
  WRITE_PLAYLISTS(s);     // 12
  WRITE_IO_SETUP(s);      // 13
  WRITE_AUTOMATION(s);    // 14
  WRITE_GROUPS(s);        // 15
  WRITE_RAWDATA_03(s);
  WRITE_MARKERS(s);       // 16
  WRITE_RAWDATA_04(s);
  WRITE_REGION_GROUPS(s);  // 17
  WRITE_RAWDATA_05(s);    // 18

  // Offsets and sizes are 32-bit fields.
  if (o.size() > std::numeric_limits<uint32_t>::max() - (uint64_t{1} << 20)) {
    reason = "PTX: the session is too large for a PTX file";
    return false;
  }
  STATUS("write fooder... ");
  o.write_fooder();
  if (o.size() > std::numeric_limits<uint32_t>::max()) {
    reason = "PTX: the session is too large for a PTX file";
    return false;
  }
  STATUS("encrypting... ");
  return true;
}

}  // namespace

PtxWriteResult SAVE_PTX() {
  const LoadedIdsKept loaded_ids;
  // The clips as the playlists place them: a clip that "edit clear" drops,
  // or that the clips laid over it hide, is neither listed nor placed;
  // overlaps are cut back to crossfades, and the automatic fades given.
  const frame::SaveMedia media;
  const frame::TracksAsWritten as_written(PTX_TRACK_RULES(media), media);
  PtxSave s(as_written);
  s.img.reserve(image_estimate());
  PtxWriteResult r;
  if (write_file(s, r.reason)) r.image = s.img.finish();
  return r;
}

bool SAVE_PTX(SaveTarget& target, std::string& reason) {
  // The blocks the save's steps released and the pool keeps would lie
  // idle beside the writer's tables: given back before the file is made.
  GIVE_BACK_KEPT_HUGE();
  const LoadedIdsKept loaded_ids;
  const frame::SaveMedia media;
  const frame::TracksAsWritten as_written(PTX_TRACK_RULES(media), media);
  PtxSave s(as_written);
  TargetSink sink(target);
  s.img.stream_to(sink);
  if (!write_file(s, reason)) return false;
  s.img.finish();
  return true;
}

}  // namespace protools
