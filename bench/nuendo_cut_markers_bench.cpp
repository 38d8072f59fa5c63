// The Nuendo XML load's clip cutting and marker tracks:
//  - XML_CHECK_EVENTS on 20,000 clips on 64 tracks, each cut in two by its
//    two-segment pool clip, with 6-point envelopes, over 5,000 files;
//  - 10,000 markers in rising and in random order, once through the sorted
//    insert alone and once as a marker track read from a document.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "formats/nuendo/xml_read.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/numbers.h"
#include "model/registry.h"

namespace {

using namespace model;

// 20,000 clips on 64 tracks give 313 slots on the first 32 tracks and 312 on the rest.
constexpr int kClips = 20000;
constexpr int kFiles = 5000;
constexpr int kTracks = 64;

// The session as the reader leaves it before the cut: media records and
// cluster records of every file, one pool clip per clip.
void cutting_session() {
  // Rebuilt in every iteration with timing paused, so each timed cut starts from the same session.
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  DUMMYST = "/nonexistent/DUMMY.WAV";
  // Ids 1 to kFiles: each file gets a media record from AUDIODATEI_NEU and a cluster record whose
  // NUENDOPATHID is the same number, the ids the segments' DATEIID point at.
  for (int f = 1; f <= kFiles; ++f) {
    int64_t id = f;
    uint8_t multichannel = 0;
    AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, "/nonexistent/bench/take " + std::to_string(f) + ".wav", id, multichannel, 0,
                   "", "AUDIO", 0);
    AUDIOZEIGER cluster = nullptr;
    APPENDAUDIOFILE(ANFANGAUDIOFILEZEIGER, cluster);
    cluster->set_extra().NUENDOPATHID = f;
    cluster->CHANNELS = 1;
    cluster->BITS = 24;
    cluster->RATE = 48000;
    cluster->LENGTH = 480000;
  }
  std::vector<TRACKZEIGER> tracks(kTracks);
  for (TRACKZEIGER& t : tracks) {
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    t->TYP = "AUDIO";
    t->INDEX = ++TRACKANZAHL;
  }
  for (int i = 0; i < kClips; ++i) {
    // Each pool clip is pushed at the head, so the list ends in falling CLIPID order, clip 20,000
    // first.
    XMLCLIPZEIGER p = SESSION_ARENA().make<xmlclipliste>();
    p->CLIPID = i + 1;
    p->NEXT = ANFANG_XMLPAUDIOCLIPZEIGER;
    ANFANG_XMLPAUDIOCLIPZEIGER = p;
    // Segment a plays samples 0 to 48000 of file i % kFiles + 1 from offset 1000, and segment b
    // the next 48000 of the following file; for i = 4999, a uses file 5000 and b wraps to file 1.
    XMLSEGMENTZEIGER a = SESSION_ARENA().make<xmlsegmentliste>();
    XMLSEGMENTZEIGER b = SESSION_ARENA().make<xmlsegmentliste>();
    a->START = 0;
    a->LENGTH = 48000;
    a->OFFSET = 1000;
    a->DATEIID = i % kFiles + 1;
    b->START = 48000;
    b->LENGTH = 48000;
    b->OFFSET = 0;
    b->DATEIID = (i + 1) % kFiles + 1;
    a->NEXT = b;
    p->SEGMENTE = a;

    EVENTZEIGER c = nullptr;
    APPENDCLIP(tracks[static_cast<std::size_t>(i % kTracks)]->CLIPLISTE, c);
    c->TYP = "AUDIO";
    // EVENTID and CLIPID both equal i + 1, which ties the event to the pool clip made just above.
    c->set_extra().EVENTID = i + 1;
    c->set_extra().CLIPID = i + 1;
    c->RECIN = 500;
    c->RECOUT = 96000;
    // Slots are 192000 samples apart, but the clip plays only 96000 - 500 = 95500, so clips on one
    // track leave gaps; clip 64 sits on track 0 from 192000 to 287500.
    c->PLAYIN = static_cast<int64_t>(i / kTracks) * 192000;
    c->PLAYOUT = c->PLAYIN + c->RECOUT - c->RECIN;
    c->FADEIN = 100;
    c->FADEOUT = 200;
    for (int k = 0; k < 6; ++k) {
      GAINZEIGER g = nullptr;
      APPENDGAIN(c->ENVELOPE, g);
      // Six points 19000 apart, from 0 to 95000, alternating 0 and -6 dB as text and as 4-byte
      // float; ENVELOPEANZAHL is counted up beside them, since APPENDGAIN is not shown to do it.
      g->POSITION = int64_t{k} * 19000;
      g->VALUE = k % 2 ? "-6.00" : "0.00";
      g->FLOATVALUE = FLOATTOSTRING4BYTES(k % 2 ? -6.0F : 0.0F);
      ++c->ENVELOPEANZAHL;
    }
  }
}

