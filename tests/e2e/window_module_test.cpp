// The window driver is a module of its own, taken only from where nobody
// but the one who put the program there can put it: a headless run does
// without it, a window run without it says what is missing, a module placed
// where the environment points (the working folder, the library path) or
// where a copied program's installed folder would be is never loaded, nor
// one that another user could have written, and a cut one is refused
// before it is mapped.
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <filesystem>
#include <string>

#include "support/child.h"
#include "support/files.h"

namespace {

#ifndef ELLIPSE_WINDOW_MODULE
TEST(WindowModule, IsLoadedOnlyFromBesideTheProgram) {
  GTEST_SKIP() << "this build links the window driver into the program";
}
#else

namespace fs = std::filesystem;

constexpr char kModule[] = "ellipse-envelope-window.so";
constexpr char kCannotLoad[] = "ellipse-envelope: cannot load the window driver: ";
constexpr char kNotInstalled[] =
    "ellipse-envelope: cannot load the window driver: ellipse-envelope-window.so is not "
    "installed beside the program\n";
constexpr char kNoDisplay[] = "ellipse-envelope: no display found (--headless runs without one)\n";
constexpr char kNoGraphics[] =
    "Enter the abscissa of the focus (from -0.999 to +0.999)\n"
    "BGI Error: Graphics not initialized (use InitGraph)\n";

// The program copied alone into <tree>/bin, as anyone may copy it, in a
// tree that everybody may write (as under /tmp).
class WindowModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tree_.Path("bin"));
    fs::create_directories(tree_.Path("elsewhere"));
    fs::create_directories(LibraryFolder());
    const fs::path top = tree_.path();
    for (fs::path folder = fs::path(LibraryFolder()).lexically_normal(); folder != top.parent_path();
         folder = folder.parent_path())
      fs::permissions(folder, fs::perms::all);
    fs::copy_file(ELLIPSE_PROGRAM, tree_.Path("bin/ellipse-envelope"));
  }

  // Where an installed program's module lies relative to it; the copy must
  // not look there.
  std::string LibraryFolder() const { return tree_.Path("bin/" ELLIPSE_WINDOW_MODULE_FROM_BIN); }
  std::string Beside() const { return tree_.Path("bin/") + kModule; }
  std::string Marker() const { return tree_.Path("marker"); }

  // The copy run from `workingDir` with no display and the library path
  // pointing there, through a shell so that the working folder can be set.
  ChildResult Run(const std::string& workingDir, const std::vector<std::string>& options) {
    ChildSetup setup;
    setup.program = "/bin/sh";
    std::string command =
        "cd '" + workingDir + "' && exec '" + tree_.Path("bin/ellipse-envelope") + "'";
    for (const std::string& option : options) command += " " + option;
    setup.arguments = {"-c", command};
    setup.inputBytes = "0.5\n";
    const std::string marker = Marker();
    setup.environment = {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr},
                         {"LD_LIBRARY_PATH", workingDir.c_str()},
                         {"ELLIPSE_PLANTED_MARKER", marker.c_str()}};
    setup.timeoutSeconds = 20;  // a run held by its module is a failure
    return RunChild(setup);
  }
  ChildResult RunWindow() { return Run(tree_.Path("elsewhere"), {}); }

  // Puts `source` at `path` with that mode and owner.
  static void Plant(const std::string& source, const std::string& path, mode_t mode, uid_t owner) {
    fs::remove(path);
    fs::copy_file(source, path);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_EQ(chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0) << "chown needs root";
  }

  TempDir tree_;
};

TEST_F(WindowModuleTest, IsLoadedOnlyFromBesideACopiedProgramAndOnlyForAWindow) {
  // A working module, where only the environment or the copy's installed
  // place would lead to it.
  fs::copy_file(ELLIPSE_WINDOW_MODULE, tree_.Path("elsewhere/") + kModule);
  fs::copy_file(ELLIPSE_WINDOW_MODULE, LibraryFolder() + "/" + kModule);

  ChildResult headless = Run(tree_.Path("elsewhere"), {"--headless", "--frames", "3"});
  EXPECT_EQ(headless.ShellStatus(), 0) << headless.err;
  EXPECT_EQ(headless.err, "");

  ChildResult window = RunWindow();
  EXPECT_EQ(window.ShellStatus(), 1);
  EXPECT_EQ(window.err, kNotInstalled);
  EXPECT_EQ(window.out, kNoGraphics);

  // Beside the program, the module is loaded: it then finds no display.
  fs::copy_file(ELLIPSE_WINDOW_MODULE, Beside());
  window = RunWindow();
  EXPECT_EQ(window.ShellStatus(), 1);
  EXPECT_EQ(window.err, kNoDisplay);
}

