// The window driver is a module of its own, found only where the program
// lies: a headless run does without it, a window run without it says what
// is missing, and a module placed where the environment points (the
// working folder, the library path) is never what gets loaded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/child.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

constexpr char kModule[] = "ellipse-envelope-window.so";
constexpr char kNotInstalled[] =
    "ellipse-envelope: cannot load the window driver: ellipse-envelope-window.so is not "
    "installed beside the program\n";
constexpr char kNoDisplay[] = "ellipse-envelope: no display found (--headless runs without one)\n";

// The program copied into <dir>/bin, alone, and run from `workingDir` with
// no display, through a shell so that the working folder can be set.
ChildResult RunCopy(const TempDir& dir, const std::string& workingDir,
                    const std::vector<std::string>& options) {
  ChildSetup setup;
  setup.program = "/bin/sh";
  std::string command = "cd '" + workingDir + "' && exec '" + dir.Path("bin/ellipse-envelope") + "'";
  for (const std::string& option : options) command += " " + option;
  setup.arguments = {"-c", command};
  setup.inputBytes = "0.5\n";
  setup.environment = {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr},
                       {"LD_LIBRARY_PATH", workingDir.c_str()}};
  return RunChild(setup);
}

TEST(WindowModule, IsLoadedOnlyFromBesideTheProgramAndOnlyForAWindow) {
#ifndef ELLIPSE_WINDOW_MODULE
  GTEST_SKIP() << "this build links the window driver into the program";
#else
  TempDir dir;
  fs::create_directories(dir.Path("bin"));
  fs::create_directories(dir.Path("elsewhere"));
  fs::copy_file(ELLIPSE_PROGRAM, dir.Path("bin/ellipse-envelope"));
  // A working module, where only the environment could lead to it.
  fs::copy_file(ELLIPSE_WINDOW_MODULE, dir.Path("elsewhere") + "/" + kModule);

  ChildResult headless = RunCopy(dir, dir.Path("elsewhere"), {"--headless", "--frames", "3"});
  EXPECT_EQ(headless.ShellStatus(), 0) << headless.err;
  EXPECT_EQ(headless.err, "");

  ChildResult window = RunCopy(dir, dir.Path("elsewhere"), {});
  EXPECT_EQ(window.ShellStatus(), 1);
  EXPECT_EQ(window.err, kNotInstalled);
  EXPECT_NE(window.out.find("BGI Error: Graphics not initialized"), std::string::npos);

  // Installed in the program's library folder, the module is loaded: it
  // then finds no display.
  const std::string installed = dir.Path("bin/" ELLIPSE_WINDOW_MODULE_FROM_BIN);
  fs::create_directories(installed);
  fs::copy_file(ELLIPSE_WINDOW_MODULE, installed + "/" + kModule);
  window = RunCopy(dir, dir.Path("elsewhere"), {});
  EXPECT_EQ(window.ShellStatus(), 1);
  EXPECT_EQ(window.err, kNoDisplay);
#endif
}

}  // namespace
