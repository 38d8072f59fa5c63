// The save list of used media and its undo on every way out of a save.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/saveliste.h"
#include "model/ui_port.h"
#include "model/pruefen.h"
#include "support/case_name.h"
#include "support/recording_ui.h"
#include "support/save_list_guard.h"
#include "support/session_dump.h"

using namespace model;
using testing_support::SaveListGuard;

namespace {

using testing_support::CASE_NAME;

class SaveList : public ::testing::Test {
 protected:
  void SetUp() override { RESET_VARIABLEN(); }
  void TearDown() override {
    RESET_VARIABLEN();
    EXPORT_ONLY_USED_FILES = false;
    AES_USETAPENAME = false;
    ADDFILENAMETOCLIPNAME = false;
    ZIELDATEINAME.clear();
    DUMMYST.clear();
    if (!tmp_.empty()) std::filesystem::remove_all(tmp_);
  }

  static TRACKZEIGER track(const std::string& name, bool selected = true) {
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    t->NAME = name;
    t->TYP = "AUDIO";
    t->SELECTED = selected ? 1 : 0;
    return t;
  }
  // A clip as the readers leave it: DATEIID and ORIGDATEIID the loaded id,
  // ORIGNAME the name.
  static EVENTZEIGER clip(TRACKZEIGER t, int64_t id, const std::string& name = "") {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->DATEIID = id;
    c->ORIGDATEIID = id;
    c->NAME = name;
    c->ORIGNAME = name;
    return c;
  }
  // A registered file, referenced once.
  static AUDIOZEIGER file(int64_t id, const std::string& path) {
    AUDIOZEIGER a = nullptr;
    APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, a);
    a->ID = id;
    a->ORIGID = id;
    a->PFAD = path;
    a->ORIGPFAD = path;
    a->REFCOUNT = 1;
    a->FILESIZE = 1000 * id;
    return a;
  }
  static std::vector<SAVEZEIGER> save_records() {
    std::vector<SAVEZEIGER> out;
    for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) out.push_back(a);
    return out;
  }
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) out.push_back(m->NAME);
    return out;
  }

  const std::string& tmp() {
    if (tmp_.empty()) {
      char tmpl[] = "/tmp/qv_savelist_XXXXXX";
      tmp_ = mkdtemp(tmpl);
      tmp_ += "/";
    }
    return tmp_;
  }

  testing_support::RecordingUi ui;
  std::string tmp_;
};

TEST_F(SaveList, NumbersFilesInOrderOfFirstUseOverTheSelectedTracks) {
  file(3, "/Volumes/A/three.wav");
  file(7, "/Volumes/A/seven.wav");
  file(9, "/Volumes/A/nine.wav");
  file(11, "/Volumes/A/unused.wav");
  TRACKZEIGER t1 = track("1");
  TRACKZEIGER off = track("off", false);
  TRACKZEIGER t2 = track("2");
  TRACKZEIGER t3 = track("3");
  EVENTZEIGER a = clip(t1, 7, "a");
  EVENTZEIGER b = clip(t1, 3, "b");
  EVENTZEIGER skipped = clip(off, 9, "skipped");
  EVENTZEIGER c = clip(t2, 7, "c");
  EVENTZEIGER d = clip(t3, 9, "d");

  int32_t count = -1;
  SORTONLYUSEDFILES(count);

  EXPECT_EQ(count, 3);
  EXPECT_EQ(a->DATEIID, 1);
  EXPECT_EQ(b->DATEIID, 2);
  EXPECT_EQ(c->DATEIID, 1);
  EXPECT_EQ(d->DATEIID, 3);
  EXPECT_EQ(skipped->DATEIID, 9);
  const auto recs = save_records();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0]->ORIGID, 7);
  EXPECT_EQ(recs[1]->ORIGID, 3);
  EXPECT_EQ(recs[2]->ORIGID, 9);
  EXPECT_EQ(recs[2]->ID, 3);
  EXPECT_EQ(recs[2]->PFAD, "/Volumes/A/nine.wav");
  EXPECT_EQ(recs[2]->ORIGPFAD(), "/Volumes/A/nine.wav");
  EXPECT_EQ(recs[0]->USED, 1);
  EXPECT_EQ(SAVEDFILESPACE, 7000 + 3000 + 9000);
  EXPECT_EQ(t1->OUTNUMMER, 1);
  EXPECT_EQ(off->OUTNUMMER, 0);
  EXPECT_EQ(t2->OUTNUMMER, 2);
  EXPECT_EQ(t3->OUTNUMMER, 3);
  EXPECT_EQ(a->PFAD, "/Volumes/A/seven.wav");
  // A clip that plays every channel of its file (CHANNEL 0) stays one: the
  // list does not make it a clip of its first channel.
  EXPECT_EQ(a->CHANNEL, 0);
  EXPECT_EQ(ui.panel0.front(), "sort used audio ...");
  EXPECT_EQ(ui.panel2.front(), "");
  EXPECT_TRUE(messages().empty());

  RESET_SAVELISTE();
  EXPECT_EQ(a->DATEIID, 7);
  EXPECT_EQ(b->DATEIID, 3);
  EXPECT_EQ(c->DATEIID, 7);
  EXPECT_EQ(d->DATEIID, 9);
  EXPECT_EQ(skipped->DATEIID, 9);
  EXPECT_EQ(ui.panel0.back(), "reset list ...");
}

