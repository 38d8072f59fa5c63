// List routines: the tail rule after inserts and deletes anywhere, clip and
// track copies, automation copies on shared lists and the track splitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "support/list_check.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"

using namespace model;
using testing_support::ListIntact;
using testing_support::ListRecords;

namespace {

// Calls RESET_VARIABLEN before and after every test, so each test starts from the state that call
// gives and leaves that state behind. NewTrackOnAnEmptySession, for one, expects no track to exist
// when it starts.
class Lists : public ::testing::Test {
 protected:
  void SetUp() override { RESET_VARIABLEN(); }
  void TearDown() override { RESET_VARIABLEN(); }

  // A track's clip list of the given names, built by APPENDCLIP.
  static EVENTZEIGER Clips(std::initializer_list<const char*> names) {
    // The head starts null, and APPENDCLIP is handed a null p for each name, which it sets to the
    // new record at the end of the list (the name is written through it right after). For example,
    // {"a", "b"} gives the list a, b, which Names reads back as "ab".
    EVENTZEIGER head = nullptr;
    for (const char* n : names) {
      EVENTZEIGER p = nullptr;
      APPENDCLIP(head, p);
      p->NAME = n;
    }
    return head;
  }
  // Joins the clip names with no separator, so a list of one-letter clips reads as a short word,
  // such as "aXbc". An empty list (a null head) gives "".
  static std::string Names(EVENTZEIGER head) {
    std::string s;
    for (EVENTZEIGER c = head; c != nullptr; c = c->NEXT) s += c->NAME;
    return s;
  }
  // Each track name is followed by ';', so two tracks give "Track 1;Track 2;" and no tracks give
  // "".
  static std::string Names(TRACKZEIGER head) {
    std::string s;
    for (TRACKZEIGER t = head; t != nullptr; t = t->NEXT) s += t->NAME + ";";
    return s;
  }
  // Follows NEXT i times with no null check, so i must be less than the length of the list.
  static EVENTZEIGER At(EVENTZEIGER head, int i) {
    while (i-- > 0) head = head->NEXT;
    return head;
  }
};

// ---- insert and delete, then append -----------------------------------------

struct EditCase {
  const char* what;
  const char* start;   // one letter per clip
  bool insert;         // insert X behind record `at`, else delete record `at`
  // A 0-based index into the start list: the record that X goes behind, or the record that is
  // deleted.
  int at;
  const char* after_edit;
};

// Covers the head, the middle and the end, for both insert and delete. It includes one- and
// two-record lists, where the head is also the tail.
const EditCase kEdits[] = {
    {"insert behind the only clip", "a", true, 0, "aX"},
    {"insert behind the first of three", "abc", true, 0, "aXbc"},
    {"insert in the middle", "abc", true, 1, "abXc"},
    {"insert behind the last", "abc", true, 2, "abcX"},
    {"delete the only clip", "a", false, 0, ""},
    {"delete the first of three", "abc", false, 0, "bc"},
    {"delete the middle one", "abc", false, 1, "ac"},
    {"delete the last", "abc", false, 2, "ab"},
    {"delete the last of two", "ab", false, 1, "a"},
};

// Each edit is checked by count, names and links. An append of Z must then land at the very end,
// which shows that the list still finds its tail after the edit.
TEST_F(Lists, InsertAndDeleteAtHeadMiddleAndEndKeepTheTailForALaterAppend) {
  for (const EditCase& e : kEdits) {
    SCOPED_TRACE(e.what);
    RESET_VARIABLEN();
    EVENTZEIGER head = nullptr;
    for (const char* c = e.start; *c; ++c) {
      EVENTZEIGER p = nullptr;
      APPENDCLIP(head, p);
      p->NAME = std::string(1, *c);
    }
    // The count is checked relative to the value before the edit. For example, inserting into
    // "abc" takes CLIPANZAHL from 3 to 4.
    const int before = CLIPANZAHL;
    if (e.insert) {
      EVENTZEIGER x = nullptr;
      NEWCLIP(x);
      x->NAME = "X";
      // For "abc" with at 1, this is b, so X goes between b and c and the list reads "abXc".
      EVENTZEIGER after = At(head, e.at);
      INSERTCLIP(after, x);
      EXPECT_EQ(CLIPANZAHL, before + 1);
    } else {
      // Removing the first clip: the caller passes the head itself.
      if (e.at == 0) {
        // The head variable itself is passed, so DELETECLIP can move it. For "abc" the head
        // becomes b. For "a" it becomes null, and the later append starts a fresh list "Z".
        DELETECLIP(head);
      } else {
        // For "abc" with at 2, v is c. After the delete it holds b, the clip before the removed
        // one.
        EVENTZEIGER v = At(head, e.at);
        DELETECLIP(v);
        EXPECT_EQ(v, At(head, e.at - 1)) << "the variable moves to the previous clip";
      }
      EXPECT_EQ(CLIPANZAHL, before - 1);
    }
    EXPECT_EQ(Names(head), e.after_edit);
    ASSERT_TRUE(ListIntact(head));

    // Appending through the edited head shows where the list now ends. For example, after "delete
    // the last" on "abc", Z follows b and the list reads "abZ".
    EVENTZEIGER z = nullptr;
    APPENDCLIP(head, z);
    z->NAME = "Z";
    EXPECT_EQ(Names(head), std::string(e.after_edit) + "Z");
    EXPECT_TRUE(ListIntact(head));
  }
}

// Deleting the head of a two-record list moves the variable to the second record and clears that
// record's PREV. The second argument to ListIntact is the expected record count.
TEST_F(Lists, DeletingTheFirstOfTwoLeavesTheSecondAsAFirstRecord) {
  EVENTZEIGER head = Clips({"a", "b"});
  EVENTZEIGER second = head->NEXT;
  DELETECLIP(head);
  EXPECT_EQ(head, second);
  EXPECT_EQ(head->PREV, nullptr);
  EXPECT_TRUE(ListIntact(head, 1));
}

TEST_F(Lists, ManyInsertsBehindTheLastClipOfTwoTracksKeepBothTails) {
  // Two tracks filled alternately by inserting behind their last clip, as
  // the readers that keep play-in order do; each list must stay whole.
  EVENTZEIGER a = Clips({"a"});
  EVENTZEIGER b = Clips({"b"});
  // ta and tb follow the last clip of each list, so every insert goes behind the current tail.
  EVENTZEIGER ta = a, tb = b;
  for (int i = 0; i < 500; ++i) {
    EVENTZEIGER x = nullptr;
    NEWCLIP(x);
    INSERTCLIP(ta, x);
    ta = x;
    EVENTZEIGER y = nullptr;
    NEWCLIP(y);
    INSERTCLIP(tb, y);
    tb = y;
    if (i % 100 == 0) {
      // A delete at the end in between.
      EVENTZEIGER v = ta;
      // DELETECLIP moves v to the previous clip, and that clip becomes the new tail. Deletes
      // happen at i = 0, 100, 200, 300 and 400, so there are five in all.
      DELETECLIP(v);
      ta = v;
    }
  }
  // The first list has 1 starting clip, plus 500 inserts, minus 5 deletes, which is 496. The
  // second list has 501.
  EXPECT_TRUE(ListIntact(a, 1 + 500 - 5));
  EXPECT_TRUE(ListIntact(b, 501));
  // The head's LAST field must match the tail tracked by hand after every insert and delete.
  EXPECT_EQ(a->LAST, ta);
  EXPECT_EQ(b->LAST, tb);
}

// After RESET_VARIABLEN, an insert behind the only record of a newly built list must give an
// intact list of two. This holds even though an insert into another list came before the reset.
TEST_F(Lists, InsertAfterAResetFindsTheNewList) {
  EVENTZEIGER a = Clips({"a", "b"});
  EVENTZEIGER t = a->NEXT;
  EVENTZEIGER x = nullptr;
  NEWCLIP(x);
  INSERTCLIP(t, x);
  RESET_VARIABLEN();
  EVENTZEIGER c = Clips({"c"});
  EVENTZEIGER y = nullptr;
  NEWCLIP(y);
  INSERTCLIP(c, y);
  EXPECT_TRUE(ListIntact(c, 2));
}

// ---- COPYCLIP ------------------------------------------------------------------

TEST_F(Lists, CopyClipTakesEveryFieldButTheLinksAndTheEnvelopeId) {
  EVENTZEIGER head = Clips({"s", "d"});
  EVENTZEIGER src = head, dst = head->NEXT;
  GAINZEIGER env = nullptr, g = nullptr;
  APPENDGAIN(env, g);
  src->DATEIID = 7; src->ORIGDATEIID = 8; src->CLIPINDEX = 3; src->MULTICHANNEL = 1;
  src->ORIGNAME = "o"; src->FADEINKURVE = CURVE_DEFAULT2; src->GAIN = "-3"; src->ENVELOPEID = 99;
  src->ENVELOPE = env; src->ENVELOPEANZAHL = 1; src->MUTE = "1";
  src->FADEIN = 10; src->FADEOUTSTAERKE = -50; src->PLAYIN = 1000; src->RECOUT = 5000;
  src->PFAD = "/Volumes/A/x.wav"; src->PHASEINVERT = 1;
  src->PARTOFFSET = 14; src->PARTFLAG = 1; src->CHANNEL = 2;
  // set_extra gives the clip its side record, and these fields are written into it.
  clip_extra& x = src->set_extra();
  x.XFADEPARTNER = "4"; x.EVENTID = 12; x.CURVEID = 13; x.PRIORITY = 5; x.PTXMODE = 9;
  // Set before the copy so the test can show that COPYCLIP leaves the target's ENVELOPEID alone.
  dst->ENVELOPEID = 42;
  // Copies src's fields into dst in place. dst keeps its own list links, so the list of two stays
  // intact afterwards.
  COPYCLIP(src, dst);
  EXPECT_EQ(dst->NAME, "s");
  EXPECT_EQ(dst->DATEIID, 7);
  EXPECT_EQ(dst->FADEINKURVE, CURVE_DEFAULT2);
  // The pointer is compared, not the points, so both clips hold one and the same envelope list.
  EXPECT_EQ(dst->ENVELOPE, env) << "the envelope list is shared";
  EXPECT_EQ(dst->ENVELOPEANZAHL, 1);
  EXPECT_EQ(dst->ENVELOPEID, 42);
  EXPECT_EQ(dst->PHASEINVERT, 1);
  EXPECT_EQ(dst->extra().PTXMODE, 9);
  EXPECT_EQ(dst->CHANNEL, 2);
  EXPECT_TRUE(ListIntact(head, 2));

  // The side record is the copy's own: a later write to the source leaves
  // it as copied, and a copy of a clip without one drops the target's.
  x.PTXMODE = 1;
  EXPECT_EQ(dst->extra().PTXMODE, 9);
  EXPECT_EQ(dst->extra().XFADEPARTNER, "4");
  // A default-constructed clip with no side record.
  eventliste plain;
  COPYCLIP(&plain, dst);
  EXPECT_FALSE(dst->has_extra());
  // extra() still answers on a clip without a side record. This test expects PTXMODE 3 from it,
  // not the 9 that was copied earlier.
  EXPECT_EQ(dst->extra().PTXMODE, 3);
  EXPECT_TRUE(ListIntact(head, 2));
}

// ---- tracks --------------------------------------------------------------------

TEST_F(Lists, NewTrackOnAnEmptySessionIsTrackOne) {
  // On an empty session, NEW_TRACK creates "Track 1" with INDEX and POSITION 1 and one selected
  // track. The second call appends "Track 2" behind it.
  NEW_TRACK(nullptr);
  ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
  EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "Track 1");
  EXPECT_EQ(ANFANGTRACKZEIGER->INDEX, 1);
  EXPECT_EQ(ANFANGTRACKZEIGER->POSITION, 1);
  EXPECT_EQ(SELECTED_TRACKS, 1);
  EXPECT_TRUE(ListIntact(ANFANGTRACKZEIGER, 1));
  NEW_TRACK(nullptr);
  EXPECT_EQ(Names(ANFANGTRACKZEIGER), "Track 1;Track 2;");
  EXPECT_TRUE(ListIntact(ANFANGTRACKZEIGER, 2));
}

