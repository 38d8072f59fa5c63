// How a file as it stands differs from its stamp: a table of stamps, then
// files on the drive written, cut, rewritten and replaced under their name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include "model/file_stamp.h"
#include "support/temp_dir.h"

using model::FileStamp;
using model::StampChange;

namespace {

const char* name_of(StampChange c) {
  switch (c) {
    case StampChange::None: return "None";
    case StampChange::OtherFile: return "OtherFile";
    case StampChange::Shorter: return "Shorter";
    case StampChange::Longer: return "Longer";
    case StampChange::Rewritten: return "Rewritten";
  }
  return "?";
}

struct Case {
  const char* what;
  FileStamp now;
  StampChange expected;
};
void PrintTo(const Case& k, std::ostream* os) { *os << k.what; }

// The stamp then: device 5, inode 77, 1000 bytes, written at 123456789.
const FileStamp kThen{5, 77, 1000, 123456789};

class Since : public ::testing::TestWithParam<Case> {};

TEST_P(Since, TellsTheFirstDifference) {
  const Case& k = GetParam();
  EXPECT_STREQ(name_of(k.now.since(kThen)), name_of(k.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, Since,
    ::testing::Values(Case{"as_stamped", {5, 77, 1000, 123456789}, StampChange::None},
                      Case{"another_inode", {5, 78, 1000, 123456789}, StampChange::OtherFile},
                      Case{"another_device", {6, 77, 1000, 123456789}, StampChange::OtherFile},
                      // Another file is told before its size and time.
                      Case{"another_file_shorter_and_rewritten", {5, 78, 10, 1}, StampChange::OtherFile},
                      Case{"shorter", {5, 77, 999, 123456789}, StampChange::Shorter},
                      Case{"shorter_and_rewritten", {5, 77, 999, 2}, StampChange::Shorter},
                      Case{"longer", {5, 77, 1001, 123456789}, StampChange::Longer},
                      Case{"longer_and_rewritten", {5, 77, 2000, 2}, StampChange::Longer},
                      Case{"rewritten_later", {5, 77, 1000, 123456790}, StampChange::Rewritten},
                      Case{"rewritten_earlier", {5, 77, 1000, 123456788}, StampChange::Rewritten}),
    [](const auto& info) { return std::string(info.param.what); });

FileStamp stamp_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return model::STAMP_OF(st);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets the time of the last write to the given second.
void written_at(const std::string& path, time_t second) {
  const struct timespec times[2] = {{second, 0}, {second, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(SinceOnTheDrive, AFileWrittenCutRewrittenAndReplacedUnderItsName) {
  testing_support::TempDir dir;
  const std::string path = dir.file("take.wav");
  write_file(path, std::string(1000, 'a'));
  written_at(path, 1000000);
  const FileStamp then = stamp_of(path);
  ASSERT_TRUE(then.known());

  EXPECT_STREQ(name_of(stamp_of(path).since(then)), "None");

  // Its entry alone changes: as stamped.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  EXPECT_STREQ(name_of(stamp_of(path).since(then)), "None");

  // The same bytes written anew, a second later.
  write_file(path, std::string(1000, 'b'));
  written_at(path, 1000001);
  EXPECT_STREQ(name_of(stamp_of(path).since(then)), "Rewritten");

  write_file(path, std::string(1200, 'a'));
  EXPECT_STREQ(name_of(stamp_of(path).since(then)), "Longer");

  ASSERT_EQ(::truncate(path.c_str(), 10), 0);
  EXPECT_STREQ(name_of(stamp_of(path).since(then)), "Shorter");

  // Another file of the same size and time renamed over it.
  const std::string other = dir.file("other.wav");
  write_file(other, std::string(1000, 'a'));
  written_at(other, 1000000);
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
  EXPECT_STREQ(name_of(stamp_of(path).since(then)), "OtherFile");
}

}  // namespace
