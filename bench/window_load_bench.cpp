// The large CMX list (50,000 edits, each on its own file) dropped on the
// main window under the offscreen platform: the options dialog and the rate
// chooser are answered at once, so the time is that of the load and of
// filling the window's lists. The first open of a fresh process is
// reported apart from the later ones. The list is a real file in a temporary
// folder; its media files do not exist, as in a list from another room.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include <QApplication>
#include <QStringList>
#include <filesystem>
#include <string>

#include "app/app_start.h"
#include "app/core/options.h"
#include "app/hauptprogramm.h"
#include "app/qt_ui_port.h"
#include "bench_inputs.h"
#include "model/huge_pages.h"
#include "model/konstanten.h"

namespace {

// The real port with every dialog of a load answered at once: questions by
// their default button, the options dialog with OK, the rate chooser with
// 48 kHz and 25 fps.
class AnsweredPort : public app::QtUiPort {
 public:
  model::Answer ask(model::MsgKind kind, const std::string&, const std::string&) override {
    return model::default_answer(kind);
  }
  int options_dialog(const model::OptionsRequest&) override { return model::OPTION_OK; }
  bool choose_rates(const model::RateRequest&, int& samplerate, int& framerate) override {
    samplerate = 48000;
    framerate = 25;
    return true;
  }
};

QApplication& qt_app() {
  static int argc = 1;
  static char name[] = "window_load_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: Qt's own statics may be gone by the time a static
  // application object would be torn down at exit.
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// A figure of /proc/self/status in MiB ("VmRSS:" now, "VmHWM:" the peak).
double status_mib(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0) return std::strtod(line.c_str() + n, nullptr) / 1024.0;
  return 0;
}

// The list, written once per process into a temporary folder that goes at
// exit.
struct BenchList {
  std::string dir, path;
  bool ok = false;
  explicit BenchList(int edits) {
    dir = (std::filesystem::temp_directory_path() / "qv-window-load-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) return;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir + "/config"));
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(dir + "/state"));
    path = dir + "/bench.edl";
    ok = bench_inputs::write_file(path, bench_inputs::make_cmx(edits, true));
  }
  ~BenchList() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

const BenchList& bench_list(int edits) {
  static const BenchList list(edits);
  return list;
}

// Opens of the list in this process so far: the first one meets memory
// no earlier open has touched, fonts and glyphs no paint has cached.
int opens = 0;

// Each iteration is one open of the list on the shown window; its figures
// go out as they are (no mean over opens). "open" counts the opens of the
// process, "window_rss_MiB" is the resident set after the open,
// "peak_rss_MiB" the process's peak so far and "shown_rss_MiB" the
// resident set of the shown, empty window before the first open.
// "heap_used_MiB" is what the allocator has given out and not got back
// (the huge-page blocks are mappings of their own and not in it),
// "heap_free_MiB" what it holds free, "kept_huge_MiB" the released
// huge-page blocks kept for the next save or load: a peak that grows over
// opens while the memory in use and the kept blocks stay is free memory of
// the allocator whose pages the later opens touch.
void drop_cmx(benchmark::State& state) {
  qt_app();
  const BenchList& list = bench_list(static_cast<int>(state.range(0)));
  if (!list.ok) {
    state.SkipWithError("the list could not be written");
    return;
  }
  AnsweredPort port;
  app::CREATE_WINDOWS();
  app::HAUPTPROGRAMM->quit_on_close = false;
  app::OPTIONRESET();
  app::HAUPTPROGRAMM->show();
  QApplication::processEvents();
  static const double shown = status_mib("VmRSS:");
  for (auto _ : state) {
    state.PauseTiming();
    model::RESET_VARIABLEN();
    model::TEMPDIR = list.dir + "/";
    app::HAUPTPROGRAMM->session_reset();
    QApplication::processEvents();
    state.ResumeTiming();
    app::HAUPTPROGRAMM->FormDropFiles({QString::fromStdString(list.path)});
    QApplication::processEvents();
    if (model::CLIPANZAHL == 0) state.SkipWithError("the list did not load");
    ++opens;
  }
  state.counters["open"] = opens;
  state.counters["clips"] = model::CLIPANZAHL;
  state.counters["shown_rss_MiB"] = shown;
  state.counters["window_rss_MiB"] = status_mib("VmRSS:");
  state.counters["peak_rss_MiB"] = status_mib("VmHWM:");
  {
    const struct mallinfo2 m = mallinfo2();
    state.counters["heap_used_MiB"] = static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
    state.counters["heap_free_MiB"] = static_cast<double>(m.fordblks) / (1024.0 * 1024.0);
  }
  state.counters["kept_huge_MiB"] = static_cast<double>(model::KEPT_HUGE_BYTES()) / (1024.0 * 1024.0);
  app::DESTROY_WINDOWS();
  model::RESET_VARIABLEN();
}

// The first open of the process (run the program afresh for each figure:
// a filter that leaves this one out makes the next open the first).
void BM_FirstDropCmxOnWindow(benchmark::State& state) { drop_cmx(state); }
BENCHMARK(BM_FirstDropCmxOnWindow)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Later opens, each reported.
void BM_DropCmxOnWindow(benchmark::State& state) { drop_cmx(state); }
BENCHMARK(BM_DropCmxOnWindow)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
