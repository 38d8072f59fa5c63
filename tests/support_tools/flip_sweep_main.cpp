// flip_sweep: loads a session again and again with one byte changed and
// counts what each load did to the session against the whole file's load
// (see support/flip_sweep.h).
//
//   flip_sweep [--every K] [--xor M[,M...]] [--from A] [--to B]
//              [--flip REL] [--show N] [--all] [--expect-none]
//              -- FORMAT FILE [session_dump options...]
//
// Prints one line of counts; --show N adds the first N silent faults with
// their place, --all every load. --expect-none exits with 1 when a load
// lost, invented or rebound a record in silence.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "model/platform.h"
#include "support/flip_sweep.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {

int usage(const std::string& why) {
  std::cerr << "flip_sweep: " << why << '\n'
            << "usage: flip_sweep [--every K] [--xor M[,M...]] [--from A] [--to B] [--flip REL]\n"
            << "                  [--show N] [--all] [--expect-none] -- FORMAT FILE [session_dump options...]\n";
  return 2;
}

bool number(const std::string& s, std::size_t& v) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(s.c_str(), &end, 0);
  if (s.empty() || *end != '\0') return false;
  v = static_cast<std::size_t>(n);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  model::PROCESS_SETUP();
  std::vector<std::string> args(argv + 1, argv + argc);
  FlipSweepRequest req;
  std::size_t show = 0;
  bool all = false, expect_none = false;
  std::size_t i = 0;
  for (; i < args.size() && args[i] != "--"; ++i) {
    const std::string& a = args[i];
    auto value = [&](std::size_t& v) { return i + 1 < args.size() && number(args[++i], v); };
    if (a == "--every") {
      if (!value(req.every) || req.every == 0) return usage("--every needs a number above 0");
    } else if (a == "--from") {
      if (!value(req.from)) return usage("--from needs a number");
    } else if (a == "--to") {
      if (!value(req.to)) return usage("--to needs a number");
    } else if (a == "--show") {
      if (!value(show)) return usage("--show needs a number");
    } else if (a == "--flip") {
      if (i + 1 >= args.size()) return usage("--flip needs a file");
      req.flip = args[++i];
    } else if (a == "--xor") {
      if (i + 1 >= args.size()) return usage("--xor needs masks");
      req.masks.clear();
      std::string list = args[++i];
      for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        std::size_t m = 0;
        if (!number(list.substr(at, comma - at), m) || m == 0 || m > 255) return usage("bad mask in --xor");
        req.masks.push_back(static_cast<uint8_t>(m));
        at = comma + 1;
      }
    } else if (a == "--all") {
      all = true;
    } else if (a == "--expect-none") {
      expect_none = true;
    } else {
      return usage("unknown option " + a);
    }
  }
  if (i + 2 >= args.size() + 0 && i + 2 > args.size()) return usage("-- FORMAT FILE missing");
  req.load.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  if (req.load.size() < 2) return usage("-- FORMAT FILE missing");

  // The file as it stands, for the places of the faults.
  const std::string folder = req.load[1].find('/') == std::string::npos
                                 ? std::string(".")
                                 : req.load[1].substr(0, req.load[1].rfind('/'));
  const std::string bytes = ReadFile(req.flip.empty() ? req.load[1] : folder + "/" + req.flip);
  auto place = [&](const FlipLoad& l) {
    std::printf("%-9s at %zu ^0x%02x  %s\n    %s\n", FLIP_CLASS_NAME(l.what), l.offset, l.mask, l.why.c_str(),
                FLIP_PLACE(bytes, l.offset).c_str());
  };
  const FlipSweepResult res = FLIP_SWEEP(req, [&](const FlipLoad& l) {
    if (all) place(l);
  });
  if (!res.baseline_ok) {
    std::cerr << "flip_sweep: the whole file does not load:\n" << res.baseline_err;
    return 2;
  }
  if (!all)
    for (std::size_t k = 0; k < res.faults.size() && k < show; ++k) place(res.faults[k]);
  std::printf("loads=%zu bytes=%zu", res.loads(), res.size);
  for (int c = 0; c < 6; ++c) std::printf(" %s=%zu", FLIP_CLASS_NAME(static_cast<FlipClass>(c)), res.counts[c]);
  std::printf(" silent=%zu\n", res.silent());
  std::fflush(stdout);
  return expect_none && res.silent() != 0 ? 1 : 0;
}
