// The export commands' shared frame and file writing (see export_file.h).
#include "formats/frame/export_file.h"

#include "formats/frame/frame_text.h"
#include "formats/frame/save_target.h"
#include "model/dateinamen.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/ui_port.h"

namespace frame {

using namespace model;

// Checks the sample rate before the frame rate, so when both are zero only "force samplerate!" is
// shown.
bool EXPORT_RATES_OK() {
  if (SAMPLERATE == 0) {
    ui().ask(MsgKind::Error, "force samplerate!", "ERROR");
    return false;
  }
  if (FRAMERATE == 0) {
    ui().ask(MsgKind::Error, "force framerate!", "ERROR");
    return false;
  }
  return true;
}

// Nothing changes in the session's names after a cancel in the options dialog, and the save dialog
// then never opens; WORT is the only global written before the save dialog's answer.
std::optional<std::string> EXPORT_TARGET(const ExportParams& p) {
  OptionsRequest opt;
  opt.caption = p.options_caption;
  opt.tabs.push_back(OptionTab::Save);
  opt.front = OptionTab::Save;
  opt.show_save_status = true;
  opt.save_status = p.save_status;
  if (ui().options_dialog(opt) == OPTION_CANCEL) return std::nullopt;

  ui().status(0, p.save_text);
  WORT = QUELLDATEINAME;
  // Proposes a name built from the source file name and p.extension, placed in the source's
  // folder.
  FINDEDATEINAMEN(WORT, p.extension);
  FileDialogRequest req{p.title, p.filter, FOLDER_PART(QUELLDATEINAME), FILE_NAME_PART(WORT), false};
  std::string chosen;
  // A confirmed dialog with an empty name counts as a cancel.
  if (!ui().save_dialog(req, chosen) || chosen.empty()) return std::nullopt;
  ui().status(0, p.creating_text);
  ZIELDATEINAME = chosen;
  QUELLPFAD = FOLDER_PART(chosen);
  return chosen;
}

bool WRITE_EXPORT_FILE(const std::string& path, const std::string& text) {
  SaveTarget target;
  // Each step runs only after the one before it succeeds: no commit follows a failed write.
  if (!target.open(path) || !target.write(text) || !target.commit()) {
    SET_IORESULT(target.error());
    FEHLER(true, "Cannot write the file " + path);
    return false;
  }
  return true;
}

std::string PAD_LEFT(const std::string& s, std::size_t width, char c) {
  // A text of width or longer comes back whole and is never cut; "7" to width 3 with '0' gives
  // "007".
  if (s.size() >= width) return s;
  return std::string(width - s.size(), c) + s;
}

Outcome RUN_EXPORT(const ExportParams& p, const std::function<std::string()>& make_text) {
  // make_text runs only once a target is chosen, so a refused export builds no text.
  const auto target = EXPORT_TARGET(p);
  if (!target) return Outcome::Refused;
  if (!WRITE_EXPORT_FILE(*target, make_text())) {
    // The mark and "Saved." of a save before would read as this export's.
    model::ui().checked_logo(false);
    model::ui().status(2, "");
    return Outcome::Failed;
  }
  model::ui().status(0, "... " + *target + " is created ! ");
  return Outcome::Done;
}

}  // namespace frame
