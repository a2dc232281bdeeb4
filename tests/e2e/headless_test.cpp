#include <gtest/gtest.h>

#include "support/program_run.h"

namespace {

TEST(Headless, VersionRuns) {
  ProgramResult result = RunEllipse({"--version"}, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "ellipse-envelope 1.0.0\n");
}

}  // namespace
