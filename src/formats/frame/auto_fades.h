// The automatic fades a save gives the clips of its written tracks at hard
// cuts and gaps, once the overlap rule has placed them (TracksAsWritten).
//
// Reads AUTOFADE, AUTOFADETIME, AUTOFADEKURVE, SAMPLERATE and the save list
// ANF_SAVE_ZEIGER (the length of each clip's file). Writes the clips' times
// and fades.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/type_deklaration.h"

namespace frame {

class SaveMedia;

// One run of automatic fades, as one save's TracksAsWritten runs them over
// its tracks: the fade length is reckoned from the options once, and the
// files are found in the save's file index (media), or where none is given
// in one of its own made at the first file asked about and dropped with
// the run. The save list must not change while the run lives.
class AutoFades {
 public:
  explicit AutoFades(const SaveMedia* media = nullptr);
  ~AutoFades();
  AutoFades(const AutoFades&) = delete;
  AutoFades& operator=(const AutoFades&) = delete;

  // With AUTOFADE: gives a clip without fade-in / fade-out a fade of
  // AUTOFADETIME milliseconds where the source has half a fade of sound
  // beyond that end (the file length from the save list; a fade-out also
  // where the clip after it has half a fade before its source in), widening
  // the clip by half the fade where that moves it onto no other clip. At a
  // hard cut where both clips may fade they share one crossfade centred on
  // the cut, as long as their overlap (of an odd length, the earlier clip
  // widens by the sample more); where only one may, that one keeps its own
  // fade, within itself. Into a gap a clip widens where the gap holds the
  // halves of both sides that fade, else its fade lies within it; a fade is
  // shortened to what the clip holds beside its other fade. Clips laid over
  // one another are left as they lie. A clip given its fades is left as it
  // is by a second call. A picture clip takes none, weighed or beside the
  // clip weighed: it never sounds; nor does the cut point a save makes of
  // one (CUT_POINT_CLIP). Given to each clip of clips (in order) that takes
  // takes (empty: every clip), its neighbours those beside it in clips (a
  // track as written).
  void along(const std::vector<model::EVENTZEIGER>& clips, const std::function<bool(model::EVENTZEIGER)>& takes);

  // Length of the clip's file in the save list; 0 when unknown.
  int64_t file_length(const model::eventliste& c);

 private:
  int64_t fade_ = 0;  // samples; 0: no automatic fades
  const SaveMedia* media_ = nullptr;
  std::unique_ptr<const SaveMedia> own_media_;
};

}  // namespace frame
