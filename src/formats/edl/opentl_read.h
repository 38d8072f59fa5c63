// The OpenTL project reader: the Open > OpenTL and Import > OpenTL
// commands, the project file (".tl": project name, rate codes, track list,
// markers) and then one track file per track (events and volume points).
#pragma once

#include <cstdint>
#include <string>

#include "formats/frame/command_frame.h"
#include "formats/frame/time_limits.h"
#include "model/byte_source.h"
#include "model/type_deklaration.h"

namespace edl {

// Open > OpenTL. A non-empty drop_file is a file dropped on the main window.
frame::Outcome LOAD_OPENTL(const std::string& drop_file = "");

// Import > OpenTL. A non-empty file is imported without the open dialog.
frame::Outcome IMPORT_OPENTL(const std::string& file = "");

// The reading of a project file over its bytes into the session as it is
// (a load expects the reset session; an import expects IMPORT and the
// PREIMPORT counters set), followed by the track files it names. Returns
// false after a rate error it has reported. The commands, the session dump
// and the fuzz targets use it. Without track_files only the project file
// is read.
bool READ_OPENTL(model::ByteSource& source, bool import, bool track_files = true);

// Whether the source begins, after blanks and line ends, with an OpenTL
// item or block (KEY( or KEY {). The source is put back to its start.
bool OPENTL_HEADER_OK(model::ByteSource& source);

// Reads the track file of every track from first to the end of the track
// list (trackliste.TRACKDATEI). A track file that cannot be opened is
// reported and skipped. An import at another sample rate passes the scale
// that brings the files' times to the session's rate.
void LESETRACKS_TL(model::TRACKZEIGER first, const frame::ImportScale& scale = {});

// The events and volume points of one track file, over its bytes.
void READ_TRACKFILE_TL(model::ByteSource& source, model::TRACKZEIGER track, const frame::ImportScale& scale = {});

// The sample rate of an SMRT code, 0 for a code outside the table.
int32_t OPENTL_SAMPLERATE(int64_t code);
// The SMRT code of a sample rate, -1 for a rate outside the table.
int OPENTL_SAMPLERATE_CODE(int32_t samplerate);
// The frame rate of an FRRT code, 0 for a code outside the table.
int32_t OPENTL_FRAMERATE(int64_t code);
// The FRRT code of a frame rate, -1 for a rate outside the table.
int OPENTL_FRAMERATE_CODE(int32_t framerate);

// The dB text of an INGN factor (two decimals) and of a GNLV factor (three
// decimals).
std::string OPENTL_CLIPGAIN_DB(const std::string& factor);
std::string OPENTL_VOLUME_DB(const std::string& factor);

// The path of a media or track file from VLNM as written and DSNM: on a
// mounted volume whose id is VLNM, "/Volumes/" + its name + DSNM; else
// DSNM as it stands.
std::string OPENTL_FULLPATH(const std::string& vlnm, const std::string& dsnm);

}  // namespace edl