struct NameCase {
  const char* what;
  const char* name;
  const char* path;
  const char* tape;
  bool use_tape, add_file;
  const char* want;
};
void PrintTo(const NameCase& k, std::ostream* os) { *os << k.what; }

class ClipNames : public SaveList, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ClipNames, AreDecoratedForTheSaveAndRestoredAfter) {
  const NameCase& k = GetParam();
  AES_USETAPENAME = k.use_tape;
  ADDFILENAMETOCLIPNAME = k.add_file;
  file(1, k.path)->set_meta().AESTAPE = k.tape;
  EVENTZEIGER c = clip(track("T"), 1, k.name);
  int32_t count = 0;
  SORTONLYUSEDFILES(count);
  EXPECT_EQ(c->NAME, k.want);
  EXPECT_EQ(c->ORIGNAME, k.name);
  RESET_SAVELISTE();
  EXPECT_EQ(c->NAME, k.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipNames,
    ::testing::Values(
        NameCase{"tape and file", "Take 5", "/Volumes/A/A001.wav", "T12", true, true,
                 "Take 5 #T12 @A001.wav"},
        NameCase{"tape only", "Take 5", "/Volumes/A/A001.wav", "T12", true, false, "Take 5 #T12"},
        NameCase{"no tape name", "Take 5", "/Volumes/A/A001.wav", "", true, true,
                 "Take 5 @A001.wav"},
        NameCase{"options off", "Take 5", "/Volumes/A/A001.wav", "T12", false, false, "Take 5"},
        NameCase{"empty name", "", "/Volumes/A/Dialog_03.wav", "", false, false, "Dialog_03"},
        NameCase{"empty name and file", "", "/Volumes/A/Dialog_03.wav", "", false, true,
                 "Dialog_03 @Dialog_03.wav"}),
    [](const auto& info) { return CASE_NAME(info.param.what); });

// A clip must never be written with another file's path: a loaded id kept
// for the save could equal another file's save id.
// Video files are numbered apart from audio files, so an audio and a video
// file may share an id (a Vegas list with one of each): each clip keeps
// its own file, and each file a save record of its own.
TEST_F(SaveList, AnAudioAndAVideoFileOfOneIdStayTwoFiles) {
  file(1, "/Volumes/A/a.wav");
  AUDIOZEIGER video = file(1, "/Volumes/A/v.mov");
  video->TYP = "VIDEO";
  TRACKZEIGER t1 = track("1");
  TRACKZEIGER t2 = track("2");
  EVENTZEIGER a = clip(t1, 1, "a");
  a->PFAD = "/Volumes/A/a.wav";
  EVENTZEIGER v = clip(t2, 1, "v");
  v->TYP = "VIDEO";
  v->PFAD = "/Volumes/A/v.mov";
  // A video clip whose path is not its file's still finds the video file.
  EVENTZEIGER v2 = clip(t2, 1, "v2");
  v2->TYP = "VIDEO";

  int32_t count = -1;
  SORTONLYUSEDFILES(count);

  EXPECT_EQ(count, 2);
  const auto recs = save_records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0]->PFAD, "/Volumes/A/a.wav");
  EXPECT_EQ(recs[1]->PFAD, "/Volumes/A/v.mov");
  EXPECT_EQ(recs[1]->TYP, "VIDEO");
  EXPECT_EQ(a->DATEIID, 1);
  EXPECT_EQ(v->DATEIID, 2);
  EXPECT_EQ(v2->DATEIID, 2);
  EXPECT_EQ(a->PFAD, "/Volumes/A/a.wav");
  EXPECT_EQ(v->PFAD, "/Volumes/A/v.mov");
  EXPECT_EQ(v2->PFAD, "/Volumes/A/v.mov");
  EXPECT_NE(ANFANG_DATEI_ZEIGER->TYP, "VIDEO");  // the audio file stays audio
}

TEST_F(SaveList, ClipWithoutMediaGetsIdZeroAndAMessage) {
  file(5, "/Volumes/A/five.wav");
  file(9, "/Volumes/A/nine.wav");
  AUDIOZEIGER unreferenced = file(4, "/Volumes/A/four.wav");
  unreferenced->REFCOUNT = 0;
  TRACKZEIGER t = track("T");
  clip(t, 5, "x");
  clip(t, 9, "y");
  EVENTZEIGER orphan = clip(t, 2, "orphan");  // 2 would be nine.wav's save id
  EVENTZEIGER unref = clip(t, 4, "unref");

  int32_t count = 0;
  SORTONLYUSEDFILES(count);

  EXPECT_EQ(count, 2);
  EXPECT_EQ(orphan->DATEIID, 0);
  EXPECT_EQ(unref->DATEIID, 0);
  for (SAVEZEIGER s : save_records()) EXPECT_NE(s->ID, 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{"no media for clip orphan", "no media for clip unref"}));
  EXPECT_EQ(orphan->USED, 1);

  RESET_SAVELISTE();
  EXPECT_EQ(orphan->DATEIID, 2);
  EXPECT_EQ(unref->DATEIID, 4);
}

