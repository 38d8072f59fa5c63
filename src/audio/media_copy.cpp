// CHECKPT5SHORTNAMES, COPYDOUBLEFILES, COPY_ALL_FILES and RENAME_FILES.
#include "audio/media_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "audio/audio_io.h"
#include "audio/audio_steps.h"
#include "audio/convert.h"
#include "audio/split.h"
#include "model/chunk_walk.h"
#include "model/dateinamen.h"
#include "model/file_copy.h"
#include "model/file_stamp.h"
#include "model/huge_pages.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/path_parts.h"
#include "model/placeholder.h"
#include "model/platform.h"
#include "model/registry.h"
#include "model/save_ledger.h"
#include "model/save_target.h"
#include "model/session_snapshot.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace audio {

using namespace model;

namespace {

// The extension of a file name with its dot, as it stands ("" without one).
std::string extension_of(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string stem_of(const std::string& name) { return name.substr(0, name.size() - extension_of(name).size()); }

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The same test made again on the file a copy opens: the file seen at the
// load may have been replaced since (by a file of another kind under its
// name), and the copy takes what the descriptor holds. A record whose file
// the media reader measured at the load must still be a media file: it
// begins as a WAV, RF64, AIFF or MXF file does (a step may have turned the
// record's MXF file into a WAV file since, so any of them will do).
bool still_media(const saveliste& r, int fd) {
  if (r.FILESIZE <= 0) return true;
  // The twelve bytes of a WAV or AIFF head first: the run-in an MXF file
  // may have is read only for a file that is neither.
  char first[12];
  if (::pread(fd, first, sizeof first, 0) != static_cast<ssize_t>(sizeof first)) return false;
  const std::string_view id(first, 4), kind(first + 8, 4);
  if ((id == "RIFF" || id == "RF64" || id == "BW64") && kind == "WAVE") return true;
  if (id == "FORM" && (kind == "AIFF" || kind == "AIFC")) return true;
  // An MXF header partition's key, after a run-in of at most 64 KiB.
  std::string head(65536 + 4, '\0');
  const ssize_t n = ::pread(fd, head.data(), head.size(), 0);
  if (n < 12) return false;
  head.resize(static_cast<std::size_t>(n));
  return head.find(std::string_view("\x06\x0E\x2B\x34", 4)) != std::string::npos;
}

// The files as a step found them when it checked the files it was about to
// copy (by local path): which file each was and its size then.
using CheckedFiles = std::unordered_map<std::string, FileStamp>;

// Copies a media record's file, following its links and checked on the
// descriptor it reads, when it opens it and once it has copied it: first
// whether it is the file the load measured (the one the step checked, when
// it did, of the size it had then, the one its name leads to, as the load
// measured it), then whether it is still a media file. A file changed
// since fails the copy (the save cannot go on without it); a failure puts
// what went wrong into why.
CopyOutcome copy_media(const saveliste& r, const std::string& from, const std::string& to,
                       const CheckedFiles& checked, std::string* why = nullptr) {
  const auto seen = checked.find(from);
  const FileStamp* before = seen == checked.end() ? nullptr : &seen->second;
  const auto as_checked = [&r, before](int fd, const struct stat& st, SourceCheckAt at, std::string& changed) {
    if (at == SourceCheckAt::Copied) {
      // What was copied is the file opened, whose head was checked then,
      // with its size and time of change as then: it is still as the load
      // measured it, and still has its name. One that lost it meanwhile
      // (removed, or another file renamed over it) is told as what the
      // name leads to now.
      changed = st.st_nlink == 0 ? NAME_CHANGED(r) : std::string();
      if (changed.empty()) changed = SOURCE_CHANGED(r, STAMP_OF(st));
      return changed.empty() ? SourceVerdict::Copy : SourceVerdict::Changed;
    }
    const FileStamp now = STAMP_OF(st);
    const StampChange since_checked = before != nullptr ? now.since(*before) : StampChange::None;
    if (since_checked == StampChange::OtherFile) {
      changed = "another file is under its name since the save checked it";
      return SourceVerdict::Changed;
    }
    const std::string cut = SOURCE_CHANGED(r, now);
    // Of another size than the check found; a time of the last write that
    // moved alone is for the load's stamp to weigh (cut).
    if (since_checked == StampChange::Shorter || since_checked == StampChange::Longer) {
      changed = !cut.empty() ? cut
                             : "the file changed since the save checked it (" + std::to_string(now.bytes) +
                                   " bytes, " + std::to_string(before->bytes) + " then)";
      return SourceVerdict::Changed;
    }
    // The file opened (the one the record's name led to) is as the load
    // measured it: a file changed since is told as changed before it is
    // asked whether it is still media.
    changed = cut;
    if (!changed.empty()) return SourceVerdict::Changed;
    return still_media(r, fd) ? SourceVerdict::Copy : SourceVerdict::NotCopyable;
  };
  return COPY_CHECKED(from, to, as_checked, why);
}

// Renames a session's file in place (local paths from and to; old and
// moved as the records hold them): the session follows it (FILE_MOVED),
// and the running save gives it its name back when it does not end as
// done. 0 or the errno.
int rename_for_save(saveliste& r, const std::string& from, const std::string& to, const std::string& old,
                    const std::string& moved) {
  const int err = RENAME_NO_REPLACE(from, to);
  if (err != 0) return err;
  FILE_MOVED(old, moved);
  NOTE_RENAMED(from, to, old, moved);
  // The rename is a change of the file's entry: the record takes the file
  // as it stands now.
  STAMP_FILE(r, to);
  return 0;
}

// Why the file of a record that a step is about to copy cannot be copied
// whole ("" when it can, or when the copy will leave it where it is as no
// media file): it is gone since the load, or it is not as the load
// measured it (SOURCE_CHANGED), whatever its form now (a file whose head
// changed to another form is a changed file, not one that is no media).
// The regular file found is noted in checked, for the copy to find it as
// it is now, and its size in bytes.
std::string copy_source_changed(const saveliste& r, CheckedFiles& checked, uint64_t& bytes) {
  bytes = 0;
  if (r.OFFLINE() != 0) return {};
  const std::string local = LOCAL_PATH(r.PFAD);
  struct stat st {};
  if (::stat(local.c_str(), &st) != 0) {
    const int err = errno;
    if (err == ELOOP) return {};
    if (err != ENOENT) return WITH_ERROR("the file cannot be read", err);
    NOTE_SOURCE_CHANGED();
    return "the file is missing";
  }
  if (!S_ISREG(st.st_mode)) return {};
  const int fd = ::open(local.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return {};
  // What is noted is the file opened, wherever the path led.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return {};
  }
  const FileStamp stamp = STAMP_OF(opened);
  checked[local] = stamp;
  bytes = static_cast<uint64_t>(opened.st_size);
  ::close(fd);
  return SOURCE_CHANGED(r, stamp);
}

// The files a step is about to copy, each still there as the load saw it
// (a file gone or cut short since is a fault of the save, named with text
// and why), and room for them all on the drive of folder. False after a
// fault: nothing is copied then. checked receives the files as found.
bool copies_fit(const std::vector<SAVEZEIGER>& copies, const std::string& folder, const std::string& text,
                const std::string& no_room_text, CheckedFiles& checked) {
  checked.clear();
  const auto bytes_of = [&checked](const saveliste& r, uint64_t& bytes) {
    if (std::string why = copy_source_changed(r, checked, bytes); !why.empty()) return StepResult::broke(why);
    return StepResult::done(1);
  };
  return FITS_BEFORE_ANY_FILE(copies, bytes_of, folder, text, no_room_text, "to copy", nullptr);
}

// The sound files of the save that the last copy into the project left
// where they are, each once.
std::vector<std::string> g_not_copied;

// A file that stays where it is: named in the messages (why) and kept for
// the save's end.
void not_copied(const std::string& why, const std::string& path) {
  FEHLERSAMMELN(why + path);
  if (std::find(g_not_copied.begin(), g_not_copied.end(), path) == g_not_copied.end()) g_not_copied.push_back(path);
}

// The save records by their id (the first of an id wins).
std::unordered_map<int64_t, SAVEZEIGER> records_by_id() {
  std::unordered_map<int64_t, SAVEZEIGER> m;
  for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) m.emplace(f->ID, f);
  return m;
}

// How often each name occurs, in one open-addressed table sized for n
// names (at most three quarters full, in huge pages when large): a save
// list of many thousand files is counted without an allocation per name
// and with few fresh pages. The names are views the caller keeps alive.
class NameCounts {
 public:
  explicit NameCounts(std::size_t n) {
    std::size_t size = 16;
    while (size * 3 < n * 4) size <<= 1;
    slots_.resize(size);
  }
  int& operator[](std::string_view name) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = std::hash<std::string_view>()(name) & mask;
    while (slots_[i].count != 0 && slots_[i].name != name) i = (i + 1) & mask;
    slots_[i].name = name;
    return slots_[i].count;
  }

