// The save steps that gather and name the media: the name check and its
// report, the copies of doubled names, the copy into the project and the
// renaming; originals are never renamed or replaced.
#include "audio/media_copy.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio/audio_steps.h"
#include "model/konstanten.h"
#include "model/file_copy.h"
#include "model/listen.h"
#include "model/media_header.h"
#include "model/path_parts.h"
#include "model/save_ledger.h"
#include "model/saveliste.h"
#include "support/collected_messages.h"
#include "support/file_size_limit.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using namespace model;
using namespace audio;
using testing_support::COLLECTED_MESSAGES;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

class Media : public ::testing::Test {
 public:
  void SetUp() override {
    RESET_VARIABLEN();
    PROJECT_BITRATE = 24;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    PT5_RENAME = COPYALL = CONVERT = SPLIT = FILES_UMNENNEN = false;
    EXT_CHANGE = 0;
    FILES_UMNENNEN_ART = 1;
    PROJECT_BITRATE = 24;
  }

  // A save record for path (no header read; the file stands for a WAV
  // file the media reader recognised): id, kind, depth.
  SAVEZEIGER add(const std::string& path, int64_t id, const std::string& typ = "AUDIO", int bits = 24) {
    SAVEZEIGER f = nullptr;
    APPENDAUDIOFILE(ANF_SAVE_ZEIGER, f);
    AUDIOZEIGER a = f->FILE;
    a->PFAD = a->ORIGPFAD = path;
    a->ID = a->ORIGID = id;
    a->TYP = typ;
    a->BITS = static_cast<int16_t>(bits);
    a->REFCOUNT = 1;
    a->CHANNELS = 1;
    a->FORMAT = 1;
    f->refer_to(a, false);
    f->PFAD = path;
    f->ID = id;
    f->TYP = typ;
    return f;
  }
  SAVEZEIGER add_read(const std::string& path, int64_t id) {
    SAVEZEIGER f = add(path, id);
    READ_FILE_PROPERTIES(path, *f->FILE);
    f->FILE->REFCOUNT = 1;
    f->refer_to(f->FILE, false);
    f->TYP = "AUDIO";
    f->REFCOUNT = 1;
    return f;
  }
  // A selected track with one clip per file id, named as given.
  TRACKZEIGER track(const std::vector<std::pair<int64_t, std::string>>& clips, bool selected = true) {
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    t->SELECTED = selected ? 1 : 0;
    for (const auto& [id, name] : clips) {
      EVENTZEIGER c = nullptr;
      APPENDCLIP(t->CLIPLISTE, c);
      c->DATEIID = id;
      c->NAME = name;
    }
    return t;
  }
  std::string wav(const std::string& path, const std::string& bytes = "RIFF-bytes") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testing_support::write_file(path, bytes);
    return path;
  }
  std::string P() const { return dir.file("proj"); }
  TempDir dir;
  RecordingUi ui;
};

// ---- the name check

