// The session a save found, given back: every field of every record of the
// lists (links, texts and side records included) and the counters, however
// a save's steps changed, appended or unlinked them.
#include <gtest/gtest.h>

#include <string>

#include "model/konstanten.h"
#include "model/listen.h"
#include "model/session_snapshot.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"

using namespace model;
using testing_support::DUMP_SESSION;

namespace {

class SnapshotFields : public ::testing::Test {
 protected:
  void SetUp() override { RESET_VARIABLEN(); }
  void TearDown() override { RESET_VARIABLEN(); }

  // A record of each kind with every field of its own (k makes two
  // sessions of different values), side records made where made is set.
  static void fill(eventliste& c, int k, bool made) {
    c.DATEIID = 10 + k;
    c.ORIGDATEIID = 20 + k;
    c.CLIPINDEX = 30 + k;
    c.MULTICHANNEL = static_cast<uint8_t>(k);
    c.USED = static_cast<uint8_t>(1 - k);
    c.PHASEINVERT = static_cast<uint8_t>(k);
    c.PARTFLAG = static_cast<uint8_t>(k);
    c.CHANNEL = static_cast<int8_t>(2 + k);
    c.NAME = "clip name long enough to leave the string " + std::to_string(k);
    c.ORIGNAME = "orig " + std::to_string(k);
    c.FADEINKURVE = "in" + std::to_string(k);
    c.FADEOUTKURVE = "out" + std::to_string(k);
    c.GAIN = std::to_string(-3 - k);
    c.ENVELOPEID = 40 + k;
    c.ENVELOPEANZAHL = 50 + k;
    c.MUTE = std::to_string(k);
    c.LOCK = std::to_string(1 - k);
    c.FADEIN = 60 + k;
    c.FADEOUT = 70 + k;
    c.FADEINSTAERKE = 80 + k;
    c.FADEOUTSTAERKE = 90 + k;
    c.PLAYIN = 1000 + k;
    c.PLAYOUT = 2000 + k;
    c.RECIN = 3000 + k;
    c.RECOUT = 4000 + k;
    c.TYP = k == 0 ? "AUDIO" : "REGION";
    c.PFAD = "/Volumes/A/path/of/clip/" + std::to_string(k) + ".wav";
    c.PARTOFFSET = 5000 + k;
    if (made) {
      clip_extra& x = c.set_extra();
      x.XFADEPARTNER = "partner " + std::to_string(k);
      x.LWTYP = "lw" + std::to_string(k);
      x.ORIGSOURCE = "source " + std::to_string(k);
      x.FADEINID = 1 + k;
      x.FADEOUTID = 2 + k;
      x.EVENTID = 3 + k;
      x.CLIPID = 4 + k;
      x.CURVEID = 5 + k;
      x.ENVANCHOR = 6 + k;
      x.PRIORITY = 7 + k;
      x.PTXMODE = 8 + k;
      c.set_volume().LWNAME = "volume " + std::to_string(k);
    }
  }
  static void fill(trackliste& t, int k) {
    t.CHANNELINDEX = static_cast<uint8_t>(1 + k);
    t.CHANNELOFHEAD = static_cast<uint8_t>(2 + k);
    t.ADLCHANNEL = static_cast<uint8_t>(3 + k);
    t.SPLITCHANNEL = static_cast<uint8_t>(4 + k);
    t.TYP = k == 0 ? "AUDIO" : "MARKER";
    t.INPUT = 4 + k;
    t.OUTPUT = 5 + k;
    t.OUTID = 6 + k;
    t.INID = 7 + k;
    t.PTXTRACKID = 8 + k;
    t.VOLPOINTS = 9 + k;
    t.INDEX = 10 + k;
    t.POSITION = 11 + k;
    t.OUTNUMMER = 12 + k;
    t.NAME = "track " + std::to_string(k);
    t.LWNAME = "lw " + std::to_string(k);
    t.TRACKDATEI = "track file " + std::to_string(k);
    t.FORMAT = k == 0 ? "stereo" : "mono";
    t.PLAYLISTCLIPS = 13 + k;
    t.STEREOSPLIT = static_cast<uint8_t>(k);
    t.CMXPOS = 14 + k;
    t.CMXEND = 15 + k;
    t.MUTE = static_cast<uint8_t>(k);
    t.INACTIVE = static_cast<uint8_t>(1 - k);
    t.SOLO = static_cast<uint8_t>(k);
    t.TRACKTAG = 16 + k;
    t.OUTFORMAT = "out " + std::to_string(k);
  }
  static void fill(audioliste& f, int k, bool made) {
    f.PFAD = "/Volumes/A/a rather long path of a file/" + std::to_string(k) + ".wav";
    f.ORIGPFAD = "/Volumes/B/orig/" + std::to_string(k) + ".wav";
    f.ID = 1 + k;
    f.ORIGID = 2 + k;
    f.FILESIZE = 3 + k;
    f.OFFLINE = static_cast<uint8_t>(k);
    f.MULTICHANNEL = static_cast<uint8_t>(1 - k);
    f.CHANNELS = static_cast<uint8_t>(2 + k);
    f.USED = static_cast<uint8_t>(k);
    f.HASIXML = static_cast<uint8_t>(1 - k);
    f.FORMAT = static_cast<uint8_t>(1 + k);
    f.RATE = 48000 + k;
    f.FORMATTAG = 4 + k;
    f.BITS = 24 - 8 * k;
    f.REFCOUNT = 5 + k;
    f.LENGTH = 6 + k;
    f.SOURCEOFFSET = 7 + k;
    f.TIMESTAMP = 8 + k;
    f.MINRECIN = 9 + k;
    f.MAXRECOUT = 10 + k;
    f.DATAOFFSET = 11 + k;
    f.TYP = k == 0 ? "AUDIO" : "VIDEO";
    if (made) {
      audio_volume& v = f.set_volume();
      v.LWID = "id " + std::to_string(k);
      v.LWTYP = "typ " + std::to_string(k);
      v.LWNAME = "name " + std::to_string(k);
      audio_meta& m = f.set_meta();
      int n = 0;
      for (std::string* t : {&m.UBITS, &m.SCENE, &m.TAKE, &m.TAPE, &m.SPEED, &m.TAG, &m.NOTE, &m.TRACKNAMES,
                             &m.ORIGINATOR, &m.ORIGINATORREF, &m.BWFDATE, &m.BWFTIME, &m.AESTAPE, &m.ORIGTRACK,
                             &m.ORIGTAKE, &m.TAKEID, &m.DESCRIPTOR, &m.IXMLREFERENCE})
        *t = "meta " + std::to_string(n++) + " of " + std::to_string(k);
      m.UMID1 = 12 + k;
      m.UMID2 = 13 + k;
      audio_extra& x = f.set_extra();
      x.NUENDOID = "nuendo " + std::to_string(k);
      x.NUENDOPATHID = 14 + k;
      x.NUENDOFILEID = 15 + k;
      x.PARTNERID = 16 + k;
      x.COMBINEDID = 17 + k;
      x.NEXTCHANNELID = 18 + k;
    }
  }
  static void fill(markerliste& m, int k) {
    m.POSITION = 100 + k;
    m.LENGTH = 200 + k;
    m.NAME = "marker " + std::to_string(k);
    m.COMMENT = "comment " + std::to_string(k);
    m.DIALOG = "dialog " + std::to_string(k);
    m.SCENE = "scene " + std::to_string(k);
    m.TYP = k == 0 ? "Marker" : "Cycle Marker";
    m.ISRC = "isrc " + std::to_string(k);
    m.INDEX = 1 + k;
    m.MARKERID = 2 + k;
    m.IMPORTED = static_cast<uint8_t>(k);
  }

