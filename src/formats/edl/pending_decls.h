// Routines of the shared model that the edit-list commands call and that
// are still being added beside this folder (token readers, name cleaning,
// media registry, save list, free names, marker transforms, track count).
// Declared here with their model names until their own headers exist;
// this header then goes and the includes point at those headers.
#pragma once

#include <cstdint>
#include <string>

#include "model/byte_cursor.h"
#include "model/type_deklaration.h"

namespace model {

// Token readers over the source bytes.
std::string LESE_AES(ByteCursor& f);
std::string LESE_SAMP(ByteCursor& f, char delim);
float LESE_REAL(const std::string& s);

// Name cleaning and gain maxima.
void ENTFERNE_ZEICHEN(std::string& s, char ch);
void PROOFMAXGAIN(const std::string& s);
void PROOFMAXAUTOMATIONGAIN(const std::string& s);

// Media registry.
void SETZLAUFWERK(std::string& drive, std::string& volid, std::string& fstype, std::string& volname);
void AUDIODATEI_NEU(AUDIOZEIGER& head, std::string path, int64_t& id, uint8_t& multichannel,
                    int64_t sourceoffset, const std::string& tape, const std::string& kind,
                    int64_t nuendopathid);
void PROOF_EXIST(AUDIOZEIGER& head, std::string& path, int64_t& id, uint8_t& multichannel,
                 int64_t& sourceoffset, int64_t recin, int64_t recout, const std::string& kind,
                 int64_t nuendopathid);

// Save list of used media. copy_dummy: whether the placeholder file is
// copied into the target's folder (only when the list is built for
// writing, not for the options summary).
void SORTONLYUSEDFILES(int32_t& count, bool copy_dummy);
void RESET_SAVELISTE();

// Free file names.
void FINDEDATEINAMEN(std::string& path, const std::string& ext);

// Markers as region clips on a new track.
void CONVERTMARKERINCLIPS(MARKERZEIGER markers, const std::string& name);

// Number of selected tracks.
void GETSELECTTRACKCOUNT(int32_t& count);

}  // namespace model
