// Builders of OpenTL project and track files for the reader and writer
// tests: the layout the writer uses, with the items of each block given as
// text so a test can leave out, repeat or break any of them.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct TlTrack {
  std::string name;
  std::string path;  // DSNM as written
  std::string vlnm = "";
};

inline std::string tl_project(const std::string& head, const std::vector<TlTrack>& tracks,
                              const std::vector<std::string>& marks) {
  std::string t = "PJNM(\"Project\")\r\n" + head + "TKLS {\r\n";
  for (const TlTrack& k : tracks)
    t += "   TRAK {\r\n      TKNM(\"" + k.name + "\")\r\n      TKIN(0)\r\n      TKDS {\r\n         FILE {\r\n" +
         "            VLTY(\"\")\r\n            VLNM(\"" + k.vlnm + "\")\r\n            DSNM(\"" + k.path +
         "\")\r\n         }\r\n      }\r\n   }\r\n";
  t += "}\r\nMKLS {\r\n";
  for (const std::string& m : marks) t += "   MARK {\r\n" + m + "   }\r\n";
  t += "}\r\n#\r\n";
  return t;
}

// One EVNT block from its items; media names the DSNM of its EVDS.
inline std::string tl_event(const std::string& items, const std::string& media) {
  return "   EVNT {\r\n" + items + "      EVDS {\r\n         FILE {\r\n            VLTY(\"\")\r\n" +
         "            VLNM(\"\")\r\n            DSNM(\"" + media + "\")\r\n         }\r\n      }\r\n   }\r\n";
}

inline std::string tl_trackfile(const std::string& name, const std::vector<std::string>& events,
                                const std::vector<std::string>& points) {
  std::string t = "TKNM(\"" + name + "\")\r\nSTTM(0)\r\nEDLS {\r\n";
  for (const std::string& e : events) t += e;
  t += "}\r\nGNLS {\r\n";
  for (const std::string& p : points) t += "   GNEV {\r\n" + p + "   }\r\n";
  t += "}\r\n#\r\n";
  return t;
}

}  // namespace testing_support
