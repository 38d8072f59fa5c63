// The session dump: the session's lists and globals in one fixed,
// line-oriented text form, so reader tests compare a dump with an expected
// text. One line per record:
//
//   session SAMPLERATE=48000 FRAMERATE=25 ...
//   track CHANNELINDEX=0 TYP=AUDIO ... NAME="Dialog 1" ...
//   clip DATEIID=1 ... PLAYIN=172800000 ...       (the track's clips)
//   envelope AUTOID=0 POSITION=0 VALUE=0 ...       (a clip's gain envelope)
//   gain / mute / pan LANE=n ...                   (the track's automation)
//   file PFAD=/Volumes/A/x.wav ...                 (ANFANG_DATEI_ZEIGER)
//   marker POSITION=0 ...                          (ANF_MARK_ZEIGER)
//   scene POSITION=0 ...                           (ANF_SCENE_ZEIGER)
//   message NAME="..."                             (the message list)
//
// Every non-pointer field of a record comes as FIELD=value, in a fixed
// order of the dump's own (not the order of the fields in the record,
// which are packed). Numbers are decimal; a text is written bare unless it is
// empty or holds a blank, a double quote, a backslash, "=" or a control
// byte; then it is quoted, with \" \\ \r \n \t and \xHH escapes.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The dump of the session as it is now.
std::string DUMP_SESSION();
// The same, line by line into os (no copy of the whole text).
void DUMP_SESSION_TO(std::ostream& os);
// The whole dump (the session_dump program's --whole): the session line,
// then a "globals" line with every global a save's snapshot keeps
// (model::SNAPSHOT_GLOBALS), then the lists as above with every field of
// every record, side records and links included, as the record kinds'
// field lists (model/record_fields.h) name them, in their order. A link is
// "@n", the n-th record the dump met ("-" for none); each record's own
// comes first as AT. For comparing a session with itself before and after
// something that is to leave it as it was; the reader tests keep the
// shorter dump above.
std::string DUMP_SESSION_WHOLE();
void DUMP_SESSION_WHOLE_TO(std::ostream& os);
// The Pro Tools definition lists (the session_dump program's --lists):
// defclip, region, videoclip, fade and envelope lines (each with its
// "point" lines), then the playlists as playlist lines with their clips,
// then the busses as bus lines.
void DUMP_PT_LISTS_TO(std::ostream& os);
// The counting form: the session line, then one line per record kind,
// "count KIND=N" (track, clip, envelope, gain, mute, pan, file, marker,
// scene, message), in that order.
void DUMP_SUMMARY_TO(std::ostream& os);

// How often what stands in text (a dump, a saved file), overlaps counted.
inline int COUNT_IN(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The lines of a dump (or of the session_dump program's output) that begin
// with kind and a blank ("chunk", "fooder", "track").
inline std::vector<std::string> LINES_OF(const std::string& text, const std::string& kind) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, kind.size() + 1, kind + " ") == 0) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// One value as the dump writes it.
std::string DumpValue(std::string_view text);

// The value of the field name in a dump line, its quotes taken off and each
// escaped character as it stands after its backslash ("" when the line has
// no such field).
inline std::string DUMP_FIELD(const std::string& line, const std::string& name) {
  const std::string key = " " + name + "=";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return "";
  std::size_t from = at + key.size();
  if (from < line.size() && line[from] == '"') {
    std::string v;
    for (++from; from < line.size() && line[from] != '"'; ++from) {
      if (line[from] == '\\' && from + 1 < line.size()) ++from;
      v += line[from];
    }
    return v;
  }
  return line.substr(from, line.find(' ', from) - from);
}

// Sets every option to its default, as at program start before the
// settings file is read. The options come from the built-in table below,
// never from the user's settings file.
void reset_options_for_dump();

// Sets an option by its settings key ("UTF_DECODE", "autofadetime", matched
// without regard to case), by its control's name where it has no key
// ("SaveAutomationData"), or by the global's own name ("PT5_RENAME").
// Booleans take 1/0 (a value that begins with "0" is false); integers are
// decimal. False when no option has that name or the value is no number.
bool SetOptionForDump(const std::string& key, const std::string& value);

// What the formats plug into the session_dump program. Later readers,
// writers and exports add their entries with a static Registration in a
// file of tests/support_tools.
struct DumpFormat {
  std::string name;  // as written on the command line, e.g. "aes31"
  // Loads the files (the first is loaded, the others imported where the
  // format does that itself). False when the load failed. The list is
  // not used after the load: a reader may take its names over.
  std::function<bool(std::vector<std::string>& files)> load;
  std::function<bool(const std::string& file)> import;  // may be empty
  std::function<bool(const std::string& out)> save;     // may be empty
  // Written after the dump when the format took part in the run (loaded
  // or saved); may be empty.
  std::function<void(std::ostream& out)> extra_output = {};
};
struct DumpExport {
  std::string kind;  // e.g. "markers-csv"
  std::function<bool(const std::string& out)> run;
};
void RegisterDumpFormat(DumpFormat f);
// A format's plain entry, taken only while no file registers the format's
// name with RegisterDumpFormat (whichever registers first).
void RegisterDumpDefaultFormat(DumpFormat f);
void RegisterDumpExport(DumpExport e);
// A format whose load takes its rates from the file: --rate and --fps are
// refused with it.
void RegisterDumpRatesFromFile(const std::string& format);
// A further "--name VALUE" option of a format or export (for example the
// source file of an export); DumpFlag gives its value in the running dump,
// empty when it was not given.
void RegisterDumpFlag(const std::string& flag);
std::string DumpFlag(const std::string& flag);
// A further "--name" option without a value (it may be given more than
// once); DumpSwitch tells whether the running dump has it.
void RegisterDumpSwitch(const std::string& flag);
bool DumpSwitch(const std::string& flag);
struct DumpRegistration {
  explicit DumpRegistration(DumpFormat f) { RegisterDumpFormat(std::move(f)); }
  explicit DumpRegistration(DumpExport e) { RegisterDumpExport(std::move(e)); }
};

// The session_dump command line:
//   session_dump [FORMAT FILE...] [--import FORMAT FILE]... [--rate R]
//                [--fps F] [--set KEY=VALUE]... [--answer default|yes]
//                [--summary] [--whole] [--lists]
//                [--save FORMAT OUT] [--export KIND OUT] [--export run CMD]
//                [--fixed-clock] [--unselect TRACK]...
// Starts from the option defaults and a reset session, loads, imports,
// saves and exports as asked (the tracks named by --unselect are taken out
// of the saves after the load), then writes the dump to out. The steps run
// in the order given; "--export run CMD" runs CMD with /bin/sh -c where it
// stands (between a load and a save, a fault made from the shell), its
// output on the error stream, and fails unless CMD exits with 0. Returns
// the exit status: 0 done, 1 a step failed, 2 a bad command line (told on
// err).
int RunSessionDump(std::vector<std::string> args, std::ostream& out, std::ostream& err);

// One in-process run for the tests: exit status, dump and error text; the
// session is reset afterwards, so the next run starts clean.
struct DumpRun {
  int status;
  std::string out, err;
};
DumpRun dump(const std::vector<std::string>& args);

// What --rate and --fps asked for in the running dump (-1 when not given):
// SAMPLERATE and FRAMERATE get them before the load, and the answer to the
// load's rate question is to come from here.
struct DumpRates {
  int32_t rate = -1;
  int32_t fps = -1;
};
const DumpRates& DumpRequestedRates();

// The target of the running --save step, which the dump's save dialog
// answers with (a writer's save entry sets it around its command).
std::string& DumpSaveTarget();

}  // namespace testing_support
