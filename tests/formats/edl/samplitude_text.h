// Hand-made Samplitude EDL texts for the reader tests: a header, source
// lines, track sections with rows in the written column layout, volume and
// pan blocks and a marker list.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// Builds the file header; rate goes into "Sample Rate:", so a value such as 44100 against a 48000
// session triggers the reader's rate question, and the trailing blank line ends the header.
inline std::string SampHeader(int rate = 48000, const std::string& version = "1.7") {
  std::string h = "Samplitude EDL File Format Version " + version + "\r\n";
  // Only version 1.7 gets the Software and Softversion lines; any other version goes straight from
  // the version line to the title.
  if (version == "1.7") h += "Software Quarvelintor\r\nSoftversion 6300\r\n";
  return h + "Title: \"Reel 1\"\r\nSample Rate: " + std::to_string(rate) + "\r\nOutput Channels: 2\r\n\r\n";
}

// Emits one source-table line: three spaces, the id, the quoted path and the kind, with AUDIO
// unless told otherwise.
inline std::string SampSource(int64_t id, const std::string& path, const std::string& kind = "AUDIO") {
  return "   " + std::to_string(id) + " \"" + path + "\" " + kind + "\r\n";
}

// Writes the track line and both column-heading lines; the "#------ -----" line is what the tests'
// row collectors key on before taking rows.
inline std::string SampTrack(int n, const std::string& name, int solo = 0, int mute = 0) {
  return "Track " + std::to_string(n) + ": \"" + name + "\" Solo: " + std::to_string(solo) +
         " Mute: " + std::to_string(mute) +
         "\r\n#Source Track Play-In     Play-Out    Record-In   Record-Out  Vol(dB)  MT LK FadeIn       %     "
         "CurveType                          FadeOut      %     CurveType                          Name\r\n"
         "#------ ----- ----------- ----------- ----------- ----------- -------- -- -- ------------ ----- "
         "---------------------------------- ------------ ----- ---------------------------------- -----\r\n";
}

inline std::string SampRow(int64_t src, int64_t in, int64_t out, int64_t rin, int64_t rout,
                           const std::string& name = "clip", const std::string& vol = "0.00",
                           int64_t fin = 0, const std::string& incurve = "\"*default\"", int64_t fout = 0,
                           const std::string& outcurve = "\"*default\"") {
  // Fields are joined by single spaces rather than the writer's right-aligned columns, the track
  // column is always 1, and mute, lock and both fade percentages are 0.
  return std::to_string(src) + " 1 " + std::to_string(in) + " " + std::to_string(out) + " " +
         std::to_string(rin) + " " + std::to_string(rout) + " " + vol + " 0 0 " + std::to_string(fin) + " 0 " +
         incurve + " " + std::to_string(fout) + " 0 " + outcurve + " \"" + name + "\"\r\n";
}

// Caller's rows are inserted unchanged under each heading, so each must already end in CR LF.
inline std::string SampVolumeBlock(int n, const std::string& vol_rows, const std::string& pan_rows) {
  return "\r\nVolume for Track " + std::to_string(n) + ":\r\n#Play-In       Vol(dB)\r\n#----------- ---------\r\n" +
         vol_rows + "\r\nPan for Track " + std::to_string(n) +
         ":\r\n#Play-In      Pan(0...2)\r\n#----------- ---------\r\n" + pan_rows;
}

// Rows arrive preformatted.
inline std::string SampMarkers(const std::string& rows) {
  return "\r\nMarkerlist:\r\n#Play-In     Type-ID CP EM ISRC           Name\r\n"
         "#----------- ------- -- -- -------------- ----\r\n" + rows;
}

}  // namespace testing_support
