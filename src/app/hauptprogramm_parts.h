// What the files of the main window give its creation
// (THauptprogramm::FormCreate and register_handlers): the window's
// controls by name and the handlers of the commands other modules carry
// out. Touches no globals.
#pragma once

#include <memory>

#include "app/core/window_fill.h"

namespace app {

class THauptprogramm;

// The main window's controls by name for the window fill and enabling
// routines (hauptprogramm_controls.cpp).
std::unique_ptr<WindowControls> make_window_controls(THauptprogramm& w);

// The placeholders of the commands other modules carry out, then the
// handlers of those in the program (hauptprogramm_pending.cpp).
void register_pending_handlers(THauptprogramm& w);

// The format loads, imports, saves and exports (hauptprogramm_formats.cpp).
void register_format_handlers(THauptprogramm& w);

// The reconform tool (hauptprogramm_tools.cpp).
void register_tool_handlers(THauptprogramm& w);

}  // namespace app
