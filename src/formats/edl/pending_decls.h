// Routines of the shared model that the edit-list commands call and that
// are still being added beside this folder (save list, marker transforms,
// track count). Declared here with their model names until their own
// headers reach this branch; this header then goes and the includes point
// at those headers.
#pragma once

#include <cstdint>
#include <string>

#include "model/type_deklaration.h"

namespace model {

// Save list of used media.
void SORTONLYUSEDFILES(int32_t& count);
void RESET_SAVELISTE();

// Markers as region clips on a new track.
void CONVERTMARKERINCLIPS(MARKERZEIGER markers, const std::string& name);

// Number of selected tracks.
void GETSELECTTRACKCOUNT(int32_t& count);

}  // namespace model
