// In-place patching: each change is checked byte by byte against the file
// before, so that nothing but the overwritten ids or the 32-byte field
// differs and the length stays.
#include "audio/chunk_patch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_steps.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "support/collected_messages.h"
#include "support/media_tools.h"
#include "support/temp_dir.h"

using namespace model;
using namespace audio;
using testing_support::COLLECTED_MESSAGES;
using testing_support::RiffBuilder;
using testing_support::TempDir;

namespace {

// The offsets where two files of equal length differ.
std::vector<std::size_t> differences(const std::string& a, const std::string& b) {
  // Compares only up to the shorter length; callers assert equal sizes first.
  std::vector<std::size_t> d;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) d.push_back(i);
  return d;
}

// Builds a bext body whose reference holds ref, so a test can find the field's offset by searching
// for that text.
std::string bext_with_reference(const std::string& ref) {
  testing_support::BextFields f;
  f.description = "desc";
  f.originator = "orig";
  f.reference = ref;
  return testing_support::bext_body(f);
}

class Patch : public ::testing::Test {
 protected:
  void SetUp() override { RESET_VARIABLEN(); }
  void TearDown() override { RESET_VARIABLEN(); }

  // A file record pointing at path, with TYP AUDIO and the given track names in its metadata.
  audioliste record(const std::string& path, const std::string& names) {
    audioliste r;
    r.PFAD = path;
    r.TYP = "AUDIO";
    r.set_meta().TRACKNAMES = names;
    return r;
  }
  TempDir dir;
};

// "Dialog~Boom~" writes "Dialog" padded with 26 blanks, while "A~B" is written whole. The
// 40-character name is cut to its first 32 characters.
TEST_F(Patch, TrackNameGoesIntoTheOriginatorReferenceOnly) {
  struct Case {
    const char* names;
    std::string field;
    bool odd_chunk_before;
  } cases[] = {
      {"Dialog~Boom~", "Dialog" + std::string(26, ' '), false},
      {"Mix", "Mix" + std::string(29, ' '), false},
      {"A~B", "A~B" + std::string(29, ' '), true},
      {"0123456789012345678901234567890123456789~", "01234567890123456789012345678901", true},
  };
  for (const Case& c : cases) {
    RiffBuilder b;
    b.chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 24));
    // Places bext behind a chunk of odd size, so the walk must get past it to find bext.
    if (c.odd_chunk_before) b.chunk("JUNK", "odd");
    b.chunk("bext", bext_with_reference("OLDREFERENCE-XYZ"));
    b.chunk("data", std::string(6, '\x55'));
    const std::string before = b.bytes();
    const std::string path = dir.write("f.wav", before);
    audioliste r = record(path, c.names);
    EXPECT_TRUE(SET_TRACKNAMEINREF(&r)) << c.names;
    const std::string after = testing_support::ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    const std::size_t field_at = before.find("OLDREFERENCE-XYZ");
    // Every changed byte must lie within the 32 bytes starting at the old reference text.
    for (std::size_t d : differences(before, after)) {
      EXPECT_GE(d, field_at);
      EXPECT_LT(d, field_at + 32);
    }
    EXPECT_EQ(after.substr(field_at, 32), c.field) << c.names;
  }
}

// Each case lacks a writable field: no bext, a bext of only 100 bytes, a bext whose size claims
// more than the file holds, an RF64 or AIFF container, or a 4-byte file. All give false and leave
// the bytes unchanged; a missing file is not created.
TEST_F(Patch, NoFieldToWriteGivesFalseAndNoChange) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no bext", RiffBuilder().chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 24)).chunk("data", "ab").bytes()},
      {"bext of 100 bytes",
       RiffBuilder().chunk("bext", std::string(100, 'b')).chunk("LIST", std::string(400, 'L')).bytes()},
      {"bext cut by the end of the file", RiffBuilder().lying_chunk("bext", 602, std::string(300, 'b')).bytes()},
      {"rf64", RiffBuilder("RF64", "WAVE").chunk("bext", bext_with_reference("R")).bytes()},
      {"aiff", RiffBuilder("FORM", "AIFF").chunk("COMM", testing_support::comm_body(1, 0, 16, 48000)).bytes()},
      {"short", "RIFF"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.write("f.wav", c.bytes);
    audioliste r = record(path, "Boom~");
    EXPECT_FALSE(SET_TRACKNAMEINREF(&r)) << c.name;
    EXPECT_EQ(testing_support::ReadFile(path), c.bytes) << c.name;
  }
  audioliste gone = record(dir.file("removed.wav"), "Boom~");
  EXPECT_FALSE(SET_TRACKNAMEINREF(&gone));
  EXPECT_FALSE(std::filesystem::exists(dir.file("removed.wav")));
}