TEST_F(Media, ReportParagraphsAndCounters) {
  struct Case {
    const char* name;
    std::function<void(Media&, RecordingUi&)> arrange;
    std::string report;
  };
  const std::string long_name = "/a/" + std::string(32, 'l') + ".wav";
  std::vector<Case> cases = {
      {"nothing", [](Media& m, RecordingUi&) { m.add("/a/x.wav", 1); }, ""},
      {"long names with PT5_RENAME",
       [&](Media& m, RecordingUi&) {
         PT5_RENAME = true;
         m.add(long_name, 1);
         m.add("/a/short.wav", 2);
       },
       "Too Long Filenames (> 31 signs)!\r\n1/2 Files will be copy and renamed.\r\n\n"},
      {"a doubled pair counts 2",
       [](Media& m, RecordingUi&) {
         m.add("/a/take1.wav", 1);
         m.add("/b/take1.wav", 2);
       },
       "Ther are doubled file names (not allowed in PT)!\r\n2 files should be renamed!\r\n\n"},
      {"three of one name and two of another count 5",
       [](Media& m, RecordingUi&) {
         int id = 0;
         for (const char* p : {"/a/t.wav", "/b/t.wav", "/c/t.wav", "/a/u.wav", "/b/u.wav", "/a/once.wav"}) m.add(p, ++id);
       },
       "Ther are doubled file names (not allowed in PT)!\r\n5 files should be renamed!\r\n\n"},
      {"stereo without split",
       [](Media& m, RecordingUi&) { m.add("/a/st.wav", 1)->MULTICHANNEL = 1; },
       "Stereo files included (not allowed in PT5)!\r\n1 files should be split!\r\n\n"},
      {"stereo with split", [](Media& m, RecordingUi&) {
         SPLIT = true;
         m.add("/a/st.wav", 1)->MULTICHANNEL = 1;
       }, ""},
      {"gains 6, 6.5, 12, 12.1",
       [](Media& m, RecordingUi&) {
         m.add("/a/x.wav", 1);
         TRACKZEIGER t = m.track({{1, "a"}, {1, "b"}, {1, "c"}, {1, "d"}});
         const char* gains[] = {"6", "6.5", "12", "12.1"};
         int i = 0;
         for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) c->GAIN = gains[i++];
       },
       "Clip Gain too high (only +6dB in PT5 allowed)!\r\n2 clips over +6dB and 1 clips over +12dB will be ignored!\r\n\n"},
      {"bit depth, box 24",
       [](Media& m, RecordingUi&) { m.add("/a/x.wav", 1, "AUDIO", 16); },
       "Session Bit rate is 24!\r\n1 files should be converted!\r\n\n"},
      {"bit depth, box 16 Bit",
       [](Media& m, RecordingUi& u) {
         u.bit_rate = "16 Bit";
         PROJECT_BITRATE = 16;
         m.add("/a/x.wav", 1, "AUDIO", 24);
       },
       "Session Bit rate is 16 Bit!\r\n1 files should be converted!\r\n\n"},
      {"bit depth with CONVERT", [](Media& m, RecordingUi&) {
         CONVERT = true;
         m.add("/a/x.wav", 1, "AUDIO", 16);
       }, ""},
      // Files the conversion cannot convert are not among those to
      // convert: each is named with its form, with the conversion chosen
      // or not. (An MPEG layer 3 WAV and an AIFF were counted to convert,
      // and the conversion then failed on them.)
      {"bit depth, files the conversion cannot convert",
       [](Media& m, RecordingUi&) {
         m.add("/a/x.wav", 1, "AUDIO", 16);
         m.add("/a/mp3.wav", 2, "AUDIO", 0)->FORMATTAG = 0x55;
         m.add("/a/take.aif", 3, "AUDIO", 16)->FORMAT = 2;
         m.add("/a/alaw.wav", 4, "AUDIO", 8)->FORMATTAG = 6;
       },
       "Session Bit rate is 24!\r\n1 files should be converted!\r\n\n3 files cannot be converted to the session bit "
       "rate:\r\n/a/mp3.wav (MPEG layer 3)\r\n/a/take.aif (AIFF)\r\n/a/alaw.wav (A-law)\r\n\n"},
      {"bit depth with CONVERT, a file it cannot convert",
       [](Media& m, RecordingUi&) {
         CONVERT = true;
         m.add("/a/ima.wav", 1, "AUDIO", 4)->FORMATTAG = 0x11;
       },
       "1 files cannot be converted to the session bit rate:\r\n/a/ima.wav (IMA ADPCM)\r\n\n"},
      {"999 markers", [](Media& m, RecordingUi&) {
         PT5_RENAME = true;
         MARKERANZAHL = 999;
         m.add("/a/x.wav", 1);
       }, ""},
      {"1000 markers",
       [](Media& m, RecordingUi&) {
         PT5_RENAME = true;
         MARKERANZAHL = 1000;
         m.add("/a/x.wav", 1);
       },
       "ProTools allowed only 999 Marker!\r\nThe other will be ignored!\r\n\n"},
      {"video with COPYALL",
       [](Media& m, RecordingUi&) {
         COPYALL = true;
         m.add("/a/x.mov", 1, "VIDEO");
       },
       "Video files are not copied!\r\n\n"},
  };
  for (Case& c : cases) {
    RESET_VARIABLEN();
    PT5_RENAME = COPYALL = CONVERT = SPLIT = false;
    PROJECT_BITRATE = 24;
    ui.bit_rate = "24";
    c.arrange(*this, ui);
    std::string report = "stale";
    CHECKPT5SHORTNAMES(report);
    EXPECT_EQ(report, c.report) << c.name;
  }

  // All together, in their order, with every counter.
  RESET_VARIABLEN();
  PT5_RENAME = COPYALL = true;
  CONVERT = SPLIT = false;
  MARKERANZAHL = 1000;
  add(long_name, 1, "AUDIO", 16)->MULTICHANNEL = 1;
  ANF_SAVE_ZEIGER->CHANNELS = 6;
  add("/a/take1.wav", 2);
  add("/b/take1.wav", 3);
  add("/c/v.MXF", 4, "VIDEO");
  track({{1, "a"}})->CLIPLISTE->GAIN = "7";
  const int32_t events_before = ALLEEVENTS;  // only ever counted up
  std::string report;
  CHECKPT5SHORTNAMES(report);
  EXPECT_EQ(report,
            "Too Long Filenames (> 31 signs)!\r\n1/4 Files will be copy and renamed.\r\n\n"
            "Ther are doubled file names (not allowed in PT)!\r\n2 files should be renamed!\r\n\n"
            "Stereo files included (not allowed in PT5)!\r\n1 files should be split!\r\n\n"
            "Clip Gain too high (only +6dB in PT5 allowed)!\r\n1 clips over +6dB and 0 clips over +12dB will be ignored!\r\n\n"
            "Session Bit rate is 24!\r\n1 files should be converted!\r\n\n"
            "ProTools allowed only 999 Marker!\r\nThe other will be ignored!\r\n\n"
            "Video files are not copied!\r\n\n");
  EXPECT_EQ(ALLE, 4);
  EXPECT_EQ(TORENAME, 1);
  EXPECT_EQ(MULTITRACK, 1);
  EXPECT_EQ(VIDEO, 1);
  EXPECT_EQ(MXF_FILE, 1);
  EXPECT_EQ(ALLEEVENTS, events_before + 1);
}

