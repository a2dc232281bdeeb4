// The program's own peak memory for one headless run, through a small
// go-between (support/peak_rss.cpp): a child's peak counts the image it was
// forked from, here the test's own. For the end-to-end tests, which are
// built knowing where both programs are.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/child.h"

// The peak in kB of the program run with `arguments` and "0.5" typed; 0
// (and a failure) when it did not end well or reported none.
inline long ProgramPeakKb(const std::vector<std::string>& arguments) {
  ChildSetup setup;
  setup.program = ELLIPSE_PEAK_RSS;
  setup.arguments = {ELLIPSE_PROGRAM};
  setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
  setup.inputBytes = "0.5\n";
  setup.timeoutSeconds = 300;
  ChildResult result = RunChild(setup);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string kPeak = "peak_rss_kb=";
  size_t at = result.err.rfind(kPeak);
  EXPECT_NE(at, std::string::npos) << result.err;
  return at == std::string::npos ? 0 : std::atol(result.err.c_str() + at + kPeak.size());
}