void BM_CutClips20000(benchmark::State& state) {
  MemoryMediaFiles none;  // every file offline, nothing asked of the disk
  set_media_files(&none);
  for (auto _ : state) {
    state.PauseTiming();
    cutting_session();
    state.ResumeTiming();
    nuendo::XML_CHECK_EVENTS();
  }
  RESET_VARIABLEN();
  set_media_files(nullptr);
}
BENCHMARK(BM_CutClips20000)->Unit(benchmark::kMillisecond);

// Marker positions in seconds: 0 .. n-1, rising or shuffled.
std::vector<int> marker_seconds(int n, bool rising) {
  std::vector<int> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  if (!rising) std::shuffle(v.begin(), v.end(), std::mt19937(7));
  return v;
}

void insert_markers(benchmark::State& state, bool rising) {
  const std::vector<int> seconds = marker_seconds(static_cast<int>(state.range(0)), rising);
  for (auto _ : state) {
    // The markers are made with timing paused, so only the sorted insert is measured.
    state.PauseTiming();
    RESET_VARIABLEN();
    std::vector<MARKERZEIGER> made;
    made.reserve(seconds.size());
    for (int s : seconds) {
      MARKERZEIGER m = SESSION_ARENA().make<markerliste>();
      // Positions are in samples at 48 kHz.
      m->POSITION = int64_t{s} * 48000;
      made.push_back(m);
    }
    state.ResumeTiming();
    // The insert links into ANF_MARK_ZEIGER, and MARKERANZAHL is raised by hand before each
    // marker.
    MarkerSortedInsert sorted(ANF_MARK_ZEIGER);
    for (MARKERZEIGER m : made) {
      ++MARKERANZAHL;
      sorted.insert(m);
    }
    benchmark::DoNotOptimize(ANF_MARK_ZEIGER);
  }
  RESET_VARIABLEN();
}

void BM_InsertMarkersRising(benchmark::State& state) { insert_markers(state, true); }
void BM_InsertMarkersRandom(benchmark::State& state) { insert_markers(state, false); }
BENCHMARK(BM_InsertMarkersRising)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertMarkersRandom)->Arg(10000)->Unit(benchmark::kMillisecond);

// A marker track of n markers (a third of them ranges) as a document.
std::string marker_document(int n, bool rising) {
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<tracklist>\r\n"
      "<obj class=\"PArrangeSetup\" name=\"Setup\" ID=\"1\">\r\n"
      "<float name=\"SampleRate\" value=\"48000\"/>\r\n<int name=\"FrameType\" value=\"3\"/>\r\n</obj>\r\n"
      "<list name=\"track\" type=\"obj\">\r\n<obj class=\"MMarkerTrackEvent\" ID=\"2\">\r\n"
      "<obj class=\"MListNode\" name=\"Node\" ID=\"3\">\r\n<string name=\"Name\" value=\"Markers\"/>\r\n"
      "<list name=\"Events\" type=\"obj\">\r\n";
  // Marker ids start at 11, above the ids 1 to 3 that the setup, the track event and its node use.
  int id = 10;
  for (int s : marker_seconds(n, rising)) {
    // Every third second (0, 3, 6 and so on) becomes a range marker of 0.5 s, so 10,000 markers
    // hold 3,334 ranges.
    const bool range = s % 3 == 0;
    doc += std::string("<obj class=\"") + (range ? "MRangeMarkerEvent" : "MMarkerEvent") + "\" ID=\"" +
           std::to_string(++id) + "\">\r\n<float name=\"Start\" value=\"" + std::to_string(s) + "\"/>\r\n";
    if (range) doc += "<float name=\"Length\" value=\"0.5\"/>\r\n";
    doc += "<string name=\"Name\" value=\"Marker " + std::to_string(s) + "\"/>\r\n<int name=\"ID\" value=\"" +
           std::to_string(s) + "\"/>\r\n</obj>\r\n";
  }
  // Closes the Events list, the node, the marker track event, the track list and the root.
  return doc + "</list>\r\n</obj>\r\n</obj>\r\n</list>\r\n</tracklist>\r\n";
}

void read_markers(benchmark::State& state, bool rising) {
  const std::string doc = marker_document(static_cast<int>(state.range(0)), rising);
  MemoryMediaFiles none;
  set_media_files(&none);
  for (auto _ : state) {
    state.PauseTiming();
    // The reset runs with timing paused, so only READ_NUENDO_XML is timed.
    RESET_VARIABLEN();
    state.ResumeTiming();
    benchmark::DoNotOptimize(nuendo::READ_NUENDO_XML(doc));
  }
  // MB counts the document's bytes in millions, not MiB.
  state.counters["MB"] = static_cast<double>(doc.size()) / 1e6;
  RESET_VARIABLEN();
  set_media_files(nullptr);
}

void BM_ReadMarkersRising(benchmark::State& state) { read_markers(state, true); }
void BM_ReadMarkersRandom(benchmark::State& state) { read_markers(state, false); }
BENCHMARK(BM_ReadMarkersRising)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMarkersRandom)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