  // The number of names counted more than once, each as often as it was
  // counted: one pass over the table instead of a lookup per name.
  int doubled() const {
    int n = 0;
    for (const Slot& s : slots_)
      if (s.count > 1) n += s.count;
    return n;
  }

 private:
  struct Slot {
    std::string_view name;
    int count = 0;  // 0: a free slot (a name is counted at once)
  };
  std::vector<Slot, HugePageAllocator<Slot>> slots_;
};

}  // namespace

namespace {

template <class Rec>
void volume_of(Rec& r) {
  if (r.PFAD.empty()) return;
  std::string drive(1, r.PFAD[0]);
  SETZLAUFWERK(drive, r);
}

}  // namespace

void VOLUME_OF(AUDIOZEIGER r) { volume_of(*r); }
void VOLUME_OF(SAVEZEIGER r) { volume_of(*r); }

std::string CLEAN_CLIP_NAME(const std::string& clip) {
  std::string s = clip;
  for (char& c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) c = '#';
  }
  return s;
}

// ---- the name check

namespace {

// What a name check counted.
struct NameCheck {
  int32_t torename = 0, alle = 0, bitweite = 0, stereo_exp = 0, multitrack = 0, sechsdb = 0, zwoelfdb = 0,
          video = 0, doublefiles = 0;
  // The files of another depth that the conversion cannot convert (their
  // paths and forms); they are not among bitweite.
  std::vector<std::string> not_converted;
  // The list's MXF files and the selected tracks' events, which the check
  // adds to MXF_FILE and ALLEEVENTS.
  int32_t mxf = 0, events = 0;
};

// What the last check added to MXF_FILE and ALLEEVENTS, and the values it
// left there.
struct Added {
  int32_t mxf = 0, events = 0;
  int32_t left_mxf = 0, left_events = 0;
};
Added g_added;

NameCheck count_names() {
  NameCheck n;
  // The file names are views into the records' paths, which nothing here
  // changes: a list of many thousand files is counted without a copy.
  std::size_t files = 0;
  for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) ++files;
  NameCounts names(files);
  for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) {
    const std::string_view name = FILE_NAME_VIEW(f->PFAD);
    ++names[name];
    ++n.alle;
    if (name.size() > 31) ++n.torename;
    if (f->MULTICHANNEL != 0) ++n.stereo_exp;
    if (f->CHANNELS > 2) ++n.multitrack;
    // A file that is offline, or no media file, is not converted: no
    // question about it. One of a form the conversion cannot take is
    // named as such, never counted among those to convert.
    if (f->OFFLINE() == 0 && MEDIA_FILE(*f) && f->BITS != PROJECT_BITRATE) {
      const std::string form = NOT_CONVERTED_FORM(*f);
      if (form.empty()) ++n.bitweite;
      else n.not_converted.push_back(f->PFAD + " (" + form + ")");
    }
    if (f->TYP == "VIDEO") ++n.video;
    if (ENDS_WITH_NOCASE(name, ".mxf")) ++n.mxf;
  }
  // Every file whose name another file of the list has too.
  n.doublefiles = names.doubled();
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (t->SELECTED == 0) continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      ++n.events;
      int32_t code = 0;
      double gain = VAL_REAL(c->GAIN, code);
      if (code != 0) gain = 0;
      if (gain > 12) ++n.zwoelfdb;
      else if (gain > 6) ++n.sechsdb;
    }
  }
  return n;
}

