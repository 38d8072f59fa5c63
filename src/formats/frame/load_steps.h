// The steps of the Open and Import commands: asking to replace the
// session, choosing files, the options, reading and checking, the reset,
// the log, the body, completing and importing further files. RUN_LOAD and
// RUN_IMPORT put them in their usual order; a format whose command goes
// otherwise (the CMX and PTX Opens, the CMX Import) writes its own order
// from the same steps in its own file.
//
// Globals read and written: EDL_IS_LOADED, DRAGNDROP, MULTILOAD, QUELLPFAD,
// QUELLDATEINAME, CODE, IMPORT and the PREIMPORT counters, SELECTED_TRACKS,
// TRACKANZAHL, OFFLINE_FILES, COPYALL, SOURCEEDLNAME, EDL_VERSION,
// LOGMESSAGES and the globals a header test sets (put back after it).
//
// A cancel requested through the UI port leaves a load or import as the
// Cancelled exception once the main window is enabled again; the command
// runner at the UI boundary catches it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/byte_source.h"
#include "model/media_files.h"
#include "model/ui_port.h"

namespace frame {

// Disables the main window for the protected part of a command and enables
// it again however that part ends.
class WindowGuard {
 public:
  WindowGuard() { model::ui().enable_main_window(false); }
  ~WindowGuard() { release(); }
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;
  void release() {
    if (!released_) {
      released_ = true;
      model::ui().enable_main_window(true);
    }
  }

 private:
  bool released_ = false;
};

struct LoadParams {
  std::string select_text;       // status panel 0 while the open dialog is up
  std::string filter;            // "Name (*.ext)|*.ext|All files (*.*)|*.*"
  std::string title;             // open dialog title
  std::string options_caption;   // options dialog caption
  std::optional<model::OptionTab> format_tab;
  std::string working_text;      // status panel 0 while reading
  // Import completion: status panel 0 shows prefix + QUELLDATEINAME + suffix.
  std::string imported_prefix = "... ";
  std::string imported_suffix = " is imported";
  // The format's checks of the opened source before the session is reset
  // (open result, header): false ends the load with the session untouched.
  // An import runs them before it changes anything either. A check that
  // reads leaves the source where it found it.
  std::function<bool(model::ByteSource& source)> before_reset;
  // The format's header reading alone, run on the source before the session
  // is reset (a load) or anything is imported: its questions get their
  // default answers unseen and its boxes are held back. A file it refuses
  // gives one box, the first it met, and leaves the session, the source
  // name, caption and title as they were; the header's globals are set back
  // either way and the reader reads the source again from its start.
  std::function<bool(model::ByteSource& source)> header_test;
  // EDL_VERSION of the session log's head (and of the session, where the
  // body tells no version of its own) for a format whose header tells
  // none.
  std::string format_name;
  // What the load completion does beside the window fill. The xls load
  // offers no offline-media search (its one entry "*" names no file), and
  // sets neither "loaded!" nor the progress bar back.
  bool offer_offline_search = true;
  bool loaded_state = true;
  // COPYALL is cleared before the window fill (the VIP and CMX Open and
  // Import, the Nuendo project).
  bool clear_copyall = false;
  // The bytes of a marker's name that the format's marker list holds (0:
  // the whole name). This program's saves write a marker's whole name into
  // the clip of its MARKER region track as well; the read-back pairs the
  // two by the name cut to this length.
  std::size_t marker_name_bytes = 0;

  // The formats read from memory (RUN_LOAD with a WholeReader or a
  // TextReader): the file is read whole before the session is reset, and
  // whole_check runs on its bytes with its box held back as before_reset's
  // is; false ends the load with the session untouched. A token longer than
  // any real file holds ends the check as a file that cannot be read, also
  // with the session untouched.
  std::function<bool(std::string_view bytes)> whole_check;
};

// How a command ended.
enum class Outcome {
  Refused,  // ended before anything changed (No, Cancel, a check)
  Failed,   // a header or file error was reported
  Done,     // loaded, imported or saved
};

// The format's reading: header and sections from the source bytes. Returns
// false after a header error it has reported (the completion is skipped).
using Reader = std::function<bool(model::ByteSource& source)>;

// The reading of a format read from memory: the whole file's bytes, which
// it may change in place (and which are dropped after it).
using WholeReader = std::function<bool(std::string& bytes)>;

// The reading of a text format held whole in memory (CMX): the file's
// bytes as read into huge pages, read only.
using TextReader = std::function<bool(std::string_view text)>;

// How the session log of a load ends.
enum class LogFoot {
  Frame,     // the foot of a load without a log of its own, when the protected part ends
  Line,      // the foot of the loads that write their log line by line, then too
  Appended,  // none then: the order appends the collected messages (and the foot) itself
};

// One Open command, step by step. A step that returns false ends the
// command there. What the steps leave open (the session log's foot, the
// disabled window, a kept drop flag, a multiple load) is closed when the
// Load ends, however it ends: the foot first, then the window.
class Load {
 public:
  // A non-empty drop_file is a file dropped on the main window (no open
  // dialog, no select text).
  Load(const LoadParams& p, const std::string& drop_file, const Reader& read);
  Load(const LoadParams& p, const std::string& drop_file, const WholeReader& read);
  Load(const LoadParams& p, const std::string& drop_file, const TextReader& read);
  ~Load();
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

