// The saves of a session whose clips overlap as picture editors and
// conforms lay them, with the program's default options (automatic fades,
// "edit clear"): 64 tracks of one-to-two-second clips, every seventh laid
// over the start of the clip before it, every eleventh entering the clip
// before with a fade-in five times as long as their overlap, every
// thirteenth inside the clip before (three deep), every seventeenth the
// same edit as the clip before (a doubled edit), the others at hard cuts
// with handles. The writers that play one clip at a time take them through
// the overlap rule (PTX image, Samplitude EDL, CMX, and the Pro Tools 5
// session well within the 65,535 regions and fades it holds); the AES31
// writer through the same "edit clear" and automatic fades. Each runs at
// half and whole size (no save may grow worse than linear); paired with
// the build before the rule (the same file built there), the goal is
// within 1.1 times its time and no higher in peak memory (/usr/bin/time
// -v of one benchmark at a time). save_log_lines counts the lines the
// save left for the Save Log. With QV_OVERLAP_BENCH_OUT set to a folder,
// each save's file is kept there (the last round's) with the messages
// section of the log report beside it (NAME_CLIPS.log), to compare the
// files of two builds byte for byte.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/core/log_export.h"
#include "formats/edl/aes31_write.h"
#include "formats/edl/cmx_write.h"
#include "formats/edl/samplitude_write.h"
#include "formats/protools/pt5_write.h"
#include "formats/protools/ptx_write.h"
#include "model/clock.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "model/out_file.h"
#include "model/saveliste.h"
#include "nuendo_bench_session.h"

namespace {

using namespace model;

// The clips of the session the round at hand saves.
int g_clips = 0;

void build_overlaps(int n) {
  g_clips = n;
  bench_support::BuildNuendoSession(n, 20000, 64, 0);
  RESET_SAVELISTE();  // the clips' own file ids, for the doubled edits
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    int k = 0;
    EVENTZEIGER prev = nullptr;
    int64_t at = 0;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; prev = c, c = c->NEXT, ++k) {
      const int64_t len = 48000 + (k * 7919) % 48000;
      int64_t in = at;
      c->FADEIN = c->FADEOUT = 0;
      if (prev != nullptr && k % 17 == 16) {
        c->DATEIID = c->ORIGDATEIID = prev->DATEIID;
        in = prev->PLAYIN;
        c->PLAYIN = in;
        c->PLAYOUT = prev->PLAYOUT;
        c->RECIN = prev->RECIN;
        c->RECOUT = prev->RECOUT;
        continue;
      }
      if (prev != nullptr && k % 7 == 3) in = prev->PLAYIN;
      if (prev != nullptr && k % 11 == 5) {
        in = prev->PLAYOUT - 9600;
        c->FADEIN = 48000;
        prev->FADEOUT = 48000;
      }
      if (prev != nullptr && k % 13 == 8) in = prev->PLAYIN + 20000;
      c->PLAYIN = in;
      c->PLAYOUT = in + (k % 13 == 8 ? 10000 : len);
      c->RECIN = 24000 + (k % 5) * 48000;
      c->RECOUT = c->RECIN + c->PLAYOUT - c->PLAYIN;
      at = std::max(at, c->PLAYOUT);
    }
  }
  SELECTED_TRACKS = TRACKANZAHL;
  AUTOFADE = true;
  AUTOFADETIME = 10;
  EDIT_CLEAR = true;
  int32_t count = 0;
  SORTONLYUSEDFILES(count);
  SAVEDAUDIODATEIEN = count;
}

// The folder the files are kept in; empty: none kept.
std::string kept_in() {
  const char* dir = std::getenv("QV_OVERLAP_BENCH_OUT");
  return dir != nullptr ? dir : "";
}

MemoryMediaFiles& no_files() {
  static MemoryMediaFiles files;
  return files;
}

// The messages section of the log report, kept as name_CLIPS.log.
void keep_log(const std::string& name) {
  if (kept_in().empty()) return;
  const std::string report = app::LOG_REPORT_TEXT(ANFANG_DATEI_ZEIGER, false);
  const std::size_t from = report.find("Error Messages:");
  std::ofstream(kept_in() + "/" + name + "_" + std::to_string(g_clips) + ".log", std::ios::binary)
      << (from == std::string::npos ? std::string() : report.substr(from));
}

template <class Save>
void run(benchmark::State& state, const char* name, Save save) {
  set_media_files(&no_files());
  // Kept files carry the fixed date, so two builds give the same bytes.
  if (!kept_in().empty()) SET_FIXED_CLOCK(true);
  int lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    build_overlaps(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    save();
    state.PauseTiming();
    lines = MESSAGE_COUNT();
    state.ResumeTiming();
  }
  keep_log(name);
  state.counters["save_log_lines"] = lines;
  RESET_VARIABLEN();
  set_media_files(nullptr);
}

void keep(const std::string& name, const std::string& image) {
  if (kept_in().empty()) return;
  std::ofstream(kept_in() + "/" + name + "_" + std::to_string(g_clips), std::ios::binary) << image;
}

void to_file(const char* name, void (*write)(OutFile&)) {
  const bool kept = !kept_in().empty();
  const std::string out = kept ? kept_in() + "/" + name + "_" + std::to_string(g_clips)
                               : "/tmp/qv_overlap_rule_bench_" + std::to_string(::getpid());
  OutFile f;
  f.create(out);
  write(f);
  f.close();
  if (!kept) ::unlink(out.c_str());
}

void BM_OverlapsPtxImage(benchmark::State& state) {
  protools::PTX_FIX_KEY(77);
  run(state, "ptx", [] {
    const protools::PtxWriteResult r = protools::SAVE_PTX();
    keep("ptx", r.image.value_or(r.reason));
    benchmark::DoNotOptimize(r);
  });
  protools::PTX_FIX_KEY(std::nullopt);
}
BENCHMARK(BM_OverlapsPtxImage)->Arg(250000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OverlapsSamplitude(benchmark::State& state) {
  run(state, "samplitude", [] { to_file("samplitude", edl::WRITE_SAMPLITUDE_EDL); });
}
BENCHMARK(BM_OverlapsSamplitude)->Arg(250000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OverlapsCmx(benchmark::State& state) {
  run(state, "cmx", [] {
    // The CMX save gives no automatic fades.
    AUTOFADE = false;
    to_file("cmx", [](OutFile& f) { edl::EDITS_SCHREIBEN_CMX(f, SAMPLERATE, FRAMERATE); });
  });
}
BENCHMARK(BM_OverlapsCmx)->Arg(250000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OverlapsAes31(benchmark::State& state) {
  run(state, "aes31", [] { to_file("aes31", edl::WRITE_AES31); });
}
BENCHMARK(BM_OverlapsAes31)->Arg(250000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OverlapsPt5(benchmark::State& state) {
  run(state, "pt5", [] {
    std::string image;
    benchmark::DoNotOptimize(protools::PT5_SCHREIBEN(image));
    keep("pt5", image);
  });
}
BENCHMARK(BM_OverlapsPt5)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
