// Saves pictures of the metadata viewer and the audio splitter window with
// a listed folder, and of the reconform window after a match (offscreen):
// field-recorder files with their metadata, multichannel files made by sox,
// a CMX list of the recorder's reel. Run by tools/tool-windows-screenshots.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <filesystem>

#include "app/app_start.h"
#include "app/core/options.h"
#include "app/hauptprogramm.h"
#include "app/qt_ui_port.h"
#include "app/reconform_dlg.h"
#include "formats/edl/cmx_read.h"
#include "app/splitter.h"
#include "app/viewer.h"
#include "model/konstanten.h"
#include "support/media_tools.h"
#include "support/temp_dir.h"

namespace {

bool save(QWidget* w, const QString& path) {
  QCoreApplication::processEvents();
  const bool ok = w->grab().save(path, "PNG");
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

// The Qt port with the folder dialog answered by the next folder.
class ShotPort : public app::QtUiPort {
 public:
  std::vector<std::string> folders;
  bool folder_dialog(const std::string&, const std::string&, std::string& chosen) override {
    if (folders.empty()) return false;
    chosen = folders.front();
    folders.erase(folders.begin());
    return true;
  }
};

// A mono recorder file: bext with scene, take and tape, iXML channel name.
std::string recorder_file(const std::string& scene, const std::string& take, const std::string& track,
                          uint64_t stamp) {
  testing_support::BextFields bext;
  bext.description = "sSCENE=" + scene + "\r\nsTAKE=" + take + "\r\nsTAPE=DAY3\r\nsSPEED=25\r\nsTRK1=" + track +
                     "\r\n";
  bext.originator = "FieldRec";
  bext.reference = "FR" + scene + take;
  bext.date = "2024-05-06";
  bext.time = "10:12:00";
  bext.time_reference = stamp;
  const std::string ixml =
      "<?xml version=\"1.0\"?><BWFXML><IXML_VERSION>1.5</IXML_VERSION><SCENE>" + scene + "</SCENE><TAKE>" + take +
      "</TAKE><TAPE>DAY3</TAPE><NOTE>wind</NOTE><TRACK_LIST><TRACK_COUNT>1</TRACK_COUNT><TRACK><CHANNEL_INDEX>1"
      "</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>" +
      track + "</NAME></TRACK></TRACK_LIST></BWFXML>";
  return testing_support::RiffBuilder()
      .chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 24))
      .chunk("bext", testing_support::bext_body(bext))
      .chunk("iXML", ixml)
      .chunk("data", std::string(48000 * 3 * 4, '\0'))
      .bytes();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("build/screenshots");
  QDir().mkpath(out);
  testing_support::TempDir media;
  const std::string day = media.file("Day3");
  std::filesystem::create_directories(day + "/Sound Roll 2");
  const char* tracks[] = {"Boom", "Lav1", "Lav2"};
  for (int t = 0; t < 3; ++t)
    for (int k = 1; k <= 4; ++k)
      testing_support::write_file(day + "/12A_T" + std::to_string(k) + "_" + tracks[t] + ".wav",
                                  recorder_file("12A", std::to_string(k), tracks[t], 48000ull * (36720 + k * 90)));
  for (int k = 1; k <= 3; ++k)
    testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", k == 3 ? "2" : "6",
                          day + "/Sound Roll 2/Poly_" + std::to_string(k) + ".wav", "synth", "4", "sine", "440"});

  ShotPort port;
  app::CREATE_WINDOWS();
  app::HAUPTPROGRAMM->quit_on_close = false;
  app::OPTIONRESET();
  bool ok = true;

  // The viewer as it first opens, at its default size, then wider with a
  // listed folder.
  app::VIEWER->show();
  ok &= save(app::VIEWER, out + "/viewer_default.png");
  app::VIEWER->resize(1180, 480);
  port.folders = {day};
  app::VIEWER->BWF_View_browse->click();
  ok &= save(app::VIEWER, out + "/viewer.png");
  app::VIEWER->hide();

  app::SPLITTER->resize(820, 380);
  app::SPLITTER->show();
  port.folders = {day + "/Sound Roll 2", day + "/split"};
  std::filesystem::create_directories(day + "/split");
  app::SPLITTER->SplitterBrowse->click();
  ok &= save(app::SPLITTER, out + "/splitter.png");
  app::SPLITTER->SplitFiles->click();
  ok &= save(app::SPLITTER, out + "/splitter_split.png");
  app::SPLITTER->hide();

  // The reconform window: a CMX list of reel DAY3 whose edits fall inside
  // takes 2 and 3, matched against the recorder's folder.
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::CMX_SET_AUDIOCLIP = true;
  model::CMX_SET_ORIGIN_AUDIO = true;
  model::CMX_USECLIPNAMESASFILENAMES = true;
  edl::READ_CMX("TITLE: Day 3\r\nFCM: NON-DROP FRAME\r\n\r\n"
                "001  DAY3     A     C        10:15:00:10 10:15:02:00 01:00:00:00 01:00:01:15\r\n"
                "002  DAY3     A     C        10:16:30:05 10:16:32:00 01:00:01:15 01:00:03:10\r\n",
                false);
  model::QUELLDATEINAME = day + "/day3.edl";
  std::vector<model::TRACKZEIGER> checked;
  for (model::TRACKZEIGER t = model::ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) checked.push_back(t);
  app::RECONFORMDLG->resize(1000, 760);
  if (app::RECONFORMDLG->OPEN_FOR(checked)) {
    app::RECONFORMDLG->show();
    port.folders = {day};
    app::RECONFORMDLG->bLocation->click();
    ok &= save(app::RECONFORMDLG, out + "/reconform.png");
    app::RECONFORMDLG->hide();
  } else {
    std::printf("FAILED no tapes\n");
    ok = false;
  }

  app::DESTROY_WINDOWS();
  return ok ? 0 : 1;
}