void name_report(std::string& report, const std::vector<std::string>& not_converted) {
  report.clear();
  const auto n = [](int32_t v) { return std::to_string(v); };
  if (PT5_RENAME && TORENAME > 0)
    report += "Too Long Filenames (> 31 signs)!\r\n" + n(TORENAME) + "/" + n(ALLE) + " Files will be copy and renamed.\r\n\n";
  if (DOUBLEFILES > 0)
    report += "Ther are doubled file names (not allowed in PT)!\r\n" + n(DOUBLEFILES) + " files should be renamed!\r\n\n";
  if (STEREO_EXP > 0 && !SPLIT)
    report += "Stereo files included (not allowed in PT5)!\r\n" + n(STEREO_EXP) + " files should be split!\r\n\n";
  if ((PT5_RENAME && SECHSDB > 0) || ZWOELFDB > 0)
    report += "Clip Gain too high (only +6dB in PT5 allowed)!\r\n" + n(SECHSDB) + " clips over +6dB and " + n(ZWOELFDB) +
              " clips over +12dB will be ignored!\r\n\n";
  if (BITWEITE > 0 && !CONVERT)
    report += "Session Bit rate is " + ui().bit_rate_text() + "!\r\n" + n(BITWEITE) + " files should be converted!\r\n\n";
  if (!not_converted.empty()) {
    // A long list is cut.
    constexpr std::size_t kNamed = 10;
    report += n(static_cast<int32_t>(not_converted.size())) + " files cannot be converted to the session bit rate:\r\n";
    for (std::size_t i = 0; i < not_converted.size() && i < kNamed; ++i) report += not_converted[i] + "\r\n";
    if (not_converted.size() > kNamed)
      report += "and " + n(static_cast<int32_t>(not_converted.size() - kNamed)) + " more\r\n";
    report += "\n";
  }
  if (PT5_RENAME && MARKERANZAHL > 999) report += "ProTools allowed only 999 Marker!\r\nThe other will be ignored!\r\n\n";
  if (VIDEO > 0 && COPYALL) report += "Video files are not copied!\r\n\n";
}

}  // namespace