TEST_F(SaveList, OfflineFileIsLeftOutWhenOnlyUsedFilesAreExported) {
  EXPORT_ONLY_USED_FILES = true;
  file(1, "/Volumes/A/on.wav");
  file(2, "/Volumes/A/off.wav")->OFFLINE = 1;
  TRACKZEIGER t = track("T");
  EVENTZEIGER on = clip(t, 1, "on");
  EVENTZEIGER off = clip(t, 2, "off");

  int32_t count = 0;
  SORTONLYUSEDFILES(count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(on->USED, 1);
  EXPECT_EQ(off->USED, 0);
  EXPECT_EQ(off->DATEIID, 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"no media for clip off"});
  RESET_SAVELISTE();
  EXPECT_EQ(off->DATEIID, 2);
}

TEST_F(SaveList, CountsAndFlagsOfTheOutput) {
  AUDIOZEIGER st = file(1, "/Volumes/A/st.wav");
  st->MULTICHANNEL = 1;
  file(2, "/Volumes/A/clip.MXF");
  file(3, "/Volumes/A/pic.mov");
  TRACKZEIGER t = track("T");
  TRACKZEIGER u = track("U");
  clip(t, 2)->PHASEINVERT = 1;
  clip(t, 3)->TYP = "VIDEO";
  EVENTZEIGER s = clip(u, 1);
  s->PHASEINVERT = 1;
  s->CHANNEL = 2;

  int32_t count = 0;
  SORTONLYUSEDFILES(count);
  EXPECT_EQ(PHASENINVERTED, 2);
  EXPECT_EQ(MXFFILESTOCONVERT, 1);
  EXPECT_EQ(t->STEREOSPLIT, 0);
  EXPECT_EQ(u->STEREOSPLIT, 1);
  EXPECT_EQ(s->MULTICHANNEL, 1);
  EXPECT_EQ(s->CHANNEL, 2);
  // The picture clip's save record is a picture file; the loaded file
  // keeps the kind it was loaded with.
  EXPECT_EQ(save_records()[1]->TYP, "VIDEO");
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->NEXT->NEXT->TYP, "");
  RESET_SAVELISTE();

  // A new save starts from zero.
  t->SELECTED = 0;
  u->SELECTED = 0;
  SORTONLYUSEDFILES(count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ANF_SAVE_ZEIGER, nullptr);
  EXPECT_EQ(PHASENINVERTED, 0);
  EXPECT_EQ(MXFFILESTOCONVERT, 0);
  EXPECT_EQ(SAVEDFILESPACE, 0);
  RESET_SAVELISTE();
}

// ---------------------------------------------------------------------------
// Offline files linked to the placeholder

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SaveList, OfflineFilesOnThePlaceholderShareOneRecordBesideTheTarget) {
  SETDUMMY = true;
  std::filesystem::create_directories(tmp() + "program");
  std::filesystem::create_directories(tmp() + "target");
  DUMMYST = tmp() + "program/DUMMY.WAV";
  write_file(DUMMYST, "RIFF placeholder");
  ZIELDATEINAME = tmp() + "target/show.edl";
  for (int64_t id : {1, 2}) {
    AUDIOZEIGER a = file(id, DUMMYST);
    a->OFFLINE = 1;
    a->ORIGPFAD = "/Volumes/Old/f" + std::to_string(id) + ".wav";
  }
  file(3, "/Volumes/A/online.wav");
  TRACKZEIGER t = track("T");
  EVENTZEIGER c1 = clip(t, 1, "c1");
  c1->PHASEINVERT = 1;
  EVENTZEIGER c2 = clip(t, 2, "c2");
  EVENTZEIGER c3 = clip(t, 3, "c3");

  int32_t count = 0;
  SORTONLYUSEDFILES(count);

  EXPECT_EQ(count, 2);
  EXPECT_EQ(c1->DATEIID, 1);
  EXPECT_EQ(c2->DATEIID, 1);
  EXPECT_EQ(c3->DATEIID, 2);
  EXPECT_EQ(c1->PHASEINVERT, 0);
  EXPECT_EQ(PHASENINVERTED, 0);
  EXPECT_EQ(save_records()[0]->PFAD, tmp() + "target/DUMMY.WAV");
  EXPECT_EQ(save_records()[0]->ORIGPFAD(), DUMMYST);
  EXPECT_EQ(read_file(tmp() + "target/DUMMY.WAV"), "RIFF placeholder");
  // Nothing but the copy is left in the target folder.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp() + "target")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  RESET_SAVELISTE();

  // A file of that name already there is kept as it is.
  write_file(tmp() + "target/DUMMY.WAV", "user's own");
  SORTONLYUSEDFILES(count);
  EXPECT_EQ(read_file(tmp() + "target/DUMMY.WAV"), "user's own");
  RESET_SAVELISTE();
  EXPECT_EQ(c1->DATEIID, 1);
  EXPECT_EQ(c2->DATEIID, 2);
}

