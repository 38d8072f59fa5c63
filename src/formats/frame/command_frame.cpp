// The load, import and save stages shared by the edit-list commands.
#include "formats/frame/command_frame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_steps.h"
#include "formats/frame/frame_text.h"
#include "model/dateinamen.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/marker_transforms.h"
#include "model/media_files.h"
#include "model/media_header.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/registry.h"
#include "model/saveliste.h"
#include "model/ui_port.h"
#include "model/zeile.h"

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
// header test's is, and takes the name the whole file gives. True when the
// file passes. A token too long in the checks refuses the file as one that
// cannot be read.
bool RUN_BEFORE_RESET(const LoadParams& p, ByteSource& source, std::string& name,
                      const std::string_view* whole = nullptr) {
  const bool checks_whole = whole != nullptr && p.whole_check;
  const bool names = whole != nullptr && p.whole_name;
  if (!p.before_reset && !checks_whole && !names) return true;
  HeaderTestUi held;
  bool ok = false;
  {
    HeldPort port(held);
    try {
      ok = (!checks_whole || p.whole_check(*whole)) && (!p.before_reset || p.before_reset(source));
      if (ok && names) name = p.whole_name(*whole);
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

OptionsRequest load_options(const LoadParams& p) {
  OptionsRequest r;
  r.caption = p.options_caption;
  if (p.format_tab) r.tabs.push_back(*p.format_tab);
  r.tabs.push_back(OptionTab::Load);
  r.front = OptionTab::Load;
  return r;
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

// ---- load ------------------------------------------------------------------------

namespace {

// The session log's foot at the end of the protected part of a load, or
// earlier when release() is called.
class LoadFoot {
 public:
  explicit LoadFoot(bool line_log) : line_log_(line_log) {}
  ~LoadFoot() { release(); }
  LoadFoot(const LoadFoot&) = delete;
  LoadFoot& operator=(const LoadFoot&) = delete;
  void release() {
    if (done_) return;
    done_ = true;
    if (line_log_) ui().create_log_foot();
    else ui().create_log_food();
  }

 private:
  bool line_log_;
  bool done_ = false;
};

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

// What a load reads: a source, a whole file into a string (whole) or a
// whole text into huge pages (text). One of the three is given.
struct LoadReading {
  const Reader* read = nullptr;
  const WholeReader* whole = nullptr;
  const TextReader* text = nullptr;
};

// Clears the flags a load keeps for the length of the command, however it
// ends.
class LoadFlags {
 public:
  explicit LoadFlags(const LoadParams& p) : p_(p) {}
  ~LoadFlags() {
    if (p_.drop_flag_kept) DRAGNDROP = false;
    if (p_.import_further) MULTILOAD = 0;
  }
  LoadFlags(const LoadFlags&) = delete;
  LoadFlags& operator=(const LoadFlags&) = delete;

 private:
  const LoadParams& p_;
};

// The window after a load that ends past the reset without its completion,
// by a cancel or by a question after the reset answered No: the session
// the reset emptied is shown whole, as an empty one (lists, Info page,
// caption), never the lists and name of the session before the reset over
// what the reader had read by then. A read that fails keeps what it read
// and its messages for the user.
class EmptyUnlessLoaded {
 public:
  EmptyUnlessLoaded() : exceptions_(std::uncaught_exceptions()) {}
  EmptyUnlessLoaded(const EmptyUnlessLoaded&) = delete;
  EmptyUnlessLoaded& operator=(const EmptyUnlessLoaded&) = delete;
  void loaded() { loaded_ = true; }
  void failed() { failed_ = true; }
  ~EmptyUnlessLoaded() {
    if (loaded_ || (failed_ && std::uncaught_exceptions() == exceptions_)) return;
    try {
      RESET_VARIABLEN();
      ui().fill_window();
      ui().set_caption("Quarvelintor7");
      ui().set_app_title("Quarvelintor");
    } catch (...) {
      // A second cancel while the empty session is shown: it is shown.
    }
  }

 private:
  int exceptions_;
  bool loaded_ = false;
  bool failed_ = false;
};

// The Open command over what r names.
Outcome run_load(const LoadParams& p, const std::string& drop_file, const LoadReading& r) {
  model::MediaFolderMemo folders;
  // Load preamble.
  if (EDL_IS_LOADED != 0 &&
      ui().ask(MsgKind::QuestionNoDefault, "Load new EDL?", "Load in Quarvelintor") == Answer::No)
    return Outcome::Refused;

  const LoadFlags flags(p);
  std::vector<std::string> files;
  DRAGNDROP = !drop_file.empty();
  if (p.progress_first) ui().progress(0);
  if (!DRAGNDROP) {
    ui().status(0, p.select_text);
    FileDialogRequest req{p.title, p.filter, QUELLPFAD + "/", "", static_cast<bool>(p.import_further)};
    if (!ui().open_dialog(req, files) || files.empty()) return Outcome::Refused;
  } else {
    files.push_back(drop_file);
  }
  const std::string file = files.front();
  const bool cancelled = ui().options_dialog(load_options(p)) == OPTION_CANCEL;
  if (!p.drop_flag_kept) DRAGNDROP = false;
  if (cancelled) return Outcome::Refused;

  std::string bytes;
  const bool own_read = r.whole != nullptr && p.whole_read;
  if (own_read && !p.whole_read(file, bytes)) return Outcome::Failed;

  ui().status(0, "reseting ...");
  // A file refused before the reset leaves the session's source as it was.
  const std::string old_name = QUELLDATEINAME, old_folder = QUELLPFAD;
  auto refuse = [&] {
    QUELLDATEINAME = old_name;
    QUELLPFAD = old_folder;
    return Outcome::Failed;
  };
  QUELLDATEINAME = file;
  QUELLPFAD = FOLDER_PART(file);
  FileSource source;
  std::optional<WholeText> text;
  std::string name, version;
  if (!own_read) {
    std::optional<std::string_view> whole;
    if (r.text != nullptr) {
      text.emplace();
      if (!read_text(*text, file)) return refuse();
      whole = text->view();
    } else {
      if (!open_source(source, file, p.streamed)) return refuse();
      if (r.whole != nullptr) whole = bytes = READ_SOURCE_BYTES(source);
    }
    if (!RUN_BEFORE_RESET(p, source, name, whole ? &*whole : nullptr)) return refuse();
    if (!RUN_HEADER_TEST(p, source, name, version)) return refuse();
  }
  if (p.name_from_file) name = FILE_NAME_PART(QUELLDATEINAME);

  auto show_loaded = [] {
    ui().set_caption("Quarvelintor7 .. " + FILE_NAME_PART(QUELLDATEINAME));
    ui().status(0, "... " + QUELLDATEINAME + " is loaded");
  };
  {
    // The protected part; a format that asks after the reset disables the
    // window only once it has its answer.
    std::optional<WindowGuard> window;
    if (!p.after_reset) window.emplace();
    RESET_VARIABLEN();
    EmptyUnlessLoaded empty_unless_loaded;
    if (p.after_reset) {
      if (!p.after_reset()) return Outcome::Refused;
      window.emplace();
    }
    // The head names the new file, and the log holds this load's messages
    // only; a load that writes no foot of its own gets one at its end.
    SOURCEEDLNAME = name;
    EDL_VERSION = version.empty() ? p.format_name : version;
    LOGMESSAGES.clear();
    ui().create_log_head();
    std::optional<LoadFoot> foot;
    if (!p.log_appended_at_end) foot.emplace(p.line_log_foot);
    ui().label_disabled();
    ui().status(0, p.working_text);
    ui().set_app_title("Quarvelintor " + FILE_NAME_PART(QUELLDATEINAME));

    const bool ok = read_through([&] {
      if (r.text != nullptr) return (*r.text)(text->view());
      return r.whole != nullptr ? (*r.whole)(bytes) : (*r.read)(source);
    });
    if (!ok) {
      empty_unless_loaded.failed();
      if (!p.failure_notice.empty()) {
        if (foot) foot->release();
        ui().ask(MsgKind::Notice, p.failure_notice, "");
      }
      return Outcome::Failed;
    }

    // Load completion. The region tracks a save of this program made from
    // markers and scenes are markers and scenes again.
    PLACEHOLDER_TRACKS_BACK();
    bytes = std::string();
    text.reset();
    source.close();
    SELECTED_TRACKS = TRACKANZAHL;
    if (p.offer_offline_search && OFFLINE_FILES > 0) ui().search_offline_files(false);  // filled below
    if (p.before_fill) p.before_fill();
    STATUS("prepare EDL...");
    if (p.clear_copyall) COPYALL = false;
    ui().fill_window();
    if (p.show_info_page) ui().show_info_page();
    empty_unless_loaded.loaded();
    if (p.caption_inside) show_loaded();
  }
  if (p.after_load) p.after_load();
  if (!p.caption_inside) show_loaded();
  // The further files are imported behind the first.
  if (p.import_further && files.size() > 1) {
    MULTILOAD = 1;
    const bool read = read_through([&] {
      for (std::size_t i = 1; i < files.size() && MULTILOAD != 0; ++i) p.import_further(files[i]);
      return true;
    });
    MULTILOAD = 0;
    if (!read) return Outcome::Failed;
  }
  if (p.close_session_log) ui().close_session_log();
  if (p.log_appended_at_end) ui().append_log_messages();
  if (p.loaded_state) {
    ui().progress(0);
    ui().status(2, "loaded!");
  }
  return Outcome::Done;
}

}  // namespace

Outcome RUN_LOAD(const LoadParams& p, const std::string& drop_file, const Reader& read) {
  return run_load(p, drop_file, LoadReading{&read, nullptr, nullptr});
}

Outcome RUN_LOAD(const LoadParams& p, const std::string& drop_file, const WholeReader& read) {
  return run_load(p, drop_file, LoadReading{nullptr, &read, nullptr});
}

Outcome RUN_LOAD(const LoadParams& p, const std::string& drop_file, const TextReader& read) {
  return run_load(p, drop_file, LoadReading{nullptr, nullptr, &read});
}

// ---- import ----------------------------------------------------------------------

Outcome RUN_IMPORT(const LoadParams& p, const Reader& read, const std::string& file) {
  model::MediaFolderMemo folders;
  std::vector<std::string> chosen;
  if (file.empty()) {
    ui().status(0, p.select_text);
    FileDialogRequest req{p.title, p.filter, QUELLPFAD + "/", "", false};
    if (!ui().open_dialog(req, chosen) || chosen.empty()) return Outcome::Refused;
    if (ui().options_dialog(load_options(p)) == OPTION_CANCEL) return Outcome::Refused;
  } else {
    chosen.push_back(file);
  }

  ui().status(0, p.working_text);
  const std::string old_name = QUELLDATEINAME, old_folder = QUELLPFAD;
  QUELLDATEINAME = chosen.front();
  QUELLPFAD = FOLDER_PART(QUELLDATEINAME);
  FileSource source;
  // A refused file is not imported: the session's source stays.
  auto refuse = [&] {
    QUELLDATEINAME = old_name;
    QUELLPFAD = old_folder;
    return Outcome::Failed;
  };
  if (!open_source(source, QUELLDATEINAME)) return refuse();
  std::string name, version;
  if (!RUN_BEFORE_RESET(p, source, name)) return refuse();
  if (!RUN_HEADER_TEST(p, source, name, version)) return refuse();
  ui().set_app_title("Quarvelintor " + FILE_NAME_PART(old_name));

  PREIMPORT_AUDIODATEIANZAHL = AUDIODATEIANZAHL;
  PREIMPORT_TRACKANZAHL = TRACKANZAHL;
  IMPORT = 1;

  if (!read_through([&] { return read(source); })) return Outcome::Failed;

  // Import completion.
  source.close();
  SELECTED_TRACKS = TRACKANZAHL;
  if (p.clear_copyall) COPYALL = false;
  STATUS("prepare EDL...");
  ui().fill_window();
  ui().show_info_page();
  ui().set_caption("Quarvelintor7 .. " + FILE_NAME_PART(QUELLDATEINAME));
  ui().status(0, p.imported_prefix + QUELLDATEINAME + p.imported_suffix);
  return Outcome::Done;
}

// ---- save ------------------------------------------------------------------------

bool AUDIO_STEPS_SELECTED() {
  // PT5_RENAME is cleared before the copy step runs, so only COPYALL
  // selects it here.
  return OVERLOADEDFADES >= 1 || PHASENINVERTED >= 1 || SPLIT || COPYALL || CONVERT;
}

// ---- the save guard

SaveGuard::~SaveGuard() {
  if (list_built) RESET_SAVELISTE();
  if (step_open_) after_marker_track();
  // Undone in the reverse order of the steps.
  for (auto m = made_.rbegin(); m != made_.rend(); ++m) remove_made(*m);
  made_.clear();
  if (scenes_) {
    ANF_SCENE_ZEIGER = scenes_->scenes;
    ANF_MARK_ZEIGER = scenes_->markers;
    MARKERANZAHL = scenes_->markeranzahl;
    scenes_.reset();
  }
  for (TRACKZEIGER t : left_out_) t->SELECTED = 1;
  left_out_.clear();
  session_.restore();
}

void SaveGuard::leave_out_channel_tracks() {
  for (TRACKZEIGER t : CHANNEL_TRACKS_PLAYED_BY_HEAD()) {
    t->SELECTED = 0;
    left_out_.push_back(t);
  }
}

SaveGuard::Counters SaveGuard::Counters::take() {
  return {TRACKANZAHL, SELECTED_TRACKS, CLIPANZAHL, AUDIODATEIANZAHL, AUDIODATEI_FEHLEND,
          ONLINE_FILES, OFFLINE_FILES, MONO_FILE, STEREO_FILE, OTHERCHANNELS,
          PROJSTART, PROJENDE, ALLFILESPACE, STEREOFILESPACE};
}

namespace {

template <class T>
T* tail_of(T* head) {
  if (head == nullptr) return nullptr;
  return head->LAST ? head->LAST : head;
}

// Takes r out of the list of head (NEXT, PREV, and LAST in the head).
template <class T>
void unlink(T*& head, T* r) {
  T* tail = tail_of(head);
  if (tail == r) tail = r->PREV;
  if (r->PREV != nullptr) r->PREV->NEXT = r->NEXT;
  else head = r->NEXT;
  if (r->NEXT != nullptr) r->NEXT->PREV = r->PREV;
  if (head != nullptr) {
    head->PREV = nullptr;
    head->LAST = tail;
  }
  r->NEXT = r->PREV = nullptr;
}

}  // namespace

void SaveGuard::made_tracks(const std::function<void()>& step) {
  before_marker_track();
  step();
  after_marker_track();
}

bool SaveGuard::rebuilt_scenes(const std::function<bool()>& step) {
  if (!scenes_) scenes_ = Scenes{ANF_SCENE_ZEIGER, ANF_MARK_ZEIGER, MARKERANZAHL};
  return step();
}

void SaveGuard::before_marker_track() {
  if (step_open_) after_marker_track();
  Made m;
  m.tracks_before = tail_of(ANFANGTRACKZEIGER);
  m.files_before = tail_of(ANFANG_DATEI_ZEIGER);
  m.before = Counters::take();
  made_.push_back(std::move(m));
  step_open_ = true;
}

void SaveGuard::after_marker_track() {
  if (!step_open_) return;
  step_open_ = false;
  Made& m = made_.back();
  for (TRACKZEIGER t = m.tracks_before == nullptr ? ANFANGTRACKZEIGER : m.tracks_before->NEXT; t != nullptr;
       t = t->NEXT)
    m.tracks.push_back(t);
  for (AUDIOZEIGER a = m.files_before == nullptr ? ANFANG_DATEI_ZEIGER : m.files_before->NEXT; a != nullptr;
       a = a->NEXT)
    m.files.push_back(a);
  m.after = Counters::take();
}

// The placeholder registered for the region clips takes the next number
// when its registered id is one a file of the session already has (the
// registry numbers a file without id of its own after the count, which
// a reader's own numbers may have passed: source lines 5 and 9 leave the
// next number at 5). Otherwise the save list would give the region clips
// that file. The region-clip track's clips follow it.
void SaveGuard::placeholder_own_id(const std::string& track) const {
  if (!step_open_) return;
  const Made& m = made_.back();
  AUDIOZEIGER made = m.files_before == nullptr ? ANFANG_DATEI_ZEIGER : m.files_before->NEXT;
  TRACKZEIGER marker = tail_of(ANFANGTRACKZEIGER);
  if (made == nullptr || marker == nullptr || marker->NAME != track) return;
  int64_t top = 0;
  bool clash = false;
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) {
    top = std::max({top, a->ID, a->ORIGID});
    if (a != made && (a->ID == made->ID || a->ORIGID == made->ORIGID)) clash = true;
  }
  if (!clash) return;
  const int64_t old = made->ID;
  SET_FILE_ID(made, top + 1);
  made->ORIGID = made->ID;
  for (EVENTZEIGER c = marker->CLIPLISTE; c != nullptr; c = c->NEXT)
    if (c->DATEIID == old) c->DATEIID = made->ID;
}

void SaveGuard::remove_made(Made& m) {
  for (TRACKZEIGER t : m.tracks) {
    int32_t clips = 0;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) ++clips;
    TRACKZEIGER next = t->NEXT;
    unlink(ANFANGTRACKZEIGER, t);
    --TRACKANZAHL;
    if (t->SELECTED) --SELECTED_TRACKS;
    CLIPANZAHL -= clips;
    // The tracks behind it (right-channel tracks) close the gap.
    for (TRACKZEIGER r = next; r != nullptr; r = r->NEXT) {
      --r->POSITION;
      --r->INDEX;
    }
  }
  // The project range the step's tracks widened.
  if (PROJSTART == m.after.projstart) PROJSTART = m.before.projstart;
  if (PROJENDE == m.after.projende) PROJENDE = m.before.projende;
  if (m.files.empty()) return;
  // The placeholder record registered for the region clips, and what it
  // added to the file counters.
  for (AUDIOZEIGER a : m.files) unlink(ANFANG_DATEI_ZEIGER, a);
  FORGET_FILE_INDEX();
  AUDIODATEIANZAHL -= m.after.audiodateien - m.before.audiodateien;
  AUDIODATEI_FEHLEND -= m.after.fehlend - m.before.fehlend;
  ONLINE_FILES -= m.after.online - m.before.online;
  OFFLINE_FILES -= m.after.offline - m.before.offline;
  MONO_FILE -= m.after.mono - m.before.mono;
  STEREO_FILE -= m.after.stereo - m.before.stereo;
  OTHERCHANNELS -= m.after.other - m.before.other;
  ALLFILESPACE -= m.after.allspace - m.before.allspace;
  STEREOFILESPACE -= m.after.stereospace - m.before.stereospace;
}

namespace {

bool error_box(const std::string& text) {
  ui().ask(MsgKind::Error, text, "ERROR");
  return false;
}

// The selected tracks counted into SELECTED_TRACKS.
void count_selected_tracks() {
  SELECTED_TRACKS = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    if (t->SELECTED != 0) ++SELECTED_TRACKS;
}

bool rates_and_selection_ok(const SaveParams& p) {
  if (SAMPLERATE == 0) return error_box("force samplerate!");
  if (FRAMERATE == 0) return error_box("force framerate!");
  count_selected_tracks();
  if (p.selection_check) return p.selection_check();
  if (SELECTED_TRACKS == 0 && ANF_MARK_ZEIGER == nullptr) return error_box("No Track is selected!");
  return true;
}

// The save list built with no target chosen yet, so nothing is copied.
void build_list_without_copies() {
  const std::string target_before = ZIELDATEINAME;
  ZIELDATEINAME.clear();
  SORTONLYUSEDFILES(SAVEDAUDIODATEIEN);
  ZIELDATEINAME = target_before;
}

// What the save list leaves out with the options as the dialog left them:
// the list built again once, for every check after the dialog.
class CountsAfterOptions {
 public:
  const SaveListCounts& get() {
    if (!counts_) {
      RESET_SAVELISTE();
      build_list_without_copies();
      counts_ = SAVE_LIST_COUNTS();
    }
    return *counts_;
  }

 private:
  std::optional<SaveListCounts> counts_;
};

// The question a save's end was last told for (see SAVE_ENDED_BY_ANSWER),
// and whether a save runs that tells it once it has undone its list.
std::string ended_by_answer;
bool save_running = false;

// Records that the answer to the box of that caption ends the save; false,
// for the checks to return.
bool answer_ends(const std::string& caption) {
  SAVE_ENDED_BY_ANSWER(caption);
  return false;
}

// With EXPORT_ONLY_USED_FILES the writers pass over the clips of offline
// media: a save that would leave out every clip of the selection writes
// nothing of what the window shows, and ends with a box instead of being
// reported as done. The box is the only one of the refusal, and tells how
// the list is saved as it stands. False ends the command.
bool writes_some_clip(CountsAfterOptions& after_options) {
  if (!EXPORT_ONLY_USED_FILES || SETDUMMY || OFFLINE_FILES < 1) return true;
  const SaveListCounts& counts = after_options.get();
  if (counts.clips == 0 || counts.left_out < counts.clips) return true;
  ui().ask(MsgKind::Error,
           "There are offline medias. All " + std::to_string(counts.clips) +
               " clips would be removed: nothing is saved.\r\nTo save the list as it is, deselect the option "
               "\"remove all offline media references\" in the options dialog, or select \"use Dummy audio for "
               "offline files\".",
           "Offline Files in Project!");
  ui().status(0, "nothing saved: all media are offline");
  return false;
}

// The offline-media check; `after_options` (null before the dialog) also
// selects the default buttons used after the options dialog. False ends
// the command. Before the dialog, the removal notice is left to the
// refusal after it when the save would leave out every clip: one box says
// why nothing is saved.
bool offline_check(const SaveParams& p, CountsAfterOptions* after_options) {
  const bool after = after_options != nullptr;
  const std::string caption = "Offline Files in Project!";
  if (p.offline_question_only) {
    if (!after || OFFLINE_FILES < 1) return true;
    // Yes by default, as every other save asks it after the options.
    if (!EXPORT_ONLY_USED_FILES)
      return ui().ask(MsgKind::QuestionYesDefault,
                      "There are offline medias. Do you continue saving with offline files?", caption) !=
                 Answer::No ||
             answer_ends(caption);
    if (SETDUMMY || p.offline_removal_asked_first) return true;
    const SaveListCounts& counts = after_options->get();
    if (counts.left_out == 0) return true;
    return ui().ask(MsgKind::OkCancelOkDefault,
                    "There are offline medias. " + std::to_string(counts.left_out) + " of " +
                        std::to_string(counts.clips) +
                        " clips will be removed.\r\nYou can changed it by deselect the option\r\n"
                        "\"remove all offline media references\"!",
                    caption) != Answer::Cancel ||
           answer_ends(caption);
  }
  if (OFFLINE_FILES < 1 || SETDUMMY) return true;
  if (EXPORT_ONLY_USED_FILES) {
    if (!after && EVERY_CLIP_LEFT_OUT(true)) return true;
    return ui().ask(after ? MsgKind::OkCancelOkDefault : MsgKind::OkCancelCancelDefault, OFFLINE_REMOVAL_NOTICE,
                    caption) != Answer::Cancel ||
           answer_ends(caption);
  }
  return ui().ask(after ? MsgKind::QuestionYesDefault : MsgKind::QuestionNoDefault,
                  "There are offline medias. Do you continue saving with offline files?", caption) != Answer::No ||
         answer_ends(caption);
}

// One notice naming the clips the format has no place for, which its
// writers pass over.
void tell_left_out_kinds() {
  const LeftOutCounts n = LEFT_OUT_COUNTS();
  if (n.pictures == 0 && n.regions == 0) return;
  std::string text;
  if (n.pictures > 0)
    text = std::to_string(n.pictures) + " picture clip(s) will be left out: this format has no picture tracks.";
  if (n.regions > 0) {
    if (!text.empty()) text += "\r\n";
    text += std::to_string(n.regions) +
            " clip(s) of marker tracks will be left out: they play no media file, and every event of this format "
            "plays one.";
  }
  ui().ask(MsgKind::Notice, text, "Clips left out!");
}

// A save that writes no sound clip of a selection that holds some clip (of
// sound or picture) has written nothing the session plays: it fails with a
// box instead of being reported as done, whatever else it would hold.
bool writes_some_sound_clip() {
  int32_t clips = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (!WRITES_TRACK(t)) continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (c->TYP == "REGION" && c->DATEIID <= 0) continue;  // a marker track's region plays nothing
      ++clips;
      if (c->TYP != "VIDEO" && c->DATEIID != 0 && !SKIPS_CLIP(c)) return true;
    }
  }
  if (clips == 0) return true;
  ui().ask(MsgKind::Error,
           "None of the " + std::to_string(clips) +
               " clips of the selected tracks is a sound clip this format writes: nothing is saved.",
           "Clips left out!");
  return false;
}

std::string save_summary(const SaveParams& p) {
  const std::string head = std::to_string(SELECTED_TRACKS) + "/" + std::to_string(TRACKANZAHL) +
                           " Tracks selected to save, " + std::to_string(ONLINE_FILES) + "/" +
                           std::to_string(ONLINE_FILES + OFFLINE_FILES);
  if (p.aes31_summary)
    return head + " files online, " + std::to_string(SAVEDAUDIODATEIEN) + " used, " +
           std::to_string(MARKERANZAHL) + " markers";
  if (p.summary_with_space)
    return head + " Media Files online. " + std::to_string(SAVEDAUDIODATEIEN) + " are used (" +
           std::to_string(SAVEDFILESPACE / 1048576) + " MB).";
  return head + " Media Files online. " + std::to_string(SAVEDAUDIODATEIEN) + " are used.";
}

// The folders a save made: a save that fails takes away those it left
// empty (a folder with files in it stays), so a failed save leaves no
// empty project folder behind. A folder that was there stays in any case.
class MadeFolders {
 public:
  MadeFolders() = default;
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;
  ~MadeFolders() {
    if (kept_) return;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
  }
  // Creates a folder that may already exist.
  bool make(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0) {
      made_.push_back(path);
      return true;
    }
    struct stat st {};
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  void keep() { kept_ = true; }

 private:
  std::vector<std::string> made_;
  bool kept_ = false;
};

}  // namespace

