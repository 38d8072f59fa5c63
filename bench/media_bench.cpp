// Media header reading and registration speed.
//   ReadHeaders: the headers of 10,000 broadcast-wave files with bext and
//     iXML (the iXML after the audio, as recorders write it), page cache
//     warm. Goal: under 0.2 s for the 10,000.
//   RegisterClips: 200,000 clip references against 20,000 files through
//     PROOF_EXIST, with a file layer that finds no file (the registry's own
//     cost). Goal: under 0.3 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/media_header.h"
#include "model/registry.h"
#include "support/media_tools.h"

using namespace model;
using namespace testing_support;

namespace {

constexpr int kFiles = 10000;

std::string bwf_bytes(int n) {
  BextFields b;
  b.description = "sSCENE=" + std::to_string(n % 97) + "\r\nsTAKE=" + std::to_string(n % 13) +
                  "\r\nsTAPE=DAY1\r\nsTRK1=Boom\r\nsTRK2=Lav\r\nsNOTE=quiet\r\n";
  b.originator = "Recorder";
  b.reference = "REF" + std::to_string(n);
  b.date = "2024-05-06";
  b.time = "10:20:30";
  b.time_reference = 172800000ull + static_cast<uint64_t>(n) * 48000;
  b.history = "A=PCM,F=48000,W=24,M=stereo,T=Recorder\r\n";
  const std::string ixml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BWFXML>\n<IXML_VERSION>2.0</IXML_VERSION>\n"
      "<PROJECT>Feature</PROJECT>\n<SCENE>" + std::to_string(n % 97) + "</SCENE>\n<TAKE>" +
      std::to_string(n % 13) + "</TAKE>\n<TAPE>DAY1</TAPE>\n<NOTE>quiet</NOTE>\n"
      "<SPEED>\n<MASTER_SPEED>25/1</MASTER_SPEED>\n<TIMECODE_RATE>25/1</TIMECODE_RATE>\n"
      "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>0</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>\n"
      "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>172800000</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>\n</SPEED>\n"
      "<HISTORY>\n<ORIGINAL_FILENAME>T" + std::to_string(n) + ".WAV</ORIGINAL_FILENAME>\n</HISTORY>\n"
      "<TRACK_LIST>\n<TRACK_COUNT>2</TRACK_COUNT>\n<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><NAME>Boom</NAME></TRACK>\n"
      "<TRACK><CHANNEL_INDEX>2</CHANNEL_INDEX><NAME>Lav</NAME></TRACK>\n</TRACK_LIST>\n"
      "<BEXT>\n<BWF_DESCRIPTION>sSCENE=1</BWF_DESCRIPTION>\n<BWF_ORIGINATOR>Recorder</BWF_ORIGINATOR>\n"
      "<BWF_TIME_REFERENCE_LOW>172800000</BWF_TIME_REFERENCE_LOW>\n<BWF_TIME_REFERENCE_HIGH>0</BWF_TIME_REFERENCE_HIGH>\n"
      "</BEXT>\n</BWFXML>\n";
  return RiffBuilder()
      .chunk("bext", bext_body(b))
      .chunk("fmt ", fmt_body(1, 2, 48000, 24))
      .chunk("data", std::string(1000 * 6, '\0'))
      .chunk("iXML", ixml)
      .bytes();
}

void ReadHeaders(benchmark::State& state) {
  TempDir dir;
  std::vector<std::string> paths;
  paths.reserve(kFiles);
  for (int i = 0; i < kFiles; ++i) {
    paths.push_back(dir.file("T" + std::to_string(i) + ".wav"));
    write_file(paths.back(), bwf_bytes(i));
  }
  SAMPLERATE = 48000;
  audioliste rec;
  for (const std::string& p : paths) READ_FILE_PROPERTIES(p, rec);  // warm the cache
  for (auto _ : state) {
    for (const std::string& p : paths) {
      READ_FILE_PROPERTIES(p, rec);
      benchmark::DoNotOptimize(rec.TIMESTAMP);
    }
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    SAMPLERATE = 48000;
  }
  state.counters["files"] = kFiles;
  state.counters["us_per_file"] = benchmark::Counter(
      static_cast<double>(kFiles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
}
BENCHMARK(ReadHeaders)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class NoFiles : public MediaFiles {
 public:
  OpenResult open(const std::string&, std::unique_ptr<MediaSource>& out) override {
    out.reset();
    return OpenResult::Missing;
  }
  std::string local_path(const std::string&) override { return std::string(); }
};

void RegisterClips(benchmark::State& state) {
  constexpr int files = 20000, refs = 200000;
  std::vector<std::string> names;
  names.reserve(files);
  for (int i = 0; i < files; ++i) names.push_back("Media/Day1/Roll" + std::to_string(i / 100) + "/T" + std::to_string(i) + ".wav");
  NoFiles none;
  set_media_files(&none);
  for (auto _ : state) {
    RESET_VARIABLEN();
    for (int k = 0; k < refs; ++k) {
      // Clips refer to files in a scattered order, as edits do.
      std::string path = names[(static_cast<uint64_t>(k) * 7919u) % files];
      int64_t id = 0;
      uint8_t multi = 0;
      int64_t offset = 0;
      PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, multi, offset, k, k + 100, "AUDIO", 0);
    }
    if (AUDIODATEIANZAHL != files) state.SkipWithError("wrong number of files");
  }
  set_media_files(nullptr);
  RESET_VARIABLEN();
}
BENCHMARK(RegisterClips)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