TEST_F(SaveList, PlaceholderCopyThatFailsIsShownAndNoneIsMadeWithoutATarget) {
  SETDUMMY = true;
  DUMMYST = tmp() + "DUMMY.WAV";
  write_file(DUMMYST, "RIFF placeholder");
  AUDIOZEIGER a = file(1, DUMMYST);
  a->OFFLINE = 1;
  clip(track("T"), 1, "c");

  // Before the target is chosen nothing is copied anywhere.
  int32_t count = 0;
  SORTONLYUSEDFILES(count);
  EXPECT_EQ(save_records()[0]->PFAD, DUMMYST);
  RESET_SAVELISTE();

  ZIELDATEINAME = tmp() + "missing/show.edl";
  SORTONLYUSEDFILES(count);
  EXPECT_EQ(save_records()[0]->PFAD, tmp() + "missing/DUMMY.WAV");
  EXPECT_NE(std::find(ui.panel0.begin(), ui.panel0.end(), "Cannot copy this file " + DUMMYST),
            ui.panel0.end());
  EXPECT_FALSE(std::filesystem::exists(tmp() + "missing"));
  RESET_SAVELISTE();
}

// The list counts its record of the placeholder, whose path alone depends
// on where the target is: offline files linked to it share the one record
// (with SETDUMMY), and without SETDUMMY, or without offline files on the
// placeholder, there is none. It counts the clips of offline files too,
// with SETDUMMY or without.
TEST_F(SaveList, ThePlaceholderRecordAndTheClipsOfOfflineFilesAreCounted) {
  DUMMYST = tmp() + "DUMMY.WAV";
  write_file(DUMMYST, "RIFF placeholder");
  struct Case {
    const char* name;
    bool setdummy;
    int offline_on_placeholder;
    int32_t placeholders;
  } cases[] = {
      {"two offline files on the placeholder", true, 2, 1},
      {"one offline file on the placeholder", true, 1, 1},
      {"no offline file", true, 0, 0},
      {"without SETDUMMY", false, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RESET_VARIABLEN();
    SETDUMMY = c.setdummy;
    TRACKZEIGER t = track("T");
    for (int64_t id = 1; id <= 3; ++id) {
      const bool linked = id <= c.offline_on_placeholder;
      AUDIOZEIGER a = file(id, linked ? DUMMYST : "/Volumes/A/f" + std::to_string(id) + ".wav");
      a->OFFLINE = linked ? 1 : 0;
      clip(t, id, "c" + std::to_string(id));
    }
    int32_t count = 0;
    SORTONLYUSEDFILES(count);
    EXPECT_EQ(SAVE_LIST_COUNTS().placeholders, c.placeholders);
    EXPECT_EQ(SAVE_LIST_COUNTS().on_offline_files, c.offline_on_placeholder);
    RESET_SAVELISTE();
  }
  SETDUMMY = false;
}

// ---------------------------------------------------------------------------
// Every way out of a save gives the clips back their ids and names.

struct ExitCase {
  const char* what;
  void (*run)();
};
void PrintTo(const ExitCase& k, std::ostream* os) { *os << k.what; }

class GuardExits : public SaveList, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(GuardExits, RestoreIdsAndNames) {
  ADDFILENAMETOCLIPNAME = true;
  file(7, "/Volumes/A/seven.wav");
  file(3, "/Volumes/A/three.wav");
  TRACKZEIGER t = track("T");
  EVENTZEIGER a = clip(t, 3, "a");
  EVENTZEIGER b = clip(t, 7, "b");
  EVENTZEIGER orphan = clip(t, 42, "orphan");
  // A clip whose reader left ORIGDATEIID at its default.
  EVENTZEIGER unset = clip(t, 7, "unset");
  unset->ORIGDATEIID = -1;

  GetParam().run();

  EXPECT_EQ(a->DATEIID, 3);
  EXPECT_EQ(b->DATEIID, 7);
  EXPECT_EQ(orphan->DATEIID, 42);
  EXPECT_EQ(unset->DATEIID, 7);
  EXPECT_EQ(a->NAME, "a");
  EXPECT_EQ(b->NAME, "b");
  EXPECT_EQ(orphan->NAME, "orphan");
  EXPECT_EQ(unset->NAME, "unset");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardExits,
    ::testing::Values(
        ExitCase{"written", [] {
                   SaveListGuard g;
                   EXPECT_EQ(g.count(), 2);
                   EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->DATEIID, 1);
                   g.reset();
                   g.reset();
                 }},
        ExitCase{"cancelled in a dialog", [] { SaveListGuard g; }},
        ExitCase{"rebuilt then ended", [] {
                   SaveListGuard g;
                   g.rebuild();
                   EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->NAME, "a @three.wav");
                 }},
        ExitCase{"exception", [] {
                   try {
                     SaveListGuard g;
                     throw std::runtime_error("writer failed");
                   } catch (const std::runtime_error&) {
                   }
                 }}),
    [](const auto& info) { return CASE_NAME(info.param.what); });

