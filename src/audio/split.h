// Splitting multichannel WAV files into mono broadcast-wave files: one file
// (SPLITAUDIO_WAV, declared with the steps in audio_steps.h) and the save
// step over the save list (SPLIT_STEREO_FILES), with the preparation of
// the target folders that every save step of the audio files shares.
//
// The source is read block by block and never held whole; the channel
// files are written under hidden temporary names and take their final
// names only when all of them are complete, never replacing a file.
//
// Globals written: NAMENARRAY, ZIELDATEINAME, SAVEDAUDIODATEIEN,
// ANF_SAVE_ZEIGER (records changed and appended), the message list, the
// status bar and the progress bar. Read: STEREOFILESPACE, BreakFlag,
// SAMPLERATE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/audio_steps.h"

namespace audio {

// Makes the folders P/ and P/Audio Files/ (a folder that exists counts as
// made) and sets ZIELDATEINAME to P + "/" + the file name of T. With
// report, a folder that can be neither made nor found collects "Cannot
// create the directory " + its name.
void PREPARE_TARGET_FOLDERS(const std::string& P, const std::string& T, bool report);

// The bytes the split of the record's file writes, its channel files
// whole (headers, bext and iXML included), counted without writing; 0
// with the reason when it would write none (broken when the file is gone
// or shorter than when the session was loaded).
StepResult SPLIT_BYTES(const model::audioliste& rec, uint64_t& bytes);

// Whether the split divides a multichannel file of the save (format and
// offline as its record holds them): an online WAV file. It leaves any
// other whole (an AIFF or MXF file, a file that is not there), named, and
// the writers play it on all its channels.
inline bool SPLIT_TAKES(uint8_t format, bool offline) { return format == 1 && !offline; }

// What became of the split of the file at path: true when its channel
// files were made. A file the split takes (takes: SPLIT_TAKES) and cannot
// divide leaves the save unable to be written as asked: a fault that ends
// it (STEP_FAULT: "Cannot split stereo file " + path, why and, for a file
// refused for what it holds, the way on), as is a file of any kind gone
// or changed since the load. One it does not take is named in the
// message list and stays whole.
bool SPLIT_MADE(StepResult r, const std::string& path, bool takes);

// The bytes of source data read and split at a time (rounded up to whole
// frames). The block and the channels' blocks together stay within a
// processor's own cache, where blocks of megabytes went out to memory and
// back between the read, the de-interleaving and the writes; eight
// channels still hand at least 64 KiB each to the system at a time.
inline constexpr std::size_t kSplitBlock = 512u << 10;

}  // namespace audio
