// The names of the session formats, one row per format: the name the user
// knows it by, its word on the session_dump command line, its files'
// extension and the filters of its open and save dialogs. The format
// modules take their dialogs' filters from here; the application's table
// of formats (app/core/format_table.cpp) takes a format's row from here and
// adds its menu items, its drop rule and its module's commands. A format is
// named nowhere else. No globals.
//
// A filter is "Name (*.ext)|*.ext|All files (*.*)|*.*": pairs of a shown
// name and its patterns; "" where the format has no such dialog.
#pragma once

namespace frame {

struct FormatNames {
  const char* name;         // as the user knows it
  const char* dump;         // its session_dump word, "" none
  const char* extension;    // its files' extension, in lower case
  const char* open_filter;  // the Open and Import dialogs
  const char* save_filter;  // the Save dialog
};

// clang-format off
inline constexpr FormatNames PTX_SESSION{"ProTools Session", "ptx", ".ptx",
    "ProTools Sessions|*.ptx;*.ptf|ProTools 7-9 Session|*.ptf|All files (*.*)|*.*",
    "PTX files (*.ptx)|*.ptx|All files (*.*)|*.*"};
inline constexpr FormatNames NUENDO_XML{"Nuendo XML Track Archive", "nuendo", ".xml",
    "XML files (*.xml)|*.xml|All files (*.*)|*.*",
    "XML files (*.xml)|*.xml|All files (*.*)|*.*"};
inline constexpr FormatNames SAMPLITUDE_EDL{"Sequoia/Samplitude EDL", "samplitude", ".edl",
    "EDL files (*.edl)|*.edl|All files (*.*)|*.*",
    "EDL files (*.edl)|*.edl|All files (*.*)|*.*"};
inline constexpr FormatNames CMX_EDL{"CMX EDL", "cmx", ".edl",
    "CMX files (*.edl)|*.edl|All files (*.*)|*.*",
    "EDL files (*.edl)|*.edl|All files (*.*)|*.*"};
inline constexpr FormatNames PT5_SESSION{"ProTools 5 Session", "pt5", ".pt5",
    "ProTools 5 files (*.pt5)|*.pt5|All files (*.*)|*.*",
    "ProTools 5 session (*.pt5)|*.pt5|All files (*.*)|*.*"};
inline constexpr FormatNames AES31{"AES31", "aes31", ".adl",
    "AES31 files (*.adl)|*.adl|All files (*.*)|*.*",
    "AES files (*.adl)|*.adl|All files (*.*)|*.*"};
inline constexpr FormatNames OPENTL{"OpenTL", "opentl", ".tl",
    "OpenTL files (*.tl)|*.tl|All files (*.*)|*.*",
    "OpenTL files (*.tl)|*.tl|All files (*.*)|*.*"};
inline constexpr FormatNames VEGAS_EDL{"Vegas EDL", "vegas", ".txt",
    "Text files (*.txt)|*.txt|All files (*.*)|*.*",
    "EDL files (*.txt)|*.txt|All files (*.*)|*.*"};
// No Save of its own; the marker export into a VIP opens and saves VIP
// files with the Open filter.
inline constexpr FormatNames SAMPLITUDE_VIP{"Sequoia/Samplitude VIP", "vip", ".vip",
    "VIP files (*.vip)|*.vip|All files (*.*)|*.*",
    ""};
// The markers of an arrangement.
inline constexpr FormatNames NUENDO_ARRANGEMENT{"Nuendo Arrangement", "npr", ".npr",
    "Nuendo sessions (*.npr)|*.npr|All files (*.*)|*.*",
    ""};
// Not built yet: no dialogs.
inline constexpr FormatNames PYRAMIX_XML{"Pyramix XML", "", ".xml", "", ""};
inline constexpr FormatNames XLS_CUE_LIST{"xls cue list", "xls", ".xls",
    "xls files (*.xls)|*.xls|All files (*.*)|*.*",
    ""};
// clang-format on

}  // namespace frame