// A save checks its list twice (for the summary and again for the
// writer), and the options may change what the report says between the
// two. The list's MXF files and events are added to MXF_FILE and
// ALLEEVENTS (the MXF conversion's progress runs against MXF_FILE) once:
// a check of the same list leaves every counter as it was, a check of a
// changed list or selection counts what it counts now, and counts set
// back (a new session, the save's end) take the list once again.
TEST_F(Media, ACheckOfTheSameListLeavesTheCountsAsTheyWere) {
  PT5_RENAME = true;
  add(std::string(40, 'n') + ".wav", 1, "AUDIO", 16)->MULTICHANNEL = 1;
  add("/a/take1.wav", 2);
  add("/b/take1.wav", 3);
  add("/c/v.MXF", 4, "VIDEO");
  add("/c/w.mxf", 5);
  track({{1, "a"}, {2, "b"}})->CLIPLISTE->GAIN = "7";
  TRACKZEIGER other = track({{3, "c"}, {4, "v"}, {5, "w"}});
  other->CLIPLISTE->GAIN = "13";
  // What the load counted.
  MXF_FILE = 2;
  ALLEEVENTS = 10;
  const auto counters = [] {
    return std::vector<int32_t>{TORENAME, ALLE,    BITWEITE,    STEREO_EXP, MULTITRACK, SECHSDB,
                                ZWOELFDB, VIDEO,   DOUBLEFILES, MXF_FILE,   ALLEEVENTS};
  };
  std::string report;
  CHECKPT5SHORTNAMES(report);
  const std::vector<int32_t> first = counters();
  EXPECT_EQ(MXF_FILE, 2 + 2);
  EXPECT_EQ(ALLEEVENTS, 10 + 5);

  // The options change between the checks: the report follows them, the
  // counts stand.
  PT5_RENAME = false;
  SPLIT = true;
  std::string again = "stale";
  CHECKPT5SHORTNAMES(again);
  EXPECT_EQ(counters(), first);
  EXPECT_NE(again, report) << "the report follows the options";
  CHECKPT5SHORTNAMES(again);
  EXPECT_EQ(counters(), first);

  // A track deselected: its three events are no longer counted; the list
  // of files is the same.
  other->SELECTED = 0;
  CHECKPT5SHORTNAMES(again);
  EXPECT_EQ(MXF_FILE, 2 + 2);
  EXPECT_EQ(ALLEEVENTS, 10 + 2);
  // The last file gone from the list: one MXF file less.
  ANF_SAVE_ZEIGER->LAST = ANF_SAVE_ZEIGER->LAST->PREV;
  ANF_SAVE_ZEIGER->LAST->NEXT = nullptr;
  CHECKPT5SHORTNAMES(again);
  EXPECT_EQ(MXF_FILE, 2 + 1);
  EXPECT_EQ(ALLEEVENTS, 10 + 2);

  // The counts set back: the list counts once again.
  MXF_FILE = 2;
  ALLEEVENTS = 10;
  CHECKPT5SHORTNAMES(again);
  EXPECT_EQ(MXF_FILE, 2 + 1);
  EXPECT_EQ(ALLEEVENTS, 10 + 2);
  MXF_FILE = 0;
  ALLEEVENTS = 0;
  CHECKPT5SHORTNAMES(again);
  EXPECT_EQ(MXF_FILE, 1);
  EXPECT_EQ(ALLEEVENTS, 2);
}

// ---- doubled names

TEST_F(Media, DoubledNameGetsANumberedCopy) {
  for (bool taken : {false, true}) {
    RESET_VARIABLEN();
    TempDir here;
    const std::string a = wav(here.file("a/take1.wav"), "first");
    const std::string b = wav(here.file("b/take1.wav"), "second");
    const std::string proj = here.file("proj");
    if (taken) wav(proj + "/Audio Files/take1#1.wav", "older");
    add(a, 1);
    add(b, 2);
    TRACKZEIGER t = track({{1, "one"}, {2, "two"}, {2, "three"}});
    COPYDOUBLEFILES(proj, "out.ptx");
    const std::string want = proj + (taken ? "/Audio Files/take1#2.wav" : "/Audio Files/take1#1.wav");
    EXPECT_EQ(ANF_SAVE_ZEIGER->PFAD, a);
    EXPECT_EQ(ANF_SAVE_ZEIGER->NEXT->PFAD, want);
    EXPECT_EQ(testing_support::ReadFile(want), "second");
    EXPECT_EQ(testing_support::ReadFile(b), "second") << "the original stays";
    if (taken) {
      EXPECT_EQ(testing_support::ReadFile(proj + "/Audio Files/take1#1.wav"), "older");
    }
    EXPECT_EQ(t->CLIPLISTE->NEXT->PFAD, want);
    EXPECT_EQ(COLLECTED_MESSAGES(), (std::vector<std::string>{"Double Filename: " + b}));
  }
}

// ---- the copy into the project

