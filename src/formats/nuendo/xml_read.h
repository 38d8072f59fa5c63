// The Nuendo XML track archive reader: the document read tag by tag out of
// one buffer into the session (after the model reset).
#pragma once

#include <string>
#include <string_view>

#include "formats/frame/command_frame.h"
#include "model/byte_source.h"

namespace nuendo {

// Reads a track archive: the tags up to "<tracklist", the setup object
// (rates, bit depth, offset, VolumeMax) and the track list with its tracks
// (kinds, channel formats, busses, variations, folder tracks, names and
// time domains). False, after "force line content! " through FEHLER, when
// the document has no "<tracklist".
//
// Globals written: SAMPLERATE, FRAMERATE, PROJECT_BITRATE, OFFSET,
// DESTINATION_OFFSET, XML_VOLUMEMAX, XML_START_TIMEFACTOR, TRACKVERSIONNAME,
// TRACKANZAHL, SELECTED_TRACKS, ANFANGTRACKZEIGER, the message list.
// UTF_DECODE is read, never set. Pumps events as it goes (a cancel throws
// model::Cancelled).
// The document is read from the source a window at a time (a file a block
// at a time): memory does not grow with it. A read that fails on the way
// is reported as a file that cannot be read.
bool READ_NUENDO_XML(model::ByteSource& source);
bool READ_NUENDO_XML(std::string_view bytes);

// The check of a Nuendo XML load before the reset: the document has a root
// that begins with "tracklist" and closes after it. A document without one
// gets the reader's own "force line content! " box and false.
// The source is left where it was.
bool XML_TRACKLIST_OK(model::ByteSource& source);
bool XML_TRACKLIST_OK(std::string_view bytes);

// Cuts the clips of audio tracks at the segments of their pool clips (one
// clip per segment, each playing its segment's file, envelopes shifted),
// gives the media records the document's channels, bits, rate and length,
// and one id per path; every audio clip is registered with its file. Run
// by READ_NUENDO_XML at its end.
void XML_CHECK_EVENTS();

// Open > Nuendo XML track archive (also the image button and a dropped
// ".xml" file): question, open dialog, options, the file opened (no size
// limit: it is read a block at a time) and checked, reset, READ_NUENDO_XML, the window fill; then the notices of a negative
// project start and of removed clips, the offline search and the session
// log's foot. A file that cannot be read, or is no track archive, leaves
// the loaded session as it was.
frame::Outcome LOAD_NUENDO_XML(const std::string& drop_file);

}  // namespace nuendo
