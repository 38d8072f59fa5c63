// The session a save found, given back: every field of every record of the
// lists (links, texts and side records included) and the counters, however
// a save's steps changed, appended or unlinked them.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>

#include "model/konstanten.h"
#include "model/listen.h"
#include "model/record_fields.h"
#include "model/session_snapshot.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"

using namespace model;
using testing_support::DUMP_SESSION_WHOLE;

namespace {

class SnapshotFields : public ::testing::Test {
 protected:
  void SetUp() override { RESET_VARIABLEN(); }
  void TearDown() override { RESET_VARIABLEN(); }

  // A record with every field of its list set (k makes two sessions of
  // different values, each field a value of its own), side records made
  // where made is set. The links are left to the session's list routines.
  template <class R>
  static void fill(R& r, int k, bool made) {
    int i = 0;
    EACH_FIELD(r, [&](const auto& d, auto& v) {
      using D = std::remove_cvref_t<decltype(d)>;
      using M = typename D::type;
      ++i;
      if constexpr (D::kind == FieldKind::Side) {
        if (made) fill(v.edit(), k, made);
      } else if constexpr (D::kind == FieldKind::Group) {
        fill(v, k + i, made);
      } else if constexpr (D::kind == FieldKind::Link) {
      } else if constexpr (std::is_same_v<M, std::string>) {
        v = std::string(d.name) + " long enough to leave the short string " + std::to_string(k);
      } else if constexpr (std::is_same_v<M, bool>) {
        v = (i + k) % 2 != 0;
      } else {
        v = static_cast<M>(37 * k + i + 1);
      }
    });
  }

  // Every global a snapshot keeps, set to a value of its own (k as above).
  static void fill_globals(int k) {
    int i = 0;
    for (const SessionGlobal& g : SNAPSHOT_GLOBALS()) {
      ++i;
      const SessionGlobal::Value v = g.get();
      if (std::holds_alternative<std::string>(v)) {
        g.set(std::string(g.name) + " " + std::to_string(k));
      } else if (std::holds_alternative<double>(v)) {
        g.set(0.5 + i + k);
      } else {
        g.set(static_cast<int64_t>(37 * k + i + 1));
        // A flag holds 0 or 1 only: the two sessions differ in it all the same.
        if (std::get<int64_t>(g.get()) == std::get<int64_t>(v) && k == 1) g.set(static_cast<int64_t>(0));
      }
    }
  }

  // Two tracks of three clips (the middle clip without side records),
  // three files (the second without), two markers and a scene list of
  // its own.
  void session() {
    for (int t = 0; t < 2; ++t) {
      TRACKZEIGER tr = nullptr;
      APPENDTRACK(ANFANGTRACKZEIGER, tr);
      fill(*tr, 0, true);
      tr->SELECTED = 1;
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
      fill(*m, 0, true);
    }
    fill_globals(0);
    SELECTED_TRACKS = 2;
  }

  testing_support::RecordingUi ui;
};

// Every field of every record changed (side records made and dropped,
// links broken, records appended and unlinked) comes back, and every
// global the snapshot keeps with them, compared through the dump that
// prints every field and global; the tracks' selection is the one the
// save left.
TEST_F(SnapshotFields, EveryFieldOfEveryRecordComesBack) {
  session();
  const std::string before = DUMP_SESSION_WHOLE();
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
      fill(other, 1, true);
      other.SELECTED = t->SELECTED;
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
        fill(other, 1, true);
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
    fill_globals(1);
    ASSERT_NE(DUMP_SESSION_WHOLE(), before);
    snapshot.restore();
  }
  EXPECT_EQ(DUMP_SESSION_WHOLE(), before);

  // The selection the save dialog left stays.
  {
    SessionSnapshot snapshot;
    ANFANGTRACKZEIGER->SELECTED = 0;
    ANFANGTRACKZEIGER->NAME = "renamed";
    snapshot.restore();
  }
  EXPECT_EQ(ANFANGTRACKZEIGER->SELECTED, 0);
  EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "NAME long enough to leave the short string 0 0");
  EXPECT_EQ(SELECTED_TRACKS, 1);
}

}  // namespace

// What stops the build when a record gets a field its list does not name:
// the fields a record declares are counted, also one that hides in the
// padding behind another field and leaves the record's size as it was.
namespace model {
struct FieldCountProbe {
  FieldCountProbe* NEXT = nullptr;
  int8_t CHANNEL = 0;
  uint8_t ADDED = 0;
  std::string NAME;
};
struct FieldCountProbeListed {
  FieldCountProbeListed* NEXT = nullptr;
  int8_t CHANNEL = 0;
  std::string NAME;
};
template <>
struct RecordFields<FieldCountProbe> {
  using R = FieldCountProbe;
  static constexpr auto list = std::make_tuple(FIELD("NEXT", &R::NEXT), FIELD("CHANNEL", &R::CHANNEL),
                                               FIELD("NAME", &R::NAME));
};
static_assert(sizeof(FieldCountProbe) == sizeof(FieldCountProbeListed));
static_assert(FIELDS_DECLARED<FieldCountProbe> == 4 && FIELDS_LISTED<FieldCountProbe> == 3);
static_assert(FIELDS_DECLARED<eventliste> == FIELDS_LISTED<eventliste>);
}  // namespace model
