// The large CMX list (50,000 edits, each on its own file) dropped on the
// main window under the offscreen platform: the options dialog and the rate
// chooser are answered at once, so the time is that of the load and of
// filling the window's lists. The list is a real file in a temporary
// folder; its media files do not exist, as in a list from another room.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QStringList>
#include <filesystem>
#include <string>

#include "app/app_start.h"
#include "app/core/options.h"
#include "app/hauptprogramm.h"
#include "app/qt_ui_port.h"
#include "bench_inputs.h"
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

void BM_DropCmxOnWindow(benchmark::State& state) {
  qt_app();
  std::string dir = (std::filesystem::temp_directory_path() / "qv-window-load-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir + "/config"));
  qputenv("XDG_STATE_HOME", QByteArray::fromStdString(dir + "/state"));
  const std::string list = dir + "/bench.edl";
  if (!bench_inputs::write_file(list, bench_inputs::make_cmx(static_cast<int>(state.range(0)), true))) {
    state.SkipWithError("the list could not be written");
    return;
  }
  AnsweredPort port;
  app::CREATE_WINDOWS();
  app::HAUPTPROGRAMM->quit_on_close = false;
  app::OPTIONRESET();
  app::HAUPTPROGRAMM->show();
  for (auto _ : state) {
    state.PauseTiming();
    model::RESET_VARIABLEN();
    model::TEMPDIR = dir + "/";
    app::HAUPTPROGRAMM->session_reset();
    QApplication::processEvents();
    state.ResumeTiming();
    app::HAUPTPROGRAMM->FormDropFiles({QString::fromStdString(list)});
    QApplication::processEvents();
    if (model::CLIPANZAHL == 0) state.SkipWithError("the list did not load");
  }
  state.counters["clips"] = model::CLIPANZAHL;
  app::DESTROY_WINDOWS();
  model::RESET_VARIABLEN();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_DropCmxOnWindow)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
