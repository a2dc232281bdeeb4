// Odd files on a real file system, on both sides of the program: input that
// cannot be read, output that cannot be written, exports through links and
// with the longest names, and memory running out halfway through an export.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/sanitizers.h"
#include "support/child.h"
#include "support/files.h"
#include "support/test_support.h"

namespace {

const std::string kPromptLine = "Enter the abscissa of the focus (from -0.999 to +0.999)\n";

ChildSetup ThroughShell(const std::string& commands, const std::vector<std::string>& arguments) {
  ChildSetup setup;
  setup.program = "/bin/bash";
  setup.arguments = {"-c", commands + " exec \"$0\" \"$@\"", ELLIPSE_PROGRAM};
  setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
  return setup;
}

TEST(OddFiles, InputThatCannotBeReadIsReportedWithTheReason) {
  TempDir dir;
  ChildResult result = RunChild(ThroughShell("exec < '" + dir.path() + "';", {"--headless"}));
  EXPECT_EQ(result.ShellStatus(), 3);
  EXPECT_EQ(result.out, kPromptLine);
  EXPECT_EQ(result.err, "ellipse-envelope: cannot read standard input: Is a directory\n");
}

// What --help and --version print is all they do: a full device is a
// failure, said on standard error.
TEST(OddFiles, HelpOrVersionIntoAFullDeviceFails) {
  for (const char* option : {"--help", "--version"}) {
    ChildSetup setup;
    setup.arguments = {option};
    setup.output = ChildSetup::Output::kFile;
    setup.outputFile = "/dev/full";
    ChildResult result = RunChild(setup);
    EXPECT_EQ(result.ShellStatus(), 1) << option;
    EXPECT_EQ(result.err, "ellipse-envelope: cannot write standard output: No space left on device\n")
        << option;
  }
}

// A link to the picture stays a link; the file it points at (in another
// folder) is replaced and keeps its mode. A name of the longest length
// the folder allows is written too.
TEST(OddFiles, ExportsThroughALinkAndToTheLongestName) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.Path("shots").c_str(), 0755), 0);
  WriteWholeFile(dir.Path("shots/real.png"), "an older picture");
  ASSERT_EQ(chmod(dir.Path("shots/real.png").c_str(), 0640), 0);
  ASSERT_EQ(symlink("shots/real.png", dir.Path("link.png").c_str()), 0);
  long longest = pathconf(dir.path().c_str(), _PC_NAME_MAX);
  std::string longName = std::string(static_cast<size_t>(longest) - 4, 'l') + ".gif";

  for (const std::string& target : {dir.Path("link.png"), dir.Path(longName)}) {
    ChildResult result = RunEllipse({"--headless", "--frames", "3", "--export", target}, "0.5\n");
    EXPECT_EQ(result.ShellStatus(), 0) << result.err;
  }
  struct stat link, real;
  ASSERT_EQ(lstat(dir.Path("link.png").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  ASSERT_EQ(stat(dir.Path("shots/real.png").c_str(), &real), 0);
  EXPECT_EQ(real.st_mode & 0777, 0640u);
  PngImage image;
  EXPECT_TRUE(ReadPalettePng(dir.Path("shots/real.png"), image));
  EXPECT_EQ(ReadWholeFile(dir.Path(longName)).rfind("GIF89a", 0), 0u);
  EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"link.png", longName, "shots"}));
  EXPECT_EQ(ListDirectory(dir.Path("shots")), std::vector<std::string>{"real.png"});
}

// Another user's link planted in a shared folder (sticky, world-writable,
// as /tmp) and pointing at a file of the user's: the export is refused by
// name (status 4), and the file and the link stay as they were.
TEST(OddFiles, AnExportIsNotWrittenThroughALinkPlantedInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  TempDir dir;
  WriteWholeFile(dir.Path("profile"), "the user's own file\n");
  ASSERT_EQ(mkdir(dir.Path("shared").c_str(), 0777), 0);
  ASSERT_EQ(chmod(dir.Path("shared").c_str(), 01777), 0);
  const std::string target = dir.Path("shared/scene.png");
  ASSERT_EQ(symlink("../profile", target.c_str()), 0);
  ASSERT_EQ(lchown(target.c_str(), 65534, 65534), 0);
  ChildResult result = RunEllipse({"--headless", "--frames", "3", "--export", target}, "0.5\n");
  EXPECT_EQ(result.ShellStatus(), 4);
  EXPECT_EQ(result.err, "ellipse-envelope: cannot write " + target +
                            ": Permission denied (a link of another user's in a shared folder)\n");
  EXPECT_EQ(ReadWholeFile(dir.Path("profile")), "the user's own file\n");
  EXPECT_EQ(ListDirectory(dir.Path("shared")), std::vector<std::string>{"scene.png"});
  EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"profile", "shared"}));
}


