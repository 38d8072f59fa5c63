// Save > Pro Tools session: the checks, the options dialog with its
// presets, the media steps the options and the session call for, the
// markers as A# tracks and as a SCENES track of region clips, and the
// file written by SAVE_PTX.
//
// Globals read: SAMPLERATE, FRAMERATE, OVERLOADEDFADES, PHASENINVERTED,
// MXF_FILE, MXFFILESTOCONVERT, OFFLINE_FILES, DOUBLEFILES, SPLIT, COPYALL,
// CONVERT, FILES_UMNENNEN, EXT_CHANGE, MARKERTOCLIP, SAVESCENES_,
// SCENEDIGITS, MAXCLIPGAIN, MAXAUTOMATIONGAIN. Written besides the save
// frame's: EINRUECK, CLIPGAINOFFSET, AUTOMATIONGAINOFFSET, PT5_RENAME,
// MELD, the tracks made mono and the right-channel tracks of the split,
// and for the time of the save the markers, scenes and marker tracks.
#pragma once

#include <string>

#include "formats/frame/command_frame.h"

namespace protools {

// The command (THauptprogramm.SavePTXSessionClick).
frame::Outcome SAVE_PTX_SESSION();

// Hands REMOVEUMIDCHUNK copies of the save records that lie in P +
// "/Audio Files/" (the media this save wrote), so the user's original
// media are never patched; for an original whose loaded record has a UMID
// "UMID kept in original media file: " + its path is collected.
void PTX_REMOVE_UMIDS(const std::string& P);

}  // namespace protools
