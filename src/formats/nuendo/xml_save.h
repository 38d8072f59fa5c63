// Save > Nuendo XML track archive: the checks, the options dialog with its
// presets, the media steps the options and the session call for (among
// them the split of multichannel files per channel and the mono tracks
// made from expanded multichannel tracks) and the document written by
// WRITE_NUENDO_XML.
//
// Globals read: SAMPLERATE, FRAMERATE, OVERLOADEDFADES, PHASENINVERTED,
// SPLITPTX, COMBINEMULTIMONO, MXFFILESTOCONVERT, MXFTOWAV, SPLIT, COPYALL,
// CONVERT, FILES_UMNENNEN, EXT_CHANGE, MARKERTOCLIP, SAVESCENES_,
// MAXCLIPGAIN, MAXAUTOMATIONGAIN, MARKERANZAHL. Written besides the save
// frame's: PT5_FRAMERATE, CLIPGAINOFFSET, AUTOMATIONGAINOFFSET, PT5_RENAME,
// the clips and file records the split relinks and adds, NAMENARRAY.
#pragma once

#include <cstdint>
#include <string>

#include "formats/frame/command_frame.h"

namespace nuendo {

// The command (THauptprogramm.SaveNuendoXMLTrackArchive1Click).
frame::Outcome SAVE_NUENDO_XML();

// The frame code of the document for FRAMERATE, with the question for a
// rate the format has no code for (Yes: 25 frames per second). False when
// it is answered No.
bool NUENDO_FRAME_CODE();

// Splits the multichannel files that the clips of the selected expanded
// tracks play into mono files in P + "/Audio Files/" (through the step
// table's SPLITAUDIO_WAV), registers them chained through NEXTCHANNELID,
// and relinks each clip to the file of its channel. A file split before is
// not split again.
void SPLITREPLACEEVENTSPTX(const std::string& P, const std::string& T);

// Turns the selected expanded multichannel tracks into mono tracks with
// the routing of the track before them, when SplitTracks is ticked or the
// widest file they play is mono.
void SPLITPTXMULTITRACKS();

}  // namespace nuendo
