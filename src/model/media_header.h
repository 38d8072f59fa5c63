// The media header reader: fills the header and metadata fields of one
// media-file record (format, channels, rate, bits, length, data offset,
// broadcast-wave and iXML metadata, UMID words, first cue label) from the
// file's header. WAV/RF64, AIFF/AIFC, QuickTime/MP4 (the sound stream through libavformat), MXF
// (through libavformat) and other files. Never changes the file.
//
// Globals written: WAV_FILE, BWF_FILE, AIF_FILE, BAF_FILE, MXF_FILE,
// OTHERFORMATS, DIFFERING_FS_FILES, CODE; read: SAMPLERATE, FRAMERATE,
// BreakFlag, DRIVE. Messages go to the message collector.
#pragma once

#include <cstdint>
#include <string>

#include "model/type_deklaration.h"

namespace model {

class Arena;

class MediaSource;

// What every header read writes of the session, as it is now, put back
// when it goes: the counts of file formats (WAV_FILE, BWF_FILE, AIF_FILE,
// BAF_FILE, MXF_FILE, OTHERFORMATS), the count of files at another rate
// than the session's (DIFFERING_FS_FILES) and the frame length a timecode
// read sets (FRAME_SAMPLES). The headers the metadata viewer, the audio
// splitter, the reconform window and a save's media steps read are of
// files that are not the loaded session's, and the Info page and the Save
// Log count the session's files only.
class FormatCountsKept {
 public:
  FormatCountsKept();
  ~FormatCountsKept();
  FormatCountsKept(const FormatCountsKept&) = delete;
  FormatCountsKept& operator=(const FormatCountsKept&) = delete;

 private:
  int32_t wav_, bwf_, aif_, baf_, mxf_, other_, differing_, frame_samples_;
};

// Reads the header of the file at path (exchange form; opened through the
// installed file layer) into rec. OFFLINE stays 1 when the file is missing,
// not a regular file or cannot be opened. A record of side_arena has its
// metadata made there.
void READ_FILE_PROPERTIES(const std::string& path, audioliste& rec, Arena* side_arena = nullptr);

// The same over an opened source (tests and fuzz targets): the frame from
// the size on, as if the file at path had been opened.
void READ_FILE_PROPERTIES_FROM(MediaSource& src, const std::string& path, audioliste& rec,
                               Arena* side_arena = nullptr);

// The audio parameters and metadata of a file libavformat reads (MXF): the
// first audio stream's rate, channels, bits and length, its "timecode" and
// "reel_name", the container's "comment_*" entries. timecode receives the
// timecode text found (the audio stream's, else the container's, else the
// picture's).
void READ_BWF_METADATA(const std::string& path, audioliste& rec, std::string& timecode);

// The same over an opened source.
void READ_BWF_METADATA_FROM(MediaSource& src, const std::string& path, audioliste& rec,
                            std::string& timecode);

// The audio streams of a file that libavformat reads (MXF) and their
// channels in all; false when the file cannot be opened or read.
bool COUNT_AUDIO_STREAMS(const std::string& exchange_path, int& streams, int& channels);

// A broadcast-wave time reference at the file's rate, converted to
// SAMPLERATE (rounded to the nearest sample, ties to even); unchanged while
// SAMPLERATE is 0 or equals the file's rate.
int64_t TIMESTAMP_TO_SESSION_RATE(uint64_t stamp, int32_t file_rate);

}  // namespace model