// With "Copy all" the renaming works on the copies in the project folder:
// the source files keep their names.
const char* const COPIES_RENAMED_TEXT =
    "The copies of the audio files will be renamed!\r\nThe original audio source files keep their names.\r\n\n"
    "Do you wish to continue really?";

const char* const OFFLINE_REMOVAL_NOTICE =
    "There are offline medias. They will be removed.\r\nYou can changed it by deselect the option\r\n"
    "\"remove all offline media references\"!";

bool EVERY_CLIP_LEFT_OUT(bool only_used) {
  if (SETDUMMY || OFFLINE_FILES < 1) return false;
  const bool before = EXPORT_ONLY_USED_FILES;
  EXPORT_ONLY_USED_FILES = only_used;
  RESET_SAVELISTE();
  build_list_without_copies();
  const SaveListCounts counts = SAVE_LIST_COUNTS();
  RESET_SAVELISTE();
  EXPORT_ONLY_USED_FILES = before;
  return counts.clips > 0 && counts.left_out >= counts.clips;
}

void SAVE_ENDED_BY_ANSWER(const std::string& caption) {
  ended_by_answer = caption;
  if (!save_running) {
    const std::string text = "nothing saved: ended by the answer to \"" + caption + "\"";
    ui().status(0, text);
    ui().log_line(text);
  }
}

