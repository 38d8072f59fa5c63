// The Sequoia/Samplitude EDL writer: the Save > Sequoia/Samplitude EDL
// command (version 1.7, or 1.5 with the SaveAsVersion15 box) and its
// section writers.
#pragma once

#include "formats/edl/command_frame.h"
#include "model/out_file.h"
#include "model/type_deklaration.h"

namespace edl {

// Save > Sequoia/Samplitude EDL.
Outcome SAVE_SAMPLITUDE_EDL();

// The whole file for the session as it is, after the save list is built
// (header, source table and the three sections).
void WRITE_SAMPLITUDE_EDL(model::OutFile& f);

// The sections alone.
void SCHREIBE_EVENTS_SAMP(model::OutFile& f, model::TRACKZEIGER first);
void GAINLISTESCHREIBEN_SAMP(model::OutFile& f);
void MARKERLISTESCHREIBEN_SAMP(model::OutFile& f);

}  // namespace edl