TEST_F(Lists, CopyTrackCopiesClipsAndSharesAutomation) {
  TRACKZEIGER src = nullptr;
  // TRACKANZAHL is kept by hand beside APPENDTRACK, as Split::Track does. The INDEX check on the
  // copy below compares against this count.
  ++TRACKANZAHL;
  APPENDTRACK(ANFANGTRACKZEIGER, src);
  src->NAME = "Dialog";
  src->TYP = "AUDIO";
  src->SELECTED = 0;
  src->CHANNELINDEX = 1;
  GAINZEIGER g = nullptr;
  APPENDGAIN(src->GAINLISTE, g);
  GAINZEIGER env = nullptr;
  APPENDGAIN(env, g);
  for (int i = 0; i < 2; ++i) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(src->CLIPLISTE, c);
    c->NAME = "c" + std::to_string(i);
    // Both clips carry a shared envelope, ENVELOPEANZAHL 1 and PHASEINVERT 1, so the copy can show
    // what it keeps: the same ENVELOPE pointer. It also shows what it clears: 0 for the other two
    // fields.
    c->ENVELOPE = env;
    c->ENVELOPEANZAHL = 1;
    c->PHASEINVERT = 1;
    c->PLAYIN = 100 * i;
  }
  // The copy must add exactly one track and one clip per source clip, here 2.
  const int tracks = TRACKANZAHL, clips = CLIPANZAHL;
  TRACKZEIGER dst = nullptr;
  COPY_TRACK(src, dst);
  EXPECT_EQ(TRACKANZAHL, tracks + 1);
  EXPECT_EQ(CLIPANZAHL, clips + 2);
  // The copy's name gets "_COPY" appended. The copy is selected, and its CHANNELINDEX is 0, even
  // though the source has 1.
  EXPECT_EQ(dst->NAME, "Dialog_COPY");
  EXPECT_EQ(dst->SELECTED, 1);
  EXPECT_EQ(dst->CHANNELINDEX, 0);
  EXPECT_EQ(dst->INDEX, TRACKANZAHL);
  // The gain automation is shared by pointer, not copied.
  EXPECT_EQ(dst->GAINLISTE, src->GAINLISTE);
  EXPECT_TRUE(ListIntact(ANFANGTRACKZEIGER, 2));
  ASSERT_TRUE(ListIntact(dst->CLIPLISTE, 2));
  for (EVENTZEIGER c = dst->CLIPLISTE; c != nullptr; c = c->NEXT) {
    EXPECT_EQ(c->ENVELOPE, env);
    EXPECT_EQ(c->ENVELOPEANZAHL, 0);
    EXPECT_EQ(c->PHASEINVERT, 0);
  }
  EXPECT_EQ(Names(dst->CLIPLISTE), "c0c1");
  // The clip list itself is new, while each clip holds the source's names in order, "c0c1".
  EXPECT_NE(dst->CLIPLISTE, src->CLIPLISTE);
}

