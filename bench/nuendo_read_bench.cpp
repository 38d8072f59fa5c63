// Reading large Nuendo XML track archives (the archive's benchmarks run
// first, in a fresh process's settings).
//   ReadNuendoXml/N: the document of the writer's benchmark (about 100 MB:
//     20,000 events on 64 tracks, 5,000 pool files), then twice and five
//     times the events, read from memory into a fresh session: head, setup,
//     tracks, clip pool, events and automation.
//   OpenArchiveBesideXmllint: the archive of a picture editor's list (the
//     CMX list of the whole-process benchmark at 28,000 edits, each on its own
//     file, loaded and saved by this program: about 136 MB) opened through
//     the Open command from its file, beside `xmllint --stream` over the
//     same file, both timed in every iteration. Goal: load_ms at most
//     xmllint_ms (ratio <= 1).
//   OpenArchiveMemory: one Open of the same archive with the process's peak
//     memory set back first: the peak of the load above the session it
//     leaves. Goal: under 100 MiB.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench_inputs.h"
#include "formats/edl/cmx_read.h"
#include "formats/nuendo/xml_read.h"
#include "formats/nuendo/xml_write.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/out_file.h"
#include "model/saveliste.h"
#include "model/ui_port.h"
#include "nuendo_bench_session.h"
#include "quiet_ui.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace model;

// ---- the picture editor's archive --------------------------------------------------

// A figure of /proc/self/status in MiB ("VmRSS:" now, "VmHWM:" the peak).
double status_mib(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0) return std::strtod(line.c_str() + n, nullptr) / 1024.0;
  return 0;
}

// Sets the process's peak memory back to what it holds now.
void reset_peak() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
}

// The archive, written once per process: the CMX list loaded as the
// window's benchmark loads it, then saved by the Nuendo XML writer.
struct Archive {
  testing_support::TempDir dir;
  std::string path;
  uint64_t bytes = 0;
  int clips = 0;
  Archive() {
    MemoryMediaFiles none;
    set_media_files(&none);
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    CMX_SET_ORIGIN_AUDIO = true;
    CMX_SET_MARKER = true;
    CMX_SET_AUDIOCLIP = true;
    CMX_USECLIPNAMESASFILENAMES = true;
    DUMMYST = "/nonexistent/DUMMY.WAV";
    edl::READ_CMX(bench_inputs::make_cmx(28000, true), false);
    clips = static_cast<int>(CLIPANZAHL);
    EXPORT_ONLY_USED_FILES = false;
    SAVE_AUTOMATION_DATA = true;
    int32_t count = 0;
    SORTONLYUSEDFILES(count);
    SAVEDAUDIODATEIEN = count;
    path = dir.file("archive.xml");
    OutFile f;
    f.create(path);
    nuendo::WRITE_NUENDO_XML(f);
    bytes = f.bytes_written();
    f.close();
    RESET_SAVELISTE();
    RESET_VARIABLEN();
    set_media_files(nullptr);
  }
};

Archive& archive() {
  static Archive a;
  return a;
}

// `xmllint --stream --noout path`: its wall time in ms, or -1 when it did
// not run through.
double xmllint_ms(const std::string& path) {
  const char* argv[] = {"xmllint", "--stream", "--noout", path.c_str(), nullptr};
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xmllint", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One Open of the archive as a dropped file, every dialog answered.
bool open_archive(const std::string& path) {
  RESET_VARIABLEN();
  EDL_IS_LOADED = 0;
  return nuendo::LOAD_NUENDO_XML(path) == frame::Outcome::Done;
}

void OpenArchiveBesideXmllint(benchmark::State& state) {
  const Archive& a = archive();
  MemoryMediaFiles none;
  set_media_files(&none);
  bench_support::QuietUi quiet;
  set_ui(&quiet);
  double load_total = 0, lint_total = 0;
  for (auto _ : state) {
    const double lint = xmllint_ms(a.path);
    if (lint < 0) {
      state.SkipWithError("xmllint --stream did not run through");
      break;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = open_archive(a.path);
    const double load = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!ok || CLIPANZAHL == 0) {
      state.SkipWithError("the archive did not load");
      break;
    }
    state.SetIterationTime(load / 1000);
    load_total += load;
    lint_total += lint;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["MB"] = static_cast<double>(a.bytes) / 1e6;
  state.counters["clips"] = CLIPANZAHL;
  state.counters["load_ms"] = load_total / n;
  state.counters["xmllint_ms"] = lint_total / n;
  state.counters["ratio"] = lint_total > 0 ? load_total / lint_total : 0;
  RESET_VARIABLEN();
  set_ui(nullptr);
  set_media_files(nullptr);
}
BENCHMARK(OpenArchiveBesideXmllint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void OpenArchiveMemory(benchmark::State& state) {
  const Archive& a = archive();
  MemoryMediaFiles none;
  set_media_files(&none);
  bench_support::QuietUi quiet;
  set_ui(&quiet);
  double start = 0, peak = 0, session = 0;
  for (auto _ : state) {
    RESET_VARIABLEN();
    malloc_trim(0);
    start = status_mib("VmRSS:");
    reset_peak();
    if (!open_archive(a.path)) {
      state.SkipWithError("the archive did not load");
      break;
    }
    peak = status_mib("VmHWM:");
    session = status_mib("VmRSS:");
  }
  state.counters["start_MiB"] = start;
  state.counters["session_MiB"] = session - start;
  state.counters["peak_MiB"] = peak - start;
  state.counters["peak_above_session_MiB"] = peak - session;
  RESET_VARIABLEN();
  set_ui(nullptr);
  set_media_files(nullptr);
}
BENCHMARK(OpenArchiveMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the writer's documents from memory -------------------------------------------

void BM_ReadNuendoXml(benchmark::State& state) {
  MemoryMediaFiles none;
  set_media_files(&none);
  const int scale = static_cast<int>(state.range(0));
  bench_support::BuildNuendoSession(20000 * scale, 5000 * scale, 64, 300);
  testing_support::TempDir dir;
  const std::string path = dir.file("bench.xml");
  {
    OutFile f;
    f.create(path);
    nuendo::WRITE_NUENDO_XML(f);
    f.close();
  }
  const std::string doc = testing_support::ReadFile(path);
  for (auto _ : state) {
    RESET_VARIABLEN();
    nuendo::READ_NUENDO_XML(doc);
  }
  state.counters["MB"] = static_cast<double>(doc.size()) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(doc.size()) * state.iterations());
  RESET_VARIABLEN();
  set_media_files(nullptr);
}
BENCHMARK(BM_ReadNuendoXml)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
