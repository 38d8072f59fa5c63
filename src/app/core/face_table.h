// The simple face as data: where each image of SimplePanel sits, the
// picture it shows at rest and the one it shows while the mouse is over it,
// and the window sizes of the two faces. The window is built from these
// tables and the tests check against them. Reads and writes no globals.
#pragma once

#include <string>
#include <vector>

namespace app {

struct FaceImage {
  const char* name;     // component name
  int left, top, width, height;
  const char* idle;     // picture at rest ("" none)
  const char* hover;    // picture while the mouse is over it ("" no change)
};

// Every image of the simple face, in creation order.
const std::vector<FaceImage>& FACE_IMAGES();
const FaceImage* FIND_FACE_IMAGE(const std::string& name);

// Window sizes of the faces (the window without its menu bar, which on the
// program's home platform lives at the top of the screen).
struct FaceSize {
  int width, height;
};
inline constexpr FaceSize SIMPLE_FACE_EMPTY{612, 315};    // no session loaded
inline constexpr FaceSize SIMPLE_FACE_LOADED{612, 400};   // save row shown
inline constexpr FaceSize SIMPLE_FACE_MINIMUM{600, 250};
inline constexpr FaceSize DETAIL_VIEW{742, 530};
inline constexpr FaceSize DETAIL_VIEW_MINIMUM{640, 440};
inline constexpr int SIMPLE_PANEL_WIDTH = 570;
inline constexpr int SIMPLE_PANEL_EMPTY_HEIGHT = 295;
inline constexpr int SIMPLE_PANEL_LOADED_HEIGHT = 375;
inline constexpr int LOGO_WIDTH_SIMPLE = 40;

// The status bar's resize rule for window width w: widths of panels 0, 1
// and 2, and the progress bar's left edge and width (it covers panel 1).
struct StatusLayout {
  int panel0, panel1, panel2;
  int progress_left, progress_width;
};
StatusLayout STATUS_LAYOUT(int w);

}  // namespace app