  // Asking to replace the session: "Load new EDL?" while one is loaded.
  bool ask_replace();
  // Choosing files: the open dialog, or the dropped file (DRAGNDROP set).
  // several: the dialog lets more than one be chosen; the first is loaded.
  bool choose_files(bool several = false);
  // The file loaded (the first chosen).
  const std::string& file() const { return files_.front(); }
  // The options dialog. DRAGNDROP is cleared after it, or with
  // drop_flag_kept only when the command ends, so that the checks before
  // the reset see whether the file was dropped.
  bool options(bool drop_flag_kept = false);
  // The source is opened for a reader that holds only the block it reads
  // (a Load with a Reader): no size limit applies to the file.
  void stream_source() { streamed_ = true; }
  // Reading and checking before the reset: "reseting ...", the file becomes
  // the session's source and is opened (or read whole), and the format's
  // checks and header test run with their boxes held back. A file refused
  // leaves the session's source names as they were. name gives the session
  // log's head name from the whole file's bytes, under the same held box.
  bool read_and_check(const std::function<std::string(std::string_view bytes)>& name = {});
  // In place of read_and_check, for a format that read and checked the
  // file itself (PTX): "reseting ...", the source names, and the bytes its
  // WholeReader gets.
  void take_read(std::string bytes);
  // The session log's head names this instead of what the checks found.
  void log_name(const std::string& name);
  // The main window disabled until the protected part ends.
  void disable_window();
  // The reset: the session emptied. From here until fill, a load that ends
  // (a cancel, a question after the reset answered No) shows the emptied
  // session whole when its protected part ends: the lists, the Info page
  // and the bare caption of an empty session, never the lists and name of
  // the session before over what the reader had read by then. A body that
  // fails leaves the empty session too: its messages are in the log.
  void reset();
  // The log: its head names the new file and it holds this load's messages
  // only; the reading's status texts and title follow.
  void log_head(LogFoot foot);
  // The body: the format's reading. A token longer than any real file
  // holds ends it as a file that cannot be read.
  bool body();
  // The log's foot now rather than when the protected part ends.
  void log_foot();
  // Completing: the region tracks a save of this program made from markers
  // and scenes become markers and scenes again, the reading's bytes are
  // dropped, every track is selected and the offline-media search offered
  // (offer_offline_search).
  void complete();
  // The window filled: the load is done, and its end shows what it loaded.
  void fill();
  // The Info page shown.
  void info_page();
  // The protected part ends: the log's foot, the emptied session shown
  // (see reset), the main window enabled.
  void end_protected();
  // The caption and "... file is loaded".
  void show_loaded();
  // Importing further files: each file chosen beside the first is handed to
  // import with MULTILOAD set, until import clears MULTILOAD (a cancel) or
  // the files end. A token too long in a further file ends the command as
  // that file's read error (false).
  bool import_further(const std::function<void(const std::string& file)>& import);
  // The progress bar back and "loaded!" (loaded_state).
  void loaded();

 private:
  Load(const LoadParams& p, const std::string& drop_file, const Reader* read, const WholeReader* whole,
       const TextReader* text);
  void show_empty_unless_loaded();

