// The metadata viewer and the audio splitter window under the offscreen
// platform, with the real Qt port whose folder, open and save dialogs and
// message boxes are answered by a script: folders of media made by sox and
// ffmpeg (and broadcast-wave files put together here where no tool writes
// the chunks), scanned, listed, sorted, saved and imported as CSV lists,
// patched (F6, F8), split and copied; Stop during a scan and a split.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTimer>
#include <QLabel>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/app_start.h"
#include "app/core/options.h"
#include "app/hauptprogramm.h"
#include "app/splitter.h"
#include "app/viewer.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/media_header.h"
#include "gui/scripted_qt_port.h"
#include "support/media_tools.h"
#include "support/temp_dir.h"
#include "tools/bwf_viewer.h"

using app::HAUPTPROGRAMM;
using app::SPLITTER;
using app::VIEWER;
namespace fs = std::filesystem;
using testing_support::RiffBuilder;

namespace {

// Reads one column's display text for every row, top to bottom, so a test can compare the view's
// current order against an expected list; an empty model gives an empty list.
QStringList column(const QAbstractItemModel* m, int col) {
  QStringList out;
  for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, col).data().toString();
  return out;
}

// Writes a 440 Hz sine at 48 kHz through sox and returns whether sox succeeded, so callers can
// report the tool as needed. With the defaults, 0.1 s gives 4800 frames per channel at 16 bits.
bool make_wav(const std::string& path, int channels, int bits = 16, const char* seconds = "0.1") {
  return testing_support::sox({"-n", "-r", "48000", "-b", std::to_string(bits), "-c", std::to_string(channels), path,
                               "synth", seconds, "sine", "440"});
}

// A mono broadcast-wave file with a bext chunk, the channel name in its
// iXML track list and a UMID chunk, as a field recorder writes it.
std::string recorder_file(const std::string& track) {
  // The description holds the recorder's key lines as "sKEY=value" ended by CRLF. OLDREF is the
  // reference that F8 is expected to replace with the channel name.
  testing_support::BextFields bext;
  bext.description = "sSCENE=12\r\n";
  bext.originator = "Recorder";
  bext.reference = "OLDREF";
  bext.date = "2024-05-06";
  bext.time = "10:00:00";
  // Samples since midnight: 36000 s at 48000 Hz is 10:00:00, the same as bext.time.
  bext.time_reference = 48000ull * 36000;
  // A one-track list whose NAME is the channel name that F8 writes into the reference.
  const std::string ixml =
      "<?xml version=\"1.0\"?><BWFXML><IXML_VERSION>1.5</IXML_VERSION><TRACK_LIST><TRACK_COUNT>1</TRACK_COUNT>"
      "<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>" +
      track + "</NAME></TRACK></TRACK_LIST></BWFXML>";
  // The chunks are written in the order given. The 64-byte umid chunk is the one F6 is expected to
  // disable. 9600 zero bytes are 4800 mono 16-bit samples, 0.1 s at 48 kHz.
  return RiffBuilder()
      .chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 16))
      .chunk("bext", testing_support::bext_body(bext))
      .chunk("umid", std::string(64, '\x01'))
      .chunk("iXML", ixml)
      .chunk("data", std::string(9600, '\0'))
      .bytes();
}

}  // namespace

// Each private slot is a test function. init and cleanup run around every one and rebuild the
// windows, so list contents, settings and flags do not carry from one test to the next.
class ToolWindowsTest : public QObject {
  Q_OBJECT

  QTemporaryDir home;
  // One scripted port serves all tests. It is created in initTestCase and deleted in
  // cleanupTestCase, and its script and records are cleared in init.
  ScriptedQtPort* port = nullptr;
  // Held by pointer so that the temporary media folder is removed in cleanupTestCase, after the
  // port is deleted.
  std::unique_ptr<testing_support::TempDir> media;
  std::string wav_mono, wav_stereo;  // made once, copied where needed

