// Runs the built program as a user would: arguments, bytes on standard
// input, and what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
  int status = -1;      // exit status, or 128 + signal
  std::string out, err;
};

ProgramResult RunEllipse(const std::vector<std::string>& arguments, const std::string& input);
