// The steps of the Open and Import commands and their usual orders.
#include "formats/frame/load_steps.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/marker_transforms.h"
#include "model/messages.h"
#include "model/path_parts.h"

namespace frame {

using namespace model;

namespace {

// Opens the source for reading (streamed: without the whole-file limit). A
// file that does not open, is no regular file or is too large is reported
// here, the same way for every format, before the format sees a byte. CODE
// gets the open result.
bool open_source(FileSource& source, const std::string& path, bool streamed = false) {
  if (streamed ? source.open_stream(path) : source.open(path)) {
    CODE = 0;
    return true;
  }
  IORESULT();
  CODE = source.error();
  SOURCE_OPEN_ERROR(path, source.error());
  return false;
}

// Runs the format's reading; a token longer than any real file holds ends
// it, and the file is reported as one that cannot be read.
template <typename Read>
bool read_through(const Read& read) {
  try {
    return read();
  } catch (const InputTooLong&) {
    SOURCE_OPEN_ERROR(QUELLDATEINAME, EFBIG);
    return false;
  }
}

// The globals a header reading sets, taken before a header test and put
// back after it.
struct HeaderGlobals {
  int32_t samplerate = SAMPLERATE, framerate = FRAMERATE, frame_samples = FRAME_SAMPLES,
          bitrate = PROJECT_BITRATE, import_samplerate = IMPORT_SAMPLERATE, import_framerate = IMPORT_FRAMERATE;
  int64_t offset = OFFSET, destination_offset = DESTINATION_OFFSET, source_offset = SOURCE_OFFSET;
  char indicator = FRAMERATE_INDICATOR;
  uint8_t import = IMPORT;
  std::string source_offset_string = SOURCE_OFFSET_STRING, version = EDL_VERSION, name = SOURCEEDLNAME,
              newpath = NEWPATH, inhalt = INHALT;
  void restore() const {
    SAMPLERATE = samplerate;
    FRAMERATE = framerate;
    FRAME_SAMPLES = frame_samples;
    PROJECT_BITRATE = bitrate;
    IMPORT_SAMPLERATE = import_samplerate;
    IMPORT_FRAMERATE = import_framerate;
    OFFSET = offset;
    DESTINATION_OFFSET = destination_offset;
    SOURCE_OFFSET = source_offset;
    FRAMERATE_INDICATOR = indicator;
    IMPORT = import;
    SOURCE_OFFSET_STRING = source_offset_string;
    EDL_VERSION = version;
    SOURCEEDLNAME = name;
    NEWPATH = newpath;
    INHALT = inhalt;
  }
};

// The port while a header test runs: nothing shows, questions and the rate
// chooser get their default answers, and the first box and the status text
// that went with it are kept for the user.
class HeaderTestUi : public UiPort {
 public:
  Answer ask(MsgKind kind, const std::string& text, const std::string& caption) override {
    if (!box_) {
      box_ = true;
      kind_ = kind;
      text_ = text;
      caption_ = caption;
      box_status_ = status_;
    }
    return default_answer(kind);
  }
  void status(int panel, const std::string& text) override {
    if (panel == 0) status_ = text;
  }
  bool pump() override { return false; }  // no cancel applies in a test

  // Shows what the test held back: the first box with the status text that
  // went with it, or without a box the last status text. A box that came
  // without a status text of its own puts its first line into panel 0, so
  // the panel tells why the file was refused instead of "reseting ...".
  void show() const {
    std::string text = box_ ? box_status_ : status_;
    if (box_ && text.empty()) text = text_.substr(0, text_.find_first_of("\r\n"));
    if (!text.empty()) ui().status(0, text);
    if (box_) ui().ask(kind_, text_, caption_);
  }

 private:
  bool box_ = false;
  MsgKind kind_ = MsgKind::Error;
  std::string text_, caption_, status_, box_status_;
};

// Installs the held port for a check and the real one again however the
// check ends.
class HeldPort {
 public:
  explicit HeldPort(HeaderTestUi& held) : real_(ui()) { set_ui(&held); }
  ~HeldPort() { release(); }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;
  void release() { set_ui(&real_); }

