// The file written whole or not at all: the target changes only at Commit,
// nothing is left beside it otherwise, and what cannot be replaced is
// refused with the reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "export/atomic_file.h"
#include "support/files.h"

namespace {

TEST(AtomicFile, TheTargetChangesOnlyAtCommit) {
  TempDir temp;
  std::string target = temp.Path("picture");
  WriteWholeFile(target, "old");
  std::string error;
  {
    AtomicFile file;
    ASSERT_TRUE(file.Open(target, error)) << error;
    std::fputs("new", file.Stream());
    std::fflush(file.Stream());
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_EQ(ListDirectory(temp.path()).size(), 2u) << "the bytes go beside the target";
  }  // not committed: discarded
  EXPECT_EQ(ReadWholeFile(target), "old");
  EXPECT_EQ(ListDirectory(temp.path()), std::vector<std::string>{"picture"});

  AtomicFile file;
  ASSERT_TRUE(file.Open(target, error)) << error;
  std::fputs("new", file.Stream());
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(ReadWholeFile(target), "new");
  EXPECT_EQ(ListDirectory(temp.path()), std::vector<std::string>{"picture"});
  // The usual mode for a new file, not the temporary file's 0600.
  mode_t mask = umask(0);
  umask(mask);
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(AtomicFile, RefusesWhatItCannotReplace) {
  TempDir temp;
  ASSERT_EQ(mkdir(temp.Path("folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink("/dev/null", temp.Path("device").c_str()), 0);
  struct Case {
    std::string target;
    std::string reason;
  } cases[] = {{temp.Path("missing/picture"), "No such file or directory"},
               {temp.Path("folder"), "not a regular file"},
               {temp.Path("device"), "not a regular file"}};
  for (const Case& c : cases) {
    AtomicFile file;
    std::string error;
    EXPECT_FALSE(file.Open(c.target, error)) << c.target;
    EXPECT_EQ(error, "cannot write " + c.target + ": " + c.reason);
  }
  EXPECT_EQ(ListDirectory(temp.path()), (std::vector<std::string>{"device", "folder"}));
  EXPECT_TRUE(ListDirectory(temp.Path("folder")).empty());
}

}  // namespace