TEST_F(Media, CopiesKeepTheFileDateAndLeaveConversionAndVideoAlone) {
  COPYALL = true;
  CONVERT = true;
  const std::string plain = wav(dir.file("src/plain.wav"), std::string(100000, 'p'));
  const std::string deep = wav(dir.file("src/deep.wav"));
  const std::string video = wav(dir.file("src/v.mov"));
  const timespec old_times[2] = {{1000000000, 0}, {1200000000, 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, plain.c_str(), old_times, 0), 0);
  add(plain, 1);
  add(deep, 2, "AUDIO", 16);
  add(video, 3, "VIDEO");
  SAVEDAUDIODATEIEN = 3;
  COPY_ALL_FILES(P(), "out.adl");
  const std::string copied = P() + "/Audio Files/plain.wav";
  EXPECT_EQ(testing_support::FilesIn(P() + "/Audio Files"), (std::vector<std::string>{"plain.wav"}));
  EXPECT_EQ(ANF_SAVE_ZEIGER->PFAD, copied);
  EXPECT_EQ(ANF_SAVE_ZEIGER->NEXT->PFAD, deep);
  EXPECT_EQ(ANF_SAVE_ZEIGER->NEXT->NEXT->PFAD, video);
  EXPECT_EQ(testing_support::ReadFile(copied), std::string(100000, 'p'));
  ASSERT_EQ(testing_support::RUN_TOOL({"cp", "--preserve=timestamps", plain, dir.file("by_cp.wav")}), 0);
  struct stat ours {}, theirs {};
  ASSERT_EQ(stat(copied.c_str(), &ours), 0);
  ASSERT_EQ(stat(dir.file("by_cp.wav").c_str(), &theirs), 0);
  EXPECT_EQ(ours.st_mtim.tv_sec, theirs.st_mtim.tv_sec);
  EXPECT_EQ(ours.st_mtim.tv_nsec, theirs.st_mtim.tv_nsec);
  EXPECT_EQ(COLLECTED_MESSAGES(), (std::vector<std::string>{"Checked! File copied: " + copied}));
}

TEST_F(Media, LongNamesWithPt5RenameAreCopiedOrRenamedShort) {
  PT5_RENAME = true;
  const std::string name = std::string(36, 'n') + ".wav";  // 40 characters
  const std::string outside = wav(dir.file("src/" + name), "out");
  const std::string inside = wav(P() + "/Audio Files/" + std::string(35, 'i') + "x.wav", "in");
  add(outside, 1);
  add(inside, 2);
  TORENAME = 2;
  COPY_ALL_FILES(P(), "out.pt5");
  const std::string a = ANF_SAVE_ZEIGER->PFAD, b = ANF_SAVE_ZEIGER->NEXT->PFAD;
  EXPECT_EQ(std::filesystem::path(a).parent_path(), P() + "/Audio Files");
  EXPECT_LE(std::filesystem::path(a).filename().string().size(), 31u);
  EXPECT_LE(std::filesystem::path(b).filename().string().size(), 31u);
  EXPECT_EQ(testing_support::ReadFile(a), "out");
  EXPECT_EQ(testing_support::ReadFile(outside), "out") << "the original stays";
  EXPECT_EQ(testing_support::ReadFile(b), "in");
  EXPECT_FALSE(std::filesystem::exists(inside)) << "renamed inside the project";
}

TEST_F(Media, FailedCopyEndsTheStepButAnOfflineDoubleDoesNot) {
  COPYALL = true;
  const std::string one = wav(dir.file("a/take1.wav"));
  add(one, 1);
  SAVEZEIGER off = add(dir.file("b/take1.wav"), 2);  // doubled and offline
  off->FILE->OFFLINE = 1;
  const std::string later = wav(dir.file("a/later.wav"));
  add(later, 3);
  const std::string gone = dir.file("a/gone.wav");
  SAVEZEIGER vanished = add(gone, 4);
  const std::string last = wav(dir.file("a/last.wav"));
  add(last, 5);
  {
    // A file gone since the load is found before any copy: nothing is
    // copied, and the save's end tells the fault in its one box.
    SaveLedger ledger;
    COPY_ALL_FILES(P(), "out.adl");
    EXPECT_TRUE(testing_support::FilesIn(P() + "/Audio Files").empty());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(ledger.faults(), (std::vector<std::string>{"Cannot copy this file " + gone + ": the file is missing"}));
  }
  // Offline at the load, it is no fault: the offline double does not end
  // the step either, and the other files are copied.
  vanished->FILE->OFFLINE = 1;
  SaveLedger ledger;
  COPY_ALL_FILES(P(), "out.adl");
  EXPECT_EQ(testing_support::FilesIn(P() + "/Audio Files"),
            (std::vector<std::string>{"last.wav", "later.wav", "take1.wav"}));
  EXPECT_TRUE(ledger.faults().empty());
  EXPECT_TRUE(ui.boxes.empty());
  const auto msgs = COLLECTED_MESSAGES();
  EXPECT_NE(std::find(msgs.begin(), msgs.end(), "Cannot copy this file " + off->PFAD), msgs.end());
  ledger.done();
}

// A list may name any file as its medium: only files the media reader
// recognised as audio media are copied into the project, by every step
// that copies; the others keep their paths and are named in the messages.
TEST_F(Media, OnlyRecognisedMediaAreCopied) {
  const std::string media = wav(dir.file("src/take.wav"), testing_support::RiffBuilder()
                                                              .chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 16))
                                                              .chunk("data", std::string(64, '\0'))
                                                              .bytes());
  const std::string secret = wav(dir.file("etc/shadow"), "root:$6$salt$hash:19000:0:99999:7:::\n");
  ASSERT_EQ(::chmod(secret.c_str(), 0640), 0);
  const std::string short_text = wav(dir.file("etc/id"), "abc");
  const std::string copied_as = "Not a media file, not copied: ";
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"copy all",
       [&] {
         COPYALL = true;
         COPY_ALL_FILES(P(), "out.adl");
       }},
      {"doubled names",
       [&] {
         wav(dir.file("other/shadow"), "RIFF");
         COPYDOUBLEFILES(P(), "out.ptx");
       }},
      {"renamed by copy",
       [&] {
         FILES_UMNENNEN = true;
         FILES_UMNENNEN_ART = 4;
         ZIELDATEINAME = P() + "/out.adl";
         std::filesystem::create_directories(P());
         RENAME_FILES();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    COPYALL = FILES_UMNENNEN = false;
    std::filesystem::remove_all(P());
    // For the doubled names a medium of the same name comes first.
    if (std::string(c.what) == "doubled names") add(dir.file("other/shadow"), 9);
    SAVEZEIGER m = add_read(media, 1);
    ASSERT_EQ(m->FORMAT, 1);
    SAVEZEIGER s = add_read(secret, 2);
    SAVEZEIGER t = add_read(short_text, 3);
    track({{1, "one"}, {2, "two"}, {3, "three"}});
    SAVEDAUDIODATEIEN = 3;
    c.run();
    EXPECT_EQ(s->PFAD, secret);
    EXPECT_EQ(t->PFAD, short_text);
    const auto files = testing_support::FilesIn(P() + "/Audio Files");
    for (const std::string& f : files) EXPECT_EQ(f.find("shadow"), std::string::npos) << f;
    for (const std::string& f : files) EXPECT_NE(testing_support::ReadFile(P() + "/Audio Files/" + f).substr(0, 4), "root");
    const auto msgs = COLLECTED_MESSAGES();
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), copied_as + secret), msgs.end());
    EXPECT_TRUE(ui.boxes.empty());
  }
  COPYALL = FILES_UMNENNEN = false;
}