 private:
  UiPort& real_;
};

// Runs the format's checks before the reset (open result, header; the
// whole file's bytes when given) with their box held back and shown as a
// header test's is, and takes the name whole_name gives the whole file.
// True when the file passes. A token too long in the checks refuses the
// file as one that cannot be read.
bool RUN_BEFORE_RESET(const LoadParams& p, ByteSource& source, std::string& name,
                      const std::string_view* whole = nullptr,
                      const std::function<std::string(std::string_view)>& whole_name = {}) {
  const bool checks_whole = whole != nullptr && p.whole_check;
  const bool names = whole != nullptr && whole_name;
  if (!p.before_reset && !checks_whole && !names) return true;
  HeaderTestUi held;
  bool ok = false;
  {
    HeldPort port(held);
    try {
      ok = (!checks_whole || p.whole_check(*whole)) && (!p.before_reset || p.before_reset(source));
      if (ok && names) name = whole_name(*whole);
    } catch (const InputTooLong&) {
      port.release();
      SOURCE_OPEN_ERROR(QUELLDATEINAME, EFBIG);
      return false;
    }
  }
  if (!ok) held.show();
  return ok;
}

// Runs the format's header test on the source. True when the file passes;
// name and version get what its header gives. The source is back at its
// start.
bool RUN_HEADER_TEST(const LoadParams& p, ByteSource& source, std::string& name, std::string& version) {
  if (!p.header_test) return true;
  const HeaderGlobals before;
  // The version is the one this file's header gives, never the loaded
  // session's.
  EDL_VERSION.clear();
  HeaderTestUi quiet;
  bool ok = false;
  {
    HeldPort port(quiet);
    try {
      ok = p.header_test(source);
    } catch (const InputTooLong&) {
      // A header line longer than any real file holds: the file cannot be
      // read, and nothing of the session changes.
      port.release();
      before.restore();
      SOURCE_OPEN_ERROR(QUELLDATEINAME, EFBIG);
      return false;
    } catch (...) {
      before.restore();
      throw;
    }
  }
  name = SOURCEEDLNAME;
  version = EDL_VERSION;
  before.restore();
  source.seek(0);
  SET_IORESULT(0);
  if (!ok) quiet.show();
  return ok;
}

}  // namespace

void SOURCE_OPEN_ERROR(const std::string& path, int error) {
  std::string text;
  if (error == EFBIG || error == EIO) text = "Cannot read the file " + path;
  else if (error == EACCES || error == EBUSY || error == ETXTBSY) text = "file is in use: " + path;
  else text = "file is offline: " + path;
  ui().status(0, text);
  SET_IORESULT(error);
  FEHLER(true, text);
}

void HEADER_ERROR(const std::string& status_text, const std::string& box_text) {
  ui().status(0, status_text);
  SET_IORESULT(0);
  FEHLER(true, box_text);
}

void FORMAT_REFUSAL(const std::string& text) {
  ui().status(0, text);
  ui().ask(MsgKind::Error, text, "ERROR");
}

std::string OPEN_FAILURE_TEXT(int error) {
  return (error == EACCES || error == EBUSY || error == ETXTBSY ? "file is in use: " : "file is offline: ") +
         QUELLDATEINAME;
}

std::string READ_SOURCE_BYTES(ByteSource& source) {
  // In large reads: a source that did not open gives no bytes.
  std::string bytes;
  source.read_all(bytes);
  return bytes;
}

bool ASK_DIFFERENT_SAMPLERATE() {
  if (IMPORT_SAMPLERATE == SAMPLERATE) return true;
  return ui().ask(MsgKind::QuestionYesDefault, "Different samplerate!\r\n\nDo you wish to continue really?",
                  "Attention !") == Answer::Yes;
}

bool ASK_MARKER_MERGE() {
  return ui().ask(MsgKind::QuestionYesDefault,
                  "Do you want mix markers from imported EDL with markers from loaded EDL?\r\n"
                  "(With option \"prefix IMPORT\" imported Markers get the prefix IMPORT.)",
                  "Attention !") == Answer::Yes;
}

// ---- the Open's steps ---------------------------------------------------------------

namespace {

// Reads a text format's whole file. A file that cannot be read is reported
// as open_source reports it.
bool read_text(WholeText& text, const std::string& path) {
  const int error = READ_WHOLE_FILE(path, text);
  if (error == 0) {
    CODE = 0;
    return true;
  }
  IORESULT();
  CODE = error;
  SOURCE_OPEN_ERROR(path, error);
  return false;
}

}  // namespace

Load::Load(const LoadParams& p, const std::string& drop_file, const Reader& read)
    : Load(p, drop_file, &read, nullptr, nullptr) {}
Load::Load(const LoadParams& p, const std::string& drop_file, const WholeReader& read)
    : Load(p, drop_file, nullptr, &read, nullptr) {}
Load::Load(const LoadParams& p, const std::string& drop_file, const TextReader& read)
    : Load(p, drop_file, nullptr, nullptr, &read) {}

Load::Load(const LoadParams& p, const std::string& drop_file, const Reader* read, const WholeReader* whole,
           const TextReader* text)
    : p_(p), drop_file_(drop_file), read_(read), whole_(whole), text_(text) {}

Load::~Load() {
  end_protected();
  if (drop_flag_kept_) DRAGNDROP = false;
  if (multiload_) MULTILOAD = 0;
}

bool Load::ask_replace() {
  return EDL_IS_LOADED == 0 ||
         ui().ask(MsgKind::QuestionNoDefault, "Load new EDL?", "Load in Quarvelintor") != Answer::No;
}

bool Load::choose_files(bool several) {
  DRAGNDROP = !drop_file_.empty();
  if (DRAGNDROP) {
    files_.push_back(drop_file_);
    return true;
  }
  ui().status(0, p_.select_text);
  FileDialogRequest req{p_.title, p_.filter, QUELLPFAD + "/", "", several};
  return ui().open_dialog(req, files_) && !files_.empty();
}

bool Load::options(bool drop_flag_kept) {
  OptionsRequest r;
  r.caption = p_.options_caption;
  if (p_.format_tab) r.tabs.push_back(*p_.format_tab);
  r.tabs.push_back(OptionTab::Load);
  r.front = OptionTab::Load;
  const bool cancelled = ui().options_dialog(r) == OPTION_CANCEL;
  drop_flag_kept_ = drop_flag_kept;
  if (!drop_flag_kept) DRAGNDROP = false;
  return !cancelled;
}

void Load::take_read(std::string bytes) {
  ui().status(0, "reseting ...");
  const std::string& file = files_.front();
  QUELLDATEINAME = file;
  QUELLPFAD = FOLDER_PART(file);
  bytes_ = std::move(bytes);
}

bool Load::read_and_check(const std::function<std::string(std::string_view bytes)>& name) {
  ui().status(0, "reseting ...");
  // A file refused before the reset leaves the session's source as it was.
  const std::string old_name = QUELLDATEINAME, old_folder = QUELLPFAD;
  auto refuse = [&] {
    QUELLDATEINAME = old_name;
    QUELLPFAD = old_folder;
    return false;
  };
  const std::string& file = files_.front();
  QUELLDATEINAME = file;
  QUELLPFAD = FOLDER_PART(file);
  std::optional<std::string_view> whole;
  if (text_ != nullptr) {
    held_text_.emplace();
    if (!read_text(*held_text_, file)) return refuse();
    whole = held_text_->view();
  } else {
    if (!open_source(source_, file, streamed_)) return refuse();
    if (whole_ != nullptr) whole = bytes_ = READ_SOURCE_BYTES(source_);
  }
  if (!RUN_BEFORE_RESET(p_, source_, name_, whole ? &*whole : nullptr, name)) return refuse();
  if (!RUN_HEADER_TEST(p_, source_, name_, version_)) return refuse();
  return true;
}

void Load::log_name(const std::string& name) { name_ = name; }

void Load::disable_window() { window_.emplace(); }

void Load::reset() {
  RESET_VARIABLEN();
  empty_unless_loaded_ = true;
}

void Load::log_head(LogFoot foot) {
  // The head names the new file, and the log holds this load's messages
  // only.
  SOURCEEDLNAME = name_;
  EDL_VERSION = version_.empty() ? p_.format_name : version_;
  LOGMESSAGES.clear();
  ui().create_log_head();
  foot_ = foot;
  foot_open_ = foot != LogFoot::Appended;
  ui().label_disabled();
  ui().status(0, p_.working_text);
  ui().set_app_title("Quarvelintor " + FILE_NAME_PART(QUELLDATEINAME));
}

bool Load::body() {
  const bool ok = read_through([&] {
    if (text_ != nullptr) return (*text_)(held_text_->view());
    return whole_ != nullptr ? (*whole_)(bytes_) : (*read_)(source_);
  });
  return ok;
}

void Load::log_foot() {
  if (!foot_open_) return;
  foot_open_ = false;
  if (foot_ == LogFoot::Line) ui().create_log_foot();
  else ui().create_log_food();
}

void Load::complete() {
  PLACEHOLDER_TRACKS_BACK(p_.marker_name_bytes);
  bytes_ = std::string();
  held_text_.reset();
  source_.close();
  SELECTED_TRACKS = TRACKANZAHL;
  if (p_.offer_offline_search && OFFLINE_FILES > 0) ui().search_offline_files(false);  // filled below
}

void Load::fill() {
  STATUS("prepare EDL...");
  if (p_.clear_copyall) COPYALL = false;
  ui().fill_window();
  empty_unless_loaded_ = false;
}

void Load::info_page() { ui().show_info_page(); }

void Load::end_protected() {
  log_foot();
  show_empty_unless_loaded();
  if (window_) {
    window_->release();
    window_.reset();
  }
}

void Load::show_empty_unless_loaded() {
  if (!empty_unless_loaded_) return;
  empty_unless_loaded_ = false;
  // Cancelled, refused or failed past the reset: the empty session, named
  // after no file (the Info page shows none, and leaving it asks for no
  // rates), whatever the reader had read by then. Its messages are in the
  // log already.
  try {
    RESET_VARIABLEN();
    QUELLDATEINAME.clear();
    SOURCEEDLNAME.clear();
    ui().fill_window();
    ui().set_caption("Quarvelintor7");
    ui().set_app_title("Quarvelintor");
  } catch (...) {
    // A second cancel while the empty session is shown: it is shown.
  }
}

void Load::show_loaded() {
  ui().set_caption("Quarvelintor7 .. " + FILE_NAME_PART(QUELLDATEINAME));
  ui().status(0, "... " + QUELLDATEINAME + " is loaded");
}

bool Load::import_further(const std::function<void(const std::string& file)>& import) {
  if (files_.size() < 2) return true;
  multiload_ = true;
  MULTILOAD = 1;
  for (std::size_t i = 1; i < files_.size() && MULTILOAD != 0; ++i) {
    try {
      import(files_[i]);
    } catch (const InputTooLong&) {
      MULTILOAD = 0;
      SOURCE_OPEN_ERROR(files_[i], EFBIG);
      return false;
    }
  }
  MULTILOAD = 0;
  return true;
}

void Load::loaded() {
  if (!p_.loaded_state) return;
  ui().progress(0);
  ui().status(2, "loaded!");
}

// ---- the Import's steps ---------------------------------------------------------------

Import::Import(const LoadParams& p, const std::string& file, bool further)
    : p_(p), file_(file), further_(further) {}

bool Import::choose_file() {
  if (file_.empty()) {
    ui().status(0, p_.select_text);
    FileDialogRequest req{p_.title, p_.filter, QUELLPFAD + "/", "", false};
    std::vector<std::string> chosen;
    if (!ui().open_dialog(req, chosen) || chosen.empty()) return false;
    OptionsRequest r;
    r.caption = p_.options_caption;
    if (p_.format_tab) r.tabs.push_back(*p_.format_tab);
    r.tabs.push_back(OptionTab::Load);
    r.front = OptionTab::Load;
    if (ui().options_dialog(r) == OPTION_CANCEL) return false;
    file_ = chosen.front();
  }
  ui().status(0, p_.working_text);
  return true;
}

void Import::take_names() {
  old_name_ = QUELLDATEINAME;
  old_folder_ = QUELLPFAD;
  names_taken_ = true;
  QUELLDATEINAME = file_;
  QUELLPFAD = FOLDER_PART(file_);
}

bool Import::open_and_check() {
  take_names();
  // A refused file is not imported: the session's source stays.
  auto refuse = [&] {
    QUELLDATEINAME = old_name_;
    QUELLPFAD = old_folder_;
    names_taken_ = false;
    return false;
  };
  if (!open_source(source_, QUELLDATEINAME)) return refuse();
  std::string name, version;
  if (!RUN_BEFORE_RESET(p_, source_, name)) return refuse();
  if (!RUN_HEADER_TEST(p_, source_, name, version)) return refuse();
  return true;
}

void Import::app_title() {
  ui().set_app_title("Quarvelintor " + FILE_NAME_PART(names_taken_ ? old_name_ : QUELLDATEINAME));
}

void Import::disable_window() { window_.emplace(); }

void Import::enable_window() { window_.reset(); }

void Import::start() {
  PREIMPORT_AUDIODATEIANZAHL = AUDIODATEIANZAHL;
  PREIMPORT_TRACKANZAHL = TRACKANZAHL;
  IMPORT = 1;
}

bool Import::body(const std::function<bool()>& read) {
  // A further file's token too long ends the Open it belongs to.
  if (further_) return read();
  return read_through(read);
}

void Import::complete() {
  source_.close();
  SELECTED_TRACKS = TRACKANZAHL;
  if (p_.clear_copyall) COPYALL = false;
  STATUS("prepare EDL...");
  ui().fill_window();
}

void Import::info_page() { ui().show_info_page(); }

void Import::caption() { ui().set_caption("Quarvelintor7 .. " + FILE_NAME_PART(QUELLDATEINAME)); }

void Import::show_imported() { ui().status(0, p_.imported_prefix + QUELLDATEINAME + p_.imported_suffix); }

// ---- the usual orders ---------------------------------------------------------------

namespace {

Outcome usual_load(Load& load) {
  if (!load.ask_replace() || !load.choose_files() || !load.options()) return Outcome::Refused;
  if (!load.read_and_check()) return Outcome::Failed;
  load.disable_window();
  load.reset();
  load.log_head(LogFoot::Frame);
  if (!load.body()) return Outcome::Failed;
  load.complete();
  load.fill();
  load.info_page();
  load.end_protected();
  load.show_loaded();
  load.loaded();
  return Outcome::Done;
}

}  // namespace

Outcome RUN_LOAD(const LoadParams& p, const std::string& drop_file, const Reader& read) {
  Load load(p, drop_file, read);
  return usual_load(load);
}

Outcome RUN_LOAD(const LoadParams& p, const std::string& drop_file, const WholeReader& read) {
  Load load(p, drop_file, read);
  return usual_load(load);
}

Outcome RUN_LOAD(const LoadParams& p, const std::string& drop_file, const TextReader& read) {
  Load load(p, drop_file, read);
  return usual_load(load);
}

Outcome RUN_IMPORT(const LoadParams& p, const Reader& read, const std::string& file) {
  Import in(p, file);
  if (!in.choose_file()) return Outcome::Refused;
  if (!in.open_and_check()) return Outcome::Failed;
  in.app_title();
  in.start();
  if (!in.body([&] { return read(in.source()); })) return Outcome::Failed;
  in.complete();
  in.info_page();
  in.caption();
  in.show_imported();
  return Outcome::Done;
}

}  // namespace frame