  // Creates the folder, with its parents, under the temporary media folder and returns its path
  // without a trailing "/". An existing folder is not an error.
  std::string folder(const std::string& name) {
    const std::string p = media->file(name);
    fs::create_directories(p);
    return p;
  }
  // With default options fs::copy_file throws if the target already exists, so each name can be
  // copied only once per test.
  void copy(const std::string& from, const std::string& to) { fs::copy_file(from, to); }

  // Shows a window as its menu command would (modal), for the test to
  // drive it while it is up.
  void show(QDialog* d) {
    d->show();
    // A failed QVERIFY returns only from this helper, not from the calling test, which goes on
    // running.
    QVERIFY(QTest::qWaitForWindowExposed(d));
  }

  // A scan of dir through the viewer's Browse.
  void viewer_browse(const std::string& dir) {
    // Queues the answer for the next folder dialog, then clicks Browse. The tests read the list
    // right after the click, so the scan has finished by the time click returns.
    port->folders.push_back(dir);
    VIEWER->BWF_View_browse->click();
  }

 private slots:
  void initTestCase() {
    // Points the settings and state folders into the temporary home, so that anything the windows
    // save stays out of the user's own files.
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_STATE_HOME", home.filePath("state").toUtf8());
    media = std::make_unique<testing_support::TempDir>();
    wav_mono = media->file("mono.wav");
    wav_stereo = media->file("stereo.wav");
    // If sox fails here, the whole test case stops with this message.
    QVERIFY2(make_wav(wav_mono, 1) && make_wav(wav_stereo, 2), "sox is needed");
    port = new ScriptedQtPort;
  }

  void cleanupTestCase() {
    delete port;
    media.reset();
  }

  // Resets every global the windows read, including TEMPDIR, which needs its trailing "/". It
  // clears the script before the windows are created so that nothing recorded earlier remains, and
  // it stops the main window from quitting the application when it closes.
  void init() {
    model::RESET_VARIABLEN();
    model::TEMPDIR = home.path().toStdString() + "/";
    model::PFAD.clear();
    model::QUELLPFAD.clear();
    tools::VIEWER_DIRECT.clear();
    port->reset_script();
    app::CREATE_WINDOWS();
    HAUPTPROGRAMM->quit_on_close = false;
    app::OPTIONRESET();
  }

  void cleanup() {
    // The windows are hidden before they are destroyed. BreakFlag is cleared because Stop and OK
    // can leave it set.
    if (VIEWER && VIEWER->isVisible()) VIEWER->hide();
    if (SPLITTER && SPLITTER->isVisible()) SPLITTER->hide();
    app::DESTROY_WINDOWS();
    tools::CLEAR_VIEWER_LIST();
    model::BreakFlag = false;
    model::RESET_VARIABLEN();
  }

  // ---- metadata viewer