void CHECKPT5SHORTNAMES(std::string& report) {
  const NameCheck n = count_names();
  TORENAME = n.torename;
  ALLE = n.alle;
  BITWEITE = n.bitweite;
  STEREO_EXP = n.stereo_exp;
  MULTITRACK = n.multitrack;
  SECHSDB = n.sechsdb;
  ZWOELFDB = n.zwoelfdb;
  VIDEO = n.video;
  DOUBLEFILES = n.doublefiles;
  // The list's MXF files and events count once, however often a save
  // checks its list: where the counts stand as the last check left them,
  // its share goes before this one's comes in. ALLEEVENTS is this check's
  // alone (besides the session's reset and the save's end, which set it
  // back), so a count set back is never taken for one left by a check.
  if (MXF_FILE == g_added.left_mxf && ALLEEVENTS == g_added.left_events) {
    MXF_FILE -= g_added.mxf;
    ALLEEVENTS -= g_added.events;
  }
  MXF_FILE += n.mxf;
  ALLEEVENTS += n.events;
  g_added = Added{n.mxf, n.events, MXF_FILE, ALLEEVENTS};
  name_report(report, n.not_converted);
}

// ---- doubled names

void COPYDOUBLEFILES(const std::string& P, const std::string& T) {
  const std::string out = P + "/Audio Files/";
  // The placeholder is the program's own file: never copied or renamed.
  const Placeholder placeholder;
  std::unordered_set<std::string> paths, names;
  for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) {
    if (f->TYP != "AUDIO" || placeholder.is(*f)) continue;
    if (names.insert(FILE_NAME_PART(f->PFAD)).second) paths.insert(f->PFAD);
  }
  const auto by_id = records_by_id();
  // The records of the doubled names, each once with the first clip that
  // plays it: their copies are counted against the drive before any is
  // made.
  std::vector<std::pair<EVENTZEIGER, SAVEZEIGER>> doubled;
  std::vector<SAVEZEIGER> copies;
  {
    std::unordered_set<SAVEZEIGER> seen;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
      if (t->SELECTED == 0) continue;
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
        const auto it = by_id.find(c->DATEIID);
        if (it == by_id.end()) break;
        SAVEZEIGER r = it->second;
        if (paths.count(r->PFAD) != 0 || placeholder.is(*r) || !seen.insert(r).second) continue;
        doubled.emplace_back(c, r);
        if (r->OFFLINE() == 0 && MEDIA_FILE(*r) && FOLDER_PART(LOCAL_PATH(r->PFAD)) != out) copies.push_back(r);
      }
    }
  }
  CheckedFiles checked;
  if (!copies_fit(copies, P, "Cannot copy this file ", "Not enouth HD space on the current drive " + FOLDER_PART(P),
                  checked))
    return;
  PREPARE_TARGET_FOLDERS(P, T, false);
  for (auto [c, r] : doubled) {
    const std::string old = r->PFAD;
    if (!MEDIA_FILE(*r)) {
      FEHLERSAMMELN("Not a media file, not copied: " + old);
      continue;
    }
    const std::string name = FILE_NAME_PART(old);
    std::string candidate;
    for (int64_t k = 1;; ++k) {
      candidate = out + stem_of(name) + "#" + std::to_string(k) + extension_of(name);
      if (paths.count(candidate) == 0 && !exists(candidate)) break;
    }
    paths.insert(candidate);
    const std::string local = LOCAL_PATH(old);
    const bool in_place = FOLDER_PART(local) == out;
    std::string why;
    CopyOutcome done = CopyOutcome::Failed;
    if (in_place) {
      const int err = rename_for_save(*r, local, candidate, old, candidate);
      if (err == 0) done = CopyOutcome::Copied;
      else why = std::strerror(err);
    } else if (r->OFFLINE() == 0) {
      done = copy_media(*r, local, candidate, checked, &why);
    }
    if (done == CopyOutcome::Failed && r->OFFLINE() == 0) {
      // Without its copy the doubled name stays: the save cannot go on.
      MEDIA_FAULT((in_place ? "Rename Error at " + old : "Cannot copy this file " + old + " to " + candidate) + ": " +
                  why);
      return;
    }
    if (done != CopyOutcome::Copied) {
      // Offline since the load, or no media file where the path leads: the
      // record keeps its path.
      FEHLERSAMMELN("Rename Error at " + old);
      continue;
    }
    FEHLERSAMMELN("Double Filename: " + old);
    if (!in_place) STAMP_FILE(*r, candidate);
    r->PFAD = candidate;
    c->PFAD = candidate;
  }
}  // COPYDOUBLEFILES

