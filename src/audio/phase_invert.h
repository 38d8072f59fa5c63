// Phase inversion: every clip whose phase-invert flag is set gets a copy
// of its file with every sample negated ("_Inv"), and plays that copy
// (CLIPSPHASEINVERTING, declared with the steps in audio_steps.h).
//
// The copy keeps the source's chunks in their order (fmt, bext and iXML
// included) but leaves out the UMID: the copy is another recording. The
// data is read, negated and written block by block; the copy is written
// under a hidden temporary name and takes its name only when complete.
//
// Globals written: the clips of the selected tracks (DATEIID, PFAD, NAME,
// PHASEINVERT), ANFANG_DATEI_ZEIGER (the copies registered),
// SAVEDAUDIODATEIEN, the message list, the status bar and the progress
// bar. Read: PHASENINVERTED, OFFSET, SAMPLERATE.
#pragma once

#include <cstddef>
#include <string>

#include "audio/audio_steps.h"
#include "audio/wav_layout.h"

namespace audio {

// How the samples of a file are negated; Unknown is refused.
enum class SampleKind { Unsigned8, Signed16, Signed24, Signed32, Float32, Float64, Unknown };

// The kind of the samples the fmt of a walk describes: integer PCM of one
// to four bytes a sample, or float of four or eight (for the extensible
// form by its sub-format).
SampleKind SAMPLE_KIND(const WavWalk& w);

// Negates the samples of a block in place (bytes a multiple of the sample
// width; a rest is left as it is). A signed sample v becomes -v, the most
// negative value the largest; an unsigned 8-bit sample u becomes 256 - u
// (0 becomes 255); a float flips its sign bit.
void INVERT_SAMPLES(char* p, std::size_t bytes, SampleKind kind);

// Writes the negated copy of source into the folder name names (its path
// comes back in name): the source's file name with "_Inv" before the
// extension, made free. One file when the copy is complete, else why it is
// not; nothing is left behind then. With loaded given (the session's
// record of source), the file is taken only as the load measured it, when
// it is opened (before its form) and once it is read. Broken when the file
// system is why (the file gone or changed since the load, a read or a
// write that failed, no room); failed for a file of a form that cannot be
// inverted.
StepResult INVERTIEREPHASE(const std::string& source, std::string& name,
                           const model::audioliste* loaded = nullptr);

}  // namespace audio