namespace {

// The ending's log foot: the collected messages appended to the log.
void log_foot(const SaveEnding& e, bool written) {
  if (written ? e.log_foot : e.log_foot_on_failure) ui().append_log_messages();
}

// The boxes a save presets for its own options dialog. The destructor, on
// every way out of the save, sets each box back to what it was before the
// preset, unless the dialog was left with another value than the preset
// (the user's change, which stays as every other change in the dialog).
class DialogPresets {
 public:
  DialogPresets() = default;
  DialogPresets(const DialogPresets&) = delete;
  DialogPresets& operator=(const DialogPresets&) = delete;
  ~DialogPresets() {
    for (auto it = boxes_.rbegin(); it != boxes_.rend(); ++it)
      if (!it->changed_by_user) ui().set_option_box(it->box, it->before);
  }
  void set(const SaveParams& p) {
    for (const auto& [box, value] : p.dialog_presets) {
      Box b{box, ui().option_box(box), value(), false};
      ui().set_option_box(box, b.preset);
      boxes_.push_back(b);
    }
  }
  void dialog_left() {
    for (Box& b : boxes_) b.changed_by_user = ui().option_box(b.box) != b.preset;
  }

 private:
  struct Box {
    OptionBox box;
    bool before, preset, changed_by_user;
  };
  std::vector<Box> boxes_;
};

}  // namespace