// ---- the copy into the project

const std::vector<std::string>& FILES_NOT_COPIED() { return g_not_copied; }
void FORGET_FILES_NOT_COPIED() { g_not_copied.clear(); }

void COPY_ALL_FILES(const std::string& P, const std::string& T) {
  g_not_copied.clear();
  const std::string out = P + "/Audio Files/";

  // A record is doubled when a record of the same file name with an id not
  // above its own came before it or after it.
  std::unordered_map<std::string, std::vector<SAVEZEIGER>> by_name;
  for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) by_name[FILE_NAME_PART(f->PFAD)].push_back(f);
  auto doubled = [&](SAVEZEIGER r, const std::string& name) {
    for (SAVEZEIGER o : by_name[name])
      if (o != r && o->ID <= r->ID) return true;
    return false;
  };
  const Placeholder placeholder;
  // Whether the step takes the record: doubled and long names always, the
  // others when "Copy all" copies them.
  auto special = [&](SAVEZEIGER r) {
    const std::string name = FILE_NAME_PART(r->PFAD);
    return doubled(r, name) || (PT5_RENAME && name.size() > 31);
  };
  auto taken = [&](SAVEZEIGER r, bool is_special) {
    return is_special || !(!COPYALL || r->REFCOUNT == 0 || (CONVERT && r->BITS != PROJECT_BITRATE) ||
                           FOLDER_PART(r->PFAD) == out);
  };
  // Every file the step copies is still there as the load saw it, and the
  // drive holds them all, before any is copied.
  CheckedFiles checked;
  {
    std::vector<SAVEZEIGER> copies;
    for (SAVEZEIGER r = ANF_SAVE_ZEIGER; r != nullptr; r = r->NEXT) {
      const bool is_special = special(r);
      const std::string local = LOCAL_PATH(r->PFAD);
      const bool in_place = PT5_RENAME && FILE_NAME_PART(r->PFAD).size() >= 32 && FOLDER_PART(local) == out;
      if (taken(r, is_special) && !placeholder.is(*r) && r->OFFLINE() == 0 && r->TYP != "VIDEO" && MEDIA_FILE(*r) &&
          !in_place)
        copies.push_back(r);
    }
    if (!copies_fit(copies, P, "Cannot copy this file ", "Not enouth HD space on the current drive " + FOLDER_PART(P),
                    checked))
      return;
  }
  PREPARE_TARGET_FOLDERS(P, T, true);
  const bool pt5_target = media::UPPER(extension_of(ZIELDATEINAME)) == ".PT5";
  const int32_t divisor = (PT5_RENAME && !COPYALL) ? TORENAME : SAVEDAUDIODATEIEN;
  int32_t done = 0, begun = 0;
  for (SAVEZEIGER r = ANF_SAVE_ZEIGER; r != nullptr; r = r->NEXT) {
    const std::string old = r->PFAD;
    const std::string name = FILE_NAME_PART(old);
    const bool is_special = special(r);
    if (!taken(r, is_special)) continue;
    // The placeholder is the program's own file: the list names it where
    // it is, and the marker regions and offline media on it stay known.
    if (placeholder.is(*r)) continue;
    if (!is_special) {
      if (r->OFFLINE() != 0) {
        // A sound file that is not there stays referenced where the list
        // names it.
        if (r->TYP != "VIDEO") not_copied("Offline, not copied: ", old);
        continue;
      }
    } else if (r->OFFLINE() != 0) {
      // Nothing to copy; the later files are still copied.
      not_copied("Cannot copy this file ", old);
      continue;
    }
    std::string clean = name;
    ENTFERNE_ZEICHEN(clean, '"');
    std::string target = out + clean;
    FINDEDATEINAMEN(target, extension_of(clean));
    if (DOUBLEFILES > 0 && pt5_target && FILE_NAME_PART(target) == name) {
      target = out + stem_of(clean) + "#1" + extension_of(clean);
      FINDEDATEINAMEN(target, extension_of(clean));
    }
    if (SAVEDAUDIODATEIEN != 0)
      ui().status(0, std::to_string(done * 100 / SAVEDAUDIODATEIEN) + "% ...copy file " + old);
    ++begun;
    if (divisor != 0) ui().progress(begun * 100 / divisor);
    PUMP();
    if (BreakFlag) return;
    if (r->TYP == "VIDEO") continue;
    if (!MEDIA_FILE(*r)) {
      // Passed over with its path; the other files are still copied.
      not_copied("Not a media file, not copied: ", old);
      continue;
    }

    const std::string local = LOCAL_PATH(old);
    if (PT5_RENAME && name.size() >= 32 && FOLDER_PART(target) == FOLDER_PART(local)) {
      if (const int err = rename_for_save(*r, local, target, old, EXCHANGE_PATH(target)); err != 0) {
        // The save cannot go on without the file's short name.
        MEDIA_FAULT("Cannot copy this file " + old + ": " + std::strerror(err));
        return;
      }
    } else if (target != local) {
      std::string why;
      const CopyOutcome copied = copy_media(*r, local, target, checked, &why);
      if (copied == CopyOutcome::NotCopyable) {
        // What the path leads to is no media file (a folder, a device, a
        // FIFO, another kind of file): it stays referenced where it is,
        // and the other files are still copied.
        not_copied("Not a media file, not copied: ", old);
        continue;
      }
      if (copied != CopyOutcome::Copied) {
        // The save cannot go on without the copy.
        MEDIA_FAULT("Cannot copy this file " + old + ": " + why);
        return;
      }
      FEHLERSAMMELN("Checked! File copied: " + target);
      STAMP_FILE(*r, target);
    }
    r->PFAD = EXCHANGE_PATH(target);
    VOLUME_OF(r);
    ++done;
  }
}  // COPY_ALL_FILES

