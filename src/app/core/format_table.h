// The one table of the session formats: one row per format with everything
// that names it (its name, its items of the Open, Import and Save menus,
// its file extension and dialog filters, whether a dropped file of that
// extension opens it, its word in the session dump) and the commands of its
// module that the items start. The command table of the window takes the menus' format
// items and the drop rules from here, the window's format handlers are
// bound from here, and the session dump finds its formats here. A new
// format is one row here, whose names are its row of
// formats/frame/format_names.h, plus its reader and writer.
#pragma once

#include <string>
#include <vector>

#include "formats/frame/command_frame.h"
#include "formats/frame/format_names.h"

namespace app {

// The three shapes of a format module's command: Open (the dropped file,
// or "" for the open dialog), Import (always through the open dialog when
// "") and Save.
using LoadCommand = frame::Outcome (*)(const std::string& drop_file);
using ImportCommand = frame::Outcome (*)(const std::string& file);
using SaveCommand = frame::Outcome (*)();

// A format's item of the Open, Import or Save menu. An item whose place is
// 0 is not in that menu.
struct FormatItem {
  int at = 0;                  // its place in the menu, 1 the first
  const char* name = "";       // component name
  const char* caption = "";    // shown text; "&" marks the underlined letter
  const char* shortcut = "";   // key sequence in portable text, "" none
  const char* handler = "";    // the click handler it calls, "" none
  bool enabled = true;         // at start
  bool visible = true;         // at start
};

// A format's row: its names (name, session_dump word, extension and the
// dialogs' filters, from formats/frame/format_names.h, which its module
// reads too), then what the application adds.
struct FormatRow : frame::FormatNames {
  // The handler a dropped file of this extension starts ("" when a drop of
  // it opens nothing); it ends in the Open item's handler.
  const char* drop;
  FormatItem open, import, save;
  // The module's commands behind the Open, Import and Save items' handlers;
  // nullptr where the item starts no command of its own.
  LoadCommand load;
  ImportCommand import_command;
  SaveCommand save_command;
};

// Every format, in the order of the Open menu.
const std::vector<FormatRow>& FORMAT_TABLE();

// The row of a session_dump word; nullptr when no format has it.
const FormatRow* FORMAT_BY_DUMP(const std::string& word);

}  // namespace app
