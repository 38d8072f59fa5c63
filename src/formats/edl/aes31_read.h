// The AES31 audio decision list (".adl") reader: the Open > AES31 and
// Import > AES31 commands and the reading of header, track list, source
// index, event list (fades, gain, names), marker list and volume, pan and
// mute automation into the session model.
#pragma once

#include <string>

#include "formats/frame/command_frame.h"
#include "model/byte_source.h"

namespace edl {

// Open > AES31. A non-empty drop_file is a file dropped on the main window.
frame::Outcome LOAD_AES31(const std::string& drop_file = "");

// Import > AES31. A non-empty file is imported without the open dialog.
frame::Outcome IMPORT_AES31(const std::string& file = "");

// The reading alone, over the bytes of an ADL, into the session as it is
// (a load expects the reset session; an import expects IMPORT and the
// PREIMPORT counters set). Returns false after a header error it has
// reported. The commands, the session dump and the fuzz target use it.
bool READ_AES31(model::ByteSource& source, bool import);

// The frame-rate indicator of the AES31 timecode form ("=", ".", "|", "*"
// for 24, 25, 30, 75 frames per second); 0 for any other rate.
char AES31_FRAMERATE_INDICATOR(int32_t framerate);
// The sample-rate indicator (fifteen rates from 31968 to 96096 Hz); 0 for
// any other rate.
char AES31_SAMPLERATE_INDICATOR(int32_t samplerate);
// Whether a header's sample rate is one the reader accepts (the twelve
// session rates from 44056 to 96096 Hz).
bool AES31_READABLE_SAMPLERATE(int32_t samplerate);

// The save check of the AES31 form: the session's rates must have
// indicators. Shows "force Samplerate.\r\n" or "force framerate.\r\n" and
// returns false otherwise; the session's rates are left as they are.
bool AES31_RATES_WRITABLE();

// The creator key's value in the lists this program writes; the reader
// knows its own lists by it.
inline constexpr const char* AES31_CREATOR = "Quarvelintor";

}  // namespace edl
