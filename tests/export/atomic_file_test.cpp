// The file written whole or not at all, on a real file system: the target
// changes only at Commit, nothing is left beside it otherwise, what cannot
// be replaced is refused with the reason; links are followed, modes kept,
// names of any legal length written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/process.h"
#include "export/atomic_file.h"
#include "support/files.h"

namespace {

// A process that ends with many exports open, in a child of the test's:
// each of their temporary files goes, however many there are.
TEST(AtomicFile, EveryOpenTemporaryFileGoesWhenTheProcessEnds) {
  TempDir temp;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    static AtomicFile files[12];
    std::string error;
    for (int i = 0; i < 12; ++i)
      if (!files[i].Open(temp.Path("file" + std::to_string(i)), error)) _exit(3);
    EndProcess(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ListDirectory(temp.path()), std::vector<std::string>{});
}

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
  ASSERT_EQ(symlink("loop-b", temp.Path("loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", temp.Path("loop-b").c_str()), 0);
  struct Case {
    std::string target;
    std::string reason;
  } cases[] = {{temp.Path("missing/picture"), "No such file or directory"},
               {temp.Path("folder"), "not a regular file"},
               {temp.Path("device"), "not a regular file"},  // a link is followed for the check
               {temp.Path("loop-a"), "Too many levels of symbolic links"}};
  for (const Case& c : cases) {
    AtomicFile file;
    std::string error;
    EXPECT_FALSE(file.Open(c.target, error)) << c.target;
    EXPECT_EQ(error, "cannot write " + c.target + ": " + c.reason);
  }
  EXPECT_EQ(ListDirectory(temp.path()),
            (std::vector<std::string>{"device", "folder", "loop-a", "loop-b"}));
  EXPECT_TRUE(ListDirectory(temp.Path("folder")).empty());
}

// The target's name taken by a folder while the file is written: the rename
// fails, and that is the failure reported, with nothing left beside it.
TEST(AtomicFile, ARenameThatFailsIsAFailure) {
  TempDir temp;
  std::string target = temp.Path("picture");
  AtomicFile file;
  std::string error;
  ASSERT_TRUE(file.Open(target, error)) << error;
  std::fputs("new", file.Stream());
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  EXPECT_FALSE(file.Commit(error));
  EXPECT_EQ(error, "cannot rename into place " + target + ": Is a directory");
  EXPECT_EQ(ListDirectory(temp.path()), std::vector<std::string>{"picture"});
  EXPECT_TRUE(ListDirectory(target).empty());
}

class AtomicFileInFolder : public testing::Test {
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
TEST_F(AtomicFileInFolder, WritesThroughSymbolicLinksAndKeepsThem) {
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

// A user with no rights of its own here: the owner of links planted by
// "another user", and the identity a child takes to be refused what root
// is not.
constexpr uid_t kOtherUser = 65534;

// `write` run in a child process as kOtherUser (the test runs as root): its
// result, or "child failed".
std::string AsOtherUser(const std::function<std::string()>& write) {
  int pipe_[2];
  if (pipe(pipe_) != 0) return "child failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_[0]);
    if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(1);
    std::string result = write();
    ssize_t written = ::write(pipe_[1], result.data(), result.size());
    _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  close(pipe_[1]);
  std::string result;
  char chunk[256];
  ssize_t got;
  while ((got = read(pipe_[0], chunk, sizeof chunk)) > 0) result.append(chunk, static_cast<size_t>(got));
  close(pipe_[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "child failed";
}

// A link is followed where the kernel would let the user open it, and a
// file is replaced only where the user could open it for writing; what is
// refused is named, and neither the link nor what it points at changes.
TEST_F(AtomicFileInFolder, FollowsOnlyLinksTheUserMayFollowAndReplacesOnlyWritableFiles) {
  const bool root = geteuid() == 0;
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);  // kOtherUser may pass through
  WriteWholeFile(Path("mine.png"), "mine");
  ASSERT_EQ(mkdir(Path("own").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("shared").c_str(), 0777), 0);
  ASSERT_EQ(chmod(Path("shared").c_str(), 01777), 0);  // as /tmp
  ASSERT_EQ(symlink("../mine.png", Path("own/link.png").c_str()), 0);
  ASSERT_EQ(symlink("../made.png", Path("own/dangling.png").c_str()), 0);
  ASSERT_EQ(symlink("../own", Path("own/folder.png").c_str()), 0);
  ASSERT_EQ(symlink("../mine.png", Path("shared/own.png").c_str()), 0);
  ASSERT_EQ(symlink("../mine.png", Path("shared/planted.png").c_str()), 0);
  ASSERT_EQ(symlink("../new.png", Path("shared/planted-new.png").c_str()), 0);
  ASSERT_EQ(symlink("../shared/planted.png", Path("own/through-planted.png").c_str()), 0);
  // Only root can give a link to another user.
  const bool planted = root && lchown(Path("shared/planted.png").c_str(), kOtherUser, kOtherUser) == 0 &&
                       lchown(Path("shared/planted-new.png").c_str(), kOtherUser, kOtherUser) == 0;
  const std::string kPlanted = ": Permission denied (a link of another user's in a shared folder)";

  struct Case {
    std::string target;
    std::string error;  // "" when written
    std::string written;  // the file that gets the bytes
    bool needsPlanted;
  } cases[] = {
      {Path("own/link.png"), "", Path("mine.png"), false},
      {Path("own/dangling.png"), "", Path("made.png"), false},
      {Path("shared/own.png"), "", Path("mine.png"), false},
      {Path("own/folder.png"), ": not a regular file", "", false},
      {Path("shared/planted.png"), kPlanted, "", true},
      {Path("shared/planted-new.png"), kPlanted, "", true},
      {Path("own/through-planted.png"), kPlanted, "", true},  // a link to a planted link
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    if (c.needsPlanted && !planted) {
      std::printf("skipped %s: only root can plant another user's link\n", c.target.c_str());
      continue;
    }
    WriteWholeFile(Path("mine.png"), "mine");
    const std::string error = Write(c.target, "new");
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(ReadWholeFile(c.written), "new");
    } else {
      EXPECT_EQ(error, "cannot write " + c.target + c.error);
      EXPECT_EQ(ReadWholeFile(Path("mine.png")), "mine");
    }
    EXPECT_TRUE(IsLink(c.target));
  }
  EXPECT_EQ(ListDirectory(Path("shared")),
            (std::vector<std::string>{"own.png", "planted-new.png", "planted.png"}));
  EXPECT_EQ(ListDirectory(dir_), (std::vector<std::string>{"made.png", "mine.png", "own", "shared"}));

  // A write-protected file: its user cannot open it for writing, nor may
  // the export replace it. Root can open it, so a child takes kOtherUser's
  // identity, in a folder of its own.
  ASSERT_EQ(mkdir(Path("theirs").c_str(), 0755), 0);
  const std::string locked = Path("theirs/locked.png");
  WriteWholeFile(locked, "locked");
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  std::string error;
  if (root) {
    ASSERT_EQ(chown(Path("theirs").c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(chown(locked.c_str(), kOtherUser, kOtherUser), 0);
    error = AsOtherUser([&] { return Write(locked, "new"); });
  } else {
    error = Write(locked, "new");
  }
  EXPECT_EQ(error, "cannot write " + locked + ": Permission denied");
  EXPECT_EQ(ReadWholeFile(locked), "locked");
  EXPECT_EQ(ListDirectory(Path("theirs")), std::vector<std::string>{"locked.png"});
}

TEST_F(AtomicFileInFolder, AReplacedFileKeepsItsPermissionBits) {
  for (mode_t mode : {0640, 0600, 0664}) {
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
}

// Names up to the longest the folder allows are written, whatever the
// temporary name adds; one byte more is the system's own refusal.
TEST_F(AtomicFileInFolder, WritesNamesUpToTheLongestAllowed) {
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
