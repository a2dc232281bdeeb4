// The one way end-to-end tests run a child process: the built program (by
// default) or a tool (Xvfb, xdotool, tmux), under conditions a user's shell
// can produce but a plain pipe cannot: standard streams piped, closed or
// redirected, an altered environment, a file-size limit, a signal part-way.
//
//   RunChild(setup)    runs it to its end (or its time limit): status and output
//   RunEllipse(a, in)  the program with arguments `a` and `in` on its input
//   Child child(setup) starts it in the background, for tests that act on it
//                      while it runs: WaitForOutput, Signal, Wait; killed and
//                      reaped when the object goes. Its output is read while
//                      the test waits on it (a child that writes more than a
//                      pipe holds, 64 KiB, in between waits for that).
//
// Every child dies with the test process (PR_SET_PDEATHSIG), inherits no
// file descriptors but 0, 1, 2 and those in keepOpen, and starts with
// SIGPIPE and SIGXFSZ at their defaults.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/wait.h"

struct ChildSetup {
  // The executable (looked up on PATH when it has no slash) and its
  // arguments, without argv[0].
  std::string program = ELLIPSE_PROGRAM;
  std::vector<std::string> arguments;

  enum class Input { kPipe, kDevNull, kClosed } input = Input::kPipe;
  // kPipe: written as the child reads, then closed. A pipe's worth (64 KiB)
  // goes at the start; more only while the test waits on the child.
  std::string inputBytes;
  enum class Output { kPipe, kDevNull, kClosed, kFile };
  Output output = Output::kPipe;  // standard output
  Output error = Output::kPipe;   // standard error (kFile: not for this one)
  std::string outputFile;         // standard output's file, for kFile

  // Variables to set; a value of nullptr removes the variable.
  std::vector<std::pair<std::string, const char*>> environment;
  std::vector<int> keepOpen;  // descriptors the child inherits as they are
  long fileSizeLimit = -1;    // RLIMIT_FSIZE in bytes; -1: unchanged
  std::string workingDirectory;  // empty: the test's own

  // For RunChild: send `signal` once `signalAfterOutput` has appeared on
  // standard output (at once when empty), `signalAfterMs` later; and the
  // time limit, after which the child is killed and timedOut set.
  int signal = 0;
  std::string signalAfterOutput;
  int signalAfterMs = 0;
  double timeoutSeconds = 60;
};

struct ChildResult {
  bool exited = false;  // ended by exit (status) or by a signal (signal)
  int status = -1;      // exit status; -1 when killed by a signal
  int signal = 0;
  bool timedOut = false;
  std::string out, err;
  long maxRssKb = 0;  // peak resident set size
  // The status as a shell reports it: exit status, or 128 + signal.
  int ShellStatus() const { return exited ? status : 128 + signal; }
};

ChildResult RunChild(const ChildSetup& setup);

// The program run as a user would from a shell with a pipe: arguments and
// bytes on standard input.
ChildResult RunEllipse(const std::vector<std::string>& arguments, const std::string& input);

class Child {
 public:
  explicit Child(const ChildSetup& setup);
  ~Child();  // SIGKILL and reap, when it still runs
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool Running() const { return pid_ > 0 && !ended_; }
  void Signal(int signal) const;

  // Reads its output until `text` has appeared on standard output (true) or
  // the deadline or its end came first (false).
  bool WaitForOutput(const std::string& text, test_wait::Duration timeout = kDeadline);
  // Waits for its end, reading its output meanwhile: the shell status (exit
  // status, or 128 + signal), or nothing when it still runs at the deadline.
  std::optional<int> Wait(test_wait::Duration timeout = kDeadline);

  // What it wrote so far (all of it once Wait has returned a status), and
  // how it ended.
  const ChildResult& result() const { return result_; }
  const std::string& out() const { return result_.out; }
  const std::string& err() const { return result_.err; }

 private:
  // One round of reading and writing its pipes, waiting up to `ms`.
  void Pump(int ms);
  bool Reap(bool block);
  void CloseInput();

  pid_t pid_ = -1;
  bool ended_ = false;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string input_;
  size_t written_ = 0;
  ChildResult result_;
};