TEST_F(SaveList, CancelAtTheFirstPumpTouchesNothing) {
  file(1, "/Volumes/A/one.wav");
  EVENTZEIGER c = clip(track("T"), 1, "shown");
  c->ORIGNAME = "older";  // what a reset would put back
  CANCEL_REQUESTED = true;
  EXPECT_THROW(SaveListGuard g, Cancelled);
  EXPECT_EQ(c->NAME, "shown");
  EXPECT_EQ(c->DATEIID, 1);
}

// A save step that relinks a clip to another loaded file (a split into
// mono files) keeps that link after the save.
TEST_F(SaveList, RelinkBySaveStepStays) {
  file(1, "/Volumes/A/st.wav");
  file(2, "/Volumes/A/st_L.wav");
  EVENTZEIGER c = clip(track("T"), 1, "c");
  {
    SaveListGuard g;
    c->DATEIID = 5;
    c->ORIGDATEIID = 2;
  }
  EXPECT_EQ(c->DATEIID, 2);
}

// Saving again and again does not grow the session by a list per save, and
// each list is built anew.
TEST_F(SaveList, RepeatedSavesReuseTheirRecords) {
  file(1, "/Volumes/A/one.wav");
  file(2, "/Volumes/A/two.wav");
  TRACKZEIGER t = track("T");
  clip(t, 2, "b");
  EVENTZEIGER a = clip(t, 1, "a");
  const std::size_t loaded = SESSION_ARENA().count<audioliste>();
  for (int save = 0; save < 3; ++save) {
    if (save == 2) a->DATEIID = a->ORIGDATEIID = 2;  // now both clips play file 2
    SaveListGuard g;
    const auto recs = save_records();
    ASSERT_EQ(recs.size(), save == 2 ? 1u : 2u);
    EXPECT_EQ(recs[0]->ORIGID, 2);
    EXPECT_EQ(recs[0]->PFAD, "/Volumes/A/two.wav");
    EXPECT_EQ(recs[0]->PREV, nullptr);
    EXPECT_EQ(recs.back()->NEXT, nullptr);
    EXPECT_EQ(ANF_SAVE_ZEIGER->LAST, recs.back());
    EXPECT_EQ(SESSION_ARENA().count<audioliste>(), loaded);
    EXPECT_EQ(SESSION_ARENA().count<saveliste>(), 2u);
  }
}

// A save record refers to its loaded file and reads through it: it holds
// a side record of its own only where the loaded one has ids the save's
// file has not, or where a step writes one; the loaded record is never
// changed by the save record.
TEST_F(SaveList, SaveRecordsReferToTheirLoadedFile) {
  AUDIOZEIGER plain = file(1, "/Volumes/A/one.wav");
  plain->set_meta().SCENE = "12";
  plain->set_extra().NUENDOID = "N-1";
  plain->set_volume().LWNAME = "MEDIA";
  plain->TIMESTAMP = 4800;
  AUDIOZEIGER ids = file(2, "/Volumes/A/two.wav");
  ids->set_meta().UMID1 = 5;
  ids->set_extra().PARTNERID = 9;
  TRACKZEIGER t = track("T");
  clip(t, 1, "a");
  clip(t, 2, "b");
  SaveListGuard g;
  const auto recs = save_records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0]->FILE, plain);
  EXPECT_EQ(recs[1]->FILE, ids);
  EXPECT_EQ(&recs[0]->meta(), &plain->meta());
  EXPECT_EQ(&recs[0]->extra(), &plain->extra());
  EXPECT_EQ(&recs[0]->volume(), &plain->volume());
  EXPECT_EQ(recs[0]->TIMESTAMP(), 4800);
  EXPECT_EQ(recs[0]->ORIGPFAD(), "/Volumes/A/one.wav");
  EXPECT_FALSE(recs[0]->OWN_META.made() || recs[0]->OWN_EXTRA.made() || recs[0]->OWN_VOLUME.made());
  EXPECT_EQ(recs[1]->meta().UMID1, 0u);
  EXPECT_EQ(recs[1]->extra().PARTNERID, 0);
  EXPECT_EQ(ids->meta().UMID1, 5u);
  EXPECT_EQ(ids->extra().PARTNERID, 9);
  // A step's writes stay in the save record.
  recs[0]->set_volume().LWNAME = "COPY";
  recs[0]->set_extra().PARTNERID = 2;
  recs[0]->PFAD = "/Volumes/B/one.wav";
  EXPECT_EQ(recs[0]->volume().LWNAME, "COPY");
  EXPECT_EQ(recs[0]->extra().NUENDOID, "N-1");
  EXPECT_EQ(plain->volume().LWNAME, "MEDIA");
  EXPECT_EQ(plain->extra().PARTNERID, 0);
  EXPECT_EQ(plain->PFAD, "/Volumes/A/one.wav");
}