// ---- renaming

namespace {

// The longest head of a name of at most max bytes that ends on a whole
// UTF-8 character.
std::string cut_utf8(const std::string& s, std::size_t max) {
  if (s.size() <= max) return s;
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// The folder the renamed files of this save go into: the session's
// "Audio Files" beside the session file. It is made when a file is about
// to go into it.
std::string rename_folder() { return FOLDER_PART(ZIELDATEINAME) + "Audio Files/"; }

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file name a rename gives for the wanted name: cut to what a file
// name holds, "" for a name no file may have.
std::string fitted_name(const std::string& wanted) {
  const std::string ext = extension_of(wanted);
  const std::string name = cut_utf8(stem_of(wanted), 255 - std::min<std::size_t>(ext.size(), 255)) + ext;
  const std::string stem = stem_of(name);
  if (stem.empty() || stem == "." || stem == ".." || name == "." || name == "..") return {};
  return name;
}

// Whether the record's file lies in the folder of the renamed files (it
// is renamed there, not copied).
bool inside_rename_folder(const saveliste& r) { return FOLDER_PART(LOCAL_PATH(r.PFAD)) == rename_folder(); }

// Renames the record's file to the wanted name (a file name with its
// extension): in place inside the session's folder, as a copy under the
// new name from anywhere else. A name equal to the old one is no rename.
// False when the file system failed it (a fault of the save).
bool rename_sub(SAVEZEIGER r, const std::string& wanted, const CheckedFiles& checked) {
  const std::string old = r->PFAD;
  const std::string new_name = fitted_name(wanted);
  if (new_name.empty()) {
    FEHLERSAMMELN("Rename Error at " + old);
    return true;
  }
  if (new_name == FILE_NAME_PART(old)) return true;
  const std::string local = LOCAL_PATH(old);
  const std::string folder = rename_folder();
  const bool inside = inside_rename_folder(*r);
  if (!inside && !MEDIA_FILE(*r)) {
    FEHLERSAMMELN("Not a media file, not copied: " + old);
    return true;
  }
  // The folder is there before a free name is looked for in it.
  const bool was_there = is_folder(folder);
  if (!inside) MAKE_SAVE_FOLDER(folder);
  std::string target = folder + new_name;
  FINDEDATEINAMEN(target, extension_of(new_name));
  STATUS("rename file: " + FILE_NAME_PART(old));
  std::string why;
  CopyOutcome done = CopyOutcome::Failed;
  if (inside) {
    const int err = rename_for_save(*r, local, target, old, EXCHANGE_PATH(target));
    if (err == 0) done = CopyOutcome::Copied;
    else why = std::strerror(err);
  } else {
    done = copy_media(*r, local, target, checked, &why);
    if (done == CopyOutcome::Copied) STAMP_FILE(*r, target);
  }
  if (done != CopyOutcome::Copied) {
    // A folder made for this file alone goes again: a failed rename
    // leaves nothing behind.
    if (!was_there) ::rmdir(folder.c_str());
    if (done == CopyOutcome::NotCopyable) {
      // No media file where the path leads: it keeps its name.
      FEHLERSAMMELN("Rename Error at " + old);
      return true;
    }
    // A rename in place that failed is a rename error; a copy under the
    // new name that failed is told as the copy it is.
    MEDIA_FAULT((inside ? "Rename Error at " : "Cannot copy this file ") + old + ": " + why);
    return false;
  }
  r->PFAD = EXCHANGE_PATH(target);
  VOLUME_OF(r);
  return true;
}

// The first clip of the selected tracks that plays the record.
EVENTZEIGER first_clip_of(SAVEZEIGER r) {
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (t->SELECTED == 0) continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
      if (c->DATEIID == r->ID) return c;
  }
  return nullptr;
}

// The "#" and number the split gave a channel file before its extension
// ("MUS_ST#2" gives "#2"), for a record of a split's chain of channel
// records (linked through PARTNERID); "" for any other file.
std::string channel_suffix(SAVEZEIGER r, const std::string& stem,
                           const std::unordered_set<int64_t>& partners) {
  if (r->extra().PARTNERID == 0 && partners.count(r->ID) == 0) return {};
  const std::size_t hash = stem.rfind('#');
  if (hash == std::string::npos || hash + 1 == stem.size()) return {};
  for (std::size_t i = hash + 1; i < stem.size(); ++i)
    if (stem[i] < '0' || stem[i] > '9') return {};
  return stem.substr(hash);
}

// The new file name of the naming option for the record ("" for none).
std::string umnennen_name(SAVEZEIGER r, const std::unordered_set<int64_t>& partners) {
  NEUER_NAME = ui().new_file_name_text();
  const EVENTZEIGER c = first_clip_of(r);
  if (c == nullptr) return {};
  const std::string name = FILE_NAME_PART(r->PFAD);
  const std::string ext = extension_of(name);
  // A clip named after its file brings the extension along: the new name
  // has it once, at its end.
  std::string clip = CLEAN_CLIP_NAME(c->NAME);
  if (!ext.empty() && clip.size() > ext.size() && ENDS_WITH_NOCASE(clip, ext)) clip.resize(clip.size() - ext.size());
  // A split's channel file keeps its channel number before the extension.
  const std::string channel = channel_suffix(r, stem_of(name), partners);
  const std::string stem = stem_of(name).substr(0, stem_of(name).size() - channel.size());
  switch (FILES_UMNENNEN_ART) {
    case 1: return clip + channel + ext;
    case 2: return clip + "_" + stem + channel + ext;
    case 3: return stem + "_" + clip + channel + ext;
    case 4: return NEUER_NAME + "_" + std::to_string(r->ID) + channel + ext;
    default: return {};  // mode 0 keeps the name
  }
}

// The new file name of the extension option for a file name ("" for none).
std::string ext_name(const std::string& name) {
  const std::string up = media::UPPER(extension_of(name));
  if (EXT_CHANGE == 1 && up == ".WAV") return stem_of(name) + ".bwf";
  if (EXT_CHANGE == 2 && up == ".BWF") return stem_of(name) + ".wav";
  return {};
}

bool renames_by_name(const saveliste& r) {
  return FILES_UMNENNEN || (PT5_RENAME && FILE_NAME_PART(r.PFAD).size() > 31);
}

// Whether renaming the record copies its file (from outside the session's
// folder, under a new name).
bool rename_copies(SAVEZEIGER r, const std::unordered_set<int64_t>& partners) {
  if (inside_rename_folder(*r) || !MEDIA_FILE(*r)) return false;
  std::string name = FILE_NAME_PART(r->PFAD);
  bool renamed = false;
  if (renames_by_name(*r)) {
    const std::string n = fitted_name(umnennen_name(r, partners));
    if (!n.empty() && n != name) {
      renamed = true;
      name = n;
    }
  }
  if (EXT_CHANGE != 0 && !fitted_name(ext_name(name)).empty()) renamed = true;
  return renamed;
}

}  // namespace