// A module that leaves a marker when loaded, planted where another user
// could have put it: in the copy's library folder, or beside the copy but
// writable by others or theirs. None is loaded: the run says why and ends
// with status 1.
TEST_F(WindowModuleTest, AModuleAnotherUserCouldHavePlantedIsNeverLoaded) {
  const uid_t self = geteuid(), stranger = 4321;
  const std::string writable = std::string(kCannotLoad) + Beside() +
                               ": refused: others than its owner may write it\n";
  struct Case {
    const char* what;
    std::string path;
    mode_t mode;
    uid_t owner;
    std::string message;
  } cases[] = {
      {"in the installed place seen from the copy", LibraryFolder() + "/" + kModule, 0755, self,
       kNotInstalled},
      {"beside, world-writable", Beside(), 0777, self, writable},
      {"beside, world-writable only", Beside(), 0646, self, writable},
      {"beside, group-writable", Beside(), 0775, self, writable},
      {"beside, another user's", Beside(), 0755, stranger,
       std::string(kCannotLoad) + Beside() + ": refused: it belongs to another user\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Beside());
    fs::remove(LibraryFolder() + "/" + kModule);
    Plant(ELLIPSE_PLANTED_MODULE, c.path, c.mode, c.owner);
    ChildResult window = RunWindow();
    EXPECT_FALSE(fs::exists(Marker())) << "the planted module was loaded";
    fs::remove(Marker());
    EXPECT_EQ(window.ShellStatus(), 1);
    EXPECT_EQ(window.err, c.message);
    EXPECT_EQ(window.out, kNoGraphics);
  }

  // The marker works: the same module, the user's own and writable by
  // nobody else, is loaded beside the copy (and then has no driver in it).
  fs::remove(Beside());
  Plant(ELLIPSE_PLANTED_MODULE, Beside(), 0755, self);
  ChildResult window = RunWindow();
  EXPECT_TRUE(fs::exists(Marker()));
  EXPECT_EQ(window.ShellStatus(), 1);
  EXPECT_NE(window.err.find(std::string(kCannotLoad) + Beside() + ": undefined symbol: "
                                                                  "EllipseCreateWindowDriver"),
            std::string::npos)
      << window.err;
}

// Where to cut `module` so that only the segment ending last is cut short:
// at the start of that segment's last page, so that the page lies wholly
// past the end (a page the file does not reach is a SIGBUS once touched).
long InsideTheLastSegment(const std::string& module) {
  ElfW(Ehdr) header;
  std::memcpy(&header, module.data(), sizeof header);
  size_t start = 0, end = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment;
    std::memcpy(&segment, module.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_filesz > 0 && segment.p_offset + segment.p_filesz > end) {
      start = segment.p_offset;
      end = segment.p_offset + segment.p_filesz;
    }
  }
  const size_t lastPage = (end - 1) & ~size_t{4095};
  return static_cast<long>(lastPage > start ? lastPage : (start + end) / 2);
}

// A module cut short, or no module at all, beside the copy: refused with a
// message before anything is mapped (mapping a cut file's segments ends the
// process with SIGBUS, the prompt still in its buffer). A FIFO in its place
// is refused at once, not opened to wait for a writer.
TEST_F(WindowModuleTest, ACutOrOddModuleIsRefusedWithAMessage) {
  const std::string whole = ReadWholeFile(ELLIPSE_WINDOW_MODULE);
  ASSERT_GT(whole.size(), 20000u);
  constexpr long kFolder = -1, kFifo = -2;
  struct Case {
    long length;
    const char* reason;
  } cases[] = {{0, "not a shared library"},
               {40, "not a shared library"},
               {100, "truncated: its table of segments lies past the end of the file"},
               {1000, "truncated: a segment lies past the end of the file"},
               {4096, "truncated: a segment lies past the end of the file"},
               {20000, "truncated: a segment lies past the end of the file"},
               {InsideTheLastSegment(whole), "truncated: a segment lies past the end of the file"},
               {kFolder, "not a regular file"},
               {kFifo, "not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    fs::remove_all(Beside());
    if (c.length == kFolder)
      fs::create_directory(Beside());
    else if (c.length == kFifo)
      ASSERT_EQ(mkfifo(Beside().c_str(), 0644), 0);
    else
      WriteWholeFile(Beside(), whole.substr(0, static_cast<size_t>(c.length)));
    ChildResult window = RunWindow();
    EXPECT_EQ(window.ShellStatus(), 1);
    EXPECT_EQ(window.err, std::string(kCannotLoad) + Beside() + ": " + c.reason + "\n");
    EXPECT_EQ(window.out, kNoGraphics);
  }
}

#endif

}  // namespace
