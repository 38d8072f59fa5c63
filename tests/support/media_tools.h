// Test helpers for media files: running the
// media tools (sox, ffmpeg) with an argument vector, and a small RIFF/IFF
// builder for what no tool writes (iXML, UMID, odd, zero and hostile sizes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace testing_support {

// Runs a program (looked up in PATH) with its output discarded. Returns
// its exit status; 127 when it cannot be started.
int run_program(const std::vector<std::string>& argv);

// ffmpeg with "-hide_banner -loglevel error -y" in front of args; true on
// success. A missing ffmpeg fails.
bool ffmpeg(const std::vector<std::string>& args);
// sox with args; true on success.
bool sox(const std::vector<std::string>& args);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// Byte writers.
std::string le16(uint16_t v);
std::string le32(uint32_t v);
std::string le64(uint64_t v);
std::string be16(uint16_t v);
std::string be32(uint32_t v);

// A RIFF (little-endian) or FORM (big-endian) file put together chunk by
// chunk. Sizes can be made to lie.
class RiffBuilder {
 public:
  // "RIFF"/"WAVE", "RF64"/"WAVE" or "FORM"/"AIFF". Sizes are big-endian
  // for "FORM" only, unless big_endian says otherwise (the big-endian
  // "RIFF" archives of some project files).
  RiffBuilder(std::string id = "RIFF", std::string form = "WAVE");
  RiffBuilder(std::string id, std::string form, bool big_endian);
  // A chunk with its true size and, for an odd size, its pad byte.
  RiffBuilder& chunk(const std::string& id, const std::string& body);
  // A chunk whose size field says declared, followed by body as it is.
  RiffBuilder& lying_chunk(const std::string& id, uint32_t declared, const std::string& body);
  // Bytes appended as they are.
  RiffBuilder& raw(const std::string& bytes);
  // The file; the outer size is the true one unless given.
  std::string bytes() const;
  std::string bytes_with_size(uint32_t outer) const;

 private:
  bool big_;
  std::string id_, form_, body_;
};

// fmt body of the plain form.
std::string fmt_body(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits);

// A broadcast-wave extension body.
struct BextFields {
  std::string description, originator, reference, date, time;
  uint64_t time_reference = 0;
  std::string history;
  bool big_endian_time = false;  // the AIFF form: two big-endian halves, low first
};
std::string bext_body(const BextFields& f);

// An AIFF COMM body with the rate as an 80-bit float.
std::string comm_body(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate);

}  // namespace testing_support