// The copy's check of what it opens knows each kind of media by its head:
// a WAV and an AIFF by their first twelve bytes, an MXF file by its header
// partition's key (after a run-in, which may be as long as 64 KiB). Each is
// copied whole; a RIFF file of another form is named and left where it is.
// The form is asked only of a file that is still the one the load measured
// (here: written in place with the time of its last write put back; a file
// whose bytes changed since fails the copy as a changed file before its
// form is asked).
TEST_F(Media, EveryKindOfMediaIsCopiedWhole) {
  const std::string riff = testing_support::RiffBuilder()
                               .chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 16))
                               .chunk("data", std::string(64, '\0'))
                               .bytes();
  const std::string take = wav(dir.file("src/take.wav"), riff);
  const std::string aiff = dir.file("src/take.aif");
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", aiff, "synth", "0.1", "sine", "440"}))
      << "sox is needed";
  const std::string mxf = dir.file("src/take.mxf");
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x64:r=25:d=1", "-f", "lavfi", "-i",
                                       "sine=f=440:r=48000:d=1", "-map", "0:v", "-map", "1:a", "-c:v", "mpeg2video",
                                       "-c:a", "pcm_s24le", mxf}))
      << "ffmpeg is needed";
  // The same file behind a run-in of 40,000 bytes.
  const std::string run_in = wav(dir.file("src/run_in.mxf"), std::string(40000, '\x55') + testing_support::ReadFile(mxf));
  // A RIFF file of another form, measured at the load as the WAV it was.
  const std::string avi = wav(dir.file("src/clip.avi"), riff);
  std::vector<SAVEZEIGER> records;
  int64_t id = 0;
  for (const std::string& path : {take, aiff, mxf, run_in, avi}) records.push_back(add_read(path, ++id));
  for (SAVEZEIGER r : records) ASSERT_GT(r->FILE->FILESIZE, 0) << r->PFAD << " is read as media";
  {
    // The same file of the same size and time of its last write: only its
    // form is not the one the load read.
    struct stat st {};
    ASSERT_EQ(::stat(avi.c_str(), &st), 0);
    {
      std::fstream f(avi, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(8);
      f.write("AVI ", 4);
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, avi.c_str(), times, 0), 0);
  }
  track({{1, "wav"}, {2, "aiff"}, {3, "mxf"}, {4, "run-in"}, {5, "avi"}});
  SAVEDAUDIODATEIEN = 5;
  COPYALL = true;
  COPY_ALL_FILES(P(), "out.adl");
  COPYALL = false;
  const std::string to = P() + "/Audio Files/";
  for (const std::string& path : {take, aiff, mxf, run_in}) {
    const std::string copy = to + FILE_NAME_PART(path);
    ASSERT_TRUE(std::filesystem::exists(copy)) << path;
    EXPECT_EQ(testing_support::ReadFile(copy), testing_support::ReadFile(path)) << path;
  }
  EXPECT_FALSE(std::filesystem::exists(to + "clip.avi"));
  const auto msgs = COLLECTED_MESSAGES();
  EXPECT_NE(std::find(msgs.begin(), msgs.end(), "Not a media file, not copied: " + avi), msgs.end());
}