  model::MediaFolderMemo folders_;
  const LoadParams& p_;
  const std::string drop_file_;
  const Reader* read_;
  const WholeReader* whole_;
  const TextReader* text_;
  std::vector<std::string> files_;
  std::string bytes_;
  std::optional<model::WholeText> held_text_;
  model::FileSource source_;
  std::string name_, version_;
  bool streamed_ = false;
  bool drop_flag_kept_ = false;
  bool multiload_ = false;
  std::optional<WindowGuard> window_;
  bool foot_open_ = false;
  LogFoot foot_ = LogFoot::Frame;
  // Past the reset without the window fill (see reset).
  bool empty_unless_loaded_ = false;
};

// One Import command, step by step (as Load).
class Import {
 public:
  // A non-empty file is imported without the open dialog and the options
  // (the further files of an Open, the session dump). further: the file is
  // a further file of an Open, where a token too long ends the Open
  // (Load::import_further) instead of this import alone.
  Import(const LoadParams& p, const std::string& file = "", bool further = false);
  Import(const Import&) = delete;
  Import& operator=(const Import&) = delete;

  // Choosing the file: the open dialog and the options dialog, unless the
  // file is given; then the working text.
  bool choose_file();
  const std::string& file() const { return file_; }
  // The file becomes the session's source.
  void take_names();
  // Opening and checking: the source names taken and the file opened, the
  // format's checks and header test run with their boxes held back. A
  // refused file leaves the session's source as it was.
  bool open_and_check();
  model::ByteSource& source() { return source_; }
  // The application title names the session's file as it was before this
  // import.
  void app_title();
  // The main window disabled until enable_window (or the import's end).
  void disable_window();
  void enable_window();
  // The import begins: the PREIMPORT counters and IMPORT.
  void start();
  // The body: the format's reading. A token longer than any real file holds
  // ends it as a file that cannot be read.
  bool body(const std::function<bool()>& read);
  // Completing: the source closed, every track selected, the window filled.
  void complete();
  void info_page();
  // The caption names the imported file.
  void caption();
  // prefix + QUELLDATEINAME + suffix in status panel 0.
  void show_imported();

 private:
  model::MediaFolderMemo folders_;
  const LoadParams& p_;
  std::string file_;
  const bool further_;
  model::FileSource source_;
  std::string old_name_, old_folder_;
  bool names_taken_ = false;
  std::optional<WindowGuard> window_;
};

// Open in the usual order: asking to replace the session, choosing the
// file, the options, reading and checking, the reset, the log, the body,
// completing, the window filled and the Info page shown.
Outcome RUN_LOAD(const LoadParams& p, const std::string& drop_file, const Reader& read);
// The same for a format read from memory (see LoadParams::whole_check).
Outcome RUN_LOAD(const LoadParams& p, const std::string& drop_file, const WholeReader& read);
// The same for a text format held in memory. A string_view lambda also
// converts to a WholeReader: pass it as a TextReader.
Outcome RUN_LOAD(const LoadParams& p, const std::string& drop_file, const TextReader& read);

// Import in the usual order. A non-empty file is imported without the open
// dialog (the session dump).
Outcome RUN_IMPORT(const LoadParams& p, const Reader& read, const std::string& file = "");

// The whole source as bytes, for the formats read from memory (VIP, Pro
// Tools 5). A source that did not open gives no bytes.
std::string READ_SOURCE_BYTES(model::ByteSource& source);

// The sample-rate question of the Samplitude EDL, OpenTL and VIP imports:
// true to go on (no question when the rates agree).
bool ASK_DIFFERENT_SAMPLERATE();

// The marker merge question of the marker readers during an import: true
// to read the imported markers.
bool ASK_MARKER_MERGE();

// A session file, list or export source that cannot be read: status panel
// 0 and FEHLER's box give "file is offline: " + path (missing, a folder, a
// FIFO, a device, a link loop), "file is in use: " + path (no permission,
// busy) or "Cannot read the file " + path (EFBIG: too large, or a token
// longer than model::kMaxToken; EIO: a read error), with error as the
// error number.
void SOURCE_OPEN_ERROR(const std::string& path, int error);

// A header error of a load or import: status panel 0 shows status_text and
// FEHLER shows box_text in its error box.
void HEADER_ERROR(const std::string& status_text, const std::string& box_text);

// A file that was read but is not of the format: status panel 0 and an
// error box say text, with no I/O result (there was no I/O error).
void FORMAT_REFUSAL(const std::string& text);

// The status text of a session file that did not open, with error as the
// open's error number: "file is in use: " (no permission, busy) or "file is
// offline: " (anything else), followed by QUELLDATEINAME.
std::string OPEN_FAILURE_TEXT(int error);

}  // namespace frame
