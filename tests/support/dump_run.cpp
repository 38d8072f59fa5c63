// The session_dump command: option defaults, a reset session, the loads,
// imports, saves and exports asked for, then the dump. Formats and exports
// come from the registry that their files fill; the export "run" is the
// command's own.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/clock.h"
#include "model/konstanten.h"
#include "model/ui_port.h"
#include "support/session_dump.h"

using namespace model;

namespace testing_support {

namespace {

std::map<std::string, DumpFormat>& formats() {
  static std::map<std::string, DumpFormat> m;
  return m;
}
// "--export run CMD": the command run by /bin/sh -c where it stands among
// the steps (between a load and a save, say, to change a source there),
// its output on the error stream so that the dump stays as it is. Failed
// when it cannot be started or does not exit with 0.
bool run_shell(const std::string& command) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::map<std::string, DumpExport>& exports() {
  static std::map<std::string, DumpExport> m{{"run", DumpExport{"run", run_shell}}};
  return m;
}

// Answers every box with its default button, or Yes/OK with --answer yes,
// and tells each box on the error stream.
class DumpUi : public UiPort {
 public:
  using Sets = std::vector<std::pair<std::string, std::string>>;
  using Checks = std::map<OptionBox, bool>;
  DumpUi(bool yes, std::ostream& err, const Sets& sets, Checks checks)
      : yes_(yes), err_(err), sets_(sets), boxes_(std::move(checks)) {}
  // The options dialog's check boxes and track bars keep what --check and
  // the command set (a box never set is clear, a bar at 0).
  void set_option_box(OptionBox box, bool checked) override { boxes_[box] = checked; }
  bool option_box(OptionBox box) override { return boxes_[box]; }
  int gain_reduce(GainBar bar) override { return bars_[bar]; }
  void set_gain_reduce(GainBar bar, int position) override { bars_[bar] = position; }
  // OK, with the options of --set in the dialog's controls: the dialog's OK
  // writes them into their globals again, after a load's reset set some
  // of them back (SaveAutomationData).
  int options_dialog(const OptionsRequest&) override {
    for (const auto& [k, v] : sets_) SetOptionForDump(k, v);
    return OPTION_OK;
  }
  Answer ask(MsgKind kind, const std::string& text, const std::string& caption) override {
    err_ << "box " << DumpValue(caption) << ' ' << DumpValue(text) << '\n';
    if (!yes_) return default_answer(kind);
    switch (kind) {
      case MsgKind::QuestionNoDefault:
      case MsgKind::QuestionYesDefault:
      case MsgKind::WarningQuestion: return Answer::Yes;
      default: return Answer::Ok;
    }
  }
  // The save dialog answers with the target of the running --save step.
  bool save_dialog(const FileDialogRequest& req, std::string& chosen) override {
    chosen = DumpSaveTarget();
    return !chosen.empty();
  }
  // The rate chooser answers OK with the rates of --rate and --fps, else
  // with 48000 Hz and 25 fps.
  bool choose_rates(const RateRequest& req, int& samplerate, int& framerate) override {
    const DumpRates& r = DumpRequestedRates();
    samplerate = r.rate >= 0 ? r.rate : 48000;
    framerate = r.fps >= 0 ? r.fps : 25;
    return true;
  }