  void viewerFaceAsItOpens() {
    show(VIEWER);
    // Before any scan the title has a leading space and no path.
    QCOMPARE(VIEWER->windowTitle(), QString(" BWF VIEWER"));
    QCOMPARE(VIEWER->Label1->text(), QString("F5: import csv,   F8: edit reference"));
    // At the default size the key hints and the media size are shown whole.
    QCOMPARE(VIEWER->size(), QSize(980, 520));
    // Each label must be at least its size hint in both directions, so its text is not cut off at
    // the default size.
    for (QLabel* l : {VIEWER->Label1, VIEWER->CompleteFileSpace})
      QVERIFY2(l->width() >= l->sizeHint().width() && l->height() >= l->sizeHint().height(), qPrintable(l->text()));
    QCOMPARE(VIEWER->Items->columnCount(), 27);
    // The header text is compared exactly as the window spells it.
    QCOMPARE(VIEWER->Items->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Lenght"));
    QVERIFY(VIEWER->shTC->isChecked());
    QVERIFY(!VIEWER->shWAVONLY->isChecked());
    QVERIFY(!VIEWER->BWF_View_SAVE->isEnabled());
    QCOMPARE(VIEWER->BWF_View_SAVE->toolTip(),
             QString("save the Viewer list in a csv file to work in other applications or text mode"));
    QVERIFY(VIEWER->minimumSize() == QSize(240, 160));
    // The sub-folder box follows the settings.
    app::OPTION_CONTROLS().Viewer_BrowseAlsoInSubFolders = false;
    VIEWER->hide();
    show(VIEWER);
    QVERIFY(!VIEWER->BrowseAlsoInSubFolders->isChecked());
    VIEWER->BrowseAlsoInSubFolders->setChecked(true);
    QVERIFY(app::OPTION_CONTROLS().Viewer_BrowseAlsoInSubFolders);
  }

  void viewerNumbersAHundredAndTwentyFiles() {
    const std::string dir = folder("many");
    // The names f1001 to f1120 sort in the same order as they are numbered, so row n holds the
    // file numbered n.
    for (int i = 1; i <= 120; ++i) copy(wav_mono, dir + "/f" + std::to_string(1000 + i) + ".wav");
    show(VIEWER);
    viewer_browse(dir);
    const QStringList ids = column(VIEWER->Items, 0);
    QCOMPARE(ids.size(), 120);
    QCOMPARE(ids.front(), QString("001"));
    // The ids are padded to three digits, so the 42nd row (index 41) reads 042.
    QCOMPARE(ids[41], QString("042"));
    QCOMPARE(ids.back(), QString("120"));
    QCOMPARE(VIEWER->windowTitle(), QString::fromStdString("BWF VIEWER " + dir + "/"));
    QCOMPARE(VIEWER->BWF_View_browse->text(), QString("Browse"));
    QVERIFY(VIEWER->BWF_View_SAVE->isEnabled());
    // The scanned folder is stored with a trailing "/", as in the window title.
    QCOMPARE(model::QUELLPFAD, dir + "/");
    QVERIFY(!model::BreakFlag);
  }

  void viewerSortsWithoutRegardToCaseAndByColumn() {
    const std::string dir = folder("abc");
    for (const char* n : {"c.wav", "B.wav", "a.wav"}) copy(wav_mono, dir + "/" + n);
    show(VIEWER);
    viewer_browse(dir);
    // The names are sorted without regard to case: a, B, c, not the byte order B, a, c.
    QCOMPARE(column(VIEWER->Items, 1), (QStringList{"a.wav", "B.wav", "c.wav"}));
    // The direction chosen by a header click depends on ACCENDING. Setting it here makes the first
    // click give the descending order checked next, and the second click ascending again.
    model::ACCENDING = false;
    VIEWER->File_view_list->horizontalHeader()->sectionClicked(1);  // first click: descending
    QCOMPARE(column(VIEWER->Items, 1), (QStringList{"c.wav", "B.wav", "a.wav"}));
    VIEWER->File_view_list->horizontalHeader()->sectionClicked(1);
    QCOMPARE(column(VIEWER->Items, 1), (QStringList{"a.wav", "B.wav", "c.wav"}));
    QCOMPARE(model::COLUMNTOSORT, 1);
  }

  void viewerListsOtherMediaWithWavOnlyOff() {
    const std::string dir = folder("video");
    copy(wav_mono, dir + "/a.wav");
    // Each file is half a second of sine from ffmpeg's lavfi source. The codec and container
    // arguments go between the input and the output path.
    const std::vector<std::string> sine = {"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5:sample_rate=48000"};
    auto made = [&](const std::string& name, std::vector<std::string> codec) {
      std::vector<std::string> args = sine;
      args.insert(args.end(), codec.begin(), codec.end());
      args.push_back(dir + "/" + name);
      return testing_support::ffmpeg(args);
    };
    QVERIFY2(made("b.mov", {"-c:a", "pcm_s16le"}) && made("c.mp4", {"-c:a", "aac"}) &&
                 made("d.mxf", {"-c:a", "pcm_s24le", "-f", "mxf_opatom"}),
             "ffmpeg is needed");
    show(VIEWER);
    // With WAV only checked, the same folder lists a.wav alone. Unchecking it and scanning again
    // lists every media file.
    VIEWER->shWAVONLY->setChecked(true);
    viewer_browse(dir);
    QCOMPARE(column(VIEWER->Items, 1), (QStringList{"a.wav"}));
    VIEWER->shWAVONLY->setChecked(false);
    viewer_browse(dir);
    QCOMPARE(column(VIEWER->Items, 1), (QStringList{"a.wav", "b.mov", "c.mp4", "d.mxf"}));
    // A QuickTime or MP4 file with its ftyp atom keeps the format 0 (shown
    // empty) with its sound stream's values; "other" is a file the header
    // reader could not place, as a MOV file without ftyp.
    QCOMPARE(column(VIEWER->Items, 4), (QStringList{"WAV", "", "", "MXF"}));
    QCOMPARE(VIEWER->Items->index(3, 5).data().toString(), QString("1"));
    // 64 bytes of 'z' give the header reader nothing it can place. The file sorts last by name, so
    // its type is read from the last row.
    testing_support::write_file(dir + "/e.mov", std::string(64, 'z'));
    viewer_browse(dir);
    QCOMPARE(column(VIEWER->Items, 4).back(), QString("other"));
  }

  void viewerShowsSizesAndSampleCounts() {
    const std::string dir = folder("sizes");
    // A mono 16-bit file of exactly 2 MiB: 12 + 24 + 8 header bytes.
    testing_support::write_file(dir + "/big.wav", RiffBuilder()
                                                      .chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 16))
                                                      .chunk("data", std::string(2097152 - 44, '\0'))
                                                      .bytes());
    QCOMPARE(fs::file_size(dir + "/big.wav"), uintmax_t{2097152});
    show(VIEWER);
    viewer_browse(dir);
    QCOMPARE(VIEWER->Items->index(0, 3).data().toString(), QString("2 MB"));
    QCOMPARE(VIEWER->Items->index(0, 26).data().toString(), QString("2097152"));
    // 2097108 bytes are 1048554 16-bit samples, 21.84 s at 48 kHz, which the window shows as
    // 00:00:21:21.
    QCOMPARE(VIEWER->Items->index(0, 8).data().toString(), QString("00:00:21:21"));
    QCOMPARE(VIEWER->CompleteFileSpace->text(), QString("complete Media size: 2 MB"));
    VIEWER->shTC->setChecked(false);
    viewer_browse(dir);
    // With timecode off, the length column shows the raw sample count, 1048554.
    QCOMPARE(VIEWER->Items->index(0, 8).data().toString(), QString::number((2097152 - 44) / 2));
  }

  void viewerF8PatchesTheOthersAndNamesTheMissingFile() {
    const std::string dir = folder("recorder");
    for (const char* n : {"a", "b", "c"})
      testing_support::write_file(dir + "/" + n + ".wav", recorder_file(std::string("Boom_") + n));
    copy(wav_stereo, dir + "/st.wav");
    show(VIEWER);
    viewer_browse(dir);
    QCOMPARE(VIEWER->Items->rowCount(), 4);
    QCOMPARE(VIEWER->Items->index(0, 19).data().toString(), QString("OLDREF"));
    // The file is removed after it was listed, so F8 meets a listed file it cannot open.
    fs::remove(dir + "/b.wav");  // gone after the scan

    // Only the first box is scripted. The closing "Ready" box finds the script empty and gets its
    // default answer.
    port->answers = {model::Answer::Yes};
    // F8 ends with a new Browse. Queuing the folder lets that rescan drop b.wav from the list.
    port->folders.push_back(dir);  // the Browse that follows
    QTest::keyClick(VIEWER, Qt::Key_F8);
    QCOMPARE(port->boxes.size(), size_t{2});
    QCOMPARE(port->boxes[0], std::string("fill BWF reference with channel names?\r\n"));
    QCOMPARE(port->boxes[1], std::string("Ready BWF data editing"));
    QCOMPARE(HAUPTPROGRAMM->panel_text(0), QString::fromStdString("Error in " + dir + "/b.wav"));
    for (const char* n : {"a", "c"}) {
      model::audioliste r;
      model::READ_FILE_PROPERTIES(dir + "/" + n + ".wav", r);
      // The reference is trimmed before the compare because the stored field can carry padding
      // after the name.
      QCOMPARE(QString::fromStdString(r.meta().ORIGINATORREF).trimmed(), QString("Boom_") + n);
    }
    QCOMPARE(column(VIEWER->Items, 1), (QStringList{"a.wav", "c.wav", "st.wav"}));
  }

  void viewerF6DisablesTheUmidChunk() {
    const std::string dir = folder("umid");
    testing_support::write_file(dir + "/a.wav", recorder_file("Boom"));
    show(VIEWER);
    viewer_browse(dir);
    port->answers = {model::Answer::Yes};
    // No folder is queued, so the folder dialog of the Browse after F6 returns false and the list
    // stays as it is.
    QTest::keyClick(VIEWER, Qt::Key_F6);  // the Browse that follows is cancelled
    QCOMPARE(port->boxes.front(), std::string("remove all metadata chunks?\r\n"));
    const std::string bytes = testing_support::read_file(dir + "/a.wav");
    QVERIFY(bytes.find("umid") == std::string::npos);
    // The umid chunk's id is replaced with "xxxx" in place rather than the chunk being removed.
    QVERIFY(bytes.find("xxxx") != std::string::npos);
    // No answer but Yes does anything.
    port->boxes.clear();
    // The script is empty now, so the box gets its default answer. Only that one box is recorded,
    // and nothing follows it.
    QTest::keyClick(VIEWER, Qt::Key_F6);
    QCOMPARE(port->boxes.size(), size_t{1});
  }

  void viewerSavesAListAndF5ImportsIt() {
    const std::string dir = folder("Day1");
    testing_support::write_file(dir + "/a.wav", recorder_file("Boom"));
    copy(wav_stereo, dir + "/b.wav");
    show(VIEWER);
    viewer_browse(dir);
    const QStringList files = column(VIEWER->Items, 1), stamps = column(VIEWER->Items, 9);

    const std::string list = media->file("day1.csv");
    port->saves.push_back(list);
    VIEWER->BWF_View_SAVE->click();
    QCOMPARE(port->save_requests.size(), size_t{1});
    QCOMPARE(port->save_requests[0].title, std::string("Save as CSV file"));
    // The suggested name is the folder name Day1 followed by "_FileList.csv", and the dialog
    // starts in the scanned folder.
    QCOMPARE(port->save_requests[0].file_name, std::string("Day1_FileList.csv"));
    QCOMPARE(port->save_requests[0].initial_dir, dir + "/");
    QVERIFY(!port->save_requests[0].no_overwrite_prompt);
    QCOMPARE(HAUPTPROGRAMM->panel_text(0), QString::fromStdString("... " + list + " is created ! "));

    // F5 answered No does nothing; Yes imports the list.
    port->answers = {model::Answer::No};
    QTest::keyClick(VIEWER, Qt::Key_F5);
    // Answering No ends F5 before any open dialog is asked for.
    QVERIFY(port->open_requests.empty());
    port->answers = {model::Answer::Yes};
    port->opens.push_back(list);
    QTest::keyClick(VIEWER, Qt::Key_F5);
    QCOMPARE(port->open_requests.size(), size_t{1});
    QCOMPARE(port->open_requests[0].title, std::string("Open csv file"));
    QCOMPARE(column(VIEWER->Items, 1), files);
    QCOMPARE(column(VIEWER->Items, 9), stamps);
    // After the import the ids read 1 and 2, while the file names and time stamps match the scan.
    QCOMPARE(column(VIEWER->Items, 0), (QStringList{"1", "2"}));
    QVERIFY(!tools::VIEWER_IMPORT_METADATA);
    QCOMPARE(HAUPTPROGRAMM->panel_text(0), QString::fromStdString("read " + list));
    QVERIFY(VIEWER->BWF_View_browse->isEnabled());
  }

  void viewerStopEndsAScanOfTwoThousandFiles() {
    const std::string dir = folder("stop");
    // Hard links give 2000 entries without copying audio data.
    for (int i = 0; i < 2000; ++i) fs::create_hard_link(wav_mono, dir + "/f" + std::to_string(10000 + i) + ".wav");
    show(VIEWER);
    int seen = 0;
    // Stop is clicked on the 50th progress line (one containing "%  "), while the scan is still
    // running. A failed check inside this lambda returns only from the lambda.
    port->on_tool_status = [&](const std::string& text) {
      if (text.find("%  ") == std::string::npos || ++seen != 50) return;
      QCOMPARE(VIEWER->BWF_View_browse->text(), QString("Stop"));
      QVERIFY(VIEWER->BWF_View_browse->isEnabled());
      QVERIFY(!VIEWER->BWF_View_SAVE->isEnabled());
      VIEWER->BWF_View_browse->click();
    };
    viewer_browse(dir);
    port->on_tool_status = nullptr;
    QCOMPARE(VIEWER->BWF_View_browse->text(), QString("Browse"));
    QVERIFY(!model::BreakFlag);
    const QStringList types = column(VIEWER->Items, 4);
    // Only the 50 files read before Stop carry their type. The error text is compared as the
    // window spells it.
    QCOMPARE(types.count("WAV"), 50);  // the rest were listed without being read
    QCOMPARE(types.count("Access denieded!"), 1950);
  }

  void viewerSecondScanReleasesTheFirst() {
    const std::string dir = folder("twice");
    for (const char* n : {"a.wav", "b.wav", "c.wav"}) copy(wav_mono, dir + "/" + n);
    show(VIEWER);
    viewer_browse(dir);
    viewer_browse(dir);
    // The second scan leaves 3 entries rather than 6, so the first scan's entries were released.
    // The session arena stays empty because the viewer keeps its own.
    QCOMPARE(model::VIEWER_ARENA().count<model::audioliste>(), size_t{3});
    QCOMPARE(model::SESSION_ARENA().count<model::audioliste>(), size_t{0});
    // A cancelled folder dialog changes nothing.
    VIEWER->BWF_View_browse->click();
    QCOMPARE(VIEWER->Items->rowCount(), 3);
  }

  void viewerOkAndTheMenuCommand() {
    std::vector<std::string> opened;
    // Documents are recorded instead of opened, so Help can be checked without a browser.
    HAUPTPROGRAMM->open_document = [&](const std::string& p) {
      opened.push_back(p);
      return true;
    };
    // The menu command shows the window and returns only after it closes. A zero-time timer
    // therefore drives the window once its event loop runs: Help first, then Escape to close it.
    QTimer::singleShot(0, VIEWER, [&] {
      VIEWER->HelpBtn->click();
      QTest::keyClick(VIEWER, Qt::Key_Escape);
    });
    HAUPTPROGRAMM->Action("BWF_VIEW1")->trigger();
    QVERIFY(!VIEWER->isVisible());
    QVERIFY(VIEWER->closed_by_ok());
    QVERIFY2(!model::BreakFlag, "the opener clears the flag OK set");
    QCOMPARE(opened.size(), size_t{1});
    // The size check comes first so that compare never starts before the string's beginning, which
    // would throw.
    QVERIFY(opened[0].size() >= 8 && opened[0].compare(opened[0].size() - 8, 8, "help.htm") == 0);
  }

  // ---- audio splitter

  void splitterSplitsIntoAFolderAndCopiesMonoFiles() {
    const std::string src = folder("split_src"), out = folder("Out");
    QVERIFY(make_wav(src + "/A.wav", 4, 24));
    copy(wav_mono, src + "/B.wav");
    show(SPLITTER);
    QCOMPARE(SPLITTER->windowTitle(), QString("Audio Splitter"));
    // Split stays disabled until a browse has listed files.
    QVERIFY(!SPLITTER->SplitFiles->isEnabled());
    port->folders.push_back(src);
    SPLITTER->SplitterBrowse->click();
    QCOMPARE(port->folder_titles.back(), std::string("Select source folder!"));
    QCOMPARE(SPLITTER->windowTitle(), QString::fromStdString("2 files found in " + src + "/"));
    // A 4-channel and a mono file: column 4 holds the channel count and column 5 whether the file
    // can be split. Both rows are selected after the browse.
    QCOMPARE(column(SPLITTER->Items, 4), (QStringList{"4", "1"}));
    QCOMPARE(column(SPLITTER->Items, 5), (QStringList{"can split", "no splitting"}));
    QVERIFY(SPLITTER->row_selected(0) && SPLITTER->row_selected(1));
    QVERIFY(SPLITTER->SplitFiles->isEnabled());

    port->folders.push_back(out);  // without the trailing "/"
    SPLITTER->SplitFiles->click();
    QCOMPARE(port->folder_titles.back(), std::string("Select destination folder!"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // Channels are numbered from 1 after "#", and a copied mono file gets #0. A "/" is added to
    // the destination, because the folder was chosen without one.
    QCOMPARE(names, (std::vector<std::string>{"A#1.wav", "A#2.wav", "A#3.wav", "A#4.wav", "B#0.wav"}));
    QCOMPARE(column(SPLITTER->Items, 5), (QStringList{"Splitted. ok.", "Copied."}));
    // Rows that were split or copied are deselected, so a second Split would skip them.
    QVERIFY(!SPLITTER->row_selected(0) && !SPLITTER->row_selected(1));
    QCOMPARE(SPLITTER->windowTitle(), QString::fromStdString("splitting is ready. " + src + "/"));
    QCOMPARE(HAUPTPROGRAMM->panel_text(0), QString("splitting ready"));
    QVERIFY(port->boxes.empty());

    // Again with /Out/ and an existing /Out/B#0.wav: the file stays.
    testing_support::write_file(out + "/B#0.wav", "mine");
    port->folders.push_back(src);
    SPLITTER->SplitterBrowse->click();
    port->folders.push_back(out + "/");
    SPLITTER->SplitFiles->click();
    QCOMPARE(testing_support::read_file(out + "/B#0.wav"), std::string("mine"));
    QVERIFY(fs::exists(out + "/A#5.wav"));
    QCOMPARE(column(SPLITTER->Items, 5), (QStringList{"Splitted. ok.", "no splitting"}));
  }

  void splitterSplitsBesideTheSources() {
    const std::string src = folder("beside");
    QVERIFY(make_wav(src + "/A.wav", 2));
    copy(wav_mono, src + "/B.wav");
    show(SPLITTER);
    // Splitting beside the sources unchecks and disables mono copying, so B.wav is not copied onto
    // itself as B#0.wav.
    SPLITTER->SplitInSourceFolder->setChecked(true);
    QVERIFY(!SPLITTER->CopyMonoFiles->isChecked() && !SPLITTER->CopyMonoFiles->isEnabled());
    port->folders.push_back(src);
    SPLITTER->SplitterBrowse->click();
    const std::size_t titles = port->folder_titles.size();
    SPLITTER->SplitFiles->click();
    QCOMPARE(port->folder_titles.size(), titles);  // no destination asked
    QVERIFY(fs::exists(src + "/A#1.wav") && fs::exists(src + "/A#2.wav"));
    QVERIFY(!fs::exists(src + "/B#0.wav"));
    SPLITTER->SplitInSourceFolder->setChecked(false);
    // Unchecking restores both the check and the enabled state.
    QVERIFY(SPLITTER->CopyMonoFiles->isChecked() && SPLITTER->CopyMonoFiles->isEnabled());
  }

  void splitterStopFinishesTheCurrentFile() {
    const std::string src = folder("stop_split"), out = folder("stop_out");
    for (const char* n : {"A.wav", "B.wav", "C.wav"}) copy(wav_stereo, src + "/" + n);
    show(SPLITTER);
    port->folders.push_back(src);
    SPLITTER->SplitterBrowse->click();
    // Stop is clicked once the first file's splitting is reported. That file is finished, while B
    // and C keep "can split" and stay selected for a later run.
    port->on_tool_status = [&](const std::string& text) {
      if (text.find(" splitting A.wav") == std::string::npos) return;
      QCOMPARE(SPLITTER->SplitFiles->text(), QString("Stop"));
      SPLITTER->SplitFiles->click();
    };
    port->folders.push_back(out);
    SPLITTER->SplitFiles->click();
    port->on_tool_status = nullptr;
    QCOMPARE(SPLITTER->SplitFiles->text(), QString("Split Files"));
    QCOMPARE(column(SPLITTER->Items, 5), (QStringList{"Splitted. ok.", "can split", "can split"}));
    QVERIFY(!SPLITTER->row_selected(0));
    QVERIFY(SPLITTER->row_selected(1) && SPLITTER->row_selected(2));
    QVERIFY(!model::BreakFlag);
  }

  void splitterSortsTheIndexAsANumberAndKeepsTheSelection() {
    const std::string src = folder("eleven");
    // Files f10 to f20 get ids 1 to 11 in listing order.
    for (int i = 0; i < 11; ++i) copy(wav_mono, src + "/f" + std::to_string(i + 10) + ".wav");
    show(SPLITTER);
    port->folders.push_back(src);
    SPLITTER->SplitterBrowse->click();
    SPLITTER->Splitt_List->clearSelection();
    // Row 1 holds id 2. The check at the end shows that the selection follows this file through
    // both sorts.
    SPLITTER->Splitt_List->selectRow(1);  // index 2
    model::ACCENDING = false;
    SPLITTER->Splitt_List->horizontalHeader()->sectionClicked(0);
    // The ids sort as numbers: 11, 10, 9 descending and 1, 2, 3 … 11 ascending. As text they would
    // give 9, 8 … and 1, 10, 11 ….
    QCOMPARE(column(SPLITTER->Items, 0).mid(0, 3), (QStringList{"11", "10", "9"}));
    SPLITTER->Splitt_List->horizontalHeader()->sectionClicked(0);
    QCOMPARE(column(SPLITTER->Items, 0).mid(0, 3), (QStringList{"1", "2", "3"}));
    QCOMPARE(column(SPLITTER->Items, 0).back(), QString("11"));
    QVERIFY(SPLITTER->row_selected(1));
    QVERIFY(!SPLITTER->row_selected(0));
    QCOMPARE(SPLITTER->items()[1].file->ID, int64_t{2});
    // A double click selects every row.
    emit SPLITTER->Splitt_List->doubleClicked(SPLITTER->Items->index(0, 0));
    for (int r = 0; r < 11; ++r) QVERIFY(SPLITTER->row_selected(r));
  }

  void splitterOkThroughTheMenu() {
    // The menu command shows the splitter and returns after it closes, so a zero-time timer clicks
    // Beenden once the window is running.
    QTimer::singleShot(0, SPLITTER, [&] { SPLITTER->Beenden->click(); });
    HAUPTPROGRAMM->Action("AudioFileSplitter1")->trigger();
    QVERIFY(!SPLITTER->isVisible());
    QVERIFY(!model::BreakFlag);
  }
};

// QTEST_MAIN creates the QApplication and runs the private slots in the order they are declared.
// The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ToolWindowsTest)
#include "tool_windows_qtest.moc"
