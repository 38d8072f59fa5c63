// Reconform tool speed, page cache warm.
//   Scan: 10,000 recorder files (2,000 takes of five mono broadcast-wave
//     files with tape names and stamps) listed into the candidates with
//     their headers and keys. Goal: under 0.3 s (the header reads alone:
//     0.2 s, media_bench).
//   Match: 2,000 tapes of a CMX-like session against those 10,000
//     candidates by tape name and time. Goal: under 0.1 s.
//   Apply: 8 copies of a checked track of 20,000 clips (ten per tape)
//     relinked to takes of eight files; and of 200,000 clips, which may
//     cost about ten times as much. Goal: under 1 s for 20,000.
//   CopiesAlone: the eight copies of those tracks by the list routines, the
//     part of Apply that is not the tool's own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/listen.h"
#include "support/media_tools.h"
#include "tools/reconform.h"

using namespace model;
using namespace testing_support;

namespace {

constexpr int kTakes = 2000;
constexpr int kTracksPerTake = 5;
constexpr int64_t kFileLength = 2400;         // the files written: 50 ms each
constexpr int64_t kTakeLength = 48000 * 60;  // the takes of the Apply benchmark: a minute
constexpr int64_t kDayStart = INT64_C(7) * 3600 * 48000;

int64_t take_stamp(int k) { return kDayStart + k * (kTakeLength + 48000); }  // apart by more than a take
std::string tape_name(int k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "R%04d", k);
  return buf;
}

std::string recorder_file(int take, int track) {
  BextFields b;
  b.description = "sSCENE=" + std::to_string(take / 10) + "\r\nsTAKE=" + std::to_string(take % 10) +
                  "\r\nsTAPE=" + tape_name(take) + "\r\nsTRK1=Trk" + std::to_string(track) + "\r\n";
  b.originator = "Recorder";
  b.time_reference = static_cast<uint64_t>(take_stamp(take));
  return RiffBuilder()
      .chunk("bext", bext_body(b))
      .chunk("fmt ", fmt_body(1, 1, 48000, 16))
      .chunk("data", std::string(kFileLength * 2, '\0'))
      .bytes();
}

// The recorder's folder, written once for all benchmarks.
const std::string& recorder_folder() {
  static TempDir dir;
  static bool written = false;
  if (!written) {
    for (int k = 0; k < kTakes; ++k)
      for (int t = 1; t <= kTracksPerTake; ++t)
        write_file(dir.file(tape_name(k) + "_" + std::to_string(t) + ".wav"), recorder_file(k, t));
    written = true;
  }
  static const std::string root = dir.path() + "/";
  return root;
}

tools::ReconformOptions tape_options() {
  tools::ReconformOptions o;
  o.MEDIA_RCN = tools::Reference::BWF_TAPE;
  o.EDL_RCN = tools::Reference::FILENAME;
  o.SPLITSIGN_EDL = o.SPLITSIGN_MEDIA = "_";
  o.RECON_SelectAllTapes = true;
  o.RECON_ALL_FOUND_TRACKS = false;
  o.expandtracks = "8";
  return o;
}

// A session of one track whose clips use the tapes R0000.. in turn, each
// clip inside its take, clips_per_tape per tape.
TRACKZEIGER build_session(int tapes, int clips_per_tape) {
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  ++TRACKANZAHL;
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->NAME = "Dialog";
  std::vector<AUDIOZEIGER> files;
  for (int k = 0; k < tapes; ++k) {
    AUDIOZEIGER f = nullptr;
    APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, f);
    f->ID = k + 1;
    f->PFAD = f->ORIGPFAD = "_/" + tape_name(k);
    f->TYP = "AUDIO";
    f->MINRECIN = take_stamp(k);
    f->MAXRECOUT = take_stamp(k) + 1000 * clips_per_tape;
    files.push_back(f);
  }
  int64_t at = 0;
  int32_t index = 0;
  for (int i = 0; i < clips_per_tape; ++i) {
    for (int k = 0; k < tapes; ++k) {
      EVENTZEIGER c = nullptr;
      APPENDCLIP(t->CLIPLISTE, c);
      c->DATEIID = c->ORIGDATEIID = k + 1;
      c->PFAD = files[k]->PFAD;
      c->CLIPINDEX = ++index;
      c->PLAYIN = at;
      c->PLAYOUT = at + 500;
      c->RECIN = take_stamp(k) + 1000 * i;
      c->RECOUT = c->RECIN + 500;
      at += 500;
    }
  }
  return t;
}

