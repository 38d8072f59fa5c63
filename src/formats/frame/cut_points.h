// The cut points of a picture editor's list in a format without picture
// tracks. With "set dummy audioclip to cut point" (CMX_SET_AUDIOCLIP) a
// save into such a format writes every picture clip as a clip of the
// silent placeholder (DUMMYST) at the picture clip's place and length, its
// name kept and its source from the placeholder's start, so that a sound
// editor who loads a list of picture edits for its cut points gets them
// through every writer; the picture never sounds, not even where its file
// is a camera file with sound. Without the option the picture clips are
// left out and told, as every other kind a format has no place for.
//
// Reads CMX_SET_AUDIOCLIP, DUMMYST and the running save's left-out kinds
// (LEFT_OUT_KIND); writes the picture clips' TYP, DATEIID, ORIGDATEIID,
// RECIN, RECOUT, PARTOFFSET, CHANNEL and MULTICHANNEL, the STEREOSPLIT of
// a track of picture clips alone, and registers the placeholder in
// ANFANG_DATEI_ZEIGER, for the save only (its session snapshot gives them
// back).
#pragma once

#include <cstddef>
#include <vector>

#include "model/type_deklaration.h"

namespace frame {

// Whether the running save writes its picture clips as cut points: its
// format leaves picture clips out (as its options stand now) and "set
// dummy audioclip to cut point" is set.
bool CUT_POINTS_WANTED();

// The cut points one save made of the session's picture clips. While it
// lives, CUT_POINT_CLIP tells its clips (the automatic fades pass them
// by: a cut point keeps its place and length). The save list is built
// after follow() and never stands while follow() changes the clips: they
// carry their loaded ids then.
class PictureCutPoints {
 public:
  PictureCutPoints();
  ~PictureCutPoints();
  PictureCutPoints(const PictureCutPoints&) = delete;
  PictureCutPoints& operator=(const PictureCutPoints&) = delete;

  // Every picture clip of every track made a clip of the placeholder
  // (wanted), or every clip made so given back as it was (not wanted, as
  // where the options dialog chose a version of the format with picture).
  void follow(bool wanted);
  bool made() const { return !kept_.empty(); }
  // The clips made, for CUT_POINT_CLIP.
  bool is(const model::eventliste* c) const;

 private:
  void make();
  void give_back();
  // What a picture clip was before it became a cut point.
  struct Kept {
    model::EVENTZEIGER clip;
    int64_t dateiid, origdateiid, recin, recout, partoffset;
    int8_t channel;
    uint8_t multichannel;
  };
  std::vector<Kept> kept_;
  std::vector<const model::eventliste*> sorted_;
  // The tracks of picture clips alone that were pairs of channels.
  std::vector<model::TRACKZEIGER> pairs_;
};

// A clip the running save made of a picture clip (PictureCutPoints);
// false outside a save.
bool CUT_POINT_CLIP(const model::eventliste* c);

}  // namespace frame
