// Writes the seed corpus of the AES31 fuzz target: small valid ADLs in the
// forms the writer produces, with a track list or without, both header
// orders, fades, gains, names, markers and automation, and entries that
// name channels of their files.
#include <cstdio>
#include <fstream>
#include <string>

#include "formats/edl/adl_text.h"

using testing_support::Adl;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_aes31_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  int n = 0;
  auto put_text = [&](const std::string& text) {
    std::ofstream(dir + "/seed" + std::to_string(++n) + ".adl", std::ios::binary) << text;
  };
  auto put = [&](const Adl& a) { put_text(a.text()); };

  Adl plain;
  plain.tracks = {"Dialog", "Music"};
  plain.sources = {Adl::source(1, "URL:file://localhost//nonexistent/a.wav", "00.00.10.00/0000", "Tape 1"),
                   Adl::source(2, "URL:file:///nonexistent/b.wav")};
  plain.events = {Adl::event(1, 1, "1", "00.00.10.00/0000", "00.00.01.00/0000", "00.00.03.00/0000",
                             {"(Infade)  00.00.00.10/0000  CURVE -0019.0 -0006.0 -0001.0 _ _ _",
                              "(Outfade)  00.00.00.05/0000  LIN _ _ _", "(Gain)  _       -3.00",
                              "(Rem)  NAME  \"Take 5\""}),
                  Adl::event(2, 2, "2", "00.00.00.00/0000", "00.00.02.00/0000", "00.00.04.00/0000", {}, "M")};
  plain.markers = {"00.00.01.00/0000       \"Scene 1\""};
  plain.fader = {"(FP)  1  00.00.01.00/0000      -6.00"};
  plain.pan = {"(PP)  2  00.00.01.00/0000  +25"};
  plain.mute = {"(MP)        1        00.00.01.00/0000        1"};
  put(plain);

  Adl no_tracks = plain;
  no_tracks.tracks.clear();
  no_tracks.events.push_back(Adl::event(3, 1, "3~4", "00.00.10.00/0000", "00.00.05.00/0000", "00.00.06.00/0000"));
  no_tracks.system_first = true;
  put(no_tracks);

  Adl other = plain;
  other.sample_rate = "S44100";
  other.frame_rate = "30";
  other.dest_start = "10.00.00.00/0000";
  put(other);

  // Entries of other edit and source types than "(Cut) I", and entries on
  // track 0, alone and many of one kind: the reader tells each kind once.
  const std::string cut_type = "(Cut)  I";
  for (const char* type : {"(Fade)  I", "(Cut)  T", "(Mix)  B", "(Cut)", "(CUT)  i"}) {
    Adl other_types = plain;
    for (std::string& e : other_types.events) e.replace(e.find(cut_type), cut_type.size(), type);
    put(other_types);
  }
  Adl many = plain;
  many.events.clear();
  for (int i = 1; i <= 200; ++i) {
    std::string e = Adl::event(i, 1 + i % 2, i % 3 == 0 ? "0" : "1", "00.00.10.00/0000", "00.00.01.00/0000",
                               "00.00.03.00/0000");
    if (i % 2 == 0) e.replace(e.find(cut_type), cut_type.size(), "(Fade)  I");
    many.events.push_back(e);
  }
  put(many);

  // Entries naming channels of their files one by one ("2" onto one track,
  // a range onto as many), a range onto fewer tracks, the whole-file form,
  // and fields this reader cannot take.
  Adl channels = plain;
  channels.events.clear();
  const char* const fields[][2] = {{"2", "1"},   {"3~4", "1~2"}, {"5~6", "2"}, {"0", "1"},
                                   {"2~1", "2"}, {"a~3", "1"},   {"1~2", "1~2"}};
  int entry = 0;
  for (const auto& f : fields) {
    ++entry;
    channels.events.push_back(Adl::event_of(entry, 1 + entry % 2, f[0], f[1], "00.00.10.00/0000", "00.00.01.00/0000",
                                            "00.00.03.00/0000"));
  }
  put(channels);

  // Lists cut inside their sections: the reader keeps what it read and
  // says the file ended early.
  const std::string whole = plain.text();
  for (const char* at : {"<SOURCE_INDEX>", "(Entry)  2", "<FADER_LIST>"}) {
    const std::size_t cut = whole.find(at);
    if (cut != std::string::npos) put_text(whole.substr(0, cut));
  }
  return 0;
}
