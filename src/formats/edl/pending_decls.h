// Routines of the shared model that the edit-list commands call and that
// are still being added beside this folder (name cleaning, media registry,
// save list, free names, marker transforms, track count). Declared here
// with their model names until their own headers reach this branch; this
// header then goes and the includes point at those headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/type_deklaration.h"

namespace model {

// Name cleaning and gain maxima.
void ENTFERNE_ZEICHEN(std::string& s, char ch);
void PROOFMAXGAIN(std::string_view s);
void PROOFMAXAUTOMATIONGAIN(std::string_view s);

// Media registry.
void SETZLAUFWERK(std::string& drive, std::string& volid, std::string& fstype, std::string& volname);
void AUDIODATEI_NEU(AUDIOZEIGER& head, const std::string& path, int64_t& id, uint8_t& multichannel,
                    int64_t sourceoffset, const std::string& tape, const std::string& kind,
                    int64_t nuendopathid);
void PROOF_EXIST(AUDIOZEIGER& head, std::string& path, int64_t& id, uint8_t& multichannel,
                 int64_t& sourceoffset, int64_t recin, int64_t recout, const std::string& kind,
                 int64_t nuendopathid);
void FORGET_FILE_INDEX();

// Save list of used media.
void SORTONLYUSEDFILES(int32_t& count);
void RESET_SAVELISTE();

// Free file names.
void FINDEDATEINAMEN(std::string& path, const std::string& ext);

// Markers as region clips on a new track.
void CONVERTMARKERINCLIPS(MARKERZEIGER markers, const std::string& name);

// Number of selected tracks.
void GETSELECTTRACKCOUNT(int32_t& count);

}  // namespace model
