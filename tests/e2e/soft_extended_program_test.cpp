// The program built on the software extended type (as the web build is)
// draws the same final pictures as the one on the x87 hardware type, and
// ends the same way on the entries it stops on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child.h"
#include "support/files.h"

#ifdef ELLIPSE_SOFT_PROGRAM  // not built when the program itself is on the software type

namespace {

// The shell status of a headless run of `program` with `entry` typed.
int RunHeadless(const char* program, const std::string& entry,
                std::vector<std::string> arguments) {
  ChildSetup setup;
  setup.program = program;
  arguments.insert(arguments.begin(), "--headless");
  setup.arguments = arguments;
  setup.inputBytes = entry + "\n";
  setup.output = setup.error = ChildSetup::Output::kDevNull;
  return RunChild(setup).ShellStatus();
}

TEST(SoftExtendedProgram, DrawsTheSamePicturesAsTheHardwareType) {
  TempDir dir;
  const char* entries[] = {"0.5", "-0.5", "0.7", "-0.7", "0.93", "0.07", "0", "-0.999", "0.9", "1e-30",
                           "0.123456789"};
  // One frame, a quarter turn, a whole turn, and past the wrap at 20 pi.
  const int frames[] = {1, 157, 628, 6290};
  for (const char* entry : entries) {
    for (int n : frames) {
      std::vector<std::string> frameCount = {"--frames", std::to_string(n), "--export"};
      auto exporting = [&](const std::string& name) {
        std::vector<std::string> arguments = frameCount;
        arguments.push_back(dir.Path(name));
        return arguments;
      };
      ASSERT_EQ(RunHeadless(ELLIPSE_PROGRAM, entry, exporting("hard.png")), 0) << entry;
      ASSERT_EQ(RunHeadless(ELLIPSE_SOFT_PROGRAM, entry, exporting("soft.png")), 0) << entry;
      std::string hard = ReadWholeFile(dir.Path("hard.png"));
      ASSERT_FALSE(hard.empty());
      EXPECT_TRUE(hard == ReadWholeFile(dir.Path("soft.png"))) << entry << " after " << n << " frames";
    }
  }
}

// F2 anywhere, given: the tilted ellipse, the hyperbola and F2 on the
// circle, with the trace and the final picture's labels; with the director
// line the parabola above it and below it, and F2 on it.
TEST(SoftExtendedProgram, DrawsTheSameConicsAsTheHardwareType) {
  TempDir dir;
  struct Case {
    const char* director;
    const char* focus;
  } cases[] = {{"circle", "0.5,0.3"}, {"circle", "-0.5877,0.5571"}, {"circle", "1.2,0.3"},
               {"circle", "-1.3,-0.9"}, {"circle", "0.6,0.8"},     {"circle", "1"},
               {"circle", "0,1.04"},    {"line", "0.3,0.2"},        {"line", "0.5"},
               {"line", "-0.4,-1.02"},  {"line", "1.3,1.04"},       {"line", "0.2,-1"}};
  for (const auto& [director, focus] : cases) {
    for (int n : {157, 628}) {
      for (const char* program : {ELLIPSE_PROGRAM, ELLIPSE_SOFT_PROGRAM}) {
        std::string name = program == std::string(ELLIPSE_PROGRAM) ? "hard.png" : "soft.png";
        ASSERT_EQ(RunHeadless(program, "", {"--director", director, "--focus", focus, "--trace", "--frames",
                                            std::to_string(n), "--export", dir.Path(name)}),
                  0)
            << focus;
      }
      std::string hard = ReadWholeFile(dir.Path("hard.png"));
      ASSERT_FALSE(hard.empty());
      EXPECT_TRUE(hard == ReadWholeFile(dir.Path("soft.png")))
          << director << " " << focus << " after " << n << " frames";
    }
  }
}

TEST(SoftExtendedProgram, StopsOnTheSameEntries) {
  for (const char* entry : {"abc", "0,5", "1e4999", "2e38", "1.7e38", "2", "-1", "1e-4950"})
    EXPECT_EQ(RunHeadless(ELLIPSE_SOFT_PROGRAM, entry, {"--frames", "1"}),
              RunHeadless(ELLIPSE_PROGRAM, entry, {"--frames", "1"}))
        << entry;
}

}  // namespace

#endif
