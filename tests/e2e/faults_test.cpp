// Exports that cannot be written: the target is never left half-written, no
// temporary file stays behind, an existing file survives, the message names
// the reason and the status says it failed. Every case runs for each export
// format the program writes.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/files.h"
#include "support/test_support.h"

namespace {

// The export formats; a new one is one more entry.
const std::vector<std::string> kExportExtensions = {".png", ".gif", ".mp4"};

const std::string kOldContent = "the picture from an earlier run\n";

bool HasTemporaryFile(const std::string& directory) {
  for (const auto& name : ListDirectory(directory))
    if (name.find(".tmp-") != std::string::npos) return true;
  return false;
}

class ExportFault : public ::testing::TestWithParam<std::string> {
 protected:
  // The mounts go before the folder they are in.
  void TearDown() override {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
  }

  std::string Target(const std::string& folder) const {
    return folder + "/picture" + GetParam();
  }

  // A tmpfs of `kilobytes` at dir_/name; false (the caller skips) where
  // mounting is not allowed.
  bool MountTmpfs(const std::string& name, int kilobytes, std::string& path) {
    path = temp_.Path(name);
    mkdir(path.c_str(), 0755);
    std::string options = "size=" + std::to_string(kilobytes) + "k";
    if (mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    mounts_.push_back(path);
    return true;
  }

  ChildResult Export(const std::string& target, ChildSetup setup = {}) {
    setup.arguments = {"--headless", "--frames", "20", "--export", target};
    if (setup.inputBytes.empty()) setup.inputBytes = "0.5\n";
    return RunChild(setup);
  }

  static void ExpectRefused(const ChildResult& result, const std::string& target,
                            const std::string& reason) {
    EXPECT_FALSE(result.timedOut);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, kExportFailedStatus);
    EXPECT_EQ(result.err, "ellipse-envelope: cannot write " + target + ": " + reason + "\n");
  }

  TempDir temp_;
  const std::string dir_ = temp_.path();
  std::vector<std::string> mounts_;
};

TEST_P(ExportFault, MissingFolder) {
  std::string target = Target(dir_ + "/missing/folder");
  ChildResult result = Export(target);
  ExpectRefused(result, target, "No such file or directory");
  EXPECT_EQ(ListDirectory(dir_), std::vector<std::string>{});
}

TEST_P(ExportFault, ReadOnlyFolder) {
  std::string folder;
  if (geteuid() == 0) {
    // Permission bits do not stop root: a file system mounted read-only does.
    if (!MountTmpfs("readonly", 256, folder))
      GTEST_SKIP() << "running as root and cannot mount a read-only tmpfs here; "
                      "the read-only folder case needs one";
    WriteWholeFile(Target(folder), kOldContent);
    ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
  } else {
    folder = dir_ + "/readonly";
    mkdir(folder.c_str(), 0755);
    WriteWholeFile(Target(folder), kOldContent);
    chmod(folder.c_str(), 0555);
  }
  std::string target = Target(folder);
  ChildResult result = Export(target);
  ExpectRefused(result, target,
                geteuid() == 0 ? "Read-only file system" : "Permission denied");
  EXPECT_EQ(ReadWholeFile(target), kOldContent);
  EXPECT_FALSE(HasTemporaryFile(folder));
  chmod(folder.c_str(), 0755);
}

TEST_P(ExportFault, FullDisk) {
  std::string folder;
  if (!MountTmpfs("full", 64, folder))
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights)";
  std::string target = Target(folder);
  WriteWholeFile(target, kOldContent);
  // Fill every block that is left.
  FILE* filler = std::fopen((folder + "/filler").c_str(), "wb");
  ASSERT_NE(filler, nullptr);
  std::string block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
         std::fflush(filler) == 0) {
  }
  std::fclose(filler);
  ChildResult result = Export(target);
  ExpectRefused(result, target, "No space left on device");
  EXPECT_EQ(ReadWholeFile(target), kOldContent);
  EXPECT_FALSE(HasTemporaryFile(folder));
}

// A file-size limit stops the write part-way, as a disk filling up would,
// and needs no mount; the limit's signal must not kill the program.
TEST_P(ExportFault, FileSizeLimit) {
  std::string target = Target(dir_);
  WriteWholeFile(target, kOldContent);
  ChildSetup setup;
  setup.fileSizeLimit = 1000;
  ChildResult result = Export(target, setup);
  ExpectRefused(result, target, "File too large");
  EXPECT_EQ(ReadWholeFile(target), kOldContent);
  EXPECT_FALSE(HasTemporaryFile(dir_));
}

