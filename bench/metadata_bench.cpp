// Metadata viewer and CSV list speed, page cache warm.
//   ViewerScan: a folder of 10,000 broadcast-wave files (mono, with bext,
//     iXML track names and UMID, as field recorders write them) scanned
//     into the viewer's list and turned into its rows of strings. Goal:
//     under 0.5 s (one probe by an external program takes about 65 ms a
//     file).
//   CsvWrite: the list of those 10,000 files written as a CSV list into
//     memory (timecode). Goal: under 0.1 s.
//   CsvRead: that list read back into the viewer's list. Goal: under 0.1 s.
#include <benchmark/benchmark.h>

#include <string>

#include "model/arena.h"
#include "model/konstanten.h"
#include "support/media_tools.h"
#include "tools/bwf_viewer.h"
#include "tools/metadata_csv.h"

using namespace testing_support;

namespace {

constexpr int kFiles = 10000;

std::string recorder_file(int k) {
  BextFields b;
  b.description = "sSCENE=" + std::to_string(k / 50) + "\r\nsTAKE=" + std::to_string(k % 10) + "\r\nsTAPE=DAY4\r\n";
  b.originator = "Recorder";
  b.reference = "REF" + std::to_string(k);
  b.date = "2024-05-06";
  b.time = "10:00:00";
  b.time_reference = 48000ull * (36000 + k * 7);
  const std::string ixml =
      "<?xml version=\"1.0\"?><BWFXML><IXML_VERSION>1.5</IXML_VERSION><NOTE>note " + std::to_string(k) +
      "; wind</NOTE><TRACK_LIST><TRACK_COUNT>1</TRACK_COUNT><TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX>"
      "<INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>Boom</NAME></TRACK></TRACK_LIST></BWFXML>";
  return RiffBuilder()
      .chunk("fmt ", fmt_body(1, 1, 48000, 24))
      .chunk("bext", bext_body(b))
      .chunk("umid", std::string(64, '\x01'))
      .chunk("iXML", ixml)
      .chunk("data", std::string(4800 * 3, '\0'))
      .bytes();
}

const std::string& folder() {
  static TempDir dir;
  static bool written = false;
  if (!written) {
    for (int k = 0; k < kFiles; ++k) write_file(dir.file("T" + std::to_string(100000 + k) + ".wav"), recorder_file(k));
    written = true;
  }
  static const std::string root = dir.path() + "/";
  return root;
}

void scan() {
  tools::CLEAR_VIEWER_LIST();
  tools::BROWSEWAVE(folder(), true, true);
}

void BM_ViewerScan(benchmark::State& state) {
  folder();
  scan();  // warms the page cache
  for (auto _ : state) {
    scan();
    benchmark::DoNotOptimize(tools::VIEWER_ROWS(true));
  }
  state.counters["files"] = model::FOUNDFILES;
}
BENCHMARK(BM_ViewerScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CsvWrite(benchmark::State& state) {
  scan();
  std::string text;
  for (auto _ : state) {
    text = tools::METADATA_CSV_TEXT(model::ANF_VIEWER_ZEIGER, {folder(), tools::VIEWER_ALLFILES, true}, ';');
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_CsvWrite)->Unit(benchmark::kMillisecond);

void BM_CsvRead(benchmark::State& state) {
  scan();
  const std::string text =
      tools::METADATA_CSV_TEXT(model::ANF_VIEWER_ZEIGER, {folder(), tools::VIEWER_ALLFILES, true}, ';');
  int32_t count = 0;
  for (auto _ : state) {
    model::ANF_VIEWER_ZEIGER = nullptr;
    model::VIEWER_ARENA().release();
    tools::READ_METADATA_CSV(text, model::ANF_VIEWER_ZEIGER, "", count, tools::ReconformOptions());
  }
  state.counters["records"] = count;
}
BENCHMARK(BM_CsvRead)->Unit(benchmark::kMillisecond);

}  // namespace