// A track made from another (the copy of COPY_TRACK, the channel track of
// the split) plays through the same automation as its source: all four pan
// lanes, each field of the whole dump the same list as the source's.
TEST_F(Lists, ACopiedOrSplitTrackSharesEveryPanLane) {
  struct Case {
    const char* what;
    bool split;
  };
  // The same check runs once on a COPY_TRACK result and once on the channel track that the split
  // adds.
  for (const Case& c : {Case{"COPY_TRACK", false}, Case{"split", true}}) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    ++TRACKANZAHL;
    TRACKZEIGER src = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, src);
    src->NAME = "Dialog";
    src->TYP = "AUDIO";
    for (PANZEIGER* lane : {&src->PANLISTE, &src->PANLISTE2, &src->PANLISTE3, &src->PANLISTE4}) {
      PANZEIGER p = nullptr;
      APPENDPAN(*lane, p);
    }
    EVENTZEIGER clip = nullptr;
    APPENDCLIP(src->CLIPLISTE, clip);
    clip->DATEIID = 1;
    clip->MULTICHANNEL = 1;
    // File 1 names file 2 as its partner, and the flagged track plays a multichannel clip of file
    // 1. EINFUEGEN_TRACKS_RECHTS therefore adds one channel track behind it.
    if (c.split) {
      SAVEZEIGER a = nullptr, b = nullptr;
      APPENDAUDIOFILE(ANF_SAVE_ZEIGER, a);
      APPENDAUDIOFILE(ANF_SAVE_ZEIGER, b);
      a->ID = 1;
      a->set_extra().PARTNERID = 2;
      b->ID = 2;
      src->STEREOSPLIT = 1;
      EINFUEGEN_TRACKS_RECHTS(ANFANGTRACKZEIGER);
    } else {
      TRACKZEIGER dst = nullptr;
      COPY_TRACK(src, dst);
    }
    // The session dump's "track" lines. There must be exactly two, the source and the track made
    // from it.
    const std::vector<std::string> tracks = testing_support::LINES_OF(testing_support::DUMP_SESSION_WHOLE(), "track");
    ASSERT_EQ(tracks.size(), 2u);
    for (const char* lane : {"PANLISTE", "PANLISTE2", "PANLISTE3", "PANLISTE4"}) {
      EXPECT_NE(testing_support::DUMP_FIELD(tracks[0], lane), "-") << lane;
      // Equal dump fields mean the second track points at the same lane list as the first.
      EXPECT_EQ(testing_support::DUMP_FIELD(tracks[1], lane), testing_support::DUMP_FIELD(tracks[0], lane)) << lane;
    }
  }
}

