// Filling the Track page's clip list of one track with 20,000 clips into
// the real list view (offscreen), and the rows alone without the widget.
// The goal for the whole fill is under half a second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "app/app_start.h"
#include "app/core/list_fill.h"
#include "app/hauptprogramm.h"
#include "app/hauptprogramm_lists.h"
#include "model/konstanten.h"
#include "model/listen.h"

namespace {

// Resets the model and builds one track of `clips` clips, each half a second long (24,000 samples
// at 48 kHz) and starting a second after the previous one: clip 3 plays from 144,000 to 168,000.
// The track and clip counts are set to match after the loop.
model::TRACKZEIGER build(int clips) {
  model::RESET_VARIABLEN();
  model::TRACKZEIGER t = nullptr;
  model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
  t->NAME = "Dialog";
  t->INDEX = 1;
  for (int i = 0; i < clips; ++i) {
    model::EVENTZEIGER c = nullptr;
    model::APPENDCLIP(t->CLIPLISTE, c);
    c->NAME = "Take " + std::to_string(i);
    c->PLAYIN = 48000LL * i;
    c->PLAYOUT = c->PLAYIN + 24000;
    c->RECIN = 1000;
    c->RECOUT = 25000;
    c->FADEIN = 480;
    c->FADEINSTAERKE = 20;
    c->PFAD = "/media/reel/take" + std::to_string(i) + ".wav";
  }
  model::TRACKANZAHL = 1;
  model::CLIPANZAHL = clips;
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  return t;
}

// Constructs the one QApplication on the first call and returns it afterwards; the offscreen
// platform is set before construction so no display is needed, and argc and argv are static
// because QApplication keeps referring to them.
QApplication& app() {
  static int argc = 1;
  static char name[] = "clip_list_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication a(argc, argv);
  return a;
}

void BM_FillClipListWidget(benchmark::State& state) {
  app();
  // Windows need the QApplication from app(); they are destroyed after the loop.
  app::CREATE_WINDOWS();
  model::TRACKZEIGER t = build(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    app::FILLCLIPLIST(t);
    benchmark::DoNotOptimize(app::HAUPTPROGRAMM->clip_liste);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  app::DESTROY_WINDOWS();
  model::RESET_VARIABLEN();
}
BENCHMARK(BM_FillClipListWidget)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ClipRowsOnly(benchmark::State& state) {
  model::TRACKZEIGER t = build(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    size_t n = 0;
    // Walks the clip list through NEXT and sums the row sizes, so each row is built and used
    // without the widget.
    for (model::EVENTZEIGER c = t->CLIPLISTE; c; c = c->NEXT) n += app::CLIP_ROW(*c).size();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  model::RESET_VARIABLEN();
}
BENCHMARK(BM_ClipRowsOnly)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
