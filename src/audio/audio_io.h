// What the steps that stream samples into a new file share: a source file
// opened by its exchange path for positioned reads (its descriptor also
// serves copy_file_range), and the naming of a finished new file that
// never replaces one. Reads OFFSET and SAMPLERATE for the timecode of
// messages; touches no other globals.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_steps.h"
#include "model/media_files.h"
#include "model/type_deklaration.h"

namespace model {
class SaveTarget;
}

namespace audio {

// The largest file a step writes: every written file is a RIFF file whose
// sizes are 32-bit fields.
inline constexpr uint64_t kMaxRiffFile = 0xFFFFFFFFull;

// The bytes of samples read and written at a time.
inline constexpr std::size_t kStreamBlock = 8u << 20;

// A source file: the local path of an exchange path (LOCAL_PATH), opened
// for reading when it is a regular file.
class SourceFile : public model::MediaSource {
 public:
  SourceFile() = default;
  ~SourceFile() override;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // False when the file is missing, no regular file or cannot be opened
  // (error() says why).
  bool open(const std::string& exchange_path);
  int error() const { return error_; }
  uint64_t size() const override { return size_; }
  // Reads up to n bytes at offset, as many as the file has there; -1 on a
  // read failure.
  int64_t read_at(uint64_t offset, void* buf, std::size_t n) override;
  int close() override;
  int fd() const { return fd_; }
  model::FileStamp opened_as() const override { return opened_; }
  model::FileStamp stamp_now() const override;

 private:
  int fd_ = -1;
  int error_ = 0;
  uint64_t size_ = 0;
  model::FileStamp opened_;
};

// Gives a complete new file its name: name itself, or, while a file of a
// name exists, the next free name FINDEDATEINAMEN gives with name's
// extension. name comes back as the name given. False when the file could
// not be given a name (it is removed then).
bool PLACE_NEW_FILE(model::SaveTarget& t, std::string& name);

// Whether the volume of folder has bytes free: the one free-space test of
// the steps. A folder not made yet is asked through the folder above it;
// true when the free space cannot be told.
bool HAS_ROOM(const std::string& folder, uint64_t bytes);

// Whether the media reader recognised the record's file as audio media
// (WAV, AIFF or MXF) when it read its header. Only such files are copied,
// renamed by copy or converted: a list that names any other file (a text,
// a key, a system file, a file that only begins as a WAV file) must not
// make a save copy it into the project.
bool MEDIA_FILE(const model::saveliste& rec);

// Why a step cannot take the file of a record that the load found, as the
// file stands now ("" when it can). The file is not the one the load
// measured (another device or inode: another file is under its name), it
// is shorter or longer than then, or its bytes were written since (another
// time of the last write; a change of its entry alone, as permissions,
// links, attributes or its access time, is none). A record the load found
// offline is never changed; one the load measured without a stamp (a
// source that is no file on a drive) is changed only when it is shorter
// than FILESIZE. A change found while a save runs is noted for its end
// (NOTE_SOURCE_CHANGED), which tells the way on.
std::string SOURCE_CHANGED(const model::audioliste& rec, const model::FileStamp& now);
std::string SOURCE_CHANGED(const model::saveliste& rec, const model::FileStamp& now);
// The same of what the record's name leads to now (a file renamed over it
// since is another file, and a name that leads to none is a file
// missing): "" for a name that leads to the file, and for a record not
// measured on a drive.
std::string NAME_CHANGED(const model::audioliste& rec);
std::string NAME_CHANGED(const model::saveliste& rec);

// The one check of a step's source, made by every step that reads the
// file of a record the load found: when it has opened it (Opened: as it
// stood then, before any read of its form or samples) and once it has
// read it (Now: as it stands now, with what its name leads to), before
// what it made is given its name. Broken, with what changed, when the
// file is not the one the session loaded.
enum class SourceAt { Opened, Now };
StepResult AS_LOADED(const model::audioliste& rec, const model::MediaSource& src, SourceAt at);

// Opens the record's file (at path, where a step reads it under another
// name; the record's own path by default) and checks it (AS_LOADED at
// Opened) before the step looks at its form: broken when a file the load
// found is gone, cannot be opened or is not as the load measured it.
StepResult OPEN_AS_LOADED(const model::audioliste& rec, std::unique_ptr<model::MediaSource>& src);
StepResult OPEN_AS_LOADED(const model::audioliste& rec, SourceFile& src);
StepResult OPEN_AS_LOADED(const model::audioliste& rec, SourceFile& src, const std::string& path);

// The record stands for the file at local now (a file a step made, or its
// own file renamed): it is measured as the load measures a file, so that
// a later step takes it as it stands.
void STAMP_FILE(model::audioliste& rec, const std::string& local);
void STAMP_FILE(model::saveliste& rec, const std::string& local);

// Why bytes do not fit on the volume of folder ("" when they do): the
// bytes needed and those free, for the message of a step that gives up.
std::string NO_ROOM(const std::string& folder, uint64_t bytes);

// The ways on of the steps that refuse a file for what it holds (a
// compressed form, a header that describes no samples they can take): the
// option to turn off, or the file to make anew. The split and the
// conversion tell theirs in the box of the save the refusal fails, the
// consolidation and the combination, which leave such a clip as it is,
// in their message.
inline constexpr const char* SPLIT_WAY_ON =
    "To save, turn off \"split mulichannel files\" in the options dialog, or make the file a PCM WAV file and "
    "load the session again.";
inline constexpr const char* CONVERT_WAY_ON =
    "To save, turn off \"convert bit rate to project\" in the options dialog, or make the file a PCM WAV file of "
    "the project's bit rate and load the session again.";
inline constexpr const char* CONSOLIDATE_WAY_ON =
    "To save, make the file a PCM WAV file and load the session again, or shorten the fades that are as long as "
    "their clips or longer.";
inline constexpr const char* COMBINE_WAY_ON =
    "To save, turn off \"combine splitfiles\" in the options dialog, or make the files PCM WAV files and load "
    "the session again.";

// A file a step must take and cannot: a fault of the save, told as text,
// ": " and the reason; a refusal for what the file holds (not broken) also
// notes way_on (when given) for the save's box.
void STEP_FAULT(const StepResult& r, const std::string& text, const char* way_on);

// What a step counts before it writes any file: for each record the bytes
// it will write (bytes_of; a record it cannot take, broken or refused, is a
// fault of the save: STEP_FAULT with text and the record's path), then
// room for them all on the volume of folder (else one fault: room_text,
// ": ", the number of files, what and why). False after a fault: the step
// writes nothing.
bool FITS_BEFORE_ANY_FILE(const std::vector<model::SAVEZEIGER>& files,
                          const std::function<StepResult(const model::saveliste&, uint64_t&)>& bytes_of,
                          const std::string& folder, const std::string& text, const std::string& room_text,
                          const std::string& what, const char* way_on);

// text, and ": " and the system's words for err when err is not 0.
std::string WITH_ERROR(const std::string& text, int err);

// A timeline position (OFFSET added) as the timecode the step messages
// quote: without indicators, at SAMPLERATE.
std::string MESSAGE_TC(int64_t position);

// The extension of a path's file name, with its dot (empty when none).
std::string EXTENSION_OF(const std::string& path);

}  // namespace audio