// Ids are written as "text@offset". umid at 36 is the 12-byte header plus fmt (8 + 16). In
// two_regn, REGN sits at 36 + 10 + 12 = 58. In regn_after_umid, the 1-byte regn plus its pad puts
// UMID at 22, and the regn after it stays unchanged.
TEST_F(Patch, UmidAndRegnIdsAreOverwritten) {
  struct Case {
    const char* name;
    RiffBuilder file;
    std::vector<std::string> ids_after;  // the ids that must read differently
    std::vector<std::string> messages;
  };
  RiffBuilder umid_at_36;
  umid_at_36.chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 16)).chunk("umid", std::string(64, 'u'))
      .chunk("data", "abcd");
  RiffBuilder two_regn;
  two_regn.chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 16)).chunk("regn", "r1").chunk("data", "abcd")
      .chunk("REGN", "odd");
  RiffBuilder regn_after_umid;
  regn_after_umid.chunk("regn", "x").chunk("UMID", std::string(24, 'u')).chunk("regn", "y");
  std::vector<Case> cases = {
      {"umid at 36", umid_at_36, {"xxxx@36"}, {"chunk umid removed in "}},
      {"two regn", two_regn, {"yyyy@36", "yyyy@58"}, {"chunk regn removed in ", "chunk regn removed in "}},
      {"regn after umid stays", regn_after_umid, {"yyyy@12", "xxxx@22"},
       {"chunk regn removed in ", "chunk umid removed in "}},
  };
  for (Case& c : cases) {
    // Reset for each case so the messages compared belong to this file alone.
    RESET_VARIABLEN();
    const std::string before = c.file.bytes();
    const std::string path = dir.write("u.wav", before);
    audioliste r = record(path, "");
    EXPECT_TRUE(REMOVEUMIDCHUNK(&r)) << c.name;
    const std::string after = testing_support::ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::size_t> want;
    for (const std::string& id : c.ids_after) {
      // substr(5) skips the four id letters and the "@" to reach the offset.
      const std::size_t at = std::stoul(id.substr(5));
      EXPECT_EQ(after.substr(at, 4), id.substr(0, 4)) << c.name;
      // Only bytes that really change are expected, so an id letter that already matches its
      // replacement is not counted.
      for (std::size_t i = 0; i < 4; ++i)
        if (before[at + i] != after[at + i]) want.push_back(at + i);
    }
    EXPECT_EQ(differences(before, after), want) << c.name;
    std::vector<std::string> got;
    // Cuts the path off the end of each message, so the expected text does not depend on the temp
    // folder.
    for (const std::string& m : COLLECTED_MESSAGES()) got.push_back(m.substr(0, m.size() - path.size()));
    EXPECT_EQ(got, c.messages) << c.name;
  }
}

// Chains four records through NEXT. The offline and VIDEO records stay unchanged, the missing file
// gives one "Cant remove" message, and the AIFF file counts as handled, so the chain returns true.
// The missing file alone gives false.
TEST_F(Patch, OnlyOnlineAudioFilesAreOpened) {
  const std::string bytes =
      RiffBuilder().chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 16)).chunk("UMID", "0123").bytes();
  audioliste offline = record(dir.write("off.wav", bytes), "");
  offline.OFFLINE = 1;
  audioliste video = record(dir.write("v.wav", bytes), "");
  video.TYP = "VIDEO";
  audioliste missing = record(dir.file("missing.wav"), "");
  audioliste aiff = record(dir.write("a.aif", RiffBuilder("FORM", "AIFF").bytes()), "");
  offline.NEXT = &video;
  video.NEXT = &missing;
  missing.NEXT = &aiff;
  EXPECT_TRUE(REMOVEUMIDCHUNK(&offline)) << "the AIFF file counts as handled";
  EXPECT_EQ(testing_support::ReadFile(offline.PFAD), bytes);
  EXPECT_EQ(testing_support::ReadFile(video.PFAD), bytes);
  EXPECT_EQ(COLLECTED_MESSAGES(), (std::vector<std::string>{"Cant remove chunk umid in " + missing.PFAD}));

  missing.NEXT = nullptr;
  EXPECT_FALSE(REMOVEUMIDCHUNK(&missing));
}

// A UMID chunk whose size runs far past the end: its id is still inside
// the file and is overwritten; nothing is written past the end.
TEST_F(Patch, ChunkPastTheEndKeepsTheLength) {
  // lying_chunk gives a size of 0x7FFFFFFF to a 3-byte body, so the chunk claims far more than the
  // file holds.
  const std::string before = RiffBuilder().lying_chunk("UMID", 0x7FFFFFFF, "abc").bytes();
  // Patches an in-memory copy, so the result is checked without a file.
  MemoryPatchFile f(before);
  EXPECT_TRUE(REMOVE_CHUNK_IDS(f, "UMID", "mem"));
  ASSERT_EQ(f.bytes().size(), before.size());
  EXPECT_EQ(f.bytes().substr(12, 4), "xxxx");
  // A write that would run past the end is refused.
  EXPECT_FALSE(f.write_at(before.size() - 2, "abcd", 4));
  // Only the id at offset 12 changed; from offset 16 on the bytes match the original.
  EXPECT_EQ(f.bytes().substr(16), before.substr(16));
}

}  // namespace