// COPY_TRACK shares the automation lists, so COPYAUTOMATION copies each list onto itself. It must
// stop at the list's original end: 3 gain points become 6, not an endless chase of the points it
// appends.
TEST_F(Lists, CopyAutomationOntoTheSharedListOfACopyEnds) {
  TRACKZEIGER src = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, src);
  for (int i = 0; i < 3; ++i) {
    GAINZEIGER g = nullptr;
    APPENDGAIN(src->GAINLISTE, g);
    g->POSITION = i;
    g->VALUE = std::to_string(-i);
    g->FLOATVALUE = i + 10;
    // AUTOID is set to 77 on the sources so the copies can show it comes out as 0.
    g->AUTOID = 77;
    MUTEZEIGER m = nullptr;
    APPENDMUTE(src->MUTELISTE, m);
    m->POSITION = i;
    PANZEIGER p = nullptr;
    APPENDPAN(src->PANLISTE, p);
    p->POSITION = i;
  }
  // PANLISTE2 gets a single point, which stays single after the copy.
  PANZEIGER p2 = nullptr;
  APPENDPAN(src->PANLISTE2, p2);
  TRACKZEIGER dst = nullptr;
  COPY_TRACK(src, dst);
  COPYAUTOMATION(src, dst);  // src and dst hold the same lists
  ASSERT_TRUE(ListIntact(src->GAINLISTE, 6));
  EXPECT_TRUE(ListIntact(src->MUTELISTE, 6));
  EXPECT_TRUE(ListIntact(src->PANLISTE, 6));
  EXPECT_TRUE(ListIntact(src->PANLISTE2, 1)) << "the second pan lane is not copied";
  // ListRecords gives the records in list order. Entries 3 to 5 are the copies of points 0 to 2.
  auto g = ListRecords(src->GAINLISTE);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g[3 + i]->POSITION, i);
    EXPECT_EQ(g[3 + i]->VALUE, std::to_string(-i));
    EXPECT_EQ(g[3 + i]->FLOATVALUE, i + 10);
    EXPECT_EQ(g[3 + i]->AUTOID, 0);
  }
  // An append after the copy goes to the end.
  GAINZEIGER z = nullptr;
  // The new point must follow the six, showing that the list's tail was kept up to date by the
  // copy.
  APPENDGAIN(src->GAINLISTE, z);
  EXPECT_TRUE(ListIntact(src->GAINLISTE, 7));
}

// The target already has a point at 99, and the source has one at 1. The copy appends behind,
// giving 99 then 1. MUTELISTE stays null because the source has no mute points.
TEST_F(Lists, CopyAutomationAppendsBehindExistingPoints) {
  TRACKZEIGER src = nullptr, dst = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, src);
  APPENDTRACK(ANFANGTRACKZEIGER, dst);
  GAINZEIGER g = nullptr;
  APPENDGAIN(dst->GAINLISTE, g);
  g->POSITION = 99;
  APPENDGAIN(src->GAINLISTE, g);
  g->POSITION = 1;
  COPYAUTOMATION(src, dst);
  ASSERT_TRUE(ListIntact(dst->GAINLISTE, 2));
  EXPECT_EQ(dst->GAINLISTE->POSITION, 99);
  EXPECT_EQ(dst->GAINLISTE->NEXT->POSITION, 1);
  EXPECT_EQ(dst->MUTELISTE, nullptr);
}

// ---- splitting multichannel tracks -----------------------------------------------

class Split : public Lists {
 protected:
  // Media files with ids 1..n; partners[i] is the PARTNERID of file i+1.
  void Files(std::vector<int64_t> partners) {
    for (std::size_t i = 0; i < partners.size(); ++i) {
      SAVEZEIGER a = nullptr;
      APPENDAUDIOFILE(ANF_SAVE_ZEIGER, a);
      a->ID = static_cast<int64_t>(i + 1);
      // partners chains the files. For example, {2, 3, 0} means file 1 pairs with 2, 2 pairs with
      // 3, and 3 has no partner (0).
      a->set_extra().PARTNERID = partners[i];
      // Paths are of the form fN.wav, so a split clip's PFAD shows which file it took.
      a->PFAD = "/Volumes/A/f" + std::to_string(i + 1) + ".wav";
      a->TYP = "AUDIO";
    }
  }
  // Adds a track with one clip per id, placed 48000 apart from 0 on. flagged sets STEREOSPLIT, and
  // multichannel sets MULTICHANNEL on every clip.
  TRACKZEIGER Track(const char* name, bool flagged, std::initializer_list<int64_t> file_ids,
                    bool multichannel = true) {
    // Counted by hand beside APPENDTRACK, as in CopyTrackCopiesClipsAndSharesAutomation.
    ++TRACKANZAHL;
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    t->NAME = name;
    t->TYP = "AUDIO";
    t->STEREOSPLIT = flagged ? 1 : 0;
    int64_t pos = 0;
    for (int64_t id : file_ids) {
      EVENTZEIGER c = nullptr;
      APPENDCLIP(t->CLIPLISTE, c);
      c->DATEIID = id;
      c->MULTICHANNEL = multichannel ? 1 : 0;
      c->PLAYIN = pos;
      pos += 48000;
    }
    return t;
  }
  // Records what the code under test sends to the interface. StereoTrackGetsAMonoPartnerTrack
  // reads its panel0 lines.
  testing_support::RecordingUi ui_;
};

