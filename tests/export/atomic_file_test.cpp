// The atomic file on a real file system: links followed, modes kept, names
// of any legal length.
#include "export/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/files.h"

namespace {

class AtomicFileTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.Path(name); }

  // Writes `bytes` to `target` through an AtomicFile; the error, or "".
  static std::string Write(const std::string& target, const std::string& bytes) {
    AtomicFile file;
    std::string error;
    if (!file.Open(target, error)) return error;
    std::fputs(bytes.c_str(), file.Stream());
    if (!file.Commit(error)) return error;
    return "";
  }

  static bool IsLink(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  }

  TempDir folder_;
  const std::string dir_ = folder_.path();
};

// The link stays and what it points at gets the bytes: relative links are
// read from the link's own folder, a link to a missing file makes it, and
// the temporary file is made beside the target (a rename cannot cross
// file systems), never beside the link.
TEST_F(AtomicFileTest, WritesThroughSymbolicLinksAndKeepsThem) {
  ASSERT_EQ(mkdir(Path("pictures").c_str(), 0755), 0);
  WriteWholeFile(Path("pictures/real.png"), "old");
  ASSERT_EQ(symlink("pictures/real.png", Path("link.png").c_str()), 0);
  ASSERT_EQ(symlink("real.png", Path("pictures/near.png").c_str()), 0);
  ASSERT_EQ(symlink("pictures/near.png", Path("chain.png").c_str()), 0);  // link to a link
  ASSERT_EQ(symlink("pictures/new.png", Path("dangling.png").c_str()), 0);

  {
    AtomicFile file;
    std::string error;
    ASSERT_TRUE(file.Open(Path("link.png"), error)) << error;
    EXPECT_EQ(ListDirectory(Path("pictures")).size(), 3u);  // real, near and the temporary
    EXPECT_EQ(ListDirectory(dir_).size(), 4u);               // nothing beside the link
    std::fputs("new", file.Stream());
    ASSERT_TRUE(file.Commit(error)) << error;
  }
  EXPECT_TRUE(IsLink(Path("link.png")));
  EXPECT_EQ(ReadWholeFile(Path("pictures/real.png")), "new");

  EXPECT_EQ(Write(Path("chain.png"), "chained"), "");
  EXPECT_TRUE(IsLink(Path("chain.png")));
  EXPECT_TRUE(IsLink(Path("pictures/near.png")));
  EXPECT_EQ(ReadWholeFile(Path("pictures/real.png")), "chained");

  EXPECT_EQ(Write(Path("dangling.png"), "made"), "");
  EXPECT_TRUE(IsLink(Path("dangling.png")));
  EXPECT_EQ(ReadWholeFile(Path("pictures/new.png")), "made");
}

TEST_F(AtomicFileTest, RefusesWhatALinkPointsAtWhenThatIsNoRegularFile) {
  ASSERT_EQ(symlink("/dev/full", Path("full.png").c_str()), 0);
  ASSERT_EQ(symlink("loop-b.png", Path("loop-a.png").c_str()), 0);
  ASSERT_EQ(symlink("loop-a.png", Path("loop-b.png").c_str()), 0);
  EXPECT_EQ(Write(Path("full.png"), "x"), "cannot write " + Path("full.png") + ": not a regular file");
  EXPECT_EQ(Write(Path("loop-a.png"), "x"),
            "cannot write " + Path("loop-a.png") + ": Too many levels of symbolic links");
  EXPECT_TRUE(IsLink(Path("full.png")));
  EXPECT_TRUE(IsLink(Path("loop-a.png")));
  EXPECT_EQ(ListDirectory(dir_).size(), 3u);  // nothing left behind
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissionBits) {
  for (mode_t mode : {0640, 0600, 0664, 0444}) {
    std::string path = Path("mode.png");
    unlink(path.c_str());
    WriteWholeFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_EQ(Write(path, "new"), "");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(ReadWholeFile(path), "new");
  }
  // A new file gets the usual mode, as the umask leaves it.
  mode_t mask = umask(022);
  ASSERT_EQ(Write(Path("fresh.png"), "x"), "");
  umask(mask);
  struct stat info;
  ASSERT_EQ(stat(Path("fresh.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// Names up to the longest the folder allows are written, whatever the
// temporary name adds; one byte more is the system's own refusal.
TEST_F(AtomicFileTest, WritesNamesUpToTheLongestAllowed) {
  long longest = pathconf(dir_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 20);
  for (long length : {longest - 11, longest - 10, longest - 1, longest}) {
    std::string name = std::string(static_cast<size_t>(length) - 4, 'n') + ".png";
    EXPECT_EQ(Write(Path(name), "x"), "") << length;
    EXPECT_EQ(ReadWholeFile(Path(name)), "x") << length;
  }
  std::string tooLong = std::string(static_cast<size_t>(longest) - 3, 'n') + ".png";
  EXPECT_EQ(Write(Path(tooLong), "x"), "cannot write " + Path(tooLong) + ": File name too long");
  EXPECT_EQ(ListDirectory(dir_).size(), 4u);
}

}  // namespace