// A save record carries its file's recorder metadata and volume but not
// the ids that name the loaded file alone (take id, iXML reference, UMID);
// the loaded record keeps all of it. A file without metadata gives a save record
// without any, also when the record is taken again from a save that had
// some.
TEST_F(SaveList, SaveRecordsTakeTheMetadataOfTheirFileOnly) {
  AUDIOZEIGER with = file(1, "/Volumes/A/one.wav");
  with->set_meta().SCENE = "12";
  with->set_meta().TAKE = "3";
  with->set_meta().TAKEID = "T-1";
  with->set_meta().IXMLREFERENCE = "R-1";
  with->set_meta().ORIGTAKE = "OT";
  with->set_meta().UMID1 = 5;
  with->set_meta().UMID2 = 6;
  with->set_volume().LWNAME = "MEDIA";
  AUDIOZEIGER without = file(2, "/Volumes/A/two.wav");
  TRACKZEIGER t = track("T");
  EVENTZEIGER c1 = clip(t, 1, "a");
  EVENTZEIGER c2 = clip(t, 2, "b");
  {
    SaveListGuard g;
    const auto recs = save_records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0]->meta().SCENE, "12");
    EXPECT_EQ(recs[0]->meta().TAKE, "3");
    EXPECT_EQ(recs[0]->meta().TAKEID, "");
    EXPECT_EQ(recs[0]->meta().IXMLREFERENCE, "");
    EXPECT_EQ(recs[0]->meta().ORIGTAKE, "");
    EXPECT_EQ(recs[0]->meta().UMID1, 0u);
    EXPECT_EQ(recs[0]->meta().UMID2, 0u);
    EXPECT_FALSE(recs[1]->has_meta());
    EXPECT_EQ(recs[0]->volume().LWNAME, "MEDIA");
    EXPECT_FALSE(recs[1]->has_volume());
  }
  EXPECT_EQ(with->meta().TAKEID, "T-1");
  EXPECT_EQ(with->meta().UMID1, 5u);
  EXPECT_FALSE(without->has_meta());

  // The next save lists file 2 first: it takes the record file 1 had.
  c1->DATEIID = c1->ORIGDATEIID = 2;
  c2->DATEIID = c2->ORIGDATEIID = 1;
  std::swap(c1->PFAD, c2->PFAD);
  {
    SaveListGuard g;
    const auto recs = save_records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0]->PFAD, "/Volumes/A/two.wav");
    EXPECT_FALSE(recs[0]->has_meta());
    EXPECT_FALSE(recs[0]->has_volume());
    EXPECT_EQ(recs[0]->meta().SCENE, "");
    EXPECT_EQ(recs[1]->meta().SCENE, "12");
    EXPECT_EQ(recs[1]->volume().LWNAME, "MEDIA");
  }
}

// Which loaded file a clip takes when several share its id: the first
// whose path or loaded path is the clip's, else the first of its kind, else
// the first; the kind is the file's before the save marks files "VIDEO".
struct ClipFileCase {
  const char* name;
  const char* clip_path;
  const char* clip_typ;
  int expected;  // the index of the loaded file among the three below
};

class ClipFile : public SaveList, public ::testing::WithParamInterface<ClipFileCase> {};

TEST_P(ClipFile, IsTheFirstMatchOfItsId) {
  const ClipFileCase& k = GetParam();
  AUDIOZEIGER files[3] = {file(4, "/Volumes/A/a.wav"), file(4, "/Volumes/A/v.mov"), file(4, "/Volumes/A/b.wav")};
  files[1]->TYP = "VIDEO";
  files[2]->PFAD = "/Volumes/B/moved.wav";  // loaded as b.wav, moved since
  file(5, "/Volumes/A/a.wav");               // the same path under another id
  EVENTZEIGER c = clip(track("T"), 4, "x");
  c->PFAD = k.clip_path;
  c->TYP = k.clip_typ;
  int32_t count = 0;
  SORTONLYUSEDFILES(count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ANF_SAVE_ZEIGER->PFAD, files[k.expected]->PFAD);
  EXPECT_EQ(c->PFAD, files[k.expected]->PFAD);
}

INSTANTIATE_TEST_SUITE_P(
    SaveList, ClipFile,
    ::testing::Values(ClipFileCase{"path of the first", "/Volumes/A/a.wav", "AUDIO", 0},
                      ClipFileCase{"path of the third", "/Volumes/B/moved.wav", "AUDIO", 2},
                      ClipFileCase{"loaded path of the third", "/Volumes/A/b.wav", "AUDIO", 2},
                      ClipFileCase{"path of the video file for an audio clip", "/Volumes/A/v.mov", "AUDIO", 1},
                      ClipFileCase{"no path audio clip", "", "AUDIO", 0},
                      ClipFileCase{"unknown path video clip", "/Volumes/C/none.mov", "VIDEO", 1},
                      ClipFileCase{"path of an audio file for a video clip", "/Volumes/B/moved.wav", "VIDEO", 2}),
    [](const ::testing::TestParamInfo<ClipFileCase>& i) { return CASE_NAME(i.param.name); });

