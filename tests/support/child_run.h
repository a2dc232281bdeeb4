// Runs the built program under conditions a user's shell can produce but a
// plain pipe cannot: standard streams closed or redirected, an altered
// environment, a file-size limit, a signal part-way through, a time limit.
// Reports how it ended and its peak memory.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ChildSetup {
  std::vector<std::string> arguments;
  enum class Input { kPipe, kDevNull, kClosed } input = Input::kPipe;
  std::string inputBytes;  // written to the pipe (then closed)
  enum class Output { kPipe, kClosed, kFile } output = Output::kPipe;
  std::string outputFile;  // for Output::kFile
  // Variables to set; a value of nullptr removes the variable.
  std::vector<std::pair<std::string, const char*>> environment;
  long fileSizeLimit = -1;   // RLIMIT_FSIZE in bytes; -1: unchanged
  int signalAfterMs = -1;    // send `signal` this long after the start, or
  std::string signalAfterOutput;  // after this text has appeared on stdout
  int signal = 0;
  double timeoutSeconds = 60;  // then SIGKILL, and timedOut is set
};

struct ChildResult {
  bool exited = false;  // ended by exit (status) or by a signal (signal)
  int status = -1;
  int signal = 0;
  bool timedOut = false;
  std::string out, err;
  long maxRssKb = 0;  // peak resident set size
};

ChildResult RunChild(const ChildSetup& setup);

// Files in `directory` (names only), sorted.
std::vector<std::string> ListDirectory(const std::string& directory);
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