// A WAV file recognised at the load and replaced afterwards is copied only
// when what its path leads to now is still the file the load measured,
// checked on the descriptor the copy reads: a link to a file of another
// kind or to another WAV file, or a file of another kind written under
// the name, is another file than the session's, and the copy fails naming
// it and what changed, before its form is asked; nothing is copied into
// the project. (A file of another kind was passed over as no media, the
// save going on with the changed file in its list.)
TEST_F(Media, ACopyChecksTheFileItOpensNotTheOneSeenAtTheLoad) {
  const std::string riff = testing_support::RiffBuilder()
                               .chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 16))
                               .chunk("data", std::string(64, '\0'))
                               .bytes();
  const std::string secret = wav(dir.file("etc/shadow"), "root:$6$salt$hash:19000:0:99999:7:::\n");
  struct Replace {
    const char* what;
    std::function<void(const std::string& media)> run;
    const char* why;  // what the copy's failure says changed
  };
  const char* another = "another file is under its name since the session was loaded";
  const std::vector<Replace> replacements = {
      {"a link to another file",
       [&](const std::string& media) {
         std::filesystem::remove(media);
         std::filesystem::create_symlink(secret, media);
       },
       another},
      {"a link to another WAV file",
       [&](const std::string& media) {
         const std::string other = wav(dir.file("other/take.wav"), riff);
         std::filesystem::remove(media);
         std::filesystem::create_symlink(other, media);
       },
       another},
      {"a file of another kind", [&](const std::string& media) { wav(media, "root:$6$salt$hash:19000:0\n"); },
       "the file is shorter than when the session was loaded"},
  };
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Step> steps = {
      {"copy all",
       [&] {
         COPYALL = true;
         COPY_ALL_FILES(P(), "out.adl");
       }},
      {"renamed by copy",
       [&] {
         FILES_UMNENNEN = true;
         FILES_UMNENNEN_ART = 4;
         ZIELDATEINAME = P() + "/out.adl";
         std::filesystem::create_directories(P());
         RENAME_FILES();
       }},
  };
  ui.new_file_name = "Show";
  for (const Replace& r : replacements) {
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(r.what) + ", " + step.what);
      RESET_VARIABLEN();
      COPYALL = FILES_UMNENNEN = false;
      std::filesystem::remove_all(P());
      std::filesystem::remove_all(dir.file("src"));
      std::filesystem::remove_all(dir.file("other"));
      const std::string media = wav(dir.file("src/take.wav"), riff);
      SAVEZEIGER m = add_read(media, 1);
      ASSERT_EQ(m->FORMAT, 1);
      track({{1, "one"}});
      SAVEDAUDIODATEIEN = 1;
      r.run(media);
      ui.boxes.clear();
      step.run();
      EXPECT_TRUE(ui.boxes.empty());
      const auto msgs = COLLECTED_MESSAGES();
      EXPECT_EQ(m->PFAD, media);
      EXPECT_TRUE(testing_support::FilesIn(P() + "/Audio Files").empty());
      const std::string told = "Cannot copy this file " + media + ": " + r.why;
      EXPECT_TRUE(std::any_of(msgs.begin(), msgs.end(), [&](const std::string& m) { return m.rfind(told, 0) == 0; }))
          << told;
      EXPECT_TRUE(FILES_NOT_COPIED().empty());
    }
  }
  COPYALL = FILES_UMNENNEN = false;
}

// Media are kept behind symbolic links (linked volumes and folders): "Copy
// all" follows a link to a regular media file and copies the file, and a
// link that leads to no regular file (a folder, a FIFO, a device, a link
// loop) is never read: that file is named, left where it is (the save list
// keeps its path) and the files after it are still copied. The step asks
// nothing.
TEST_F(Media, CopyAllFollowsLinksToMediaAndLeavesTheRestWhereItIs) {
  COPYALL = true;
  std::filesystem::create_directories(dir.file("volume/folder"));
  std::filesystem::create_directories(dir.file("src"));
  const std::string real = dir.file("volume/real.wav");
  const std::string other = dir.file("src/other.wav");
  for (const std::string& f : {real, other})
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", f, "synth", "0.2", "sine", "440"}))
        << "sox is needed";
  ASSERT_EQ(::mkfifo(dir.file("volume/pipe").c_str(), 0644), 0);
  struct Entry {
    const char* name;        // the link in src/
    std::string leads_to;    // "" for a link to itself
    bool copied;
  };
  const std::vector<Entry> entries = {
      {"link.wav", real, true},
      {"folder.wav", dir.file("volume/folder"), false},
      {"pipe.wav", dir.file("volume/pipe"), false},
      {"zero.wav", "/dev/zero", false},
      {"loop.wav", "", false},
  };
  int64_t id = 0;
  std::vector<std::string> left;
  std::vector<SAVEZEIGER> records;
  for (const Entry& e : entries) {
    const std::string link = dir.file(std::string("src/") + e.name);
    std::filesystem::create_symlink(e.leads_to.empty() ? link : e.leads_to, link);
    // Each was a WAV file the media reader measured at the load.
    SAVEZEIGER r = add(link, ++id);
    r->FILESIZE = 1000;
    records.push_back(r);
    if (!e.copied) left.push_back(link);
  }
  SAVEZEIGER last = add_read(other, ++id);
  SAVEDAUDIODATEIEN = static_cast<int32_t>(id);
  COPY_ALL_FILES(P(), "out.adl");

  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(testing_support::FilesIn(P() + "/Audio Files"), (std::vector<std::string>{"link.wav", "other.wav"}));
  EXPECT_EQ(testing_support::ReadFile(P() + "/Audio Files/link.wav"), testing_support::ReadFile(real));
  EXPECT_EQ(records[0]->PFAD, P() + "/Audio Files/link.wav");
  EXPECT_EQ(last->PFAD, P() + "/Audio Files/other.wav");
  for (std::size_t i = 1; i < records.size(); ++i) EXPECT_EQ(records[i]->PFAD, left[i - 1]);
  EXPECT_EQ(FILES_NOT_COPIED(), left);
  const auto msgs = COLLECTED_MESSAGES();
  for (const std::string& l : left)
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), "Not a media file, not copied: " + l), msgs.end()) << l;
  COPYALL = false;
}