void Scan(benchmark::State& state) {
  const std::string& root = recorder_folder();
  const tools::ReconformOptions o = tape_options();
  tools::FOLLOW_BOXES(o);
  int32_t count = 0;
  for (auto _ : state) {
    tools::CLEAR_RECONFORM_CANDIDATES();
    count = 0;
    tools::LIST_AUDIOFILES(root, count, o);
  }
  if (count != kTakes * kTracksPerTake) state.SkipWithError("files missing");
  state.counters["files"] = count;
}
BENCHMARK(Scan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void Match(benchmark::State& state) {
  const tools::ReconformOptions o = tape_options();
  tools::FOLLOW_BOXES(o);
  TRACKZEIGER t = build_session(kTakes, 1);
  tools::RECONFORM_OPEN({t});
  int32_t count = 0;
  tools::LIST_AUDIOFILES(recorder_folder(), count, o);
  FOUNDFILES = count;
  const std::vector<bool> all(kTakes, true);
  for (auto _ : state) tools::RECONFORM_MATCH_TAPES("/m", all, o);
  int32_t found = 0;
  for (BANDZEIGER b = ANFANG_BAND_ZEIGER; b != nullptr; b = b->NEXT) found += b->FOUNDFILES;
  if (found != kTakes * kTracksPerTake) state.SkipWithError("not every file matched");
  state.counters["tapes"] = BANDINDEX;
}
BENCHMARK(Match)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void Apply(benchmark::State& state) {
  const int clips = static_cast<int>(state.range(0));
  const tools::ReconformOptions o = tape_options();
  tools::FOLLOW_BOXES(o);
  for (auto _ : state) {
    state.PauseTiming();
    TRACKZEIGER t = build_session(kTakes, clips / kTakes);
    tools::RECONFORM_OPEN({t});
    // Takes of eight files each, in memory (the files are never read).
    for (int k = 0; k < kTakes; ++k) {
      for (int trk = 1; trk <= 8; ++trk) {
        AUDIOZEIGER a = tools::NEW_RECONFORM_CANDIDATE();
        a->PFAD = a->ORIGPFAD = "/nonexistent/rec/" + tape_name(k) + "_" + std::to_string(trk) + ".wav";
        a->TYP = "AUDIO";
        a->CHANNELS = 1;
        a->set_meta().TAPE = tape_name(k);
        a->TIMESTAMP = take_stamp(k);
        a->LENGTH = kTakeLength;
        a->set_meta().ORIGTRACK = std::to_string(trk);
        a->set_meta().ORIGTAKE = tape_name(k);
      }
    }
    FOUNDFILES = kTakes * 8;
    tools::RECONFORM_MATCH_TAPES("/m", {}, o);
    state.ResumeTiming();
    tools::RECONFORM_APPLY(o);
  }
  if (TRACKANZAHL != 9) state.SkipWithError("copies missing");
  state.counters["clips"] = clips;
}
BENCHMARK(Apply)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The part of Apply that is the list routines' own: the eight copies of
// the checked track (COPY_TRACK), nothing relinked.
void CopiesAlone(benchmark::State& state) {
  const int clips = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TRACKZEIGER t = build_session(kTakes, clips / kTakes);
    state.ResumeTiming();
    for (int n = 0; n < 8; ++n) {
      TRACKZEIGER copy = nullptr;
      COPY_TRACK(t, copy);
    }
  }
  state.counters["clips"] = clips;
}
BENCHMARK(CopiesAlone)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
