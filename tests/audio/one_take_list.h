// A list of one clip of a one-second take made by sox, for the saves whose
// media steps meet a fault: the take and the list lie in one folder.
#pragma once

#include <string>

#include "adl_text.h"
#include "support/media_tools.h"
#include "support/temp_dir.h"

namespace testing_support {

struct OneTakeList {
  // The take made in dir (false where sox cannot make it) and the list
  // that plays its first ten frames on the track "Dlg".
  bool make(TempDir& dir) {
    take = dir.file("take.wav");
    if (!sox({"-n", "-r", "48000", "-b", "24", "-c", "1", take, "synth", "1", "sine", "300"})) return false;
    Adl a;
    a.tracks = {"Dlg"};
    a.sources = {Adl::source(1, "URL:file://localhost/" + take)};
    a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.00.10/0000")};
    list = dir.write("reel.adl", a.text());
    return true;
  }
  std::string take, list;
};

}  // namespace testing_support
