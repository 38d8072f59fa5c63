// Record defaults, the new-session reset and object ids.
#include <gtest/gtest.h>

#include "model/arena.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "support/recording_ui.h"

using namespace model;

TEST(Records, FreshClipHasTheDocumentedDefaults) {
  eventliste c;
  EXPECT_EQ(c.FADEINKURVE, "\"*default\"");
  EXPECT_EQ(c.FADEOUTKURVE, "\"*default\"");
  EXPECT_EQ(c.GAIN, "0");
  EXPECT_EQ(c.MUTE, "0");
  EXPECT_EQ(c.LOCK, "0");
  EXPECT_EQ(c.TYP, "AUDIO");
  EXPECT_EQ(c.USED, 1);
  EXPECT_EQ(c.extra().PRIORITY, 1);
  EXPECT_EQ(c.extra().PTXMODE, 3);
  EXPECT_EQ(c.extra().EVENTID, -1);
  EXPECT_EQ(c.DATEIID, -1);
  EXPECT_EQ(c.ORIGDATEIID, -1);
  EXPECT_EQ(c.CLIPINDEX, -1);
  EXPECT_EQ(c.ENVELOPEID, -1);
  EXPECT_EQ(c.PLAYIN, 0);
  EXPECT_EQ(c.CHANNEL, 0);
  EXPECT_EQ(c.extra().ENVANCHOR, 0);
  EXPECT_EQ(c.NEXT, nullptr);

  trackliste t;
  EXPECT_EQ(t.SELECTED, 1);
  EXPECT_EQ(t.CLIPLISTE, nullptr);

  audioliste a;
  EXPECT_EQ(a.ID, 0);
  EXPECT_TRUE(a.PFAD.empty());

  gain_liste g;
  EXPECT_EQ(g.VALUE, "0");
  EXPECT_EQ(g.FLOATVALUE, 0);
}

// The metadata of a file record sits in a side record made at the first
// write; reading never makes one, and a copy of the record is a copy of its
// metadata, never a second name for it.
TEST(Records, FileMetadataIsMadeAtTheFirstWriteAndCopiedWithTheRecord) {
  audioliste a;
  EXPECT_EQ(a.meta().SCENE, "");
  EXPECT_EQ(a.meta().UMID1, 0u);
  EXPECT_FALSE(a.has_meta());

  audioliste plain = a;
  EXPECT_FALSE(plain.has_meta());

  a.set_meta().SCENE = "12";
  a.set_meta().UMID1 = 7;
  ASSERT_TRUE(a.has_meta());
  audioliste b = a;
  b.set_meta().SCENE = "13";
  EXPECT_EQ(a.meta().SCENE, "12");
  EXPECT_EQ(b.meta().SCENE, "13");
  EXPECT_EQ(b.meta().UMID1, 7u);

  // Assigning over a record with metadata: the target takes the source's
  // fields, its own metadata goes when the source has none.
  b = a;
  EXPECT_EQ(b.meta().SCENE, "12");
  b = plain;
  EXPECT_FALSE(b.has_meta());
  EXPECT_EQ(b.meta().SCENE, "");
  EXPECT_EQ(a.meta().SCENE, "12");
  // The defaults a record without metadata reads stay the defaults.
  EXPECT_EQ(plain.meta().SCENE, "");
}

// The rarely set fields of a clip likewise: reading gives the defaults of
// a fresh clip without making the side record, a write makes it, a copy of
// the clip copies it and a copy of a clip without one leaves none.
TEST(Records, ClipExtraIsMadeAtTheFirstWriteAndCopiedWithTheRecord) {
  eventliste c;
  EXPECT_EQ(c.extra().XFADEPARTNER, "");
  EXPECT_EQ(c.extra().CLIPID, 0);
  EXPECT_EQ(c.extra().PRIORITY, 1);
  EXPECT_FALSE(c.has_extra());

  const eventliste plain = c;
  c.set_extra().EVENTID = 12;
  ASSERT_TRUE(c.has_extra());
  EXPECT_EQ(c.extra().PTXMODE, 3) << "the other fields keep their defaults";
  eventliste d = c;
  d.set_extra().EVENTID = 13;
  EXPECT_EQ(c.extra().EVENTID, 12);
  EXPECT_EQ(d.extra().EVENTID, 13);
  d = plain;
  EXPECT_FALSE(d.has_extra());
  EXPECT_EQ(d.extra().EVENTID, -1);
  EXPECT_FALSE(plain.has_extra());
}

