// Writes the seed corpus of the PTX fuzz target: sessions of our writer
// with the key byte 0 (tracks of several formats, files in folders and on
// volume roots, offline and online, video) and hand-built trees (unknown
// chunks, a mark that is no 'Z', a folder table with a cycle, a scrambled
// file of another type, clip gains, clip lists, fades and playlists in
// the forms other programs write, region groups and markers, an I/O setup
// with busses, automation and routing, sessions of our writer with clips
// and with automation).
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "formats/protools/ptx_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "ptx_automation_builder.h"
#include "ptx_builder.h"
#include "ptx_bus_builder.h"
#include "ptx_lists_builder.h"

using namespace testing_support;

namespace {

void track(const char* name, const char* format, int channel_index = 0) {
  model::TRACKZEIGER t = nullptr;
  model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
  t->NAME = name;
  t->TYP = "AUDIO";
  t->FORMAT = format;
  t->CHANNELINDEX = static_cast<uint8_t>(channel_index);
  ++model::TRACKANZAHL;
}

void file(const char* kind, const char* path, bool offline) {
  model::SAVEZEIGER f = nullptr;
  model::APPENDAUDIOFILE(model::ANF_SAVE_ZEIGER, f);
  f->PFAD = path;
  f->TYP = kind;
  f->FILE->OFFLINE = offline ? 1 : 0;
  f->RATE = 48000;
  f->CHANNELS = 2;
  f->BITS = 24;
  f->LENGTH = 480000;
  ++model::SAVEDAUDIODATEIEN;
  if (std::string(kind) == "VIDEO") ++model::VIDEO;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_ptx_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  int n = 0;
  auto put = [&](const std::string& bytes) {
    std::ofstream(dir + "/seed" + std::to_string(++n) + ".ptx", std::ios::binary) << bytes;
  };
  protools::PTX_FIX_KEY(0);

  // Our writer.
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::PROJECT_BITRATE = 24;
  model::OFFSET = 48000 * 3600;
  track("Dialog", "mono");
  track("Music", "stereo");
  track("Atmo", "5.1", 5);
  for (int i = 0; i < 5; ++i) track("Atmo", "5.1");
  file("AUDIO", "/Volumes/Media/Dialog/take 1.wav", true);
  file("AUDIO", "/Volumes/Media/Dialog/take 2.wav", false);
  file("AUDIO", "/Volumes/Media/Music/sub/theme.mxf", true);
  file("AUDIO", "/Volumes/Other/root.aif", false);
  file("AUDIO", "/home/user/atmo.wav", true);
  file("VIDEO", "/Volumes/Media/Pix/film.mov", true);
  model::ZIELDATEINAME = "/Volumes/Media/Session/seed.ptx";
  put(protools::SAVE_PTX().image.value_or(""));

  model::RESET_VARIABLEN();
  model::SAMPLERATE = 44100;
  model::FRAMERATE = 24;
  model::PROJECT_BITRATE = 16;
  put(protools::SAVE_PTX().image.value_or(""));

  // Hand-built trees.
  PtxBytes odd;
  odd.u32(1).u32(2);
  PtxBytes unknown;
  unknown.chunk(0x7777, odd).chunk_head(0x1234, 2, 'Y');
  put(PtxFile(unknown));

  PtxBytes table;
  table.u32(3).u8(1).u32(1).str("loop").u32(0).u8(1).u32(0).str("pool").u32(0).u8(2).u32(0).str("a.wav").u32(0);
  PtxBytes entry;
  entry.u32(2).zeros(4);
  PtxBytes list;
  list.u32(1).chunk(0x103a, table).chunk(0x1003, entry, 7);
  PtxBytes files;
  files.chunk(0x1004, list, 2);
  put(PtxFile(files));
  put(PtxFile(files, {.scramble = 3, .key = 77}));

  // Clip gains: a plain gain and an envelope of three points.
  PtxBytes plain;
  plain.u16(0).u32(1).u16(4).u16(0).u32(0).u32(0).u32(0xC0C00000u);
  PtxBytes envelope;
  envelope.u16(0).u32(3).u16(4).u16(2).u32(1000).u32(0).u32(0).u32(500).u32(0xC0C00000u).u32(900).u32(0);
  PtxBytes gains;
  gains.u32(2);
  for (const PtxBytes* e : {&plain, &envelope})
    gains.u8(1).u8(0x46).u8(1).u8(0).u32(static_cast<uint32_t>(e->size())).raw(e->bytes());
  PtxBytes gain_chunk;
  gain_chunk.chunk(0x2637, gains);
  put(PtxFile(gain_chunk));

  // Clip lists, fades and playlists: a stereo and a mono track, the old
  // list form, a region, crossfades, a mode-1 placement, video.
  PtxClipEntry a, b, old, pic;
  a.name = "A";
  a.length = 480000;
  a.gain_number = 0;
  b.name = "B";
  b.start = 96000;
  b.length = 0x123456789LL;
  b.length_width = 5;
  b.low1 = 2;
  b.nested = true;
  old.name = "Old";
  old.entry_type = 0x1008;
  old.name_type = 0x1007;
  pic.name = "Pic";
  pic.entry_type = 0x262d;
  pic.length = 50;
  PtxFadeEntry cross, in;
  cross.kind = 1;
  cross.cls = 1;
  cross.offset = 24000;
  cross.length = 48000;
  cross.after = std::string("\x02\xFF\xFF", 3);
  in.kind = 3;
  in.length = 4800;
  PtxBytes tree;
  tree.raw(PtxTrackConfig({{0, "Stereo", 1}, {0, "Mono", 0}, {8, "Video", 0}}).bytes());
  tree.raw(gain_chunk.bytes());
  tree.raw(PtxListChunk(0x262c, {PtxRegion("Group", 96000, 48000, 0)}).bytes());
  tree.raw(PtxListChunk(0x262a, {PtxAudioClip(a), PtxAudioClip(b)}).bytes());
  tree.raw(PtxListChunk(0x100b, {PtxAudioClip(old)}).bytes());
  tree.raw(PtxListChunk(0x262e, {PtxAudioClip(pic)}).bytes());
  tree.raw(PtxListChunk(0x2630, {PtxFade(cross), PtxFade(in)}).bytes());
  tree.raw(PtxListChunk(0x1054, {PtxPlaylist("L", {{1, 0, 3, 1}, {0, 0, 3, 0}, {0, 456000, 1, 1}, {1, 480000, 3, 0}}),
                                 PtxPlaylist("R", {{0, 0, 1, 0}, {1, 100, 3, 0}, {0, 200000, 3, 0, 1}}),
                                 PtxPlaylist("M", {{0, 48000, 3, 0}})})
                .bytes());
  tree.raw(PtxListChunk(0x1055, {PtxPlaylist("Video", {{0, 0, 3}, {0, 25, 3}}, true)}).bytes());
  tree.raw(PtxListChunk(0x1015, {PtxActive("Stereo", 1, {0, 1}), PtxActive("Mono", 0, {2}),
                                 PtxActive("New", 0, {2}, 0, 0, 0)})
               .bytes());
  put(PtxFile(tree));

  // Region groups and markers: a placed group with its clip source and
  // two names chunks, and a marker list with a range and a point marker.
  PtxBytes group_list;
  group_list.u32(1).raw(PtxPlaylist("G", {{0, 1000000000000ULL, 3, 0}, {0, 1000000000000ULL + 100, 1, 1}}).bytes());
  PtxBytes source_body;
  source_body.chunk(0x1054, group_list);
  PtxBytes names;
  names.u32(2);
  for (uint32_t g = 0; g < 2; ++g) {
    PtxBytes e;
    e.u32(g).str(g == 0 ? "Group" : "Other").u8(0).u8(0).u8(0);
    names.chunk(0x2423, e);
  }
  PtxBytes marks;
  marks.u32(2);
  for (uint32_t k = 0; k < 2; ++k) {
    PtxBytes r;
    r.u16(static_cast<uint16_t>(k + 1)).u32(0x0203).str(k == 0 ? "Range" : "Point").u32(48000).u32(0);
    r.u32(k == 0 ? 96000 : 48000).zeros(54).u32(2).zeros(2).u32(1).zeros(1).str("note").zeros(16);
    marks.chunk(0x2077, r, 12);
  }
  marks.u32(0);
  PtxBytes groups;
  groups.raw(tree.bytes()).chunk(0x2428, source_body).chunk(0x2424, names).chunk(0x2424, names).chunk(0x2030, marks, 4);
  put(PtxFile(groups));

  // An I/O setup as other programs write it: busses of several formats,
  // an unknown code, an entry of another kind, the inputs and the control
  // audition, after tracks of each kind.
  PtxBytes io;
  io.raw(PtxTrackConfig({{0, "Dialog", 0}, {2, "Aux", 1}, {0, "Atmo", 6}}).bytes());
  io.raw(PtxOutputs({PtxBusEntry(0, "Dia"), PtxBusEntry(1, "Mix"), PtxBusEntry(6, "Stem 5.1"), PtxBusEntry(11, "Odd"),
                     PtxBusEntry(1, "Foreign", 0x2600), PtxBusEntry(1, "Mix")})
             .bytes());
  io.raw(PtxInputs(4).bytes());
  PtxBytes audition;
  audition.zeros(24);
  io.chunk(0x2033, audition);
  put(PtxFile(io));

  // Our writer with clips: fades, a crossfade, a region, a stereo track.
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  track("Dialog", "mono");
  track("Music", "stereo");
  file("AUDIO", "/Volumes/Media/Dialog/take 1.wav", true);
  model::ANF_SAVE_ZEIGER->ID = 1;
  int n_clip = 0;
  for (model::TRACKZEIGER t = model::ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    for (int k = 0; k < 3; ++k) {
      model::EVENTZEIGER c = nullptr;
      model::APPENDCLIP(t->CLIPLISTE, c);
      c->NAME = "clip " + std::to_string(++n_clip);
      c->DATEIID = 1;
      c->CHANNEL = 1;
      c->PLAYIN = k * 96000 - (k > 0 ? 4800 : 0);
      c->PLAYOUT = c->PLAYIN + 96000;
      c->RECIN = 1000 * k;
      c->RECOUT = c->RECIN + 96000;
      c->FADEIN = k > 0 ? 9600 : 480;
      c->FADEOUT = k < 2 ? 9600 : 960;
      c->GAIN = k == 1 ? "-3" : "0";
      if (k == 2 && t->NEXT == nullptr) c->TYP = "REGION";
    }
  }
  model::MARKERZEIGER m = nullptr;
  model::APPENDMARKER(model::ANF_MARK_ZEIGER, m);
  m->NAME = "Scene 1";
  m->POSITION = 48000;
  m->LENGTH = 96000;
  m->DIALOG = "line";
  model::EXPORT_LOAD_MARKER = true;
  put(protools::SAVE_PTX().image.value_or(""));

  // Automation and routing: the busses by name, a mono track with its
  // lists and both input blocks, a stereo track to a 5.1 bus with pan
  // parameters to merge, a 5.1 track handing its lists to its channels, a
  // VCA, an entry of no track and a short output routing.
  PtxBytes busses;
  busses.u32(2);
  for (const auto& [format, name] : {std::pair<uint8_t, const char*>{1, "Main"}, {6, "Surround"}}) {
    PtxBytes e;
    e.u8(2).u8(format).str(name).zeros(8);
    busses.chunk(0x2602, e, 3);
  }
  const PtxBytes vol = PtxAutomationList({0, 0, {{0, -35}, {48000, 0}, {96000, -1445}}});
  const PtxBytes mute = PtxAutomationList({0, 0, {{0, 1}, {48000, 0}}, true});
  std::vector<PtxAutoList> pans(8);
  pans[0] = {10, 0, {{50, 20}, {100, 30}}};
  pans[2] = {0, 0, {{100, 40}, {200, -41}}};
  pans[7] = {-10, 0, {{100, -30}}};
  PtxBytes automation;
  automation.raw(PtxTrackConfig({{0, "Dialog", 0}, {0, "Music", 1}, {0, "Atmo", 6}, {0, "Last", 0}}).bytes());
  automation.chunk(0x2603, busses);
  automation.raw(
      PtxAutomationChunk(
          {PtxTrackEntry(PtxIdentity("Dialog", 1001),
                         PtxStrip({PtxMuteState(true), PtxOutputRouting("Main", 1), vol, mute, vol,
                                   PtxPanChunk({{0, 0, {{10, -50}}}, {}, {0, 0, {{10, 40}}}})}),
                         PtxInputBlock("Main")),
           PtxTrackEntry(PtxIdentity("Music long name", 1002, true),
                         PtxStrip({PtxOutputRouting("Surround"), PtxPanChunk(pans)}, "\x01\x00"),
                         PtxInputBlock("Surround", true), 0),
           PtxTrackEntry(PtxIdentity("Atmo", 1003), PtxStrip({PtxOutputRouting("Surround"), vol, mute, PtxPanChunk(pans)})),
           PtxTrackEntry(PtxIdentity("Nobody", 9999), PtxStrip({vol})),
           PtxVcaEntry("VCA", {vol, mute, mute, vol}, "Remote"),
           PtxTrackEntry(PtxIdentity("Track", 1004), PtxStrip({PtxOutputRouting("", 0, true), vol}), {}, 1, 0x261D)})
          .bytes());
  put(PtxFile(automation));

  // Our writer with automation on a mono, a stereo and a 5.1 track.
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::ZIELDATEINAME = "C:/Sessions/auto.ptx";
  track("Dialogue 1", "mono");
  track("Music", "stereo");
  track("Atmo", "5.1");
  int seed = 0;
  for (model::TRACKZEIGER t = model::ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT, ++seed) {
    for (int k = 0; k < 4; ++k) {
      model::GAINZEIGER g = nullptr;
      model::APPENDGAIN(t->GAINLISTE, g);
      g->POSITION = 48000 * k;
      g->VALUE = std::to_string(-3 * k - seed) + ".5";
      model::MUTEZEIGER u = nullptr;
      model::APPENDMUTE(t->MUTELISTE, u);
      u->POSITION = 24000 * k;
      u->VALUE = k % 2 == 0 ? "1" : "0";
      model::PANZEIGER p = nullptr;
      model::APPENDPAN(t->PANLISTE, p);
      p->POSITION = 12000 * k;
      p->VALUE = std::to_string(25 * k - 50);
    }
  }
  model::ANFANGTRACKZEIGER->MUTE = 1;
  model::ANFANGTRACKZEIGER->NEXT->INACTIVE = 1;
  put(protools::SAVE_PTX().image.value_or(""));
  model::RESET_VARIABLEN();
  return 0;
}
