// The placeholder file known by what it is, not by its name.
#include "model/placeholder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/konstanten.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::TempDir;

namespace {

// The test points the program-wide DUMMYST at the support copy and restores it at the end. The
// cases cover a match on the path itself, a match on the record's saved ORIGPFAD, a byte-identical
// copy, and a symlink. They also cover a file with the same name and size but one different byte,
// and missing files, which are judged by their name alone.
TEST(Placeholder, IsKnownByItsPathItsFileOrItsBytes) {
  TempDir dir;
  const std::string dummy = std::string(QV_SUPPORT_DIR) + "/DUMMY.WAV";
  ASSERT_TRUE(std::filesystem::exists(dummy)) << "the build writes the placeholder";
  const std::string before = DUMMYST;
  DUMMYST = dummy;
  std::filesystem::copy_file(dummy, dir.file("Start.WAV"));
  std::filesystem::create_symlink(dummy, dir.file("linked.wav"));
  // A recording of the placeholder's size and name, other bytes.
  std::string other = testing_support::ReadFile(dummy);
  // Flipping the lowest bit of the last byte keeps the size and name equal, so only the bytes can
  // tell this file apart.
  other.back() ^= 1;
  dir.write("DUMMY.WAV", other);
  struct Case {
    const char* what;
    std::string path, origpfad;
    bool offline, placeholder;
  };
  const Case cases[] = {
      {"its path", dummy, "", false, true},
      {"a save record's loaded path", dir.file("beside/DUMMY.WAV"), dummy, true, true},
      {"a copy under another name", dir.file("Start.WAV"), "", false, true},
      {"a link to it", dir.file("linked.wav"), "", false, true},
      {"a file of its name and size with other bytes", dir.file("DUMMY.WAV"), "", false, false},
      {"a missing file of its name", "/Volumes/Studio/Support/DUMMY.WAV", "", true, true},
      {"a missing file of another name", "/Volumes/Studio/take.wav", "", true, false},
  };
  const Placeholder placeholder;
  for (const Case& c : cases) {
    audioliste f;
    f.PFAD = c.path;
    // An empty origpfad means the record was loaded from where it lies, so ORIGPFAD equals PFAD.
    f.ORIGPFAD = c.origpfad.empty() ? c.path : c.origpfad;
    f.OFFLINE = c.offline ? 1 : 0;
    EXPECT_EQ(placeholder.is(f), c.placeholder) << c.what;
  }
  DUMMYST = before;
}

}  // namespace