// A target that is a device (here a link to /dev/full) or a directory is
// neither written through nor replaced.
TEST_P(ExportFault, TargetNotARegularFile) {
  std::string linked = Target(dir_ + "/linked");
  mkdir((dir_ + "/linked").c_str(), 0755);
  ASSERT_EQ(symlink("/dev/full", linked.c_str()), 0);
  ChildResult result = Export(linked);
  ExpectRefused(result, linked, "not a regular file");
  char pointsTo[64] = {};
  ASSERT_GT(readlink(linked.c_str(), pointsTo, sizeof pointsTo - 1), 0);
  EXPECT_STREQ(pointsTo, "/dev/full");
  EXPECT_FALSE(HasTemporaryFile(dir_ + "/linked"));

  std::string folder = Target(dir_ + "/isdir");
  mkdir((dir_ + "/isdir").c_str(), 0755);
  mkdir(folder.c_str(), 0755);
  result = Export(folder);
  ExpectRefused(result, folder, "not a regular file");
  EXPECT_TRUE(ListDirectory(folder).empty());
  EXPECT_FALSE(HasTemporaryFile(dir_ + "/isdir"));
}

// SIGTERM during the animation: the process dies of the signal, and neither
// a new file nor a temporary one appears; the old file is untouched.
TEST_P(ExportFault, TerminatedMidRun) {
  std::string target = Target(dir_);
  WriteWholeFile(target, kOldContent);
  ChildSetup setup;
  setup.arguments = {"--headless", "--frames", "100000", "--pause-ms", "5", "--export", target};
  setup.inputBytes = "0.5\n";
  setup.signal = SIGTERM;
  setup.signalAfterOutput = "Enter the abscissa";
  setup.signalAfterMs = 300;  // well into the animation, far from its end
  ChildResult result = RunChild(setup);
  EXPECT_FALSE(result.timedOut);
  EXPECT_FALSE(result.exited);
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_EQ(ReadWholeFile(target), kOldContent);
  EXPECT_EQ(ListDirectory(dir_), std::vector<std::string>{"picture" + GetParam()});
}

// Ctrl+Break during the animation counts as the key that ends it: the final
// picture is exported whole before the program stops with 255.
TEST_P(ExportFault, BreakMidRunStillWritesWholeFile) {
  std::string target = Target(dir_);
  ChildSetup setup;
  setup.arguments = {"--headless", "--frames", "100000", "--pause-ms", "5", "--export", target};
  setup.inputBytes = "0.5\n";
  setup.signal = SIGINT;
  setup.signalAfterOutput = "Enter the abscissa";
  setup.signalAfterMs = 300;
  ChildResult result = RunChild(setup);
  EXPECT_FALSE(result.timedOut);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.out.find("^C\n"), std::string::npos);
  if (GetParam() == ".png") {
    PngImage image;
    ASSERT_TRUE(ReadPalettePng(target, image));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
  }
  EXPECT_FALSE(HasTemporaryFile(dir_));
}

// The target's name taken by a folder while an animation is exported (the
// user's `mkdir out.gif` mid-run): the export fails with status 4 and the
// reason, and no temporary file is left. A format that writes as it goes
// has its temporary file from the first frame: the folder comes once it is
// there, so that the rename is what fails. One that writes the final
// picture alone opens its file at the end, two seconds of pauses later:
// the folder is there first. (Taking the folder's moment from whether the
// temporary file happened to be there raced with its making.)
TEST(ExportTakenMidRun, IsAFailureAndLeavesNothing) {
  struct Case {
    const char* ext;
    bool writesAsItGoes;
  } cases[] = {{".gif", true}, {".webp", true}, {".png", false}, {".svg", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    TempDir temp;
    const std::string target = temp.Path(std::string("out") + c.ext);
    ChildSetup setup;
    setup.arguments = {"--headless", "--frames", "2000", "--pause-ms", "1", "--export", target};
    setup.inputBytes = "0.5\n";
    Child child(setup);
    ASSERT_TRUE(child.WaitForOutput("Enter the abscissa"));
    if (c.writesAsItGoes) {
      ASSERT_TRUE(WaitUntil([&] { return HasTemporaryFile(temp.path()); }));
    } else {
      EXPECT_FALSE(HasTemporaryFile(temp.path()));
    }
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    ASSERT_EQ(child.Wait(), kExportFailedStatus) << child.err();
    EXPECT_EQ(child.err(), c.writesAsItGoes
                               ? "ellipse-envelope: cannot rename into place " + target +
                                     ": Is a directory\n"
                               : "ellipse-envelope: cannot write " + target +
                                     ": not a regular file\n");
    EXPECT_EQ(ListDirectory(temp.path()), std::vector<std::string>{std::string("out") + c.ext});
    EXPECT_TRUE(ListDirectory(target).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportFault, ::testing::ValuesIn(kExportExtensions),
                         [](const auto& info) { return info.param.substr(1); });

}  // namespace
