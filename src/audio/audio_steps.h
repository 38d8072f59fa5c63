// The audio file steps that a save runs before its session file is
// written (consolidation, phase inversion, the short-name report, splitting,
// copying, bit-depth conversion, renaming), and the file routines they and
// other commands share. The command frame calls the steps in its audio
// preparation in a fixed order and under fixed conditions; each reports its
// problems through FEHLERSAMMELN and raises nothing (a requested cancel
// leaves as Cancelled).
//
// P is the project folder of the save (WORT), T the target chosen in the
// save dialog. The frame itself creates P and P/"Audio Files" and points
// ZIELDATEINAME into P whenever one of the steps that write media is
// selected, so the steps find their folders made.
//
// Every caller reaches the steps through the table STEPS(), never by their
// names, so that a test can put a recording table in its place (the steps
// call each other through it too).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/type_deklaration.h"

namespace audio {

// What a step did with one file: the files it wrote, or why it wrote none.
// The caller puts the reason into its own message (told()), so that the
// user reads why, not only that, a file was not made. A failure the file
// system caused (the file gone or shorter than when the session was
// loaded, a read or a write that failed, no room on the drive) is broken:
// a save cannot go on without the file (model::MEDIA_FAULT); one of what
// the file holds (no WAV file, no samples) leaves the file as it is.
struct StepResult {
  uint8_t files = 0;   // files written (a split: one per channel)
  std::string reason;  // empty when the step succeeded
  bool broken = false;

  static StepResult done(uint8_t files) { return {files, std::string(), false}; }
  static StepResult failed(std::string why) {
    return {0, why.empty() ? std::string("failed") : std::move(why), false};
  }
  static StepResult broke(std::string why) {
    StepResult r = failed(std::move(why));
    r.broken = true;
    return r;
  }
  bool ok() const { return reason.empty(); }
  // text, and after a failure ": " and the reason.
  std::string told(const std::string& text) const { return ok() ? text : text + ": " + reason; }
};

// ---- the steps (the program's own bodies; callers use STEPS())

void XML_CLIPSCONSOLIDATE(const std::string& P, const std::string& T);
void CLIPSPHASEINVERTING(const std::string& P, const std::string& T);
// Recounts the name and format counters over the selected tracks and the
// save list and returns the warning paragraphs (empty: nothing to warn of).
// MXF_FILE and ALLEEVENTS get the list's MXF files and events added once:
// a check of the same list leaves them as they were.
void CHECKPT5SHORTNAMES(std::string& report);
void SPLIT_STEREO_FILES(const std::string& P, const std::string& T);
void COPY_ALL_FILES(const std::string& P, const std::string& T);
// The used sound files that the last COPY_ALL_FILES left where they are and
// that the output refers to there (offline, no media file, or a path that
// leads to no regular media file), each once, in the order of the list.
const std::vector<std::string>& FILES_NOT_COPIED();
void FORGET_FILES_NOT_COPIED();
// Gives the second and later files of a doubled file name a numbered copy
// in P/Audio Files (the PTX save, before COPY_ALL_FILES).
void COPYDOUBLEFILES(const std::string& P, const std::string& T);
void CONVERTFILES(const std::string& P, const std::string& T);
void RENAME_FILES();
// Splits the multichannel WAV file of the record into one mono file per
// channel, named from base (see split.h); the number of files written, or
// why none was.
StepResult SPLITAUDIO_WAV(model::AUDIOZEIGER file, const std::string& base);
// Disables the UMID chunk (and the REGN chunks before it) of every online
// audio file from first on along NEXT (see chunk_patch.h).
bool REMOVEUMIDCHUNK(model::AUDIOZEIGER first);
// Writes a copy of the record's file at the given depth (16 or 24) to name,
// which comes back as the path actually written; true when the copy is
// complete. Also used by the fade consolidation.
bool CONVERTFILE(model::AUDIOZEIGER file, std::string& name, int32_t bits);
// Converts the record's MXF file into a broadcast-wave file at name (which
// comes back as the path used); true when the converter succeeded.
bool CONVERTMXFFILE(model::AUDIOZEIGER file, std::string& name);
// Turns every used MXF file into a broadcast-wave file and relinks the
// records and clips to it.
void CONVERTMXFFILES(const std::string& P, const std::string& T);
// Interleaves the mono channel files of split multichannel clips into one
// file per clip (the Nuendo XML save).
void COMBINEMULTITRACKS(const std::string& P, const std::string& T);

// ---- the table

struct AudioSteps {
  std::function<void(const std::string& P, const std::string& T)> XML_CLIPSCONSOLIDATE;
  std::function<void(const std::string& P, const std::string& T)> CLIPSPHASEINVERTING;
  std::function<void(std::string& report)> CHECKPT5SHORTNAMES;
  std::function<void(const std::string& P, const std::string& T)> SPLIT_STEREO_FILES;
  std::function<void(const std::string& P, const std::string& T)> COPY_ALL_FILES;
  std::function<void(const std::string& P, const std::string& T)> CONVERTFILES;
  std::function<void()> RENAME_FILES;
  std::function<StepResult(model::AUDIOZEIGER file, const std::string& base)> SPLITAUDIO_WAV;
  std::function<bool(model::AUDIOZEIGER first)> REMOVEUMIDCHUNK;
  std::function<void(const std::string& P, const std::string& T)> COPYDOUBLEFILES;
  std::function<bool(model::AUDIOZEIGER file, std::string& name, int32_t bits)> CONVERTFILE;
  std::function<bool(model::AUDIOZEIGER file, std::string& name)> CONVERTMXFFILE;
  std::function<void(const std::string& P, const std::string& T)> CONVERTMXFFILES;
  std::function<void(const std::string& P, const std::string& T)> COMBINEMULTITRACKS;
};

// The program's own steps.
const AudioSteps& PROGRAM_STEPS();

// The installed table (the program's own when none is installed).
const AudioSteps& STEPS();
// Installs a table; nullptr installs the program's own again. The caller
// keeps ownership.
void set_steps(const AudioSteps* steps);

}  // namespace audio
