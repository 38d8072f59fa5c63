// Hand-made AES31 ADL texts for the reader tests, built from the line
// forms the writer uses (three blanks per level, CR LF).
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Builds a whole ADL text from its fields for the reader tests. text() joins the header blocks and
// only those optional sections whose vectors hold something. source() and event() give finished
// lines, already indented and ending in CR LF, that are appended as they stand. Marker and
// automation vectors hold only the bare line contents, which text() indents at level 2.
struct Adl {
  std::string sample_rate = "S48000";
  std::string frame_rate = "25";
  std::string dest_start = "00.00.00.00/0000";
  bool system_first = false;        // the system block before the sequence block
  std::string src_offset = "00.00.00.00/0000";
  std::string bit_depth = "16";
  // When false, the (SEQ_DEST_START) line is left out altogether and dest_start is not used.
  bool with_dest_start = true;
  std::string create_date;  // the (PROJ_CREATE_DATE) value; none when empty
  std::string creator = "Quarvelintor";  // the (VER_CREATOR) value: this program's by default
  // Each name becomes a (Track) line numbered from 1 in vector order. An empty vector leaves out
  // the whole TRACKLIST block.
  std::vector<std::string> tracks;   // names
  std::vector<std::string> sources;  // whole source entries (lines)
  std::vector<std::string> events;   // whole event entries (lines)
  std::vector<std::string> markers;  // marker lines
  std::vector<std::string> fader, pan, mute;

  // The indent is three blanks per level, so line(2, "x") gives six blanks, "x" and CR LF.
  static std::string line(int level, const std::string& text) {
    return std::string(static_cast<std::size_t>(level) * 3, ' ') + text + "\r\n";
  }

  // The order is fixed: VERSION, PROJECT, then SEQUENCE and SYSTEM (swapped by system_first), then
  // track list, sources, events, markers and the automation lists. A default Adl therefore gives
  // the header blocks alone.
  std::string text() const {
    std::string s;
    s += line(0, "<ADL>");
    s += line(1, "<VERSION>");
    s += line(2, "(ADL_ID)            \"06,64,43,52,01,01,01,04,01,02,03,04,\"");
    s += line(2, "(VER_ADL_VERSION)   01.01.00.00.03");
    s += line(2, "(VER_CREATOR)       \"" + creator + "\"");
    s += line(1, "</VERSION>");
    s += line(1, "<PROJECT>");
    s += line(2, "(PROJ_TITLE)        \"Reel 7\"");
    if (!create_date.empty()) s += line(2, "(PROJ_CREATE_DATE)  " + create_date);
    s += line(1, "</PROJECT>");
    std::string seq = line(1, "<SEQUENCE>") + line(2, "(SEQ_TITLE)         \"source file: Reel 7\"") +
                      line(2, "(SEQ_SAMPLE_RATE)   " + sample_rate) + line(2, "(SEQ_FRAME_RATE)    " + frame_rate) +
                      line(2, "(SEQ_ADL_LEVEL)     1");
    if (with_dest_start) seq += line(2, "(SEQ_DEST_START)    " + dest_start);
    seq += line(1, "</SEQUENCE>");
    std::string sys = line(1, "<SYSTEM>") + line(2, "(SYS_SRC_OFFSET)    " + src_offset) +
                      line(2, "(SYS_BIT_DEPTH)     " + bit_depth) + line(2, "(SYS_GAIN)          0.0") +
                      line(1, "</SYSTEM>");
    // With system_first the SYSTEM block comes first, so (SYS_BIT_DEPTH) and (SYS_SRC_OFFSET)
    // stand before the sample rate.
    s += system_first ? sys + seq : seq + sys;
    if (!tracks.empty()) {
      s += line(1, "<TRACKLIST>");
      for (std::size_t i = 0; i < tracks.size(); ++i)
        s += line(2, "(Track)   " + std::to_string(i + 1) + "   \"" + tracks[i] + "\"");
      s += line(1, "</TRACKLIST>");
    }
    if (!sources.empty()) {
      s += line(1, "<SOURCE_INDEX>");
      // Source and event entries are appended unchanged, because source() and event() already
      // indent them and end each line.
      for (const auto& e : sources) s += e;
      s += line(1, "</SOURCE_INDEX>");
    }
    if (!events.empty()) {
      s += line(1, "<EVENT_LIST>");
      for (const auto& e : events) s += e;
      s += line(1, "</EVENT_LIST>");
    }
    if (!markers.empty()) {
      s += line(1, "<NUENDO_CUELIST>");
      for (const auto& e : markers) s += line(2, e);
      s += line(1, "</NUENDO_CUELIST>");
    }
    // Writes nothing for an empty vector. Its lines are indented at level 2 between the tags at
    // level 1.
    auto list = [&](const char* tag, const char* end, const std::vector<std::string>& v) {
      if (v.empty()) return;
      s += line(1, tag);
      for (const auto& e : v) s += line(2, e);
      s += line(1, end);
    };
    // The sections come out as fader, mute, pan, which is not the order of the fields.
    list("<FADER_LIST>", "</FADER_LIST>", fader);
    list("<MUTE_LIST>", "</MUTE_LIST>", mute);
    list("<PAN_LIST>", "</PAN_LIST>", pan);
    s += line(0, "</ADL>");
    return s;
  }

