// Every session value the new-session reset returns to its start value,
// and the values it must leave alone: a missed one carries state from one
// loaded file into the next.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "model/arena.h"
#include "model/konstanten.h"

using namespace model;

namespace {

// One row of the reset table: the global's name, which appears in each failure message, a setter
// that gives the global a value a loaded session could leave, and a check that the global holds
// its start value again.
struct Global {
  const char* name;
  std::function<void()> dirty;      // give the global a value of a session
  std::function<bool()> at_start;   // the value after a reset
};

// Stringizes the global for the name; the lambdas capture nothing because g is a global. The two
// values must differ, which ReturnToTheirStartValue checks before it resets. Start values are not
// always zero: RESETS_TO(OFFSETVORZEICHEN, -1, 1) writes -1 and expects 1 after the reset.
#define RESETS_TO(g, session_value, start_value) \
  Global { #g, [] { g = session_value; }, [] { return g == start_value; } }

// Every global the reset must bring back belongs here, with its own start value. XML_ID_COUNTER
// starts at 300000000 and TCVALUE at true, so a reset that zeroes everything fails for those rows.
const Global kSessionValues[] = {
    RESETS_TO(NEWPATH, "/a;/b", ""), RESETS_TO(AUDIODATEIANZAHL, 3, 0), RESETS_TO(VIDEODATEIANZAHL, 1, 0),
    RESETS_TO(PREIMPORT_AUDIODATEIANZAHL, 4, 0), RESETS_TO(SEARCH, true, false), RESETS_TO(SPLIT, true, false),
    RESETS_TO(COPYALL, true, false), RESETS_TO(IMPORT, 1, 0), RESETS_TO(SPLIT_DAKTIVIERT, 1, 0),
    RESETS_TO(OFFLINE_FILES, 2, 0), RESETS_TO(ONLINE_FILES, 2, 0), RESETS_TO(OPEN_FILES, 2, 0),
    RESETS_TO(FRAGE_OFFLINEFILES, 1, 0), RESETS_TO(ASKDUMMY, 1, 0), RESETS_TO(SETDUMMY, true, false),
    RESETS_TO(WAV_FILE, 1, 0), RESETS_TO(BWF_FILE, 1, 0), RESETS_TO(AIF_FILE, 1, 0), RESETS_TO(MXF_FILE, 1, 0),
    RESETS_TO(BAF_FILE, 1, 0), RESETS_TO(OTHERFORMATS, 1, 0), RESETS_TO(MONO_FILE, 1, 0),
    RESETS_TO(STEREO_FILE, 1, 0), RESETS_TO(OTHERCHANNELS, 1, 0), RESETS_TO(DIFFERING_FS_FILES, 1, 0),
    RESETS_TO(STEREO_TRACK, 1, 0), RESETS_TO(ALLFILESPACE, 1 << 30, 0), RESETS_TO(STEREOFILESPACE, 5, 0),
    RESETS_TO(PROJSTART, 10, 0), RESETS_TO(PROJENDE, 20, 0), RESETS_TO(GAINPOINTS, 7, 0),
    RESETS_TO(TRACKANZAHL, 2, 0), RESETS_TO(PREIMPORT_TRACKANZAHL, 2, 0), RESETS_TO(CLIPANZAHL, 9, 0),
    RESETS_TO(MARKERANZAHL, 3, 0), RESETS_TO(PHASENINVERTED, 1, 0), RESETS_TO(OVERLOADEDFADES, 1, 0),
    RESETS_TO(SPLITPTX, true, false), RESETS_TO(MXFFILESTOCONVERT, 1, 0), RESETS_TO(EINRUECK, 2, 0),
    RESETS_TO(TRACK_EINRUECK, 1, 0), RESETS_TO(FRAMERATE, 25, 0), RESETS_TO(SAMPLERATE, 48000, 0),
    RESETS_TO(FRAME_SAMPLES, 1920, 0), RESETS_TO(EDL_VERSION, "1.7", ""), RESETS_TO(META_SCRATCH, "x", ""),
    RESETS_TO(WORT, "word", ""), RESETS_TO(WERT, 4, 0), RESETS_TO(OFFSET, 172800000, 0),
    RESETS_TO(DESTINATION_OFFSET, 5, 0), RESETS_TO(SOURCE_OFFSET, 6, 0),
    RESETS_TO(SOURCE_OFFSET_STRING, "01:00:00:00", ""), RESETS_TO(HARDCUTS, 1, 0), RESETS_TO(FADEINS, 1, 0), RESETS_TO(FADEANZAHL, 3, 0),
    RESETS_TO(FADEOUTS, 1, 0), RESETS_TO(UPC, "123", ""), RESETS_TO(OFFSETVORZEICHEN, -1, 1),
    RESETS_TO(IMPORT_SAMPLERATE, 44100, 0), RESETS_TO(SELECTED_TRACKS, 2, 0),
    RESETS_TO(FILES_UMNENNEN, true, false), RESETS_TO(FILES_UMNENNEN_ART, 3, 1), RESETS_TO(EXT_CHANGE, 1, 0),
    RESETS_TO(EDL_IS_LOADED, 1, 0), RESETS_TO(AUDIODATEI_FEHLEND, 1, 0), RESETS_TO(RESAMPLING, true, false),
    RESETS_TO(CONVERT, true, false), RESETS_TO(BreakFlag, true, false), RESETS_TO(TRACKLIST, true, false),
    RESETS_TO(PT5_RENAME, true, false), RESETS_TO(MULTILOAD, 1, 0), RESETS_TO(XML_ID_COUNTER, 300000007, 300000000),
    RESETS_TO(XML_START_TIMEFACTOR, 10, 1), RESETS_TO(PMX_SOURCE_SUCHEN, true, false),
    RESETS_TO(SHOWERRORMESSAGES, true, false), RESETS_TO(SEPARATEEVENTS, true, false),
    RESETS_TO(MAXCLIPGAIN, 6.5, 0.0), RESETS_TO(MAXAUTOMATIONGAIN, 3.0, 0.0), RESETS_TO(TCVALUE, false, true),
    RESETS_TO(SAVE_AUTOMATION_DATA, false, true), RESETS_TO(CLIPGAIN_ASAUTOMATION, true, false),
    RESETS_TO(INTEGER_OVERLOAD, true, false), RESETS_TO(REGIONCLIPS, 2, 0), RESETS_TO(AUDIOPARTOFFSET, 99, 0),
    RESETS_TO(COMBINEMULTIMONO, 1, 0)};

TEST(ResetValues, ReturnToTheirStartValue) {
  // Starting from a reset puts every global at its start value, so the dirty step below is the
  // only change.
  RESET_VARIABLEN();
  for (const Global& g : kSessionValues) {
    g.dirty();
    // An entry whose session value equals its start value would pass whether or not the reset
    // touches it. Asserting the difference here stops such an entry at once.
    ASSERT_FALSE(g.at_start()) << g.name << ": the session value must differ from the start value";
  }
  // A single reset must bring back every value dirtied above.
  RESET_VARIABLEN();
  for (const Global& g : kSessionValues) EXPECT_TRUE(g.at_start()) << g.name;
}

// These globals outlive a session. Each is set, the reset runs, and each must still hold what was
// set.
TEST(ResetLeaves, ValuesThatOutliveTheSession) {
  RESET_VARIABLEN();
  IMPORT_FRAMERATE = 30;
  QUELLDATEINAME = "/media/a/session.adl";
  SOURCEEDLNAME = "session";
  ZIELDATEINAME = "/media/a/out.edl";
  BUSID = 12;
  BE_TOLERANT = false;
  PFAD = "/media/a/";
  LOGMESSAGES.push_back("not yet in a log");
  // The splitter head points at a stack object only so its pointer can be compared. It has to be
  // cleared before the test returns.
  audioliste splitter_file;
  ANF_SPLITTER_ZEIGER = &splitter_file;

  RESET_VARIABLEN();
  EXPECT_EQ(IMPORT_FRAMERATE, 30);
  EXPECT_EQ(QUELLDATEINAME, "/media/a/session.adl");
  EXPECT_EQ(SOURCEEDLNAME, "session");
  EXPECT_EQ(ZIELDATEINAME, "/media/a/out.edl");
  EXPECT_EQ(BUSID, 12);
  EXPECT_FALSE(BE_TOLERANT);
  EXPECT_EQ(PFAD, "/media/a/");
  ASSERT_EQ(LOGMESSAGES.size(), 1u);
  EXPECT_EQ(ANF_SPLITTER_ZEIGER, &splitter_file);

  // The reset leaves these globals alone, so they are set back by hand. Otherwise they would carry
  // into later tests in the same binary. The splitter head would also keep pointing at a dead
  // local.
  ANF_SPLITTER_ZEIGER = nullptr;
  LOGMESSAGES.clear();
  BE_TOLERANT = true;
  IMPORT_FRAMERATE = 0;
  BUSID = 0;
  PFAD.clear();
}

// Each list head gets a record from the session arena. After the reset every head must be null,
// and the arena must hold no takeliste or bandliste, so the reset has to release the arena's
// objects, not just drop the heads.
TEST(ResetHeads, EveryListHeadOfTheSessionIsEmptied) {
  RESET_VARIABLEN();
  Arena& a = SESSION_ARENA();
  ANFANGTRACKZEIGER = a.make<trackliste>();
  ANFANG_DATEI_ZEIGER = a.make<audioliste>();
  ANF_SAVE_ZEIGER = a.make<saveliste>();
  ANF_SAVE_DATEI_ZEIGER = a.make<audioliste>();
  ANF_MARK_ZEIGER = a.make<markerliste>();
  ANF_SCENE_ZEIGER = a.make<markerliste>();
  ANFANG_FEHLERLISTE = a.make<markerliste>();
  ANFANG_CLEARED_EDITS = a.make<eventliste>();
  IMPORTTRACKZEIGER = a.make<trackliste>();
  ANFANGAUDIOFILEZEIGER = a.make<audioliste>();
  ANFANG_XMLPAUDIOCLIPZEIGER = a.make<xmlclipliste>();
  ANFANGCLIPPT5ZEIGER = a.make<eventliste>();
  ANFANGFADEPT5ZEIGER = a.make<eventliste>();
  ANFANGPTXREGIONZEIGER = a.make<eventliste>();
  ANFANGCLIPENVELOPEZEIGER = a.make<eventliste>();
  ANFANGCLIPPTXVIDEOZEIGER = a.make<eventliste>();
  ANFANGPLAYLISTZEIGER = a.make<trackliste>();
  ANFANGBUSLISTZEIGER = a.make<trackliste>();
  ANFANG_VIDEOFILE_ZEIGER = a.make<audioliste>();
  ANF_RECONF_ZEIGER = a.make<audioliste>();
  ANF_VIEWER_ZEIGER = a.make<audioliste>();
  ANFANG_BAND_ZEIGER = a.make<bandliste>();
  // A take list hung under the band head means the count of takeliste at the end also covers a
  // list reached only through another record.
  ANFANG_BAND_ZEIGER->TAKES = a.make<takeliste>();

  RESET_VARIABLEN();
  // Stored as const void* so that heads of different list types fit one list. Their order does not
  // matter, because each head is checked alone.
  const std::initializer_list<const void*> heads = {
      ANFANGTRACKZEIGER,        ANFANG_DATEI_ZEIGER,      ANF_SAVE_ZEIGER,         ANF_MARK_ZEIGER,
      ANF_SCENE_ZEIGER,         ANFANG_FEHLERLISTE,       ANFANG_CLEARED_EDITS,    IMPORTTRACKZEIGER,
      ANFANGAUDIOFILEZEIGER,    ANFANG_XMLPAUDIOCLIPZEIGER, ANFANGCLIPPT5ZEIGER,   ANFANGFADEPT5ZEIGER,
      ANFANGPTXREGIONZEIGER,    ANFANGCLIPENVELOPEZEIGER, ANFANGCLIPPTXVIDEOZEIGER, ANFANGPLAYLISTZEIGER,
      ANFANGBUSLISTZEIGER,      ANFANG_VIDEOFILE_ZEIGER,  ANF_RECONF_ZEIGER,       ANF_VIEWER_ZEIGER,
      ANFANG_BAND_ZEIGER,       ANF_SAVE_DATEI_ZEIGER};
  for (const void* head : heads) {
    EXPECT_EQ(head, nullptr);
  }
  EXPECT_EQ(a.count<takeliste>(), 0u);
  EXPECT_EQ(a.count<bandliste>(), 0u);
}

}  // namespace
