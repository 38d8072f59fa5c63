// Every format of the table of formats in the session_dump program under
// its dump word, with the plain entry of its commands: "WORD FILE..." opens
// the first file and imports the others, "--import WORD FILE" imports and
// "--save WORD OUT" saves through the save dialog's answer OUT. A format
// whose dump needs more (dialog answers, rates, extra output) registers its
// own entry in a file of its own, which takes the place of this one.
#include <string>
#include <vector>

#include "app/core/format_table.h"
#include "support/session_dump.h"

namespace {

bool done(frame::Outcome o) { return o == frame::Outcome::Done; }

testing_support::DumpFormat plain(const app::FormatRow& row) {
  testing_support::DumpFormat f;
  f.name = row.dump;
  if (row.load)
    f.load = [&row](const std::vector<std::string>& files) {
      if (files.empty() || !done(row.load(files.front()))) return false;
      for (std::size_t i = 1; i < files.size(); ++i)
        if (!row.import_command || !done(row.import_command(files[i]))) return false;
      return true;
    };
  if (row.import_command) f.import = [&row](const std::string& file) { return done(row.import_command(file)); };
  if (row.save_command)
    f.save = [&row](const std::string& out) {
      testing_support::DumpSaveTarget() = out;
      const bool saved = done(row.save_command());
      testing_support::DumpSaveTarget().clear();
      return saved;
    };
  return f;
}

const bool kRegistered = [] {
  for (const app::FormatRow& row : app::FORMAT_TABLE())
    if (*row.dump) testing_support::RegisterDumpDefaultFormat(plain(row));
  return true;
}();

}  // namespace