  // Two tracks of three clips (the middle clip without side records),
  // three files (the second without), two markers and a scene list of
  // its own.
  void session() {
    for (int t = 0; t < 2; ++t) {
      TRACKZEIGER tr = nullptr;
      APPENDTRACK(ANFANGTRACKZEIGER, tr);
      ++TRACKANZAHL;
      ++SELECTED_TRACKS;
      fill(*tr, 0);
      tr->NAME += " " + std::to_string(t);
      for (int i = 0; i < 3; ++i) {
        EVENTZEIGER c = nullptr;
        APPENDCLIP(tr->CLIPLISTE, c);
        fill(*c, 0, i != 1);
        c->PLAYIN += 10000 * i;
      }
    }
    for (int i = 0; i < 3; ++i) {
      AUDIOZEIGER f = nullptr;
      APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, f);
      fill(*f, 0, i != 1);
      f->ID += i;
    }
    for (MARKERZEIGER* list : {&ANF_MARK_ZEIGER, &ANF_MARK_ZEIGER, &ANF_SCENE_ZEIGER}) {
      MARKERZEIGER m = nullptr;
      APPENDMARKER(*list, m);
      fill(*m, 0);
    }
    PROJSTART = 5;
    PROJENDE = 500;
    MAXCLIPGAIN = 2.5;
    SPLITPTX = true;
  }

  testing_support::RecordingUi ui;
};

// Every field of every record changed (side records made and dropped,
// links broken, records appended and unlinked) comes back, and the counters
// with them; the tracks' selection is the one the save left.
TEST_F(SnapshotFields, EveryFieldOfEveryRecordComesBack) {
  session();
  const std::string before = DUMP_SESSION();
  {
    SessionSnapshot snapshot;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr;) {
      const TRACKZEIGER next = t->NEXT;
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr;) {
        const EVENTZEIGER after = c->NEXT;
        eventliste other;
        fill(other, 1, !c->has_extra());
        *c = other;
        c = after;
      }
      trackliste other;
      fill(other, 1);
      *t = other;
      t = next;
    }
    for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr;) {
      const AUDIOZEIGER next = f->NEXT;
      audioliste other;
      fill(other, 1, !f->has_meta());
      *f = other;
      f = next;
    }
    for (MARKERZEIGER* list : {&ANF_MARK_ZEIGER, &ANF_SCENE_ZEIGER}) {
      for (MARKERZEIGER m = *list; m != nullptr;) {
        const MARKERZEIGER next = m->NEXT;
        markerliste other;
        fill(other, 1);
        *m = other;
        m = next;
      }
    }
    ANFANGTRACKZEIGER = nullptr;
    TRACKZEIGER appended = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, appended);
    ++TRACKANZAHL;
    ANF_MARK_ZEIGER = nullptr;
    ANF_SCENE_ZEIGER = ANF_MARK_ZEIGER;
    PROJSTART = PROJENDE = 0;
    MAXCLIPGAIN = 0;
    SPLITPTX = false;
    snapshot.restore();
  }
  EXPECT_EQ(DUMP_SESSION(), before);

  // The selection the save dialog left stays.
  {
    SessionSnapshot snapshot;
    ANFANGTRACKZEIGER->SELECTED = 0;
    ANFANGTRACKZEIGER->NAME = "renamed";
    snapshot.restore();
  }
  EXPECT_EQ(ANFANGTRACKZEIGER->SELECTED, 0);
  EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "track 0 0");
  EXPECT_EQ(SELECTED_TRACKS, 1);
}

}  // namespace
