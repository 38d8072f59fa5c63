// The simple face's images and the faces' sizes (see face_table.h).
#include "app/core/face_table.h"

namespace app {

namespace {

// Each entry is name, left, top, width, height, idle picture and hover picture. The save row's top
// of 307 lies below the empty panel's height of 295, and its 64-high images end at 371, inside the
// loaded height of 375.
const std::vector<FaceImage> IMAGES = {
    // open row
    {"OpenLabel", 4, 4, 32, 64, "OPENLABEL2", ""},
    {"ProtoolsPTX", 40, 4, 64, 64, "PROTOOLSGRAU", "PROTOOLS"},
    {"NuendoXML", 110, 4, 64, 64, "NUENDOGRAU", "NUENDO"},
    {"SequoiaEDL", 180, 4, 64, 64, "SEQUOIAEDLGRAU", "SEQUOIAEDL"},
    {"CMXEDL", 250, 4, 64, 64, "CMXEDLGRAU", "CMXEDL"},
    {"ProTools5", 320, 4, 64, 64, "PROTOOLS5GRAU", "PROTOOLS5"},
    {"SequoiaVIP", 390, 4, 64, 64, "SEQUOIAGRAU", "SEQUOIA"},
    {"more", 480, 4, 64, 32, "MORELOAD", ""},
    {"Tools", 480, 36, 64, 32, "TOOL1", ""},
    // tool column
    {"ChangeView1", 7, 85, 24, 24, "CHANGEVIEW", ""},
    {"ShowFiles1", 4, 122, 32, 32, "FOLDER_X", "FOLDER"},
    {"BWFViewer1", 4, 170, 32, 32, "COMMENT-INFO_X", "COMMENT-INFO"},
    {"AudioSplitter1", 4, 213, 32, 32, "DIVIDE_X", "DIVIDE"},
    {"Conformer1", 4, 255, 32, 32, "LAYERS2_X", "LAYERS2"},
    // save row
    {"SaveLabel", 4, 307, 32, 64, "SAVELABEL2", ""},
    {"ProtoolsPTXSave", 40, 307, 64, 64, "PROTOOLSGRAU", "PROTOOLS"},
    {"NuendoXMLSave", 109, 307, 64, 64, "NUENDOGRAU", "NUENDO"},
    {"SequoiaEDLSave", 179, 307, 64, 64, "SEQUOIAEDLGRAU", "SEQUOIAEDL"},
    {"CMXEDLSave", 250, 307, 64, 64, "CMXEDLGRAU", "CMXEDL"},
    {"ProTools5Save", 320, 307, 64, 64, "PROTOOLS5GRAU", "PROTOOLS5"},
    {"moreSave", 480, 307, 64, 32, "MORESAVE", ""},
    {"exportSave", 480, 339, 64, 32, "EXPORT", ""},
};

}  // namespace

const std::vector<FaceImage>& FACE_IMAGES() { return IMAGES; }

// Linear search in creation order: the first image with that name wins. The pointer stays valid
// for the whole run because IMAGES is a const vector at namespace scope.
const FaceImage* FIND_FACE_IMAGE(const std::string& name) {
  for (const auto& img : IMAGES)
    if (name == img.name) return &img;
  return nullptr;
}

// For w = 612: fifth is 122, panel0 is 612 - 244 = 368, and the bar starts at 369 and is 119 wide.
// panel0 uses 2*w/5 but the bar uses 2*fifth, so they drift apart when w mod 5 is 3 or 4. For w =
// 613, panel0 is still 368 but the bar starts at 370.
StatusLayout STATUS_LAYOUT(int w) {
  const int fifth = w / 5;
  return {w - 2 * w / 5, fifth, fifth, w - 2 * fifth + 1, fifth - 3};
}

}  // namespace app
