// The Sequoia/Samplitude EDL writer: the Save > Sequoia/Samplitude EDL
// command (version 1.7, or 1.5 with the SaveAsVersion15 box) and its
// section writers.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "formats/frame/command_frame.h"
#include "model/out_file.h"
#include "model/type_deklaration.h"

namespace edl {

// Save > Sequoia/Samplitude EDL.
frame::Outcome SAVE_SAMPLITUDE_EDL();

// The whole file for the session as it is, after the save list is built
// (header, source table and the three sections).
void WRITE_SAMPLITUDE_EDL(model::OutFile& f);

// The sections alone. video maps the save id of a file used by audio and
// video clips to the source entry its video clips take.
void SCHREIBE_EVENTS_SAMP(model::OutFile& f, model::TRACKZEIGER first,
                          const std::unordered_map<int64_t, int64_t>& video = {});
void GAINLISTESCHREIBEN_SAMP(model::OutFile& f);
void MARKERLISTESCHREIBEN_SAMP(model::OutFile& f);

}  // namespace edl