 private:
  bool yes_;
  std::ostream& err_;
  const Sets& sets_;
  Checks boxes_;
  std::map<GainBar, int> bars_;
};

// The options dialog's check boxes without a settings key, by the names
// --check takes.
bool check_box_by_name(const std::string& name, OptionBox& box) {
  static const std::map<std::string, OptionBox> boxes = {{"SplitTracks", OptionBox::SplitTracks},
                                                         {"SplitStereoFiles", OptionBox::SplitStereoFiles},
                                                         {"CombineSplitFiles", OptionBox::CombineSplitFiles},
                                                         {"ConvertMXFs", OptionBox::ConvertMXFs}};
  auto it = boxes.find(name);
  if (it == boxes.end()) return false;
  box = it->second;
  return true;
}

DumpRates g_rates;

std::set<std::string>& rates_from_file() {
  static std::set<std::string> s;
  return s;
}
std::set<std::string>& known_flags() {
  static std::set<std::string> s;
  return s;
}
std::map<std::string, std::string> g_flags;
std::set<std::string>& known_switches() {
  // --lists: the Pro Tools definition lists after the session's own.
  static std::set<std::string> s{"--lists"};
  return s;
}
std::set<std::string> g_switches;

struct Step {
  enum Kind { Import, Save, Export } kind;
  std::string name;
  std::string path;
};

}  // namespace

void RegisterDumpFormat(DumpFormat f) {
  std::string name = f.name;
  formats()[name] = std::move(f);
}

void RegisterDumpDefaultFormat(DumpFormat f) {
  std::string name = f.name;
  formats().emplace(std::move(name), std::move(f));
}

void RegisterDumpExport(DumpExport e) {
  std::string kind = e.kind;
  exports()[kind] = std::move(e);
}

const DumpRates& DumpRequestedRates() { return g_rates; }

void RegisterDumpRatesFromFile(const std::string& format) { rates_from_file().insert(format); }
void RegisterDumpFlag(const std::string& flag) { known_flags().insert(flag); }
std::string DumpFlag(const std::string& flag) {
  auto it = g_flags.find(flag);
  return it == g_flags.end() ? std::string() : it->second;
}

void RegisterDumpSwitch(const std::string& flag) { known_switches().insert(flag); }
bool DumpSwitch(const std::string& flag) { return g_switches.count(flag) != 0; }

std::string& DumpSaveTarget() {
  static std::string target;
  return target;
}

int RunSessionDump(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  g_flags.clear();
  g_switches.clear();
  auto usage = [&err](const std::string& why) {
    err << "session_dump: " << why << '\n'
        << "usage: session_dump [FORMAT FILE...] [--import FORMAT FILE]... [--rate R] [--fps F]\n"
        << "       [--set KEY=VALUE]... [--answer default|yes] [--save FORMAT OUT]\n"
        << "       [--export KIND OUT] [--export run CMD] [--fixed-clock] [--summary] [--whole]\n"
        << "       [--check BOX=0|1]...\n"
        << "       [--unselect TRACK]...\n";
    return 2;
  };

  std::string format;
  // The files are gathered at the front of the arguments (each moved to a
  // place at or before its own, so no argument still to be read is
  // touched) and the arguments' list becomes theirs: a list of ten
  // thousand is neither copied nor grown step by step.
  std::size_t file_count = 0;
  std::vector<Step> steps;
  std::vector<std::pair<std::string, std::string>> sets;
  DumpUi::Checks checks;
  std::set<std::string> unselect;
  int32_t rate = -1, fps = -1;
  bool yes = false, fixed_clock = false, summary = false, whole = false;

  // A plain argument: the format first, then the files (before any step);
  // false for one in another place.
  auto plain_argument = [&](std::size_t i) {
    if (format.empty() && file_count == 0 && steps.empty()) {
      format = args[i];
    } else if (!format.empty() && steps.empty()) {
      if (file_count != i) args[file_count] = std::move(args[i]);
      ++file_count;
    } else {
      return false;
    }
    return true;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto need = [&](std::size_t n) { return i + n < args.size(); };
    // A plain argument (a format, one of ten thousand files) skips the
    // options, each of which begins with "--".
    const bool plain = a.compare(0, 2, "--") != 0 && known_switches().count(a) == 0 && known_flags().count(a) == 0;
    if (plain) {
      if (!plain_argument(i)) return usage("unexpected argument " + a);
    } else if (a == "--import" || a == "--save" || a == "--export") {
      if (!need(2)) return usage(a + " needs two arguments");
      const Step::Kind k = a == "--import" ? Step::Import : a == "--save" ? Step::Save : Step::Export;
      steps.push_back({k, args[i + 1], args[i + 2]});
      i += 2;
    } else if (a == "--rate" || a == "--fps") {
      if (!need(1)) return usage(a + " needs a value");
      try {
        (a == "--rate" ? rate : fps) = std::stoi(args[++i]);
      } catch (...) {
        return usage("bad number for " + a);
      }
    } else if (a == "--set") {
      if (!need(1)) return usage("--set needs KEY=VALUE");
      const std::string& kv = args[++i];
      const std::size_t eq = kv.find('=');
      if (eq == std::string::npos) return usage("--set needs KEY=VALUE");
      sets.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else if (a == "--check") {
      // Repeatable; the last value given for a box holds.
      if (!need(1)) return usage("--check needs BOX=0|1");
      const std::string& kv = args[++i];
      const std::size_t eq = kv.find('=');
      OptionBox box{};
      if (eq == std::string::npos || !check_box_by_name(kv.substr(0, eq), box) ||
          (kv.substr(eq + 1) != "0" && kv.substr(eq + 1) != "1"))
        return usage("--check needs BOX=0|1 with BOX one of SplitTracks, SplitStereoFiles, CombineSplitFiles, "
                     "ConvertMXFs");
      checks[box] = kv.substr(eq + 1) == "1";
    } else if (a == "--unselect") {
      // Repeatable: the tracks of that name are taken out of the saves.
      if (!need(1)) return usage("--unselect needs a track name");
      unselect.insert(args[++i]);
    } else if (a == "--answer") {
      if (!need(1)) return usage("--answer needs default or yes");
      const std::string& v = args[++i];
      if (v != "default" && v != "yes") return usage("--answer needs default or yes");
      yes = v == "yes";
    } else if (a == "--summary") {
      summary = true;
    } else if (a == "--whole") {
      whole = true;
    } else if (a == "--fixed-clock") {
      fixed_clock = true;
    } else if (known_switches().count(a) != 0) {
      g_switches.insert(a);
    } else if (known_flags().count(a) != 0) {
      if (!need(1)) return usage(a + " needs a value");
      g_flags[a] = args[++i];
    } else if (a.rfind("--", 0) == 0) {
      return usage("unknown flag " + a);
    } else if (!plain_argument(i)) {
      return usage("unexpected argument " + a);
    }
  }
  args.resize(file_count);
  std::vector<std::string> files = std::move(args);
  if (!format.empty() && files.empty()) return usage("FORMAT needs at least one FILE");
  if (!format.empty() && rates_from_file().count(format) != 0 && (rate >= 0 || fps >= 0))
    return usage("the rates of " + format + " come from its file: no --rate or --fps");

  // A clean start: option defaults, the placeholder file beside the
  // program as the program's start names it, then an empty session.
  reset_options_for_dump();
  DUMMYST = std::string(QV_SUPPORT_DIR) + "/DUMMY.WAV";
  RESET_VARIABLEN();
  for (const auto& [k, v] : sets)
    if (!SetOptionForDump(k, v)) return usage("unknown option or bad value: " + k + "=" + v);
  g_rates = {rate, fps};
  if (rate >= 0) SAMPLERATE = rate;
  if (fps >= 0) FRAMERATE = fps;
  SET_FIXED_CLOCK(fixed_clock);

  DumpUi ui(yes, err, sets, checks);
  set_ui(&ui);
  int status = 0;
  auto fail = [&](const std::string& why) {
    err << "session_dump: " << why << '\n';
    status = 1;
  };

  if (!format.empty()) {
    auto it = formats().find(format);
    if (it == formats().end() || !it->second.load) {
      set_ui(nullptr);
      return usage("no reader for format " + format);
    }
    if (!it->second.load(files)) fail("loading failed");
  }
  // The track list's check marks taken off those tracks, as the user does
  // before a save (the saves keep the tracks' marks as they find them).
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    if (unselect.count(t->NAME) != 0) t->SELECTED = 0;
  for (const Step& s : steps) {
    if (s.kind == Step::Export) {
      auto it = exports().find(s.name);
      if (it == exports().end()) {
        fail("no export " + s.name);
      } else if (!it->second.run(s.path)) {
        fail("export " + s.name + " failed");
      }
      continue;
    }
    auto it = formats().find(s.name);
    const bool import = s.kind == Step::Import;
    if (it == formats().end() || !(import ? it->second.import : it->second.save)) {
      fail(std::string("no ") + (import ? "import" : "writer") + " for format " + s.name);
      continue;
    }
    if (!(import ? it->second.import(s.path) : it->second.save(s.path)))
      fail(std::string(import ? "import" : "save") + " of " + s.path + " failed");
  }

  // Streamed line by line: a large session is never held as one text.
  if (summary) {
    DUMP_SUMMARY_TO(out);
  } else if (whole) {
    DUMP_SESSION_WHOLE_TO(out);
  } else {
    DUMP_SESSION_TO(out);
  }
  // The extra output of every format that took part, once each.
  std::set<std::string> took_part;
  if (!format.empty()) took_part.insert(format);
  for (const Step& s : steps)
    if (s.kind != Step::Export) took_part.insert(s.name);
  for (const std::string& name : took_part) {
    auto it = formats().find(name);
    if (it != formats().end() && it->second.extra_output) it->second.extra_output(out);
  }
  g_rates = {};
  g_flags.clear();
  g_switches.clear();
  set_ui(nullptr);
  SET_FIXED_CLOCK(false);
  return status;
}

DumpRun dump(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunSessionDump(args, out, err);
  model::RESET_VARIABLEN();
  return {status, out.str(), err.str()};
}

}  // namespace testing_support