// One file that serves a picture clip and a sound clip (a camera file with
// picture and sound) is one file of the output: one save record, a sound
// file, that both clips name, whether the list registered the file once
// (a CMX list) or once for each kind under ids of their own (a Vegas list,
// which numbers picture files apart). The record takes the sound record's
// fields; the loaded files keep their kinds.
TEST_F(SaveList, AFileOfAPictureClipAndASoundClipIsOneSaveRecord) {
  struct Case {
    const char* what;
    bool registered_per_kind;
    bool picture_first;
  };
  for (const Case& k : {Case{"registered once, picture clip first", false, true},
                        Case{"registered once, sound clip first", false, false},
                        Case{"registered per kind, picture clip first", true, true},
                        Case{"registered per kind, sound clip first", true, false}}) {
    SCOPED_TRACE(k.what);
    RESET_VARIABLEN();
    AUDIOZEIGER sound = file(3, "/Volumes/A/cam.mov");
    sound->TYP = "AUDIO";
    sound->set_meta().AESTAPE = "T12";
    AUDIOZEIGER picture = sound;
    if (k.registered_per_kind) {
      picture = file(1, "/Volumes/A/cam.mov");
      picture->TYP = "VIDEO";
      picture->FILESIZE = sound->FILESIZE;
    }
    file(2, "/Volumes/A/b.wav");
    TRACKZEIGER v = track("V");
    TRACKZEIGER a = track("A");
    EVENTZEIGER pic = clip(k.picture_first ? v : a, picture->ID, "pic");
    pic->TYP = "VIDEO";
    pic->PFAD = "/Volumes/A/cam.mov";
    EVENTZEIGER snd = clip(k.picture_first ? a : v, 3, "snd");
    snd->PFAD = "/Volumes/A/cam.mov";
    EVENTZEIGER other = clip(a, 2, "other");

    int32_t count = 0;
    SORTONLYUSEDFILES(count);
    EXPECT_EQ(count, 2);
    const auto recs = save_records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0]->PFAD, "/Volumes/A/cam.mov");
    EXPECT_EQ(recs[0]->TYP, "AUDIO");
    EXPECT_EQ(recs[0]->ORIGID, 3);
    EXPECT_EQ(recs[0]->meta().AESTAPE, "T12");
    EXPECT_EQ(pic->DATEIID, 1);
    EXPECT_EQ(snd->DATEIID, 1);
    EXPECT_EQ(other->DATEIID, 2);
    EXPECT_EQ(SAVEDFILESPACE, 3000 + 2000) << "the file counted once";
    const SavedFilesByOrigId files;
    EXPECT_EQ(files.find(pic), recs[0]);
    EXPECT_EQ(files.find(snd), recs[0]);
    EXPECT_EQ(picture->TYP, k.registered_per_kind ? "VIDEO" : "AUDIO");
    EXPECT_EQ(sound->TYP, "AUDIO");
    RESET_SAVELISTE();
    EXPECT_EQ(pic->DATEIID, picture->ID);
    EXPECT_EQ(snd->DATEIID, 3);
  }
}