// File 1 pairs with file 2. The split must put a mono "Dialog1" right behind Dialog, with one clip
// of file 2 on channel 1 per clip of Dialog. Music's POSITION must become 3 while TRACKANZAHL
// stays unchanged.
TEST_F(Split, StereoTrackGetsAMonoPartnerTrack) {
  SAMPLERATE = 48000;
  Files({2, 0});
  TRACKZEIGER d = Track("Dialog", true, {1, 1});
  Track("Music", false, {});
  const int tracks = TRACKANZAHL;
  EINFUEGEN_TRACKS_RECHTS(ANFANGTRACKZEIGER);
  EXPECT_EQ(Names(ANFANGTRACKZEIGER), "Dialog;Dialog1;Music;");
  EXPECT_EQ(TRACKANZAHL, tracks);
  EXPECT_EQ(SELECTED_TRACKS, 1);
  ASSERT_TRUE(ListIntact(ANFANGTRACKZEIGER, 3));
  TRACKZEIGER n = d->NEXT;
  EXPECT_EQ(n->FORMAT, "mono");
  EXPECT_EQ(n->POSITION, d->POSITION + 1);
  EXPECT_EQ(n->NEXT->POSITION, 3);
  EXPECT_EQ(n->STEREOSPLIT, 0);
  ASSERT_TRUE(ListIntact(n->CLIPLISTE, 2));
  for (EVENTZEIGER c = n->CLIPLISTE; c != nullptr; c = c->NEXT) {
    EXPECT_EQ(c->DATEIID, 2);
    EXPECT_EQ(c->CHANNEL, 1);
    EXPECT_EQ(c->PFAD, "/Volumes/A/f2.wav");
  }
  // File 2's record is the second in the list. Each of the two new clips adds one reference to it.
  EXPECT_EQ(ANF_SAVE_ZEIGER->NEXT->REFCOUNT, 2);
  ASSERT_EQ(ui_.panel0.size(), 2u);
  // panel0[1] must start with this text; rfind at 0 returns 0 only for a prefix.
  EXPECT_EQ(ui_.panel0[1].rfind("insert track Dialog, event at ", 0), 0u) << ui_.panel0[1];
  EXPECT_EQ(MESSAGE_COUNT(), 0);
}

// The chain 1, 2, 3 on the last track appends Dialog1 (file 2) and Dialog2 (file 3) at the very
// end. LAST must then point to Dialog2, so that NEW_TRACK lands as the fifth track.
TEST_F(Split, ThreeChannelGroupAsLastTrackKeepsTheTail) {
  Files({2, 3, 0});
  Track("Music", false, {});
  Track("Dialog", true, {1});
  EINFUEGEN_TRACKS_RECHTS(ANFANGTRACKZEIGER);
  EXPECT_EQ(Names(ANFANGTRACKZEIGER), "Music;Dialog;Dialog1;Dialog2;");
  EXPECT_TRUE(ListIntact(ANFANGTRACKZEIGER, 4));
  EXPECT_EQ(ANFANGTRACKZEIGER->LAST->CLIPLISTE->DATEIID, 3);
  // A track appended afterwards goes to the very end.
  NEW_TRACK(nullptr);
  EXPECT_TRUE(ListIntact(ANFANGTRACKZEIGER, 5));
}

// With a .pt5 target, the clips are not multichannel and file 3 has no partner, yet the new track
// takes both clips. The clip of file 1 comes over as its partner, file 2, and the clip of file 3
// comes over as file 3.
TEST_F(Split, Pt5TargetCopiesEveryClipOfAFlaggedTrack) {
  ZIELDATEINAME = "/tmp/out.pt5";
  Files({2, 0, 0});
  Track("Dialog", true, {1, 3}, /*multichannel=*/false);
  EINFUEGEN_TRACKS_RECHTS(ANFANGTRACKZEIGER);
  // Cleared right after the split, so the target name holds only for this one call.
  ZIELDATEINAME.clear();
  TRACKZEIGER n = ANFANGTRACKZEIGER->NEXT;
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(ListIntact(n->CLIPLISTE, 2));
  EXPECT_EQ(n->CLIPLISTE->DATEIID, 2);
  EXPECT_EQ(n->CLIPLISTE->NEXT->DATEIID, 3);
}

struct LoopCase {
  const char* name;
  std::vector<int64_t> partners;
};

