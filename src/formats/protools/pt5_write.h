// Save > Pro Tools 5 session: the command and the writer PT5_SCHREIBEN,
// which puts the session into the resources of a ".pt5" file (STRs to
// MLc2, then the map) in memory.
//
// Globals read: SAMPLERATE, FRAMERATE, PT5_FRAMERATE, PROJECT_BITRATE,
// OFFSET, PROJENDE, CLIPGAINOFFSET, AUTOMATIONGAINOFFSET, QUELLDATEINAME,
// SAVEDAUDIODATEIEN, EXPORT_ONLY_USED_FILES, EDIT_CLEAR,
// SAVE_AUTOMATION_DATA, CLIPGAIN_ASAUTOMATION, EXPORT_LOAD_MARKER,
// EXPORT_IMPORT_MARKER, DRIVE and the lists ANFANGTRACKZEIGER,
// ANF_SAVE_ZEIGER, ANF_MARK_ZEIGER. The command also writes PT5_RENAME,
// PT5_FRAMERATE, FRAMERATE (25 after a Yes to the frame-rate question),
// and sets FORBIDDENUMLAUTE and UTF_DECODE for the save only. The writer
// takes the tracks as a play list plays them (frame::TracksAsWritten, one
// clip at a time: clip ends, source ends and fade lengths change where
// clips overlap or fades do not fit their clip) and gives the automatic
// fades.
#pragma once

#include <string>

#include "formats/frame/command_frame.h"

namespace protools {

// Save > Pro Tools 5 session.
frame::Outcome SAVE_PT5_SESSION();

// The session as a whole ".pt5" file image (the save list built). False,
// with the reason shown through FEHLER, when a clip gain is no number or a
// count or the data area passes what the file's fields hold; nothing is
// then to be written.
bool PT5_SCHREIBEN(std::string& image);

// The rates a Pro Tools 5 session holds: true for one of the twelve
// sample rates (else "force Samplerate.\r\n" through FEHLER).
bool PT5_SAMPLERATE_OK();

// The counts the media steps cannot change, checked before any of them
// runs: false after telling which limit the session passes.
bool PT5_LIMITS_OK();

}  // namespace protools