// The session and channel ids of a file likewise, held apart from its
// metadata: writing one makes no metadata record, and a copy of a file
// without ids leaves none.
TEST(Records, FileExtraIsMadeAtTheFirstWriteAndCopiedWithTheRecord) {
  audioliste f;
  EXPECT_EQ(f.extra().NUENDOPATHID, 0);
  EXPECT_EQ(f.extra().NUENDOID, "");
  EXPECT_FALSE(f.has_extra());

  const audioliste plain = f;
  f.set_extra().PARTNERID = 7;
  ASSERT_TRUE(f.has_extra());
  EXPECT_FALSE(f.has_meta());
  EXPECT_EQ(f.extra().NEXTCHANNELID, 0) << "the other fields keep their defaults";
  audioliste g = f;
  g.set_extra().PARTNERID = 8;
  EXPECT_EQ(f.extra().PARTNERID, 7);
  EXPECT_EQ(g.extra().PARTNERID, 8);
  g = plain;
  EXPECT_FALSE(g.has_extra());
  EXPECT_EQ(g.extra().PARTNERID, 0);
}

TEST(Reset, XmlIdsStartAgainAfterAReset) {
  RESET_VARIABLEN();
  EXPECT_EQ(XML_ID(), 300000001);
  EXPECT_EQ(XML_ID(), 300000002);
  RESET_VARIABLEN();
  EXPECT_EQ(XML_ID(), 300000001);
}

TEST(Reset, ResetTwiceOnAnEmptySessionIsHarmless) {
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  RESET_VARIABLEN();
  EXPECT_EQ(ui.resets, 2);
  EXPECT_EQ(ANFANGTRACKZEIGER, nullptr);
  EXPECT_TRUE(TCVALUE);
  EXPECT_EQ(OFFSETVORZEICHEN, 1);
  EXPECT_EQ(SESSION_ARENA().count<trackliste>(), 0u);
}

TEST(Reset, SharedAutomationAndEveryHeadAreReleasedOnce) {
  RESET_VARIABLEN();
  Arena& a = SESSION_ARENA();
  // Two tracks sharing one volume list, a clip envelope shared by two clips,
  // a scene list and an import track: all made by hand.
  TRACKZEIGER t1 = a.make<trackliste>();
  TRACKZEIGER t2 = a.make<trackliste>();
  t1->NEXT = t2;
  t2->PREV = t1;
  t1->LAST = t2;
  GAINZEIGER g = a.make<gain_liste>();
  g->LAST = g;
  t1->GAINLISTE = g;
  t2->GAINLISTE = g;
  EVENTZEIGER c1 = a.make<eventliste>();
  EVENTZEIGER c2 = a.make<eventliste>();
  c1->ENVELOPE = g;
  c2->ENVELOPE = g;
  t1->CLIPLISTE = c1;
  t2->CLIPLISTE = c2;
  ANFANGTRACKZEIGER = t1;
  ANF_SCENE_ZEIGER = a.make<markerliste>();
  IMPORTTRACKZEIGER = a.make<trackliste>();
  ANFANGCLIPPT5ZEIGER = a.make<eventliste>();
  FEHLERSAMMELN("one");
  SAMPLERATE = 48000;
  OFFSET = 5;

  RESET_VARIABLEN();
  EXPECT_EQ(ANFANGTRACKZEIGER, nullptr);
  EXPECT_EQ(ANF_SCENE_ZEIGER, nullptr);
  EXPECT_EQ(IMPORTTRACKZEIGER, nullptr);
  EXPECT_EQ(ANFANGCLIPPT5ZEIGER, nullptr);
  EXPECT_EQ(ANFANG_FEHLERLISTE, nullptr);
  EXPECT_EQ(SAMPLERATE, 0);
  EXPECT_EQ(OFFSET, 0);
  EXPECT_EQ(a.count<eventliste>(), 0u);
  EXPECT_EQ(a.count<gain_liste>(), 0u);
  // Messages not yet written to a log outlive the session.
  ASSERT_FALSE(LOGMESSAGES.empty());
  EXPECT_EQ(LOGMESSAGES.back(), "one");
  LOGMESSAGES.clear();
}