// Partner loops of two files, of one file naming itself, of three files, and of a chain that runs
// back into its middle. Each must end with one message that starts "Split: partner loop at file ",
// with an intact list and with Music still last.
TEST_F(Split, APartnerLoopEndsWithItsMessage) {
  const LoopCase cases[] = {
      {"two files", {2, 1}}, {"self partner", {1}}, {"three files", {2, 3, 1}}, {"into the middle", {2, 3, 2}}};
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    RESET_VARIABLEN();
    Files(c.partners);
    Track("Dialog", true, {1});
    Track("Music", false, {});
    EINFUEGEN_TRACKS_RECHTS(ANFANGTRACKZEIGER);
    EXPECT_TRUE(ListIntact(ANFANGTRACKZEIGER));
    int n = 0;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) ++n;
    // At most one new track per file, on top of the two tracks built here.
    EXPECT_LE(n, 2 + static_cast<int>(c.partners.size()));
    ASSERT_EQ(MESSAGE_COUNT(), 1);
    EXPECT_EQ(ANFANG_FEHLERLISTE->NAME.rfind("Split: partner loop at file ", 0), 0u) << ANFANG_FEHLERLISTE->NAME;
    EXPECT_EQ(ANFANGTRACKZEIGER->LAST->NAME, "Music");
  }
}

// ---- channel tracks of a multichannel track ---------------------------------

// A track of the walk: kind, CHANNELINDEX (channels - 1 on a head) and
// CHANNELOFHEAD (set on the tracks a multichannel track loads for its
// further channels).
struct WalkTrack {
  const char* name;
  const char* typ;
  int channel_index;
  int channel_of_head;
};

struct ChannelWalkCase {
  const char* what;
  std::vector<WalkTrack> tracks;
  const char* channel_tracks;  // the names follows_head takes, each followed by ';'
};

// One ChannelTracks object walks the tracks in order, keeping state between follows_head calls. A
// 5.1 head (CHANNELINDEX 5) takes the tracks marked 2 to 6 and stops at Mono. A head that lost
// channels 4 to 6 takes only c2 and c3. A head with no "AUDIO" kind, or no head at all, takes
// nothing.
TEST_F(Lists, ChannelTracksAreOnlyTheMarkedTracksBehindTheirHead) {
  const ChannelWalkCase cases[] = {
      {"stereo track, its channel track, a mono track",
       {{"St", "AUDIO", 1, 0}, {"St.R", "AUDIO", 0, 2}, {"Mono", "AUDIO", 0, 0}},
       "St.R;"},
      {"a mono track of its own behind a stereo track whose channel track is gone",
       {{"St", "AUDIO", 1, 0}, {"Mono", "AUDIO", 0, 0}, {"Next", "AUDIO", 0, 0}},
       ""},
      {"a track without a kind behind a stereo head",
       {{"St", "AUDIO", 1, 0}, {"List", "", 0, 0}},
       ""},
      {"5.1 track with its five channel tracks, then a mono track",
       {{"Surround", "AUDIO", 5, 0},
        {"c2", "AUDIO", 0, 2},
        {"c3", "AUDIO", 0, 3},
        {"c4", "AUDIO", 0, 4},
        {"c5", "AUDIO", 0, 5},
        {"c6", "AUDIO", 0, 6},
        {"Mono", "AUDIO", 0, 0}},
       "c2;c3;c4;c5;c6;"},
      {"two stereo tracks in a row",
       {{"A", "AUDIO", 1, 0}, {"A.R", "AUDIO", 0, 2}, {"B", "AUDIO", 1, 0}, {"B.R", "AUDIO", 0, 2}},
       "A.R;B.R;"},
      {"a 5.1 track that lost channel tracks 4 to 6",
       {{"Surround", "AUDIO", 5, 0}, {"c2", "AUDIO", 0, 2}, {"c3", "AUDIO", 0, 3}, {"Mono", "AUDIO", 0, 0},
        {"Other", "AUDIO", 0, 0}},
       "c2;c3;"},
      {"channel tracks whose head is gone",
       {{"Mono", "AUDIO", 0, 0}, {"c2", "AUDIO", 0, 2}, {"c3", "AUDIO", 0, 3}},
       ""},
      {"a head that is no audio track",
       {{"Bus", "AUX", 1, 0}, {"x", "AUDIO", 0, 2}},
       ""},
  };
  for (const ChannelWalkCase& c : cases) {
    // A plain vector, not a linked list: follows_head is handed one record at a time.
    std::vector<trackliste> tracks(c.tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      tracks[i].NAME = c.tracks[i].name;
      tracks[i].TYP = c.tracks[i].typ;
      tracks[i].CHANNELINDEX = static_cast<uint8_t>(c.tracks[i].channel_index);
      tracks[i].CHANNELOFHEAD = static_cast<uint8_t>(c.tracks[i].channel_of_head);
    }
    ChannelTracks walk;
    std::string taken;
    for (const trackliste& t : tracks)
      if (walk.follows_head(t)) taken += t.NAME + ";";
    EXPECT_EQ(taken, c.channel_tracks) << c.what;
  }
}

// The channel tracks a writer of whole multichannel clips leaves out: only
// those whose every clip the selected head plays with all its channels.
struct PlayedByHeadCase {
  const char* what;
  // Per track: name, CHANNELINDEX, CHANNELOFHEAD, selected, and its clips
  // as "file/in/out/source" (a leading "m" marks a clip of one mono file).
  struct Track {
    const char* name;
    int channel_index;
    int channel_of_head;
    bool selected;
    std::vector<const char*> clips;
  };
  std::vector<Track> tracks;
  const char* left_out;  // names, each followed by ';'
  // File records: id, channels, and the id of the combined file made for
  // its split group (COMBINEDID; 0 none).
  struct File {
    int64_t id;
    int channels;
    int64_t combined;
  };
  std::vector<File> files = {};
};

