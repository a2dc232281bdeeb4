/*
 * Runs the program once from start to end, keeping all state in RunChild's local variables.
 * SetUpChild arranges the child's streams, environment and limits between fork and exec. The
 * parent then goes round a single poll loop that gathers output, feeds input and watches the
 * clocks for the signal and the time limit. When both outputs have closed, a second loop waits for
 * the process itself. Small helpers for listing, reading and writing files follow.
 */
#include "support/child_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

void SetUpChild(const ChildSetup& setup, int in[2], int out[2], int err[2]) {
  switch (setup.input) {
    case ChildSetup::Input::kPipe:
      dup2(in[0], 0);
      break;
    case ChildSetup::Input::kDevNull: {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      close(null);
      break;
    }
    case ChildSetup::Input::kClosed:
      close(0);
      break;
  }
  switch (setup.output) {
    case ChildSetup::Output::kPipe:
      dup2(out[1], 1);
      break;
    case ChildSetup::Output::kFile: {
      int file = open(setup.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(file, 1);
      close(file);
      break;
    }
    case ChildSetup::Output::kClosed:
      close(1);
      break;
  }
  dup2(err[1], 2);
  // The originals must go once they are duplicated: a child holding the write end of its own input
  // would never see that input end. Descriptors up to 2 are spared, as they may be the streams
  // just set up.
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
    if (fd > 2) close(fd);
  for (const auto& [name, value] : setup.environment) {
    if (value)
      setenv(name.c_str(), value, 1);
    else
      unsetenv(name.c_str());
  }
  if (setup.fileSizeLimit >= 0) {
    rlimit limit = {static_cast<rlim_t>(setup.fileSizeLimit),
                    static_cast<rlim_t>(setup.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // An earlier RunChild leaves SIGPIPE ignored in this process, and that would pass through fork
  // and exec to the program.
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGXFSZ, SIG_DFL);  // the program must cope with the default
}

}  // namespace

ChildResult RunChild(const ChildSetup& setup) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) std::abort();
  // Keep the parent's ends above 2 so the child's closing of 0 or 1 sticks.
  pid_t child = fork();
  if (child == 0) {
    SetUpChild(setup, in, out, err);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ELLIPSE_PROGRAM));
    for (const auto& argument : setup.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // No PATH search here, and it returns only on failure, which then shows as exit status 127.
    execv(ELLIPSE_PROGRAM, argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  std::signal(SIGPIPE, SIG_IGN);  // the program may stop reading early
  // Only the input end needs this. The outputs are read once per round, after poll has reported
  // them, so those reads do not block.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  int inFd = in[1];
  if (setup.input != ChildSetup::Input::kPipe || setup.inputBytes.empty()) {
    close(inFd);
    inFd = -1;
  }

  ChildResult result;
  auto start = Clock::now();
  bool signalled = false;
  auto signalClock = start;
  // With no text to wait for, the signal's delay counts from the start. Otherwise it counts from
  // the round that finds the text: seen at 1.0 s with a delay of 200 ms, the signal goes in the
  // first round from 1.2 s on. A negative delay means no signal.
  bool signalClockRunning = setup.signalAfterOutput.empty();
  pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
  for (;;) {
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (!signalClockRunning && result.out.find(setup.signalAfterOutput) != std::string::npos) {
      signalClock = Clock::now();
      signalClockRunning = true;
    }
    double sinceClock = std::chrono::duration<double>(Clock::now() - signalClock).count();
    if (!signalled && signalClockRunning && setup.signalAfterMs >= 0 &&
        sinceClock * 1000 >= setup.signalAfterMs) {
      kill(child, setup.signal);
      signalled = true;
    }
    // The flag makes this kill happen once; the loop then carries on, to read what is left until
    // the pipes close.
    if (elapsed > setup.timeoutSeconds && !result.timedOut) {
      kill(child, SIGKILL);
      result.timedOut = true;
    }
    // When standard output is a file or closed, the child holds no write end of that pipe, so it
    // reports its end early and standard error decides when the loop stops.
    if (fds[0].fd < 0 && fds[1].fd < 0) break;
    // Refreshed each round because the input may have been closed since; poll skips a negative
    // descriptor.
    fds[2].fd = inFd;
    // The 20 ms cap brings the loop back to its clocks even when the program is silent.
    poll(fds, 3, 20);
    for (int i = 0; i < 2; ++i) {
      // A hang-up can arrive without readable data, and the read is still needed to find the end
      // and close the descriptor.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(inFd, setup.inputBytes.data() + written,
                          std::min<size_t>(setup.inputBytes.size() - written, 65536));
      if (put > 0) written += static_cast<size_t>(put);
      // A lasting error means the program no longer reads, so the rest of the input is counted as
      // written and the pipe is closed below.
      if (put < 0 && errno != EAGAIN && errno != EINTR) written = setup.inputBytes.size();
      if (written == setup.inputBytes.size()) {
        close(inFd);
        inFd = -1;
      }
    }
  }
  if (inFd >= 0) close(inFd);
  // Both outputs closed: the program is ending (or was killed); wait within
  // the time limit all the same.
  int status = 0;
  rusage usage = {};
  // Polling every 5 ms instead of blocking keeps the time limit working for a program that closed
  // its outputs but runs on.
  for (;;) {
    pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (elapsed > setup.timeoutSeconds && !result.timedOut) {
      kill(child, SIGKILL);
      result.timedOut = true;
    }
    usleep(5000);
  }
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.maxRssKb = usage.ru_maxrss;
  return result;
}

// A directory that cannot be opened gives the same empty list as one without entries. Sorting is
// needed because readdir promises no order.
std::vector<std::string> ListDirectory(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened reads as an empty string.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Earlier contents are replaced, and the stream's destructor flushes and closes the file before
// the function returns.
void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}
