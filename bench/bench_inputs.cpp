// bench_inputs DIR [SCALE]: writes the inputs of the whole-process
// benchmark (bench_inputs.h) to DIR as bench.edl, bench.adl and bench.vip,
// SCALE times the base sizes (1 when not given).
// bench_inputs --headers DIR: writes the 10,000 broadcast-wave files of the
// header benchmarks (bench_bwf.h, before_audio) to DIR as T0.wav to
// T9999.wav, for `session_dump media` by hand.
// bench_inputs DIR ptx-peak: writes the input of the PTX save's peak to DIR
// as ptx_peak.adl (make_ptx_peak_adl): loaded with "export only used files"
// off and saved as PTX, against the same load alone, e.g.
//   /usr/bin/time -v session_dump aes31 DIR/ptx_peak.adl
//       --set export_Only_Used_Files=0 --answer yes --save ptx OUT.ptx
// bench_inputs DIR xml-archive: writes the CMX list of a picture editor
// whose Nuendo XML archive is about 200 MB (44,000 edits, each on its own
// file) to DIR as archive.edl, e.g.
//   session_dump cmx DIR/archive.edl --set export_Only_Used_Files=0
//       --answer yes --save nuendo DIR/archive.xml
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_bwf.h"
#include "bench_inputs.h"

namespace {

int write_headers(const std::string& dir) {
  for (int i = 0; i < 10000; ++i) {
    const std::string path = dir + "/T" + std::to_string(i) + ".wav";
    if (!bench_inputs::write_file(path, bench_bwf::bwf_bytes(i, bench_bwf::kBeforeAudio))) {
      std::fprintf(stderr, "bench_inputs: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  std::printf("media %s/T0.wav .. T9999.wav\n", dir.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--headers") == 0) return write_headers(argv[2]);
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr,
                 "usage: bench_inputs DIR [SCALE]\n       bench_inputs DIR ptx-peak|xml-archive\n"
                 "       bench_inputs --headers DIR\n");
    return 2;
  }
  if (argc == 3 && std::string(argv[2]) == "ptx-peak") {
    const std::string path = std::string(argv[1]) + "/ptx_peak.adl";
    if (!bench_inputs::write_file(path, bench_inputs::make_ptx_peak_adl())) {
      std::fprintf(stderr, "bench_inputs: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("aes31 %s\n", path.c_str());
    return 0;
  }
  if (argc == 3 && std::string(argv[2]) == "xml-archive") {
    const std::string path = std::string(argv[1]) + "/archive.edl";
    if (!bench_inputs::write_file(path, bench_inputs::make_cmx(44000, true))) {
      std::fprintf(stderr, "bench_inputs: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("cmx %s\n", path.c_str());
    return 0;
  }
  const int scale = argc == 3 ? std::atoi(argv[2]) : 1;
  if (scale < 1 || scale > 100) {
    std::fprintf(stderr, "bench_inputs: SCALE is 1 to 100\n");
    return 2;
  }
  for (const bench_inputs::Case& c : bench_inputs::kCases) {
    const std::string path = std::string(argv[1]) + "/" + c.file;
    if (!bench_inputs::write_file(path, bench_inputs::make_case(c.format, scale))) {
      std::fprintf(stderr, "bench_inputs: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s %s\n", c.format, path.c_str());
  }
  return 0;
}