// A track that CHANNEL_TRACKS_PLAYED_BY_HEAD returns is the one a writer of whole multichannel
// clips leaves out. The cases show that a clip the head lacks, a different source offset, an
// unselected head, or a channel track that plays a file of its own each keep the track in.
TEST_F(Lists, ChannelTracksPlayedByTheirHeadAreOnlyThoseOfItsClips) {
  const PlayedByHeadCase cases[] = {
      {"a stereo clip on the head and its channel track",
       {{"St", 1, 0, true, {"4/0/100/5"}}, {"St.R", 0, 2, true, {"4/0/100/5"}}},
       "St.R;"},
      {"a 5.1 head with two clips and its channel tracks, a mono track behind",
       {{"Surr", 5, 0, true, {"5/0/100/0", "5/200/300/50"}},
        {"c2", 0, 2, true, {"5/0/100/0", "5/200/300/50"}},
        {"c3", 0, 3, true, {"5/0/100/0", "5/200/300/50"}},
        {"c4", 0, 4, true, {"5/0/100/0"}},
        {"c5", 0, 5, true, {}},
        {"c6", 0, 6, true, {"5/200/300/50"}},
        {"Mono", 0, 0, true, {"m1/0/100/0"}}},
       "c2;c3;c4;c5;c6;"},
      {"a stereo track of two mono files: the channel track plays a file of its own",
       {{"St", 1, 0, true, {"m1/0/100/0"}}, {"St.R", 0, 2, true, {"m2/0/100/0"}}},
       ""},
      {"a channel track with a clip the head has not (moved on its own)",
       {{"St", 1, 0, true, {"4/0/100/0"}}, {"St.R", 0, 2, true, {"4/0/100/0", "4/500/600/0"}}},
       ""},
      {"the same file at another source offset",
       {{"St", 1, 0, true, {"4/0/100/0"}}, {"St.R", 0, 2, true, {"4/0/100/10"}}},
       ""},
      {"a head that is not selected",
       {{"St", 1, 0, false, {"4/0/100/0"}}, {"St.R", 0, 2, true, {"4/0/100/0"}}},
       ""},
      {"a stereo track of two mono files after the combination: the head plays both files interleaved",
       {{"St", 1, 0, true, {"m9/0/100/0", "m9/200/300/50"}}, {"St.R", 0, 2, true, {"m2/0/100/0", "m2/200/300/50"}}},
       "St.R;",
       {{1, 1, 9}, {2, 1, 0}, {9, 2, 0}}},
      {"a combined file of one channel (no partner at the place) plays no channel track",
       {{"St", 1, 0, true, {"m9/0/100/0"}}, {"St.R", 0, 2, true, {"m2/0/100/0"}}},
       "",
       {{1, 1, 9}, {2, 1, 0}, {9, 1, 0}}},
      {"a channel track clip where the head plays no combined file",
       {{"St", 1, 0, true, {"m9/0/100/0"}}, {"St.R", 0, 2, true, {"m2/0/100/0", "m2/400/500/0"}}},
       "",
       {{1, 1, 9}, {2, 1, 0}, {9, 2, 0}}},
      {"a channel track that is not selected is no concern",
       {{"St", 1, 0, true, {"4/0/100/0"}}, {"St.R", 0, 2, false, {"4/0/100/0"}}},
       ""},
      {"a mono track of its own with the head's clip behind a head that lost its channel track",
       {{"St", 1, 0, true, {"4/0/100/0"}}, {"Copy", 0, 0, true, {"4/0/100/0"}}},
       ""},
  };
  for (const PlayedByHeadCase& c : cases) {
    RESET_VARIABLEN();
    for (const auto& file : c.files) {
      AUDIOZEIGER f = nullptr;
      APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, f);
      f->ID = file.id;
      f->CHANNELS = static_cast<uint8_t>(file.channels);
      // COMBINEDID is set only on files that have a combined file. For example, {1, 1, 9} makes
      // file 1 a mono part of file 9.
      if (file.combined != 0) f->set_extra().COMBINEDID = file.combined;
    }
    for (const auto& tr : c.tracks) {
      TRACKZEIGER t = nullptr;
      APPENDTRACK(ANFANGTRACKZEIGER, t);
      t->NAME = tr.name;
      t->TYP = "AUDIO";
      t->CHANNELINDEX = static_cast<uint8_t>(tr.channel_index);
      t->CHANNELOFHEAD = static_cast<uint8_t>(tr.channel_of_head);
      t->SELECTED = tr.selected ? 1 : 0;
      for (const char* clip : tr.clips) {
        std::string text = clip;
        // A leading 'm' marks a clip of one mono file, so it is stripped and MULTICHANNEL becomes
        // 0.
        const bool mono = text[0] == 'm';
        if (mono) text.erase(0, 1);
        int64_t v[4] = {};
        std::size_t from = 0;
        // Splits the string on '/'. For example, "5/200/300/50" gives v = {5, 200, 300, 50}. For
        // the last field, find returns npos, so substr runs to the end.
        for (int k = 0; k < 4; ++k) {
          const std::size_t slash = text.find('/', from);
          v[k] = std::stoll(text.substr(from, slash - from));
          from = slash + 1;
        }
        EVENTZEIGER e = nullptr;
        APPENDCLIP(t->CLIPLISTE, e);
        e->TYP = "AUDIO";
        e->DATEIID = v[0];
        e->PLAYIN = v[1];
        e->PLAYOUT = v[2];
        // RECIN holds the source offset, which the "same file at another source offset" case
        // changes from 0 to 10.
        e->RECIN = v[3];
        e->MULTICHANNEL = mono ? 0 : 1;
      }
    }
    std::string left_out;
    for (TRACKZEIGER t : CHANNEL_TRACKS_PLAYED_BY_HEAD()) left_out += t->NAME + ";";
    EXPECT_EQ(left_out, c.left_out) << c.what;
  }
}

