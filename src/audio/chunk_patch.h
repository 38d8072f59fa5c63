// In-place patching of WAV files: the first track name into the
// OriginatorReference of the bext chunk, and the UMID chunk (with the REGN
// chunks before it) disabled by overwriting its id. The length of a file
// and every other byte stay as they were; only bytes that lie inside the
// chunk they belong to are written.
//
// Globals written: the message list (FEHLERSAMMELN), status panel 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/media_files.h"
#include "model/type_deklaration.h"

namespace audio {

// A file opened for reading and writing in place.
class PatchFile : public model::MediaSource {
 public:
  // Writes n bytes at offset; false when not all were written.
  virtual bool write_at(uint64_t offset, const void* data, std::size_t n) = 0;
};

// A patch file over bytes in memory (tests, fuzz targets).
class MemoryPatchFile : public PatchFile {
 public:
  explicit MemoryPatchFile(std::string bytes) : bytes_(std::move(bytes)) {}
  uint64_t size() const override { return bytes_.size(); }
  int64_t read_at(uint64_t offset, void* buf, std::size_t n) override;
  bool write_at(uint64_t offset, const void* data, std::size_t n) override;
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The name SET_TRACKNAMEINREF writes: before the first "~" when the text
// ends with "~", else the whole text.
std::string FIRST_TRACKNAME(const std::string& tracknames);

// Writes name (blank-filled, cut to 32 bytes) into the OriginatorReference
// of the bext chunk of a RIFF/WAVE file. False, and nothing written, when
// the file is no RIFF/WAVE, has no bext chunk or one too short for the
// field, or the write fails.
bool PATCH_ORIGINATOR_REFERENCE(PatchFile& file, const std::string& name);

// Overwrites the id of the first UMID chunk with "xxxx" and those of the
// REGN chunks before it (all of them without a UMID chunk) with "yyyy",
// collecting "chunk umid removed in " / "chunk regn removed in " + path;
// the walk ends after the chunk whose upper-cased id is stop_id. True for a
// file that is no RIFF/WAVE (nothing to do); false when a write fails.
bool REMOVE_CHUNK_IDS(PatchFile& file, const std::string& stop_id, const std::string& path);

// The record's file: its first track name into the bext chunk. False when
// the file cannot be opened for writing or the field cannot be written.
bool SET_TRACKNAMEINREF(model::AUDIOZEIGER file);

// REMOVEUMIDCHUNK's work on one file: opens the record's file read-write
// and disables its chunks up to stop_id. False when it cannot be opened or
// a write fails.
bool REMOVECHUNK(model::AUDIOZEIGER file, const std::string& stop_id);

}  // namespace audio
