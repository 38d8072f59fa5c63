// The xls cue list reader: the Open > xls files command and the reading of
// the fixed 234-byte cue records (cue number, two timecode pairs) into one
// track of clips on one offline media entry, with one cycle marker per cue.
#pragma once

#include <string>

#include "formats/frame/command_frame.h"
#include "model/byte_source.h"

namespace edl {

// Open > xls files. A non-empty file is opened without the open dialog.
frame::Outcome LOAD_XLS(const std::string& file = "");

// The reading of the cue records over the file's bytes at the session's
// SAMPLERATE and FRAMERATE, into the reset session. The command, the
// session dump and the fuzz target use it.
void EDICUE_XLS_LESEN(model::ByteSource& source);

// Whether the source can be a cue list: no media file (RIFF, RF64, FORM),
// and where it holds a first cue record, what there is of that record's cue
// number and timecode fields is text up to each field's NUL, with a cue
// number. The source is put back to its start.
bool XLS_HEADER_OK(model::ByteSource& source);

}  // namespace edl
