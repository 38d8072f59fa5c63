// The Pro Tools 5 session in the session_dump program: "pt5 FILE" is
// Open > Pro Tools 5 session with FILE taken as the dropped file (no open
// dialog; the options dialog is answered by the dump's port). The rates
// come from the file, so --rate and --fps are refused. "--chunks" adds one
// "resource" line per entry of the file's map: type, id, name, data offset
// and length word. "--save pt5 OUT" is Save > Pro Tools 5 session with OUT
// chosen in the save dialog; the file lands in OUT's session folder.
#include <ostream>
#include <string>
#include <vector>

#include "formats/protools/pt5_file.h"
#include "formats/protools/pt5_read.h"
#include "formats/protools/pt5_write.h"
#include "model/byte_source.h"
#include "support/session_dump.h"
#include "support_tools/dump_dialogs.h"

namespace {

// The bytes of the file the dump loaded, for --chunks.
std::string& last_image() {
  static std::string image;
  return image;
}

void print_resources(std::ostream& out) {
  if (!testing_support::DumpSwitch("--chunks")) return;
  protools::Pt5Map map;
  if (!map.read(last_image())) return;
  for (const protools::Pt5Resource* r : map.all())
    out << "resource TYPE=" << r->type << " ID=" << r->id << " NAME=\"" << r->name << "\" OFFSET=" << r->offset
        << " LENGTH=" << r->length << '\n';
}

const bool kFlags = [] {
  testing_support::RegisterDumpRatesFromFile("pt5");
  testing_support::RegisterDumpSwitch("--chunks");
  return true;
}();

const testing_support::DumpRegistration kPt5{testing_support::DumpFormat{
    "pt5",
    [](const std::vector<std::string>& files) {
      if (files.empty()) return false;
      model::READ_WHOLE_FILE(files.front(), last_image());
      return protools::LOAD_PT5(files.front()) == frame::Outcome::Done;
    },
    nullptr,
    [](const std::string& out) {
      testing_support::DumpDialogs d;
      d.save_file = out;
      return protools::SAVE_PT5_SESSION() == frame::Outcome::Done;
    },
    print_resources}};

}  // namespace