// Address-space limits (ulimit -v) from just too small to load the program
// up to enough for the whole run, in steps finer than what the start takes:
// where memory runs out at the start, the run ends with the out-of-memory
// message and the status of what was asked (an export: 4, else 1), never an
// abort, and leaves no file. --export-scale alone asks for no export.
TEST(OddFiles, MemoryRunningOutAtTheStartEndsWithItsMessageAndStatus) {
#ifdef ELLIPSE_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any such limit";
#endif
  TempDir dir;
  const struct {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {{{"--headless", "--export-scale", "2"}, 1},
               {{"--headless", "--export", dir.Path("x.png")}, 4}};
  for (const auto& c : cases) {
    auto run = [&](int kilobytes) {
      ChildSetup setup = ThroughShell("ulimit -v " + std::to_string(kilobytes) + ";", c.arguments);
      setup.inputBytes = "0.5\n";
      return RunChild(setup);
    };
    // Coarsely up to the first limit the loader gets through (127: it
    // could not map the libraries); the start lies just below it.
    int loaded = 4000;
    while (loaded < 40000 && run(loaded).ShellStatus() == 127) loaded += 100;
    int outOfMemory = 0;
    bool whole = false;
    for (int kilobytes = loaded - 100; kilobytes <= 40000 && !whole; kilobytes += 8) {
      ChildResult result = run(kilobytes);
      SCOPED_TRACE(c.arguments.back() + ", " + std::to_string(kilobytes) + " kB: " + result.err);
      const int status = result.ShellStatus();
      whole = status == 0;
      if (status == 127 || whole) continue;
      ASSERT_EQ(status, c.status);
      EXPECT_NE(result.err.find("out of memory\n"), std::string::npos);
      EXPECT_TRUE(ListDirectory(dir.path()).empty());
      outOfMemory += result.err == "ellipse-envelope: out of memory\n";
    }
    EXPECT_TRUE(whole);
    EXPECT_GT(outOfMemory, 0) << "no limit fell inside the start";
  }
}

// Address-space limits (ulimit -v) from too small to load the program at
// all up to enough for a whole GIF, in steps finer than what the export
// takes: on the way memory runs out inside the export, which is reported
// as an export failure (status 4, its message, no file left), never as a
// crash.
TEST(OddFiles, MemoryRunningOutDuringAGifExportIsAnExportFailure) {
#ifdef ELLIPSE_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any such limit";
#endif
  TempDir dir;
  int exportFailures = 0;
  bool whole = false;
  for (int kilobytes = 4000; kilobytes <= 200000 && !whole; kilobytes += 50) {
    ChildSetup setup = ThroughShell("ulimit -v " + std::to_string(kilobytes) + ";",
                                    {"--headless", "--frames", "5", "--export", dir.Path("run.gif")});
    setup.inputBytes = "0.5\n";
    ChildResult result = RunChild(setup);
    SCOPED_TRACE(std::to_string(kilobytes) + " kB: " + result.err);
    int status = result.ShellStatus();
    if (status == 127) continue;  // the loader could not map the libraries
    if (status == 0) {
      whole = true;
      EXPECT_EQ(ReadWholeFile(dir.Path("run.gif")).rfind("GIF89a", 0), 0u);
      continue;
    }
    ASSERT_EQ(status, 4);
    ++exportFailures;
    EXPECT_NE(result.err.find("out of memory"), std::string::npos);
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
  }
  EXPECT_TRUE(whole);
  EXPECT_GT(exportFailures, 0) << "no limit fell inside the export";
}

}  // namespace
