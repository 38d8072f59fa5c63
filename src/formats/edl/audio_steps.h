// The audio file steps that a save runs before its session file is
// written (consolidation, phase inversion, the short-name report, splitting,
// copying, bit-depth conversion, renaming). The command frame calls them in
// its audio preparation in a fixed order and under fixed conditions; each
// reports its problems through FEHLERSAMMELN and raises nothing.
//
// P is the project folder of the save (WORT), T the target chosen in the
// save dialog. The frame itself creates P and P/"Audio Files" and points
// ZIELDATEINAME into P whenever one of the steps that write media is
// selected, so the steps only fill the folder.
#pragma once

#include <string>

namespace audio {

void XML_CLIPSCONSOLIDATE(const std::string& P, const std::string& T);
void CLIPSPHASEINVERTING(const std::string& P, const std::string& T);
// Recounts the name and format counters over the selected tracks and the
// save list and returns the warning paragraphs (empty: nothing to warn of).
void CHECKPT5SHORTNAMES(std::string& report);
void SPLIT_STEREO_FILES(const std::string& P, const std::string& T);
void COPY_ALL_FILES(const std::string& P, const std::string& T);
void CONVERTFILES(const std::string& P, const std::string& T);
void RENAME_FILES();

}  // namespace audio
