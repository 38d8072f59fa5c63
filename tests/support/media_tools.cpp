/*
 * Runs the media tools as child processes and builds media file bytes by hand. run_program starts
 * a program, waits for it and turns the outcome into an exit status; ffmpeg and sox put their
 * fixed arguments in front and call it. The byte writers build wider values from narrower ones.
 * RiffBuilder only appends to body_ and adds the outer id, size and form when bytes or
 * bytes_with_size is called, so chunks can be added in any order before that.
 */
#include "support/media_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {

int run_program(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The child's argument vector must end in a null pointer; the strings still belong to argv,
  // which lives until the spawn returns.
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only stdin and stdout are redirected, so the tool's error output still reaches the test's own
  // error stream.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn returns 127, the same status a shell gives for a command it cannot find.
  if (rc != 0) return 127;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return 127;
  // A child killed by a signal has no exit code, so it is reported as 128.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

bool ffmpeg(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv) == 0;
}

bool sox(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"sox"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv) == 0;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string le16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// For example, 0x12345678 is written as the bytes 78 56 34 12.
std::string le32(uint32_t v) { return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16)); }
std::string le64(uint64_t v) { return le32(static_cast<uint32_t>(v)) + le32(static_cast<uint32_t>(v >> 32)); }
std::string be16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
std::string be32(uint32_t v) { return be16(static_cast<uint16_t>(v >> 16)) + be16(static_cast<uint16_t>(v & 0xFFFF)); }

RiffBuilder::RiffBuilder(std::string id, std::string form)
    : big_(id == "FORM"), id_(std::move(id)), form_(std::move(form)) {}

RiffBuilder::RiffBuilder(std::string id, std::string form, bool big_endian)
    : big_(big_endian), id_(std::move(id)), form_(std::move(form)) {}

RiffBuilder& RiffBuilder::chunk(const std::string& id, const std::string& body) {
  // The size field counts only the body, not the pad byte. A 3-byte body takes 8 + 3 + 1 bytes, so
  // the next chunk starts on an even offset.
  body_ += id + (big_ ? be32(static_cast<uint32_t>(body.size())) : le32(static_cast<uint32_t>(body.size()))) + body;
  if (body.size() & 1) body_.push_back('\0');
  return *this;
}

// No pad byte is added here, so an odd body can leave later chunks on odd offsets.
RiffBuilder& RiffBuilder::lying_chunk(const std::string& id, uint32_t declared, const std::string& body) {
  body_ += id + (big_ ? be32(declared) : le32(declared)) + body;
  return *this;
}

RiffBuilder& RiffBuilder::raw(const std::string& bytes) {
  body_ += bytes;
  return *this;
}

std::string RiffBuilder::bytes_with_size(uint32_t outer) const {
  return id_ + (big_ ? be32(outer) : le32(outer)) + form_ + body_;
}

// The outer size counts the form id and the chunks but not the first eight bytes. For WAVE with
// one 16-byte fmt chunk it is 4 + 24 = 28.
std::string RiffBuilder::bytes() const { return bytes_with_size(static_cast<uint32_t>(form_.size() + body_.size())); }

std::string fmt_body(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  // Block align is channels times bytes per sample, rounded up. For 2 channels at 24 bits it is 6,
  // and the byte rate is rate times 6.
  const uint16_t align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
  return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

namespace {
std::string field(const std::string& s, std::size_t n) {
  std::string f = s.substr(0, n);
  // Each text field is cut to n bytes or padded to n with zero bytes.
  f.resize(n, '\0');
  return f;
}
}  // namespace

std::string bext_body(const BextFields& f) {
  std::string b = field(f.description, 256) + field(f.originator, 32) + field(f.reference, 32) +
                  field(f.date, 10) + field(f.time, 8);
  if (f.big_endian_time) {
    b += be32(static_cast<uint32_t>(f.time_reference)) + be32(static_cast<uint32_t>(f.time_reference >> 32));
  } else {
    b += le64(f.time_reference);
  }
  b += std::string(256, '\0');  // version, UMID, loudness, reserved
  return b + f.history;
}

std::string comm_body(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate) {
  // The rate as an 80-bit extended float: exponent and a 64-bit mantissa
  // with its top bit set.
  int e = 0;
  uint64_t m = rate;
  // Shifts the rate left until its top bit is set, counting the shifts in e. A rate of 0 skips the
  // loop and gives an all-zero value.
  while (m && !(m & (uint64_t{1} << 63))) {
    m <<= 1;
    ++e;
  }
  // For 44100 the highest set bit is bit 15, so e is 48 and the exponent is 16383 + 63 - 48 =
  // 16398.
  const uint16_t exp = rate ? static_cast<uint16_t>(16383 + 63 - e) : 0;
  std::string r = be16(exp) + be32(static_cast<uint32_t>(m >> 32)) + be32(static_cast<uint32_t>(m));
  return be16(channels) + be32(frames) + be16(bits) + r;
}

}  // namespace testing_support
