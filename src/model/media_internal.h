// Shared pieces of the media header reader's branches (WAV, AIFF, MXF):
// bounded reads from the opened file, a chunk walker and the text helpers
// of the broadcast-wave description. Not for use outside the reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/byte_cursor.h"
#include "model/chunk_walk.h"
#include "model/type_deklaration.h"

namespace model {

namespace media {

// What a media header may say: a rate of 1 Hz to 10 MHz and 1 to 65,535
// channels. Anything else, or 0 bits of plain samples (a compressed form
// gives none by its nature), makes the file's header bad: the branch
// reports it and the file is no media file (BAD_HEADER), with rate,
// channels, bits and length at 0, so no record carries a wrapped value and
// no step copies or converts it. A channel count above what the record
// holds (255) is kept at 255 and told ("More than 255 channels (n) in "
// + path).
inline bool HEADER_VALUES_OK(uint64_t rate, uint64_t channels) {
  return rate >= 1 && rate <= 10000000 && channels >= 1 && channels <= 65535;
}
uint8_t CHANNELS_OF(uint64_t channels, const std::string& path);
void BAD_HEADER(audioliste& rec, const std::string& path, uint64_t rate, uint64_t channels, uint64_t bits);

std::string LOWER(std::string s);

// The lower-case extension of a path, with its dot ("" without one).
std::string EXTENSION(const std::string& path);

// Key and value of one description line: the key runs from the second
// character to before the first "=", in upper case ("" for a key of no
// characters); the value, a view of the line, is what follows the first
// "=", or the whole line without one.
void DESCRIPTION_KEY(std::string_view line, std::string& key, std::string_view& value);

// A file that is no media file (neither WAV, AIFF nor MXF, or a file that
// only begins as one): an other file, counted in OTHERFORMATS, of format 9
// and without a size the steps would hold it to. why, when given, goes to
// the messages (it names the file).
void NO_MEDIA(audioliste& rec, const std::string& why = std::string());

// The name cleaning of the originator fields.
void CLEAN_ORIGINATOR(std::string& s);

}  // namespace media

// The branches, called by the frame with the file open.
void READ_WAV_BRANCH(media::HeaderIo& io, const std::string& path, audioliste& rec, bool rf64);
void READ_AIFF_BRANCH(media::HeaderIo& io, const std::string& path, audioliste& rec);
void READ_MXF_BRANCH(media::HeaderIo& io, const std::string& path, audioliste& rec);
// A QuickTime/MP4 file (first atom "ftyp"): the first sound stream's rate,
// channels, bits and length, read through libavformat; the format code
// stays 0. Without a sound stream (or the library) only the size is known.
void READ_QUICKTIME_SOUND(media::HeaderIo& io, const std::string& path, audioliste& rec);

}  // namespace model
