// The options of the session dump: their defaults and how --set names
// them. Writes the option globals of konstanten.
#include <strings.h>

#include <string>
#include <variant>

#include "model/konstanten.h"
#include "model/numbers.h"
#include "support/session_dump.h"

using namespace model;

namespace testing_support {

namespace {

// One option of the table: the global it writes and the default the reset puts back. The reset
// alternative must hold the same type as the target, with const char* for a string target, or the
// std::get in reset_options_for_dump throws std::bad_variant_access.
struct Option {
  // SetOptionForDump matches a --set key against this name or the global's name, ignoring case
  // either way.
  const char* key;      // settings key (or control name where there is none)
  const char* global;   // the global's own name
  // The pointer's type decides how SetOptionForDump reads a --set value: as a flag, a number, a
  // single character or the text itself.
  std::variant<bool*, int32_t*, std::string*, char*> target;
  std::variant<bool, int32_t, const char*, char> reset;
};

// Settings keys and defaults of the options, as at program start.
const Option kOptions[] = {
    {"source_path", "QUELLPFAD", &QUELLPFAD, ""},
    {"cmx_set_marker", "CMX_SET_MARKER", &CMX_SET_MARKER, true},
    {"cmx_set_audioclip", "CMX_SET_AUDIOCLIP", &CMX_SET_AUDIOCLIP, true},
    {"cmx_set_origin_audio", "CMX_SET_ORIGIN_AUDIO", &CMX_SET_ORIGIN_AUDIO, true},
    {"cmx_set_useSourcetable", "CMX_SET_USESOURCETABLE", &CMX_SET_USESOURCETABLE, false},
    {"cmx_useClipnamesAsFilenames", "CMX_USECLIPNAMESASFILENAMES", &CMX_USECLIPNAMESASFILENAMES, true},
    {"CMX_SourceTC_IS_BWFTC", "CMX_SOURCETC_IS_BWFTC", &CMX_SOURCETC_IS_BWFTC, true},
    {"be_tolerant", "BE_TOLERANT", &BE_TOLERANT, true},
    {"FillEmptyClipNames", "_FILLEMPTYCLIPNAMES", &_FILLEMPTYCLIPNAMES, false},
    {"prefix_import", "PREFIX_IMPORT", &PREFIX_IMPORT, false},
    {"edit_clear", "EDIT_CLEAR", &EDIT_CLEAR, true},
    {"OPENTL_UseTrackExtension", "OPENTL_USETRACKEXTENSION", &OPENTL_USETRACKEXTENSION, true},
    {"markertoclip", "MARKERTOCLIP", &MARKERTOCLIP, true},
    {"read_nuendo_marker", "READ_NUENDO_MARKER", &READ_NUENDO_MARKER, true},
    {"set_nuendo_marker", "SET_NUENDO_MARKER", &SET_NUENDO_MARKER, true},
    {"WriteSadieAutomation", "WRITESADIEAUTOMATION", &WRITESADIEAUTOMATION, true},
    {"AES_PFAD_STEINBERG_CONFORM", "AES_PFAD_STEINBERG_CONFORM", &AES_PFAD_STEINBERG_CONFORM, true},
    {"AES_UseTapeName", "AES_USETAPENAME", &AES_USETAPENAME, true},
    {"AES_USE_AUDIOTIMESTAMP", "AES_USE_AUDIOTIMESTAMP", &AES_USE_AUDIOTIMESTAMP, true},
    {"VIP_ReadRangeAsCycleMarker", "VIP_READRANGEASCYCLEMARKER", &VIP_READRANGEASCYCLEMARKER, true},
    {"AddFileNameToClipName", "ADDFILENAMETOCLIPNAME", &ADDFILENAMETOCLIPNAME, false},
    {"export_Only_Used_Files", "EXPORT_ONLY_USED_FILES", &EXPORT_ONLY_USED_FILES, true},
    {"export_load_marker", "EXPORT_LOAD_MARKER", &EXPORT_LOAD_MARKER, true},
    {"export_import_marker", "EXPORT_IMPORT_MARKER", &EXPORT_IMPORT_MARKER, true},
    {"ExportCycleMarker", "EXPORTCYCLEMARKER_", &EXPORTCYCLEMARKER_, false},
    {"RemoveNotUsedFiles", "REMOVENOTUSEDFILES_", &REMOVENOTUSEDFILES_, true},
    {"autofade", "AUTOFADE", &AUTOFADE, true},
    // Set after the settings file is read, whatever it says.
    {"LookInSubFolders", "LOOKINSUBFOLDERS", &LOOKINSUBFOLDERS, true},
    {"setlockclip", "SETLOCKCLIP", &SETLOCKCLIP, false},
    {"autofadetime", "AUTOFADETIME", &AUTOFADETIME, int32_t{10}},
    {"autofadekurve", "AUTOFADEKURVE", &AUTOFADEKURVE, int32_t{100}},
    {"MacOSX_Output_Generate", "MACOSX_OUTPUT_GENERATE", &MACOSX_OUTPUT_GENERATE, true},
    {"UTF_DECODE", "UTF_DECODE", &UTF_DECODE, true},
    {"CMX_SAVE_WITH_BWFTC", "CMX_SAVE_WITH_BWFTC", &CMX_SAVE_WITH_BWFTC, true},
    {"CMX_SAVE_Use_Filenames", "CMX_SAVE_USE_FILENAMES", &CMX_SAVE_USE_FILENAMES, true},
    {"CMX_SAVE_Remove_Overlaps", "CMX_SAVE_REMOVE_OVERLAPS", &CMX_SAVE_REMOVE_OVERLAPS, true},
    {"SaveScenes", "SAVESCENES_", &SAVESCENES_, true},
    {"ShowErrorMessages", "SHOWERRORMESSAGES", &SHOWERRORMESSAGES, false},
    {"CSV_sign", "CSV_SIGN", &CSV_SIGN, ';'},
    // Options without a settings key, named by their controls.
    {"FILES_UMNENNEN_ART", "FILES_UMNENNEN_ART", &FILES_UMNENNEN_ART, int32_t{1}},
    {"REPLACE_BWFTIME_TO_TC", "REPLACE_BWFTIME_TO_TC", &REPLACE_BWFTIME_TO_TC, false},
    {"SaveAutomationData", "SAVE_AUTOMATION_DATA", &SAVE_AUTOMATION_DATA, true},
    {"SaveAsVersion15", "SAVE_AS_VERSION15", &SAVE_AS_VERSION15, false},
    {"PT5_RENAME", "PT5_RENAME", &PT5_RENAME, false},
    {"TCVALUE", "TCVALUE", &TCVALUE, true},
    {"CLIPGAIN_ASAUTOMATION", "CLIPGAIN_ASAUTOMATION", &CLIPGAIN_ASAUTOMATION, false},
    {"SEPARATEEVENTS", "SEPARATEEVENTS", &SEPARATEEVENTS, false},
    // The audio steps of the saves.
    {"SPLIT", "SPLIT", &SPLIT, false},
    {"CONVERT", "CONVERT", &CONVERT, false},
    {"COPYALL", "COPYALL", &COPYALL, false},
    {"FILES_UMNENNEN", "FILES_UMNENNEN", &FILES_UMNENNEN, false},
    {"EXT_CHANGE", "EXT_CHANGE", &EXT_CHANGE, int32_t{0}},
    {"MXFTOWAV", "MXFTOWAV", &MXFTOWAV, false},
    {"PROJECT_BITRATE", "PROJECT_BITRATE", &PROJECT_BITRATE, int32_t{24}},
};

// The track-file extension follows its option.
void sync_trkext() { TRKEXT = OPENTL_USETRACKEXTENSION ? ".trk" : ""; }

}  // namespace

// Puts every table option back to its default, in table order. RunSessionDump calls it before it
// applies the --set options, so each run starts from the same values whatever an earlier run set.
void reset_options_for_dump() {
  for (const Option& o : kOptions) {
    std::visit(
        [&](auto* target) {
          using T = std::remove_pointer_t<decltype(target)>;
          // A std::string target is filled from the const char* alternative, since std::string is
          // not one of reset's alternatives and std::get<T> would not compile.
          if constexpr (std::is_same_v<T, std::string>) {
            *target = std::get<const char*>(o.reset);
          } else {
            *target = std::get<T>(o.reset);
          }
        },
        o.target);
  }
  // TRKEXT is not in the table; it is worked out only after all writes, so it follows the default
  // of OPENTL_USETRACKEXTENSION: ".trk".
  sync_trkext();
}

// Returns false for a key that names no option, and nothing is written then. It also returns false
// for a number that does not parse, and that global keeps its value.
bool SetOptionForDump(const std::string& key, const std::string& value) {
  // The control names of the options dialog that stand for a keyed option.
  static const struct {
    const char* control;
    const char* key;
  } kControls[] = {
      {"LoadAsUTF8Text", "UTF_DECODE"},     {"FILE_TOLERANCE", "be_tolerant"},
      {"AUTO_EDIT_CLEAR", "edit_clear"},    {"use_autofade", "autofade"},
      {"AUTO_FADE_TIME", "autofadetime"},   {"set_lock_clip", "setlockclip"},
      {"OPENTL_USE_TRK_EXTENSION", "OPENTL_UseTrackExtension"},
  };
  // Control names are turned into their settings key first, ignoring case: "use_autofade" becomes
  // "autofade" and then matches that table entry.
  std::string k = key;
  for (const auto& c : kControls)
    if (::strcasecmp(k.c_str(), c.control) == 0) k = c.key;

  for (const Option& o : kOptions) {
    // Only the first matching entry is written, so "AUTOFADE", "autofade" and "AutoFade" all reach
    // the same global.
    if (::strcasecmp(k.c_str(), o.key) != 0 && ::strcasecmp(k.c_str(), o.global) != 0) continue;
    bool ok = true;
    std::visit(
        [&](auto* target) {
          using T = std::remove_pointer_t<decltype(target)>;
          // Only a value starting with '0' clears a flag: "0" and "00" give false, while "", "1",
          // "no" and "false" all give true.
          if constexpr (std::is_same_v<T, bool>) {
            *target = value.empty() || value[0] != '0';  // as the settings file reads it
          } else if constexpr (std::is_same_v<T, int32_t>) {
            // VAL_INT64 sets code to 0 on success, and only then is the global written. "abc"
            // leaves AUTOFADETIME as it was and makes the call return false.
            int32_t code = 0;
            const int64_t v = VAL_INT64(value, code);
            ok = code == 0;
            if (ok) *target = static_cast<int32_t>(v);
          } else if constexpr (std::is_same_v<T, char>) {
            *target = value.empty() ? ';' : value[0];
          } else {
            *target = value;
          }
        },
        o.target);
    // TRKEXT is worked out again after every set. Setting OPENTL_UseTrackExtension=0 empties it at
    // once, before any load reads it.
    sync_trkext();
    // For a char target, an empty value gives ';'. "--set CSV_sign=," gives ',', and any
    // characters after the first are dropped.
    return ok;
  }
  return false;
}

}  // namespace testing_support
