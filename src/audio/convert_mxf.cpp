// CONVERTMXFFILE and CONVERTMXFFILES: MXF audio turned into broadcast-wave
// files by the external converter (ffmpeg), with the iXML chunk of the
// files this program writes appended.
//
// The converter is started with an argument vector, never through a
// shell, and writes a hidden temporary file that takes its name only when
// the conversion succeeded, was checked and got its iXML chunk: a failure
// or a cancel leaves no file. Input and output are given as absolute local
// paths behind "file:", so that no name is taken for an option or another
// protocol. While the converter runs, the window's events are pumped; a
// cancel ends the converter.
//
// Globals written: the loaded records' PFAD, volume fields, FILESIZE,
// FORMAT, CHANNELS and MULTICHANNEL, the clips' PFAD and NAME, ZIELDATEINAME, the
// message list, the status bar and the progress bar. Read:
// ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER, MXF_FILE, BreakFlag,
// PROGRAM_PATH, MACPFAD, SAMPLERATE.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_io.h"
#include "audio/audio_steps.h"
#include "audio/convert.h"
#include "audio/media_copy.h"
#include "audio/split.h"
#include "audio/wav_layout.h"
#include "model/clock.h"
#include "model/dateinamen.h"
#include "model/id_index.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/media_header.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/platform.h"
#include "model/registry.h"
#include "model/save_ledger.h"
#include "model/save_target.h"
#include "model/ui_port.h"
#include "model/web_address.h"

extern char** environ;