Outcome RUN_SAVE(const SaveParams& p, const Writer& write) {
  // A question whose answer ends the save is told once the guard below has
  // undone the save list (its status text would cover it).
  struct AnswerEnding {
    AnswerEnding() {
      ended_by_answer.clear();
      save_running = true;
    }
    ~AnswerEnding() {
      save_running = false;
      if (!ended_by_answer.empty()) SAVE_ENDED_BY_ANSWER(ended_by_answer);
      ended_by_answer.clear();
    }
    AnswerEnding(const AnswerEnding&) = delete;
    AnswerEnding& operator=(const AnswerEnding&) = delete;
  } const answer_ending;
  // The files the media steps make and read are the save's: the session's
  // counts of file formats stay as the load left them.
  const FormatCountsKept format_counts;
  DialogPresets presets;
  SaveGuard guard;
  const LeftOutKindsForSave left_out_kinds(p.leaves_out);

  // ---- save preamble
  if (p.opening_question && !p.opening_question()) return Outcome::Refused;
  if (p.oversized_when ? p.oversized_when() : (OVERLOADEDFADES >= 1 || PHASENINVERTED >= 1)) {
    if (OFFLINE_FILES >= 1) {
      if (ui().ask(MsgKind::QuestionNoDefault, p.oversized_question, "Oversized Fades in Project!") == Answer::No) {
        SAVE_ENDED_BY_ANSWER("Oversized Fades in Project!");
        return Outcome::Refused;
      }
    } else {
      ui().ask(MsgKind::Notice, p.oversized_notice, "Oversized Fades in Project!");
    }
  }
  if (!rates_and_selection_ok(p)) return Outcome::Refused;
  if (p.copy_track_marks_first) ui().select_tracks();
  if (p.offline_check_before_options && !offline_check(p, nullptr)) return Outcome::Refused;

  // The list for the summary.
  build_list_without_copies();
  guard.list_built = true;
  if (p.questions_before_options) {
    if (!p.questions_before_options()) return Outcome::Refused;
  } else {
    audio::STEPS().CHECKPT5SHORTNAMES(MELD);
  }
  if (p.multitrack_tick && MULTITRACK >= 1) ui().set_option_box(OptionBox::SplitStereoFiles, true);

  if (p.before_options) p.before_options();
  presets.set(p);
  OptionsRequest opt;
  opt.caption = p.options_caption;
  if (p.format_tab) opt.tabs.push_back(*p.format_tab);
  opt.tabs.push_back(OptionTab::Save);
  opt.front = OptionTab::Save;
  opt.show_save_status = true;
  opt.save_status = save_summary(p);
  int option_result = OPTION_CANCEL;
  {
    // The options dialog's own state is set back however it is left.
    struct AfterOptions {
      const std::function<void()>& f;
      ~AfterOptions() {
        if (f) f();
      }
    } after{p.after_options};
    option_result = ui().options_dialog(opt);
    presets.dialog_left();
  }
  if (option_result == OPTION_CANCEL) return Outcome::Refused;
  CountsAfterOptions counts_after_options;
  if (!writes_some_clip(counts_after_options)) {
    log_foot(p.ending, false);
    return Outcome::Failed;
  }
  if (!offline_check(p, &counts_after_options)) return Outcome::Refused;

  ui().status(0, p.save_text);
  WORT = QUELLDATEINAME;
  FINDEDATEINAMEN(WORT, p.extension_dropped && p.extension_dropped() ? std::string() : p.proposed_extension);
  // The save dialog copies the track list's check marks into the tracks
  // when it shows.
  ui().select_tracks();
  FileDialogRequest req{p.title, p.filter, FOLDER_PART(QUELLDATEINAME), FILE_NAME_PART(WORT), false};
  std::string chosen;
  if (!ui().save_dialog(req, chosen) || chosen.empty()) return Outcome::Refused;
  if (p.repaint_after_dialog) ui().repaint();

  ui().status(0, p.creating_text);
  if (!p.forced_extension.empty() && !ENDS_WITH_NOCASE(chosen, p.forced_extension)) chosen += p.forced_extension;
  ZIELDATEINAME = chosen;
  QUELLPFAD = FOLDER_PART(chosen);
  if (p.project_from_target) WORT = WITHOUT_EXTENSION(ZIELDATEINAME);
  const std::string P = WORT;
  const std::string T = chosen;

  // Everything that can be checked is checked now, before any audio step
  // and before any file is made: the selection may have changed with the
  // dialog. The renaming question is one of them, since its No ends the
  // save.
  if (!rates_and_selection_ok(p)) return Outcome::Refused;
  if (p.check && !p.check()) return Outcome::Refused;
  if ((p.rename_when ? p.rename_when() : (FILES_UMNENNEN || EXT_CHANGE != 0)) &&
      ui().ask(p.rename_yes_default ? MsgKind::QuestionYesDefault : MsgKind::QuestionNoDefault,
               COPYALL ? COPIES_RENAMED_TEXT : p.rename_text, "Attention !") == Answer::No) {
    SAVE_ENDED_BY_ANSWER("Attention !");
    return Outcome::Refused;
  }
  if (p.check_after_rename && !p.check_after_rename()) return Outcome::Refused;

  MadeFolders folders;
  // The session file goes into the project folder when an audio step that
  // writes media is selected; the folder is made here so that a folder that
  // cannot be made is reported before anything is processed.
  if (p.redirect ? p.redirect() : AUDIO_STEPS_SELECTED()) {
    if (!folders.make(P) || !folders.make(P + "/Audio Files")) {
      SET_IORESULT(errno);
      FEHLER(true, "Cannot create the directory " + P);
      log_foot(p.ending, false);
      return Outcome::Failed;
    }
    ZIELDATEINAME = P + "/" + FILE_NAME_PART(T);
  }
  SaveTarget target;
  if (!target.open(ZIELDATEINAME)) {
    SET_IORESULT(target.error());
    FEHLER(true, "Cannot create the file " + ZIELDATEINAME);
    log_foot(p.ending, false);
    return Outcome::Failed;
  }

  // ---- audio preparation
  const SaveStepArgs args{p, P, T, guard};
  if (!(p.steps ? p.steps(args) : FRAME_SAVE_STEPS(args))) return Outcome::Refused;

  // ---- the format's header and writers
  if (!writes_some_sound_clip()) {
    log_foot(p.ending, false);
    return Outcome::Failed;
  }
  tell_left_out_kinds();
  bool written = false;
  {
    const ClipsInTimeOrder in_time_order;
    written = write(target);
  }
  if (!written) {
    log_foot(p.ending, false);
    return Outcome::Failed;
  }

  // ---- save completion
  if (!target.commit()) {
    SET_IORESULT(target.error());
    FEHLER(true, "Cannot write the file " + ZIELDATEINAME);
    log_foot(p.ending, false);
    return Outcome::Failed;
  }
  folders.keep();
  RESET_SAVELISTE();
  guard.list_built = false;
  ui().status(0, "... " + ZIELDATEINAME + " is created ! ");
  const std::string& saved = ANFANG_FEHLERLISTE != nullptr && !p.ending.saved_with_messages_text.empty()
                                 ? p.ending.saved_with_messages_text
                                 : p.ending.saved_text;
  if (!saved.empty()) ui().status(2, saved);
  if (p.progress_full) ui().progress(100);
  if (p.ending.untick) ui().set_option_box(*p.ending.untick, false);
  if (SPLIT) SPLIT_DAKTIVIERT = 1;
  if (!p.project_notice.empty() && (PT5_RENAME || COPYALL || CONVERT || SPLIT))
    ui().ask(MsgKind::Notice, p.project_notice + FOLDER_PART(ZIELDATEINAME), "Attention");
  log_foot(p.ending, true);
  ui().checked_logo(true);
  return Outcome::Done;
}

}  // namespace frame