void RENAME_FILES() {
  // The further channels of split files: the ids the chains point to.
  std::unordered_set<int64_t> partners;
  for (SAVEZEIGER r = ANF_SAVE_ZEIGER; r != nullptr; r = r->NEXT)
    if (r->has_extra() && r->extra().PARTNERID != 0) partners.insert(r->extra().PARTNERID);
  // The placeholder keeps its name: the marker regions and offline media
  // on it stay known as such.
  const Placeholder placeholder;
  // Every file a rename copies is still there as the load saw it, and the
  // drive holds the copies, before any file is renamed.
  std::vector<SAVEZEIGER> copies;
  for (SAVEZEIGER r = ANF_SAVE_ZEIGER; r != nullptr; r = r->NEXT)
    if (r->OFFLINE() == 0 && !placeholder.is(*r) && rename_copies(r, partners)) copies.push_back(r);
  CheckedFiles checked;
  const bool fit = copies_fit(copies, FOLDER_PART(ZIELDATEINAME), "Cannot copy this file ",
                              "Not enouth HD space on the current drive " + FOLDER_PART(ZIELDATEINAME), checked);
  for (SAVEZEIGER r = ANF_SAVE_ZEIGER; fit && r != nullptr; r = r->NEXT) {
    if (r->OFFLINE() != 0 || placeholder.is(*r)) continue;
    if (renames_by_name(*r)) {
      const std::string n = umnennen_name(r, partners);
      if (!n.empty() && !rename_sub(r, n, checked)) break;
    }
    if (EXT_CHANGE != 0) {
      const std::string n = ext_name(FILE_NAME_PART(r->PFAD));
      if (!n.empty() && !rename_sub(r, n, checked)) break;
    }
  }
  ui().refill_lists();
}  // RENAME_FILES

}  // namespace audio