// A rename by copy into the "Audio Files" that the rename makes beside the
// session file: the free name is looked for in that folder once it is
// there, and nothing says a file or the drive is missing.
TEST_F(Media, ARenamedCopyIntoTheFolderItMakesIsNoMissingFile) {
  const std::string media = dir.file("src/take.wav");
  std::filesystem::create_directories(dir.file("src"));
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", media, "synth", "0.1", "sine", "440"}));
  add_read(media, 1);
  track({{1, "one"}});
  std::filesystem::create_directories(P());
  ZIELDATEINAME = P() + "/out.adl";
  FILES_UMNENNEN = true;
  FILES_UMNENNEN_ART = 4;
  ui.new_file_name = "Show";
  RENAME_FILES();
  EXPECT_EQ(ANF_SAVE_ZEIGER->PFAD, P() + "/Audio Files/Show_1.wav");
  EXPECT_TRUE(std::filesystem::exists(P() + "/Audio Files/Show_1.wav"));
  for (const std::string& m : COLLECTED_MESSAGES()) EXPECT_EQ(m.find("File not found"), std::string::npos) << m;
}

// A copy gives the group and the others no permission its source denies
// them; a FIFO as the source fails at once instead of waiting for a writer.
TEST_F(Media, CopyNeverWidensPermissionsNorWaitsOnAFifo) {
  std::filesystem::create_directories(dir.file("out"));
  const mode_t mask = ::umask(022);
  for (const mode_t source : {mode_t{0600}, mode_t{0640}, mode_t{0644}, mode_t{0444}}) {
    const std::string src = wav(dir.file("src/m" + std::to_string(source) + ".wav"), "RIFF");
    ASSERT_EQ(::chmod(src.c_str(), source), 0);
    const std::string to = dir.file("out/m" + std::to_string(source) + ".wav");
    ASSERT_TRUE(copy_placeholder(src, to));
    struct stat st {};
    ASSERT_EQ(::stat(to.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600 | (source & 0044)) << std::oct << source;
  }
  ::umask(mask);
  const std::string fifo = dir.file("src/pipe.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(5);
    ::_exit(copy_placeholder(fifo, dir.file("out/pipe.wav")) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy waited on the FIFO or copied it";
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/pipe.wav")));
}

// A copy cut short by the file size limit (in a child process): no file
// is left under either name and the copy is a failure.
TEST_F(Media, CopyCutShortLeavesNoFile) {
  const std::string src = wav(dir.file("src/big.wav"), std::string(300000, 'b'));
  const std::string to = dir.file("out/big.wav");
  std::filesystem::create_directories(dir.file("out"));
  EXPECT_TRUE(testing_support::RUN_WITH_FILE_SIZE_LIMIT(100000, [&] { return !copy_placeholder(src, to); }))
      << "the short copy counted as done";
  EXPECT_TRUE(testing_support::FilesIn(dir.file("out")).empty());
  // No copy replaces a file.
  testing_support::write_file(to, "there");
  EXPECT_FALSE(copy_placeholder(src, to));
  EXPECT_EQ(testing_support::ReadFile(to), "there");
  EXPECT_EQ(testing_support::FilesIn(dir.file("out")), (std::vector<std::string>{"big.wav"}));
}

// ---- renaming

TEST_F(Media, RenameModesAndExtensions) {
  struct Case {
    const char* name;
    int mode;
    int ext_change;
    const char* file;
    const char* clip;
    const char* new_name;  // "" = not renamed
  } cases[] = {
      {"mode 1", 1, 0, "take.wav", "Scene 4", "Scene 4.wav"},
      {"mode 2", 2, 0, "take.wav", "Clip", "Clip_take.wav"},
      {"mode 3", 3, 0, "scene.wav", "Take 3/A", "scene_Take 3#A.wav"},
      {"mode 4", 4, 0, "take.wav", "x", "Show_7.wav"},
      {"mode 0", 0, 0, "take.wav", "x", ""},
      {"ext 1", 0, 1, "take.WAV", "x", "take.bwf"},
      {"ext 1 on aif", 0, 1, "take.aif", "x", ""},
      {"ext 2", 0, 2, "take.BWF", "x", "take.wav"},
      {"clip ..", 1, 0, "take.wav", "..", ""},
      {"clip empty", 1, 0, "take.wav", "", ""},
      {"clip with a line feed", 1, 0, "take.wav", "a\nb", "a#b.wav"},
  };
  for (const Case& c : cases) {
    RESET_VARIABLEN();
    TempDir here;
    ZIELDATEINAME = here.file("proj/out.adl");
    std::filesystem::create_directories(here.file("proj"));
    const std::string src = wav(here.file("media/") + c.file, "bytes");
    const timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
    utimensat(AT_FDCWD, src.c_str(), times, 0);
    add(src, 7);
    track({{7, c.clip}});
    FILES_UMNENNEN = c.ext_change == 0;
    FILES_UMNENNEN_ART = c.mode;
    EXT_CHANGE = c.ext_change;
    ui.new_file_name = "Show";
    const int refills = ui.list_refills;
    RENAME_FILES();
    EXPECT_EQ(ui.list_refills, refills + 1) << c.name;
    EXPECT_EQ(testing_support::ReadFile(src), "bytes") << c.name << ": the original stays";
    if (std::string(c.new_name).empty()) {
      EXPECT_EQ(ANF_SAVE_ZEIGER->PFAD, src) << c.name;
      EXPECT_TRUE(testing_support::FilesIn(here.file("proj/Audio Files")).empty()) << c.name;
      continue;
    }
    const std::string want = here.file("proj/Audio Files/") + c.new_name;
    EXPECT_EQ(ANF_SAVE_ZEIGER->PFAD, want) << c.name;
    EXPECT_EQ(testing_support::ReadFile(want), "bytes") << c.name;
    struct stat st {};
    ASSERT_EQ(stat(want.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000) << c.name;
  }
}

// A save with "Copy all" and a new name by the naming option, the stereo
// file split or not, over sox-made media whose clips are named after files
// (as readers name them): the extension stands once at the end, and the
// split's channel files keep their number before it.
TEST_F(Media, RenamedCopiesWithAndWithoutTheSplit) {
  struct Case {
    int mode;
    bool split;
    const char* files[2];  // the mono and the stereo file
    std::vector<std::string> want;  // the files of Audio Files afterwards
  } cases[] = {
      {1, false, {"take1.wav", "take2.wav"}, {"DIA_01.wav", "MUS_ST.wav"}},
      {1, true, {"take1.wav", "take2.wav"}, {"DIA_01.wav", "MUS_ST#1.wav", "MUS_ST#2.wav"}},
      {1, false, {"DIA_01.wav", "MUS_ST.wav"}, {"DIA_01.wav", "MUS_ST.wav"}},
      {1, true, {"DIA_01.wav", "MUS_ST.wav"}, {"DIA_01.wav", "MUS_ST#1.wav", "MUS_ST#2.wav"}},
      {2, false, {"take1.wav", "take2.wav"}, {"DIA_01_take1.wav", "MUS_ST_take2.wav"}},
      {2, true, {"take1.wav", "take2.wav"}, {"DIA_01_take1.wav", "MUS_ST_take2#1.wav", "MUS_ST_take2#2.wav"}},
      {3, false, {"take1.wav", "take2.wav"}, {"take1_DIA_01.wav", "take2_MUS_ST.wav"}},
      {3, true, {"take1.wav", "take2.wav"}, {"take1_DIA_01.wav", "take2_MUS_ST#1.wav", "take2_MUS_ST#2.wav"}},
      {4, false, {"take1.wav", "take2.wav"}, {"Show_1.wav", "Show_2.wav"}},
      {4, true, {"take1.wav", "take2.wav"}, {"Show_1.wav", "Show_2#1.wav", "Show_3#2.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.split ? " split " : " ") + c.files[0]);
    RESET_VARIABLEN();
    TempDir here;
    const std::string proj = here.file("proj");
    ZIELDATEINAME = proj + "/out.ptx";
    const std::string mono = here.file(std::string("media/") + c.files[0]);
    const std::string stereo = here.file(std::string("media/") + c.files[1]);
    std::filesystem::create_directories(here.file("media"));
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", mono, "synth", "0.1", "sine", "440"}));
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "2", stereo, "synth", "0.1", "sine", "220"}));
    add_read(mono, 1);
    SAVEZEIGER st = add_read(stereo, 2);
    ASSERT_EQ(st->MULTICHANNEL, 1);
    TRACKZEIGER dia = track({{1, "DIA_01.wav"}});
    TRACKZEIGER mus = track({{2, "MUS_ST.wav"}});
    for (TRACKZEIGER t : {dia, mus}) t->TYP = "AUDIO";
    mus->STEREOSPLIT = 1;
    mus->CLIPLISTE->MULTICHANNEL = 1;
    COPYALL = true;
    SPLIT = c.split;
    FILES_UMNENNEN = true;
    FILES_UMNENNEN_ART = c.mode;
    ui.new_file_name = "Show";
    SAVEDAUDIODATEIEN = 2;
    if (c.split) {
      SPLIT_STEREO_FILES(proj, ZIELDATEINAME);
      EINFUEGEN_TRACKS_RECHTS(ANFANGTRACKZEIGER);
    }
    COPY_ALL_FILES(proj, ZIELDATEINAME);
    RENAME_FILES();
    std::vector<std::string> got = testing_support::FilesIn(proj + "/Audio Files");
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.want);
    // Each record names one of them.
    std::vector<std::string> named;
    for (SAVEZEIGER r = ANF_SAVE_ZEIGER; r != nullptr; r = r->NEXT) named.push_back(r->PFAD);
    std::vector<std::string> want_paths;
    for (const std::string& w : c.want) want_paths.push_back(proj + "/Audio Files/" + w);
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, want_paths);
    EXPECT_TRUE(std::filesystem::exists(mono) && std::filesystem::exists(stereo)) << "the originals stay";
  }
  COPYALL = SPLIT = FILES_UMNENNEN = false;
}

TEST_F(Media, RenameInsideTheProjectTakesTheNextFreeNumber) {
  ZIELDATEINAME = P() + "/out.adl";
  const std::string own = wav(P() + "/Audio Files/take.wav", "mine");
  const std::string taken = wav(P() + "/Audio Files/Scene.wav", "other");
  add(own, 1);
  track({{1, "Scene"}});
  FILES_UMNENNEN = true;
  FILES_UMNENNEN_ART = 1;
  RENAME_FILES();
  EXPECT_EQ(ANF_SAVE_ZEIGER->PFAD, P() + "/Audio Files/Scene#1.wav");
  EXPECT_EQ(testing_support::ReadFile(P() + "/Audio Files/Scene#1.wav"), "mine");
  EXPECT_EQ(testing_support::ReadFile(taken), "other");
  EXPECT_FALSE(std::filesystem::exists(own)) << "renamed in place";
}

}  // namespace