namespace audio {

using model::AUDIOZEIGER;
using model::SaveTarget;

std::string CONVERTER_PROGRAM() {
  // The bundle's executable folder first, then the program's folder.
  if (!model::PROGRAM_PATH.empty()) {
    for (const std::string& own : {model::PROGRAM_PATH + model::MACPFAD + "ffmpeg", model::PROGRAM_PATH + "ffmpeg"}) {
      struct stat st {};
      if (::stat(own.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(own.c_str(), X_OK) == 0) return own;
    }
  }
  return "/usr/bin/ffmpeg";
}

namespace {

std::string two(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// The PCM codec of the record's depth for merged streams.
const char* pcm_codec(int32_t bits) {
  if (bits == 16) return "pcm_s16le";
  if (bits == 32) return "pcm_s32le";
  return "pcm_s24le";
}

}  // namespace

std::vector<std::string> CONVERTER_ARGUMENTS(const model::audioliste& rec, const std::string& input,
                                             const std::string& output, int audio_streams) {
  const std::time_t now = model::NOW_TIME();
  struct tm t {};
  localtime_r(&now, &t);
  const std::string date = std::to_string(t.tm_year + 1900) + "-" + two(t.tm_mon + 1) + "-" + two(t.tm_mday);
  const std::string time = two(t.tm_hour) + "-" + two(t.tm_min) + "-" + two(t.tm_sec);
  std::vector<std::string> a = {
      "-nostdin", "-hide_banner", "-loglevel", "quiet", "-i", input,
      "-metadata", "originator=Quarvelintorum",
      "-metadata", std::string("originator_reference=") + model::WEB_ADDRESS,
      "-metadata", "origination_date=" + date,
      "-metadata", "origination_time=" + time,
      "-metadata", "description=dUBITS=" + rec.meta().UBITS + "\r\ndSCENE=" + rec.meta().SCENE + "\r\ndTAKE=" + rec.meta().TAKE +
                       "\r\ndTAPE=" + rec.meta().TAPE + "\r\ndTRK=" + rec.meta().TRACKNAMES + "\r\n",
      // The record holds its stamp at the session's rate; the file counts
      // its own samples.
      "-metadata", "time_reference=" + std::to_string(FILE_RATE_STAMP(rec)),
      "-metadata", "coding_history=A=PCM,F=" + std::to_string(rec.RATE) + ",W=" + std::to_string(rec.BITS) +
                       ",T=" + std::to_string(rec.CHANNELS) + "ch.",
      "-write_bext", "1",
  };
  if (audio_streams <= 1) {
    a.insert(a.end(), {"-c", "copy"});
  } else {
    // One stream per channel (the usual layout): "-c copy" would keep the
    // first stream only, so the streams are merged into one.
    std::string graph;
    for (int i = 0; i < audio_streams; ++i) graph += "[0:a:" + std::to_string(i) + "]";
    graph += "amerge=inputs=" + std::to_string(audio_streams);
    a.insert(a.end(), {"-filter_complex", graph, "-c:a", pcm_codec(rec.BITS)});
  }
  a.push_back(output);
  return a;
}

namespace {

// Ends a child that is still running: asked first, then killed; never
// left as a zombie.
void end_child(pid_t pid) {
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Starts the program with the arguments, hidden (no terminal input or
// output), in the signal state a freshly started program expects. 0 or
// the error of the start.
int start(const std::string& program, const std::vector<std::string>& args, pid_t& pid) {
  std::vector<std::string> copy;
  copy.push_back(program);
  copy.insert(copy.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : copy) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_init(&attr);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int err = ::posix_spawn(&pid, program.c_str(), &files, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  return err;
}

// Waits for the child while the window's events run. A cancel ends the
// child before it goes on. The exit code; 128 + the signal for a child
// ended by a signal.
int wait_pumping(pid_t pid) {
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    try {
      model::PUMP();
    } catch (...) {
      end_child(pid);
      throw;
    }
    ::usleep(5000);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Checks the converter's file (a RIFF WAVE file of the expected channels,
// when they are known) and appends the iXML chunk, with the RIFF size set
// to the new length. The file's length, or -1.
int64_t finish_converted(const std::string& path, const model::audioliste& rec, int channels) {
  {
    std::unique_ptr<model::MediaSource> src;
    if (model::media_files().open(path, src) != model::OpenResult::Ok) return -1;
    WavWalk walk;
    if (!WALK_WAV(*src, walk) || walk.form != WavForm::Riff || !walk.has_fmt) return -1;
    if (channels > 0 && walk.fmt.channels != channels) return -1;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  uint64_t end = static_cast<uint64_t>(st.st_size);
  std::string tail;
  if (end & 1) tail.push_back('\0');  // the next chunk starts at an even offset
  tail += IXML_CHUNK(IXML_DOCUMENT(rec, FILE_RATE_STAMP(rec), 1, rec.meta().TRACKNAMES));
  const uint64_t length = end + tail.size();
  ok = ok && length - 8 <= 0xFFFFFFFFu &&
       ::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(end)) == static_cast<ssize_t>(tail.size());
  std::string riff;
  PUT32(riff, static_cast<uint32_t>(length - 8));
  ok = ok && ::pwrite(fd, riff.data(), 4, 4) == 4;
  ok = ::close(fd) == 0 && ok;
  return ok ? static_cast<int64_t>(length) : -1;
}

}  // namespace

bool CONVERTMXFFILE(AUDIOZEIGER file, std::string& name) {
  if (file == nullptr) return false;
  const std::string path = file->PFAD;
  const std::string input = model::media_files().local_path(path);
  name = model::LOCAL_PATH(name);
  const std::string folder = model::FOLDER_PART(name);
  // A file that is not converted leaves the session playing an MXF file
  // its target cannot play: every failure is a fault of the save, named
  // with the file and why.
  const auto fault = [&path](const std::string& why) {
    model::MEDIA_FAULT("Cannot convert this MXF file to WAV " + path + ": " + why);
    return false;
  };
  if (input.empty()) return fault("the file is on no drive the converter can read");
  // The converter reads the file by its path. The step holds it open: the
  // file is checked as the load measured it before the converter starts,
  // and again, with what its name leads to, once the converter has ended.
  SourceFile src;
  if (StepResult opened = OPEN_AS_LOADED(*file, src); !opened.ok()) return fault(opened.reason);
  if (std::string why = NO_ROOM(folder, src.size()); !why.empty()) {
    model::FEHLERSAMMELN("Not enouth HD space on the current drive for this file: " + path);
    return fault(why);
  }
  model::ui().status(0, "convert file: " + path);
  model::FINDEDATEINAMEN(name, ".wav");

  // The audio streams and their channels; the header reader keeps the
  // first stream's channels only.
  int streams = 0;
  int channels = 0;
  if (!model::COUNT_AUDIO_STREAMS(path, streams, channels)) streams = channels = 0;

  SaveTarget out;
  if (!out.reserve_new(folder, ".wav")) {
    model::FEHLERSAMMELN("Error " + std::to_string(out.error()) + ", cannot write " + name);
    return fault(WITH_ERROR("cannot write " + name, out.error()));
  }
  const std::vector<std::string> args =
      CONVERTER_ARGUMENTS(*file, "file:" + model::ABSOLUTE_PATH(input),
                          "file:" + model::ABSOLUTE_PATH(out.temp_path()), streams);
  pid_t pid = 0;
  const std::string program = CONVERTER_PROGRAM();
  if (const int err = start(program, args, pid); err != 0) {
    model::FEHLERSAMMELN("Error " + std::to_string(err) + ", cannot write " + name);
    return fault(WITH_ERROR("the converter " + program + " cannot be started", err));
  }
  const int code = wait_pumping(pid);  // a cancel leaves here; out removes the file
  if (code != 0) {
    model::FEHLERSAMMELN(std::to_string(code) + " cannot write " + name);
    return fault("the converter ended with code " + std::to_string(code));
  }
  // What the converter read is the file the load measured, whole.
  if (StepResult read = AS_LOADED(*file, src, SourceAt::Now); !read.ok()) return fault(read.reason);
  const int64_t length = finish_converted(out.temp_path(), *file, channels);
  if (length < 0) {
    model::FEHLERSAMMELN("0 cannot write " + name);
    return fault("the converter wrote no WAV file of its channels");
  }
  if (!NAME_NEW_FILE(out, name)) {
    model::FEHLERSAMMELN("0 cannot write " + name);
    return fault(WITH_ERROR("cannot write " + name, out.error()));
  }
  // The record describes the file it now stands for.
  file->FILESIZE = length;
  file->FORMAT = 1;
  STAMP_FILE(*file, name);
  if (channels > 0) {
    file->CHANNELS = static_cast<uint8_t>(std::min(channels, 255));
    file->MULTICHANNEL = channels > 1 ? 1 : 0;
  }
  return true;
}  // CONVERTMXFFILE

void CONVERTMXFFILES(const std::string& P, const std::string& T) {
  PREPARE_TARGET_FOLDERS(P, T, false);
  int32_t count = 0;
  const model::MediaIdIndex loaded(model::ANFANG_DATEI_ZEIGER, &model::audioliste::ID);
  for (model::TRACKZEIGER t = model::ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (t->SELECTED == 0) continue;
    for (model::EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      // Picture and sound files may be numbered apart: the clip's file is
      // the one of its kind, never a picture file of the same number.
      AUDIOZEIGER r = loaded.find_of_kind(c->DATEIID, c->TYP == "VIDEO");
      if (r == nullptr) continue;  // the clips after it are still handled
      if (model::ENDS_WITH_NOCASE(r->PFAD, ".mxf") && r->OFFLINE == 0 && r->REFCOUNT > 0) {
        if (r->TYP == "VIDEO") continue;
        ++count;
        model::ui().status(0, "...convert mxf file " + r->PFAD);
        if (model::MXF_FILE > 0) model::ui().progress(model::PROGRESS_PERCENT(count, model::MXF_FILE));
        if (model::BreakFlag) return;
        model::PUMP();
        // The whole file name: its extension gives way to ".wav", a
        // stem's own dots stay.
        std::string name = P + "/Audio Files/" + model::FILE_NAME_PART(r->PFAD);
        model::FINDEDATEINAMEN(name, ".wav");
        if (!STEPS().CONVERTMXFFILE(r, name)) {
          // The conversion named the file and why; the save fails, and no
          // further file is converted.
          if (!model::MEDIA_FAULTED()) model::NOTE_MEDIA_FAULT("Cannot convert this MXF file to WAV " + r->PFAD);
          return;
        }
        r->PFAD = model::EXCHANGE_PATH(name);
        VOLUME_OF(r);
        c->PFAD = r->PFAD;
        c->NAME += "_Mxf";
      } else if (model::ENDS_WITH_NOCASE(c->PFAD, ".mxf") && model::ENDS_WITH_NOCASE(r->PFAD, ".wav")) {
        // Converted for an earlier clip.
        c->PFAD = r->PFAD;
        c->NAME += "_Mxf";
      }
    }
  }
}  // CONVERTMXFFILES

}  // namespace audio
