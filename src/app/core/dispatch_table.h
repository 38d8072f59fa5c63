// The one table of the main window's commands: every menu, menu item, popup
// item, image button, key and dropped-file rule with its caption, shortcut,
// hint, start state, the click handler it calls and the command that handler
// ends in. The menus, popups and image buttons are built from it and the
// tests walk it, so a caption or a shortcut lives in one place only. The
// items of the Open, Import and Save menus and the dropped-file rules come
// from the table of formats (format_table.h).
#pragma once

#include <string>
#include <vector>

namespace app {

enum class Entry {
  Menu,         // a menu of the main menu bar
  MenuItem,     // an item of a menu (parent: the menu)
  PopupItem,    // an item of a popup menu (parent: the popup)
  ImageButton,  // an image of the simple face (parent: "SimplePanel")
  Button,       // a push button of a page of the detail view
  Key,          // a key of the window's key handler (name: the key sequence)
  Drop,         // a dropped-file rule (name: the lower-case extension)
};

struct DispatchRow {
  Entry entry;
  const char* parent;    // menu or popup the item belongs to
  const char* name;      // component name (for keys: the key sequence)
  const char* caption;   // shown text; "&" marks the underlined letter
  const char* shortcut;  // key sequence in portable text ("Ctrl+Alt+P"), "" none
  const char* handler;   // the handler the entry calls ("ProtoolsPTXClick")
  const char* runs;      // what that handler ends in: a handler name, or
                         // "popup:<name>", "page:<name>", "cancel", "" nothing
  bool enabled;          // at start
  bool visible;          // at start
  const char* hint;
};

// Every row, menus first, then in the order of the window's menus, popups,
// images, keys and drops.
const std::vector<DispatchRow>& DISPATCH_TABLE();

// The row of a component (or key sequence), nullptr when none.
const DispatchRow* FIND_ROW(Entry entry, const std::string& name);

// Handlers that a running command does not block: help, about, the log
// window, the web and mail links. The cancel key is handled before the
// runner.
bool RUNS_DURING_COMMAND(const std::string& handler);

// The handler a dropped file starts: by the lower-case extension of the
// first file; "" when that extension starts nothing.
std::string DROP_HANDLER(const std::string& first_file);

// Why the first file of a drop (or of the command line) is not opened, ""
// when it is: an extension the drop rule does not open (the line names
// those it opens); with on_disk, also a file that is not there or no
// regular file (a folder named "x.edl"), which no load can read.
std::string WHY_NOT_OPENED(const std::string& first_file, bool on_disk);

// The files of a drop (or of the command line, which is opened as one)
// that are not opened, one line each with the reason ("Not opened: " +
// the file + " (" + why + ")"): only the first file is opened, and only
// when WHY_NOT_OPENED has nothing against it. Nothing when every file is
// opened.
std::vector<std::string> FILES_NOT_OPENED(const std::vector<std::string>& files, bool on_disk = false);

}  // namespace app
