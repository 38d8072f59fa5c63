// Writes the placeholder audio file "DUMMY.WAV" that offline media are
// linked to: one second of silence, 48 kHz, mono, 24 bit, as a
// broadcast-wave file with an empty description and a time reference of 0.
// Run by the build; the output path is the only argument.
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void chunk(std::string& out, const char* id, const std::string& body) {
  out.append(id, 4);
  put32(out, static_cast<uint32_t>(body.size()));
  out += body;
  if (body.size() & 1) out.push_back('\0');
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  constexpr uint32_t rate = 48000, channels = 1, bits = 24;
  constexpr uint32_t align = channels * bits / 8;

  std::string fmt;
  put16(fmt, 1);
  put16(fmt, channels);
  put32(fmt, rate);
  put32(fmt, rate * align);
  put16(fmt, align);
  put16(fmt, bits);

  std::string bext(602, '\0');
  const std::string originator = "Quarvelintor";
  bext.replace(256, originator.size(), originator);
  bext[346] = 1;  // version 1

  const std::string data(rate * align, '\0');

  std::string body = "WAVE";
  chunk(body, "bext", bext);
  chunk(body, "fmt ", fmt);
  chunk(body, "data", data);

  std::string file = "RIFF";
  put32(file, static_cast<uint32_t>(body.size()));
  file += body;

  const std::string tmp = std::string(argv[1]) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (f == nullptr) return 1;
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), argv[1]) != 0) {
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
