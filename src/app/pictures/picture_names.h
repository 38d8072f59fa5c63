// The named pictures of the program: every name a window loads, with the
// size it is painted at. The picture generator paints exactly these; the
// loader and the tests read the same list.
#pragma once

#include <array>

namespace app {

struct PictureName {
  const char* name;
  int width;   // painted size in pixels (twice the shown size, for crispness)
  int height;
};

inline constexpr std::array<PictureName, 31> PICTURE_NAMES{{
    // Open and save row of the simple face: coloured on hover, grey at rest.
    {"PROTOOLS", 128, 128},
    {"PROTOOLSGRAU", 128, 128},
    {"PROTOOLS5", 128, 128},
    {"PROTOOLS5GRAU", 128, 128},
    {"NUENDO", 128, 128},
    {"NUENDOGRAU", 128, 128},
    {"SEQUOIAEDL", 128, 128},
    {"SEQUOIAEDLGRAU", 128, 128},
    {"SEQUOIA", 128, 128},
    {"SEQUOIAGRAU", 128, 128},
    {"CMXEDL", 128, 128},
    {"CMXEDLGRAU", 128, 128},
    // Popup openers and row labels.
    {"MORELOAD", 128, 64},
    {"MORESAVE", 128, 64},
    {"TOOL1", 128, 64},
    {"EXPORT", 128, 64},
    {"OPENLABEL2", 64, 128},
    {"SAVELABEL2", 64, 128},
    // Tool column: coloured on hover, "_X" grey at rest.
    {"COMMENT-INFO", 64, 64},
    {"COMMENT-INFO_X", 64, 64},
    {"FOLDER", 64, 64},
    {"FOLDER_X", 64, 64},
    {"DIVIDE", 64, 64},
    {"DIVIDE_X", 64, 64},
    {"LAYERS2", 64, 64},
    {"LAYERS2_X", 64, 64},
    {"CHANGEVIEW", 48, 48},
    // Product pictures of our own: side strip, done mark, program icon,
    // splash.
    {"LOGOVERTIKAL", 80, 800},
    {"CHECK_512", 512, 512},
    {"LOGOBK", 128, 128},
    {"bridge", 906, 452},
}};

}  // namespace app