// ---- the sorted marker insert ---------------------------------------------

MARKERZEIGER Marker(int64_t position, int id) {
  // The marker is made in SESSION_ARENA but not linked into a list; MarkerSortedInsert links it.
  MARKERZEIGER m = SESSION_ARENA().make<markerliste>();
  m->POSITION = position;
  m->INDEX = id;
  return m;
}

// The order the tie rule gives, worked out on an array: before the first
// record of a later position, so records of one position keep the order
// they came in.
void ExpectedInsert(std::vector<std::pair<int64_t, int>>& v, int64_t position, int id) {
  std::size_t at = 0;
  while (at < v.size() && v[at].first <= position) ++at;
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), {position, id});
}

TEST_F(Lists, SortedMarkerInsertFollowsTheTieRuleInAnyOrder) {
  struct Case {
    const char* what;
    int count;
    int distinct;  // positions drawn from 0 .. distinct-1, times 48000
    bool rising;
    bool negative;  // positions from -distinct/2 on
  };
  const Case cases[] = {
      {"rising, no ties", 3000, 1 << 30, true, false},
      {"rising with ties", 3000, 300, true, false},
      {"random with many ties", 4000, 50, false, false},
      {"random, few ties", 4000, 1 << 30, false, false},
      {"random around zero", 4000, 500, false, true},
      {"all at one position", 500, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    // A fixed seed, so every case draws the same sequence of numbers.
    std::mt19937 rng(11);
    std::vector<int64_t> positions(c.count);
    // For "random around zero", rng() % 500 - 250 spans -250 to 249, which is then multiplied by
    // 48000. With distinct 1 << 30, the largest value is about 5.2e13, which fits in int64_t.
    for (int64_t& p : positions)
      p = (static_cast<int64_t>(rng() % static_cast<uint32_t>(c.distinct)) - (c.negative ? c.distinct / 2 : 0)) *
          48000;
    // Rising input puts every new marker behind the current last one.
    if (c.rising) std::sort(positions.begin(), positions.end());
    std::vector<std::pair<int64_t, int>> want;
    // Works on ANF_MARK_ZEIGER itself. The head is empty after the reset, yet the list read back
    // from it afterwards holds every inserted marker.
    MarkerSortedInsert sorted(ANF_MARK_ZEIGER);
    for (int k = 0; k < c.count; ++k) {
      sorted.insert(Marker(positions[k], k));
      ExpectedInsert(want, positions[k], k);
      // An intact check at k = 0, 997, 1994 and so on, so a broken link shows up near the insert
      // that caused it.
      if (k % 997 == 0) {
        ASSERT_TRUE(ListIntact(ANF_MARK_ZEIGER, k + 1));
      }
    }
    ASSERT_TRUE(ListIntact(ANF_MARK_ZEIGER, c.count));
    std::vector<std::pair<int64_t, int>> got;
    for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) got.emplace_back(m->POSITION, m->INDEX);
    EXPECT_EQ(got, want);
    // A later append follows the real tail.
    MARKERZEIGER tail = nullptr;
    // An APPENDMARKER after sorted inserts must reach the real tail, and the head's LAST must then
    // be that new marker.
    APPENDMARKER(ANF_MARK_ZEIGER, tail);
    EXPECT_TRUE(ListIntact(ANF_MARK_ZEIGER, c.count + 1));
    EXPECT_EQ(ANF_MARK_ZEIGER->LAST, tail);
  }
}

// 100000 markers over 20000 positions, about five per position. The walk afterwards only checks
// that positions never fall.
TEST_F(Lists, SortedMarkerInsertOfAHundredThousandInRandomOrder) {
  std::mt19937 rng(5);
  MarkerSortedInsert sorted(ANF_MARK_ZEIGER);
  for (int k = 0; k < 100000; ++k) sorted.insert(Marker(static_cast<int64_t>(rng() % 20000) * 48000, k));
  ASSERT_TRUE(ListIntact(ANF_MARK_ZEIGER, 100000));
  int64_t last = INT64_MIN;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    ASSERT_LE(last, m->POSITION);
    last = m->POSITION;
  }
}

TEST_F(Lists, SortedMarkerInsertOverALoadedListAndBeyond32Bits) {
  // Markers appended in order first (an import adds to them), then
  // inserted around them, one at 30 hours at 48 kHz and one before 0.
  for (int64_t p : {int64_t{100}, int64_t{200}, int64_t{300}}) {
    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    m->POSITION = p;
    m->INDEX = static_cast<int>(p);
  }
  MarkerSortedInsert sorted(ANF_MARK_ZEIGER);
  // 30 × 3600 × 48000 = 5,184,000,000, which is above 2^32 (4,294,967,296).
  const int64_t thirty_hours = int64_t{30} * 3600 * 48000;
  sorted.insert(Marker(thirty_hours, 1));
  sorted.insert(Marker(200, 2));
  sorted.insert(Marker(-48000, 3));
  sorted.insert(Marker(100, 4));
  std::vector<int64_t> ids;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) ids.push_back(m->INDEX);
  // -48000 comes first. Each new marker at 100 or 200 goes behind the loaded marker of the same
  // position, and thirty hours goes last.
  EXPECT_EQ(ids, (std::vector<int64_t>{3, 100, 4, 200, 2, 300, 1}));
  EXPECT_TRUE(ListIntact(ANF_MARK_ZEIGER, 7));
  EXPECT_EQ(ANF_MARK_ZEIGER->LAST->POSITION, thirty_hours);
}

}  // namespace
