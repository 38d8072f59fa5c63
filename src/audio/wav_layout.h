// The byte layout of the WAV/BWF files the audio steps write, and the walk
// over a source WAV file whose chunks they carry over or patch. Every new
// file is a RIFF/WAVE file (never RF64 or AIFF): a 36-byte header with a
// plain 16-byte fmt, then the chunks in the source's order; a chunk of odd
// size is followed by one zero byte.
//
// Reads the audioliste fields of the record it is given and SAMPLERATE;
// touches no other globals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/chunk_walk.h"
#include "model/type_deklaration.h"

namespace model {
class MediaSource;
}

namespace audio {

// ---- bytes

void PUT16(std::string& out, uint16_t v);
void PUT32(std::string& out, uint32_t v);
uint16_t GET16(std::string_view b, std::size_t at);
uint32_t GET32(std::string_view b, std::size_t at);
uint64_t GET64(std::string_view b, std::size_t at);

// The values of a plain fmt chunk.
struct FmtValues {
  uint16_t tag = 1;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint32_t byte_rate = 0;
  uint16_t align = 0;
  uint16_t bits = 0;
};

// "RIFF", the RIFF size, "WAVE" and the fmt chunk: 36 bytes.
std::string FILE_HEADER(const FmtValues& fmt, uint32_t riff_size = 0);
// An id and a size field.
std::string CHUNK_HEADER(std::string_view id, uint32_t size);

// ---- broadcast-wave and iXML of the files written

// The name of channel k (1-based) of a TRACKNAMES text ("Boom~Lav1~"):
// the text between the (k-1)-th and the k-th "~", empty once no further
// "~" follows.
std::string CHANNEL_NAME(const std::string& tracknames, int k);

// The 256-byte description of channel k: the SPEED, UBITS, SCENE, TAKE,
// TAPE, TAG, TRK<k> and NOTE lines, each ending in CR LF, cut after 256
// bytes or filled up with zero bytes.
std::string DESCRIPTION_FIELD(const model::audioliste& rec, int k, const std::string& name);

// The bext chunk written for channel k (header, payload, pad): the
// description above, the source's originator, the channel's name in the
// originator reference (blank-filled to 32 bytes), from byte 320 on the
// source's bytes (time reference, UMID, coding history). Its size is the
// source's size rounded up to even; a source payload shorter than 320
// bytes gives the full 602 bytes, zero-filled past what the source has.
std::string GENERATED_BEXT(const model::audioliste& rec, int k, const std::string& name,
                           std::string_view source_payload);
// The bytes of that chunk (header included) for a source payload of
// source_size bytes, without making it.
uint64_t GENERATED_BEXT_SIZE(uint64_t source_size);

// "&", "<" and ">" as entities, for values inside the iXML document.
std::string XML_TEXT(std::string_view s);

// The iXML document of one written file: the record's metadata, the file
// rate's time stamp, and one track with the given index and name.
std::string IXML_DOCUMENT(const model::audioliste& rec, uint64_t stamp, int channel_index,
                          const std::string& name);
// The iXML chunk of a document: the size is the text's length rounded up
// to even and counts the zero byte after an odd text.
std::string IXML_CHUNK(const std::string& text);

// The record's time stamp at the file's own rate (the record holds it at
// the session rate).
uint64_t FILE_RATE_STAMP(const model::audioliste& rec);

// The time stamp of a written file's iXML: the time reference of the
// source's bext payload (at the file's rate), else the record's stamp
// brought back to the file's rate.
uint64_t IXML_STAMP(const model::audioliste& rec, std::string_view bext_payload);

// ---- the walk over a source

enum class WavForm { Riff, Rf64, Other };

// A source WAV file, walked: its form, its chunks from offset 12 in order
// (RF64 data sizes from the ds64 chunk), and the fmt values of the first
// fmt chunk.
struct WavWalk {
  WavForm form = WavForm::Other;
  std::vector<model::media::Chunk> chunks;
  bool has_fmt = false;
  std::size_t fmt_index = 0;
  FmtValues fmt;
  // The sample format of the fmt: its own tag, for the extensible form the
  // tag that begins its sub-format (0 when that is missing).
  uint16_t sample_tag = 0;
};

// The form of the first 12 bytes ("RIFFWAVE", "RF64WAVE" as they stand).
WavForm WAV_FORM(std::string_view first12);

// Walks the source. False when the file is neither RIFF nor RF64 WAVE.
bool WALK_WAV(model::MediaSource& src, WavWalk& out);

// Whether an upper-cased chunk id equals the given upper-case id.
bool IS_CHUNK(const model::media::Chunk& ch, std::string_view upper_id);

}  // namespace audio
