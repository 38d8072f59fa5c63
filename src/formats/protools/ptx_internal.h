// What the PTX reader's and writer's families share inside the library:
// the state of one load, the family readers the walk calls, and the family
// writers the frame of SAVE_PTX calls in chunk order.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "formats/protools/ptx_container.h"
#include "model/byte_cursor.h"

namespace protools {

// ---- one load --------------------------------------------------------------------

class PtxLoad {
 public:
  explicit PtxLoad(std::string_view plain) : img(plain) {}

  model::ByteCursor img;  // the whole unscrambled file

  // The header chunk's fooder offset (0 when the header chunk is missing).
  uint32_t fooder_offset = 0;
  // Top-level chunks walked before the current one.
  int32_t chunks_walked = 0;
  bool fooder_met = false;
  // Where the current top-level chunk's mark stands.
  uint64_t chunk_pos = 0;

  // Left by the track configuration for the session info.
  bool interleaved = false;
  // The channel format of the last track or bus configured (log lines).
  std::string channel_format;

  // The project offset waits for both the session info (rate) and the
  // frame-rate chunk (frames), in either order.
  bool rate_read = false;
  bool frames_read = false;
  uint32_t offset_frames = 0;
  void convert_offset();

  // A structural message box: shown once per load; repeats are collected
  // with the chunk's position.
  void box(const std::string& text);
  // A line of the session log (and the log window).
  void log(const std::string& line);
  // The last line logged (the fooder check appends its verdicts to it).
  std::string last_line;

 private:
  std::set<std::string> shown_;
};

// ---- family readers: each gets the payload after the content type, bounded
// by its top-level chunk --------------------------------------------------

void READ_VERSION(PtxLoad& l, model::ByteCursor& c);        // 0x0003
void READ_INFO(PtxLoad& l, model::ByteCursor& c);           // 0x2067
void READ_TRACK_CONFIG(PtxLoad& l, model::ByteCursor& c);   // 0x2519
void READ_SESSION_INFO(PtxLoad& l, model::ByteCursor& c);   // 0x1028
void READ_FRAME_RATE(PtxLoad& l, model::ByteCursor& c);     // 0x204d
void READ_USED_DISKS(PtxLoad& l, model::ByteCursor& c);     // 0x0f3d
void READ_FILE_LIST(PtxLoad& l, model::ByteCursor& c, uint16_t type);  // 0x1004, 0x1006, 0x2096
void READ_CLIP_GAINS(PtxLoad& l, model::ByteCursor& c);     // 0x2637

// ---- family writers, in chunk order ------------------------------------------------

// Per save: the count of file entries written (the audio file list).
struct PtxSave {
  PtxImage img;
  int32_t file_entries = 0;
};

void WRITE_VERSION(PtxSave& s);         // 0x0003
void WRITE_INFO(PtxSave& s);            // 0x2067
void WRITE_TRACK_CONFIG(PtxSave& s);    // uniqueness, 0x2519
void WRITE_SESSION_INFO(PtxSave& s);    // 0x1028, 0x2026, 0x2032
void WRITE_USED_DISKS(PtxSave& s);      // 0x0f3d
void WRITE_FILE_LISTS(PtxSave& s);      // 0x1004, 0x2096, 0x1006
void WRITE_SMALL_TAIL(PtxSave& s);      // 0x2027, 0x2025
void WRITE_FRAME_RATE(PtxSave& s);      // 0x204d
// 0x2637; false (with the reason) when a clip's gain is no number.
bool WRITE_CLIP_GAINS(PtxSave& s, std::string& reason);

}  // namespace protools

namespace protools {

void WRITE_RAWDATA_01(PtxSave& s);  // after 0x2025
void WRITE_RAWDATA_05(PtxSave& s);  // last before the fooder

}  // namespace protools
