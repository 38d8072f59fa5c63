// Settings file and session log: a settings write and read back, one log
// line written and flushed, the log window's text growing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/core/options.h"
#include "app/core/session_log.h"
#include "model/konstanten.h"

namespace {

// Creates a unique folder under the system temp directory: mkdtemp replaces the XXXXXX of tmpl in
// place, hence the writable data(). Aborts when it fails; the trailing slash lets callers append
// file names.
std::string temp_folder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qv_bench_XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  return tmpl + "/";
}

void BM_SettingsWriteAndRead(benchmark::State& state) {
  const std::string dir = temp_folder();
  // Settings are written to and read from the fresh folder, which is removed after the loop.
  model::INIPFAD = dir;
  app::OPTIONRESET();
  for (auto _ : state) {
    app::WRITE_INIFILE_INI();
    app::READ_INIFILE_INI();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SettingsWriteAndRead);

void BM_LogTextLines(benchmark::State& state) {
  const std::string dir = temp_folder();
  model::TEMPDIR = dir;
  model::QUELLDATEINAME = "/x/Bench.ptx";
  app::LOGTEXT().clear();
  app::CreateLogHead();
  int64_t n = 0;
  for (auto _ : state) {
    app::LogTextLines("Track 12: clip 345 read, 2 fades, gain -3.5 dB");
    // Every 100,000 lines the log text is cleared with the timer paused, so the text stays bounded
    // and the clearing is not timed.
    if (++n % 100000 == 0) {
      state.PauseTiming();
      app::LOGTEXT().clear();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  // The session log is closed before its folder is removed.
  app::CLOSE_SESSION_LOG();
  app::LOGTEXT().clear();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LogTextLines);

void BM_LogBufferAddDisplay(benchmark::State& state) {
  app::LogBuffer buffer;
  for (auto _ : state) {
    buffer.add_display("fooder check: chunk 0x2519 ok");
    buffer.replace_last("fooder check: chunk 0x2519 verified");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogBufferAddDisplay);

}  // namespace
