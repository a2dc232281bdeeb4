// The program built on the software extended type (as the web build is)
// draws the same final pictures as the one on the x87 hardware type, and
// ends the same way on the entries it stops on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/test_support.h"

#ifdef ELLIPSE_SOFT_PROGRAM  // not built when the program itself is on the software type

namespace {

int RunHeadless(const char* program, const std::string& entry, const std::string& arguments) {
  std::string command = "printf '%s\\n' '" + entry + "' | '" + program + "' --headless " + arguments +
                        " > /dev/null 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoftExtendedProgram, DrawsTheSamePicturesAsTheHardwareType) {
  std::string dir = MakeTempDir();
  const char* entries[] = {"0.5", "-0.5", "0.7", "-0.7", "0.93", "0.07", "0", "-0.999", "0.9", "1e-30",
                           "0.123456789"};
  // One frame, a quarter turn, a whole turn, and past the wrap at 20 pi.
  const int frames[] = {1, 157, 628, 6290};
  for (const char* entry : entries) {
    for (int n : frames) {
      std::string args = "--frames " + std::to_string(n) + " --export ";
      ASSERT_EQ(RunHeadless(ELLIPSE_PROGRAM, entry, args + dir + "/hard.png"), 0) << entry;
      ASSERT_EQ(RunHeadless(ELLIPSE_SOFT_PROGRAM, entry, args + dir + "/soft.png"), 0) << entry;
      std::string hard = Contents(dir + "/hard.png");
      ASSERT_FALSE(hard.empty());
      EXPECT_TRUE(hard == Contents(dir + "/soft.png")) << entry << " after " << n << " frames";
    }
  }
}

TEST(SoftExtendedProgram, StopsOnTheSameEntries) {
  for (const char* entry : {"abc", "0,5", "1e4999", "2e38", "1.7e38", "2", "-1", "1e-4950"})
    EXPECT_EQ(RunHeadless(ELLIPSE_SOFT_PROGRAM, entry, "--frames 1"), RunHeadless(ELLIPSE_PROGRAM, entry, "--frames 1"))
        << entry;
}

}  // namespace

#endif
