// The Nuendo XML track archive writer: the document from the session as
// the save leaves it (the save list built, the rates checked, the frame
// code in PT5_FRAMERATE).
#pragma once

#include "model/out_file.h"

namespace nuendo {

// Writes the whole document into f: declaration, the two comment lines,
// the setup, the clip pool, the track list with the tracks and the marker
// tracks, and the External Routing object.
//
// Sets XML_ID_COUNTER := XML_ID_START and EINRUECK := 0 first, so two saves
// of one session give the same bytes, and PROJECTLENGTH := PROJENDE -
// PROJSTART. Leaves in the session: the automatic fades, "Empty
// Marker" for an empty marker name, "dummy.wav" for an empty path of the
// save list, XML_VOLUMEMAX := true once a volume point is written, and
// AUTOMATION_PARAMETER / AUTOMATION_PARAMETER_2 of the last track.
// Pumps events once per file, track and clip: a cancel there throws
// model::Cancelled out of the half-written document.
void WRITE_NUENDO_XML(model::OutFile& f);

}  // namespace nuendo