// Tracks appended behind the tracks a save list listed, of clips of loaded
// files, are listed behind it by EXTEND_SAVELISTE as a build over the whole
// session lists them: the files the list has their records (a camera file
// of a picture clip listed first, its sound clip appended, is one record
// that becomes sound), the others records after them, the appended tracks
// numbered on, an unselected one left alone, the counts and the clips
// alike; and RESET_SAVELISTE gives every clip its loaded id back. Each
// case appends other tracks; the list and the clips are compared as a
// text of their fields.
TEST_F(SaveList, AListExtendedOverAppendedTracksIsTheListABuildGives) {
  const auto listed = [] {
    std::string s;
    for (SAVEZEIGER r = ANF_SAVE_ZEIGER; r != nullptr; r = r->NEXT)
      s += "file " + std::to_string(r->ID) + " " + r->PFAD + " " + r->TYP + " orig " + std::to_string(r->ORIGID) +
           " used " + std::to_string(r->USED) + " references " + std::to_string(r->REFCOUNT) + "\n";
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
      s += "track " + t->NAME + " out " + std::to_string(t->OUTNUMMER) + " split " + std::to_string(t->STEREOSPLIT) +
           "\n";
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
        s += "  clip " + c->NAME + " " + std::to_string(c->DATEIID) + " " + c->PFAD + " used " +
             std::to_string(c->USED) + " channel " + std::to_string(c->CHANNEL) + "\n";
    }
    const SaveListCounts& n = SAVE_LIST_COUNTS();
    s += "counts " + std::to_string(n.clips) + " " + std::to_string(n.left_out) + " " +
         std::to_string(n.offline_pictures) + " " + std::to_string(n.offline_sound) + " " +
         std::to_string(n.on_offline_files) + " space " + std::to_string(SAVEDFILESPACE) + " phase " +
         std::to_string(PHASENINVERTED) + "\n";
    return s;
  };
  struct Case {
    const char* what;
    std::function<void()> append;
  };
  const Case cases[] = {
      {"a track of a new file", [] {
         file(20, "/Volumes/S/DUMMY.WAV");
         clip(track("MARKER"), 20, "cue 1");
       }},
      {"tracks of files listed before, of a loaded record of the same path, and not selected", [] {
         TRACKZEIGER t = track("more");
         // Its reference counted, as the registry counts it.
         clip(t, 1, "again a");
         ++ANFANG_DATEI_ZEIGER->REFCOUNT;
         clip(t, 2, "b");
         // The camera file's sound, registered apart from its picture.
         EVENTZEIGER snd = clip(t, 5, "cam sound");
         snd->PFAD = "/Volumes/A/cam.mov";
         EVENTZEIGER off = clip(track("off", false), 3, "not listed");
         off->PFAD = "/Volumes/A/off.wav";
       }},
      {"clips of an offline file, of no file and phase-inverted", [] {
         TRACKZEIGER t = track("odd");
         clip(t, 3, "offline again");
         clip(t, 99, "no file");
         clip(t, 2, "inverted")->PHASEINVERT = 1;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (const bool only_used : {false, true}) {
      RESET_VARIABLEN();
      EXPORT_ONLY_USED_FILES = only_used;
      file(1, "/Volumes/A/a.wav");
      file(2, "/Volumes/A/b.wav");
      file(3, "/Volumes/A/off.wav")->OFFLINE = 1;
      AUDIOZEIGER picture = file(4, "/Volumes/A/cam.mov");
      picture->TYP = "VIDEO";
      file(5, "/Volumes/A/cam.mov");
      TRACKZEIGER v = track("V");
      EVENTZEIGER pic = clip(v, 4, "pic");
      pic->TYP = "VIDEO";
      pic->PFAD = "/Volumes/A/cam.mov";
      TRACKZEIGER a = track("A");
      clip(a, 1, "a");
      clip(a, 3, "off");
      clip(track("B", false), 2, "b unselected");
      TRACKZEIGER last = ANFANGTRACKZEIGER->LAST;
      int32_t count = 0;
      SORTONLYUSEDFILES(count);
      k.append();
      EXTEND_SAVELISTE(last->NEXT, count);
      const std::string extended = listed();
      const int32_t extended_count = count;
      RESET_SAVELISTE();
      // Every clip has its loaded id back.
      for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
        for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) EXPECT_EQ(c->DATEIID, c->ORIGDATEIID) << c->NAME;
      SORTONLYUSEDFILES(count);
      EXPECT_EQ(extended, listed()) << (only_used ? "offline files left out" : "offline files kept");
      EXPECT_EQ(extended_count, count);
      RESET_SAVELISTE();
    }
  }
}

// A picture file usually lives on the picture editor's machine: with "remove
// all offline media references" its clips keep their references (and are
// counted for the question), only the sound clips of offline files are
// left out.
TEST_F(SaveList, PictureClipsOfOfflineFilesKeepTheirReferences) {
  EXPORT_ONLY_USED_FILES = true;
  file(1, "/Volumes/A/on.wav");
  file(2, "/Volumes/A/off.wav")->OFFLINE = 1;
  AUDIOZEIGER mov = file(1, "/Volumes/Cut/pic.mov");
  mov->TYP = "VIDEO";
  mov->OFFLINE = 1;
  TRACKZEIGER t = track("T");
  TRACKZEIGER v = track("V");
  EVENTZEIGER on = clip(t, 1, "on");
  on->PFAD = "/Volumes/A/on.wav";
  EVENTZEIGER off = clip(t, 2, "off");
  EVENTZEIGER pic = clip(v, 1, "pic");
  pic->TYP = "VIDEO";
  pic->PFAD = "/Volumes/Cut/pic.mov";

  int32_t count = 0;
  SORTONLYUSEDFILES(count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(on->DATEIID, 1);
  EXPECT_EQ(off->USED, 0);
  EXPECT_EQ(off->DATEIID, 0);
  EXPECT_EQ(pic->USED, 1);
  EXPECT_EQ(pic->DATEIID, 2);
  EXPECT_EQ(save_records()[1]->PFAD, "/Volumes/Cut/pic.mov");
  EXPECT_EQ(save_records()[1]->OFFLINE(), 1);
  EXPECT_EQ(SAVE_LIST_COUNTS().clips, 3);
  EXPECT_EQ(SAVE_LIST_COUNTS().left_out, 1);
  EXPECT_EQ(SAVE_LIST_COUNTS().offline_pictures, 1);
  RESET_SAVELISTE();
}

// Clips of tracks that were not saved get their loaded names back, as the
// reset has always done.
TEST_F(SaveList, UnselectedTrackClipsTakeTheirLoadedNames) {
  file(1, "/Volumes/A/one.wav");
  EVENTZEIGER c = clip(track("off", false), 1, "edited");
  c->ORIGNAME = "loaded";
  {
    SaveListGuard g;
    EXPECT_EQ(c->NAME, "edited");
  }
  EXPECT_EQ(c->NAME, "loaded");
  EXPECT_EQ(c->DATEIID, 1);
}

}  // namespace
