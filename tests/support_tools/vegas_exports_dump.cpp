// The Vegas EDL and the text exports in the session_dump program:
// "vegas FILE" is Open > Vegas EDL (the rate chooser answers 48000 Hz and
// 25 fps, or --rate/--fps), "--save vegas OUT" is Save > Vegas EDL, and
// "--export marker-csv|edit-csv|cycle-cmx|log OUT" are the export
// commands with OUT chosen. With --fixed-clock the log report also gets a
// fixed version, system text and an empty volume table, so its bytes do
// not change between runs.
#include <string>
#include <vector>

#include "app/core/log_export.h"
#include "formats/edl/cmx_write.h"
#include "formats/edl/csv_export.h"
#include "formats/edl/vegas.h"
#include "model/clock.h"
#include "model/konstanten.h"
#include "support/session_dump.h"
#include "support_tools/dump_dialogs.h"

namespace {

using testing_support::DumpDialogs;
using testing_support::DumpExport;
using testing_support::DumpFormat;
using testing_support::DumpRegistration;

bool chooser(DumpDialogs& d) {
  const testing_support::DumpRates& asked = testing_support::DumpRequestedRates();
  if (asked.rate >= 0) d.samplerate = asked.rate;
  if (asked.fps >= 0) d.framerate = asked.fps;
  return testing_support::ChooserOffers(d.samplerate, d.framerate);
}

const DumpRegistration kVegas{DumpFormat{
    "vegas",
    [](const std::vector<std::string>& files) {
      DumpDialogs d;
      if (files.size() != 1 || !chooser(d)) return false;
      return edl::LOAD_VEGAS(files.front()) == frame::Outcome::Done;
    },
    nullptr,
    [](const std::string& out) {
      DumpDialogs d;
      d.save_file = out;
      return edl::SAVE_VEGAS() == frame::Outcome::Done;
    }}};

template <frame::Outcome (*Run)()>
bool run_export(const std::string& out) {
  DumpDialogs d;
  d.save_file = out;
  return Run() == frame::Outcome::Done;
}

const DumpRegistration kMarkerCsv{DumpExport{"marker-csv", run_export<edl::EXPORT_MARKER_CSV>}};
const DumpRegistration kEditCsv{DumpExport{"edit-csv", run_export<edl::EXPORT_EDITS_CSV>}};
const DumpRegistration kCycleCmx{DumpExport{"cycle-cmx", run_export<edl::EXPORT_CYCLEMARKER_CMX>}};
const DumpRegistration kLog{DumpExport{"log", [](const std::string& out) {
                                          if (model::NOW_TIME() == model::FIXED_CLOCK_TIME) {
                                            model::V1 = 7;
                                            model::V2 = model::V3 = model::V4 = 0;
                                            model::LOCAL_WINDOWS = "fixed system";
                                            for (auto& e : model::DRIVE) e = model::DriveEntry{"", "_", "", "", ""};
                                            model::DRIVEANZAHL = 0;
                                          }
                                          app::EXPORT_LOGFILE(out, model::ANFANG_DATEI_ZEIGER);
                                          return model::CODE == 0;
                                        }}};

}  // namespace
