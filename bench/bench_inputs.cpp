// bench_inputs DIR [SCALE]: writes the inputs of the whole-process
// benchmark (bench_inputs.h) to DIR as bench.edl, bench.adl and bench.vip,
// SCALE times the base sizes (1 when not given).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_inputs.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: bench_inputs DIR [SCALE]\n");
    return 2;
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