  // A source entry naming path, with source start tc.
  static std::string source(int index, const std::string& url_path, const std::string& start = "00.00.00.00/0000",
                            const std::string& tape = "") {
    // Pads the index to four digits: 1 becomes "0001", 12 becomes "0012".
    char idx[16];
    std::snprintf(idx, sizeof idx, "%04d", index);
    std::string s = line(2, std::string("(Index)  ") + idx + "  (F)  \"" + url_path + "\"  _  ");
    // The quoted file name is the part after the last '/'. With no '/' in the URL, rfind gives
    // npos, npos + 1 wraps to 0, and the whole string is used.
    s += line(2, "  " + start + "  _  \"" + url_path.substr(url_path.rfind('/') + 1) + "\"  N");
    // The tape line is written only for a non-empty tape and carries the start twice.
    if (!tape.empty()) s += line(2, "(T)  \"" + tape + "\"  " + start + "  " + start + "   1   1");
    return s;
  }

  // An event entry with its sub-lines.
  static std::string event(int entry, int index, const std::string& dest, const std::string& src_in,
                           const std::string& dst_in, const std::string& dst_out,
                           const std::vector<std::string>& sub = {}, const std::string& mute = "_") {
    // The source channel field follows the destination: a range such as "2~3" gets "1~2", and a
    // single track such as "2" gets "1".
    return event_of(entry, index, dest.find('~') != std::string::npos ? "1~2" : "1", dest, src_in, dst_in, dst_out,
                    sub, mute);
  }
  // The same with the source channel field given.
  static std::string event_of(int entry, int index, const std::string& channel, const std::string& dest,
                              const std::string& src_in, const std::string& dst_in, const std::string& dst_out,
                              const std::vector<std::string>& sub = {}, const std::string& mute = "_") {
    // Field order: entry number, "(Cut)  I", source index, channel, destination, source in,
    // destination in, destination out, mute. The mute field is "_" by default, or "M" for a muted
    // clip.
    std::string s = line(2, "(Entry)  " + std::to_string(entry) + "  (Cut)  I  " + std::to_string(index) + "  " +
                                channel + "  " + dest + "  " + src_in + "  " + dst_in + "  " + dst_out + "  " + mute);
    // Sub-lines such as fades, gain and remarks sit one level deeper, at level 3.
    for (const auto& l : sub) s += line(3, l);
    return s;
  }
};

// Two tracks of clips with fades, gains, a muted clip, a source offset and
// a path holding "&".
inline std::string AdlSampleSession() {
  // Entry 2 is muted and ends on a time with a sample part, "/0100". Source 1 starts at 10 s, so
  // its entries' source times lie past that start.
  Adl a;
  a.tracks = {"Dialog", "FX & Foley"};
  a.sources = {Adl::source(1, "URL:file://localhost//nonexistent/Day 1/take 1.wav", "00.00.10.00/0000"),
               Adl::source(2, "URL:file://localhost//nonexistent/R&D/door.wav")};
  a.events = {
      Adl::event(1, 1, "1", "00.00.12.00/0000", "00.00.01.00/0000", "00.00.04.00/0000",
                 {"(Infade)  00.00.00.10/0000  LIN _ _ _", "(Outfade)  00.00.00.05/0000  LIN _ _ _",
                  "(Gain)  _       -3.00", "(Rem)  NAME  \"line 1\""}),
      Adl::event(2, 1, "1", "00.00.20.00/0000", "00.00.05.00/0000", "00.00.07.12/0100",
                 {"(Gain)  _        2.50", "(Rem)  NAME  \"line 2\""}, "M"),
      Adl::event(3, 2, "2", "00.00.00.00/0000", "00.00.02.00/0000", "00.00.03.00/0000",
                 {"(Infade)  00.00.00.03/0000  LIN _ _ _", "(Rem)  NAME  \"door\""}),
      Adl::event(4, 2, "2", "00.00.01.00/0000", "00.00.06.00/0000", "00.00.06.20/0000",
                 {"(Outfade)  00.00.00.08/0000  LIN _ _ _", "(Gain)  _      -10.00"}),
  };
  return a.text();
}

}  // namespace testing_support
