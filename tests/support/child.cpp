/*
 * Starts a process with fork and exec, exchanges data with it through pipes, and collects its
 * status and peak memory. The constructor launches it and sends the first input; after that Pump
 * moves bytes both ways and Reap notes the end, both driven by the waiting methods. Everything
 * gathered lands in result_, and a descriptor of -1 marks a pipe that is finished with. RunChild
 * builds the time limit and the timed signal on top of a Child.
 */
#include "support/child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

using test_wait::Clock;

// The pipes are created close-on-exec, but a dup2 copy does not inherit that flag, so the target
// stays open in the new program.
void Redirect(ChildSetup::Output how, int pipeEnd, const std::string& file, int target) {
  switch (how) {
    case ChildSetup::Output::kPipe:
      dup2(pipeEnd, target);
      break;
    case ChildSetup::Output::kDevNull: {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, target);
      close(null);
      break;
    }
    case ChildSetup::Output::kFile: {
      int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, target);
      close(fd);
      break;
    }
    case ChildSetup::Output::kClosed:
      close(target);
      break;
  }
}

// In the child, between fork and exec.
[[noreturn]] void StartChild(const ChildSetup& setup, int in[2], int out[2], int err[2]) {
  // This has to be set in the child, since fork clears it; it then stays in force across the exec.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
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
  // Redirecting comes before the closing of descriptors below, which would take the pipe ends
  // away.
  Redirect(setup.output, out[1], setup.outputFile, 1);
  Redirect(setup.error, err[1], "", 2);
  std::vector<int> keep = setup.keepOpen;
  std::sort(keep.begin(), keep.end());
  // Closes the gaps between the kept descriptors. With keepOpen {7, 5} the sorted pass closes 3 to
  // 4, then 6, and the last call closes 8 and up. A duplicate leaves `from` where it was.
  unsigned from = 3;
  for (int fd : keep) {
    if (fd < 3) continue;
    if (static_cast<unsigned>(fd) > from) close_range(from, static_cast<unsigned>(fd) - 1, 0);
    from = static_cast<unsigned>(fd) + 1;
  }
  close_range(from, ~0u, 0);
  for (const auto& [name, value] : setup.environment) {
    if (value)
      setenv(name.c_str(), value, 1);
    else
      unsetenv(name.c_str());
  }
  if (setup.fileSizeLimit >= 0) {
    // Soft and hard limit are set alike, so an unprivileged program cannot raise its own limit
    // again.
    rlimit size = {static_cast<rlim_t>(setup.fileSizeLimit),
                   static_cast<rlim_t>(setup.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &size);
  }
  if (!setup.workingDirectory.empty() && chdir(setup.workingDirectory.c_str()) != 0) _exit(127);
  // The parent ignores SIGPIPE before it forks, and an ignored signal would stay ignored across
  // the exec.
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGXFSZ, SIG_DFL);  // the program must cope with the default
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(setup.program.c_str()));
  for (const auto& argument : setup.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The environment and working directory are already changed here, so a PATH given in the setup
  // steers the search and a relative program path starts from the new directory.
  execvp(setup.program.c_str(), argv.data());
  // Reached only when the exec failed. 127 is what a shell reports for a command it cannot find,
  // and _exit skips the exit handlers and stream buffers copied from the test process.
  _exit(127);
}

// The parent's ends of the pipes stay above 2, so that a child's closing of
// 0 or 1 sticks.
void Pipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
}

}  // namespace

Child::Child(const ChildSetup& setup) {
  int in[2], out[2], err[2];
  Pipe(in);
  Pipe(out);
  Pipe(err);
  std::signal(SIGPIPE, SIG_IGN);  // the child may stop reading early
  pid_ = fork();
  if (pid_ < 0) std::abort();
  if (pid_ == 0) StartChild(setup, in, out, err);
  // The parent must drop its copies of the child's ends: while it held a write end itself, reading
  // the output would never reach the end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  // Only the parent's ends become non-blocking; the child's ends are separate open files and still
  // block as a program expects.
  for (int fd : {in_, out_, err_}) fcntl(fd, F_SETFL, O_NONBLOCK);
  if (setup.output != ChildSetup::Output::kPipe) close(std::exchange(out_, -1));
  if (setup.error != ChildSetup::Output::kPipe) close(std::exchange(err_, -1));
  input_ = setup.inputBytes;
  // With nothing to send, the pipe is closed at once, so a child reading it sees the end of its
  // input.
  if (setup.input != ChildSetup::Input::kPipe || input_.empty()) {
    CloseInput();
    return;
  }
  // What fits in the pipe goes now, so that a short input reaches a child
  // the test leaves alone; the rest as the child reads it.
  ssize_t put = write(in_, input_.data(), input_.size());
  if (put > 0) written_ = static_cast<size_t>(put);
  if (written_ == input_.size()) CloseInput();
}

Child::~Child() {
  // The kill comes first because the blocking Reap would otherwise wait for as long as the child
  // cares to run.
  if (Running()) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  CloseInput();
  for (int fd : {out_, err_})
    if (fd >= 0) close(fd);
}

void Child::Signal(int signal) const {
  // Until it is reaped, the child's pid cannot be given to another process, so the signal cannot
  // hit a stranger.
  if (Running()) kill(pid_, signal);
}

void Child::CloseInput() {
  if (in_ >= 0) close(std::exchange(in_, -1));
}

void Child::Pump(int ms) {
  pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {in_, POLLOUT, 0}};
  if (fds[0].fd < 0 && fds[1].fd < 0 && fds[2].fd < 0) {
    // With no pipe left to watch, this sleeps instead, which keeps the waiting loops from
    // spinning.
    if (ms > 0) poll(nullptr, 0, ms);
    return;
  }
  if (poll(fds, 3, ms) <= 0) return;
  for (int i = 0; i < 2; ++i) {
    // A reference, so that closing below also sets the member to -1 and later rounds skip it.
    int& fd = i == 0 ? out_ : err_;
    if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[65536];
    // Reading until the pipe is empty matters to Wait, whose single last Pump must fetch all that
    // remains.
    for (;;) {  // everything there is now
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result_.out : result_.err).append(buffer, static_cast<size_t>(got));
        continue;
      }
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) break;
      close(std::exchange(fd, -1));  // the end, or an error
      break;
    }
  }
  if (in_ >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
    ssize_t put = write(in_, input_.data() + written_,
                        std::min<size_t>(input_.size() - written_, 65536));
    if (put > 0) written_ += static_cast<size_t>(put);
    if (put < 0 && errno != EAGAIN && errno != EINTR) written_ = input_.size();  // it stopped reading
    if (written_ == input_.size()) CloseInput();
  }
}

bool Child::Reap(bool block) {
  // Once the end is recorded wait4 is not called again, and further calls just answer true.
  if (pid_ <= 0 || ended_) return ended_;
  int status = 0;
  rusage usage = {};
  // wait4 also gives this one child's resource usage. Without `block` it returns 0 while the child
  // runs, which counts as not ended.
  if (wait4(pid_, &status, block ? 0 : WNOHANG, &usage) != pid_) return false;
  ended_ = true;
  result_.exited = WIFEXITED(status);
  result_.status = result_.exited ? WEXITSTATUS(status) : -1;
  result_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result_.maxRssKb = usage.ru_maxrss;
  return true;
}

bool Child::WaitForOutput(const std::string& text, test_wait::Duration timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    // The text is looked for before anything else, so output gathered earlier counts even if the
    // child has since ended.
    if (result_.out.find(text) != std::string::npos) return true;
    if (!Running() || Clock::now() > deadline) return false;
    Pump(20);
    Reap(false);
  }
}

// After a timeout the child is left running and Wait may be called again; after the end, further
// calls give the same status.
std::optional<int> Child::Wait(test_wait::Duration timeout) {
  auto deadline = Clock::now() + timeout;
  while (!Reap(false)) {
    bool late = Clock::now() > deadline;
    Pump(late ? 0 : 20);  // what it wrote so far is read either way
    if (late) return std::nullopt;
  }
  // Ended: what it wrote before is all in the pipes now. (A descendant that
  // kept them open keeps writing to nobody.)
  CloseInput();
  Pump(0);
  for (int fd : {out_, err_})
    if (fd >= 0) close(fd);
  out_ = err_ = -1;
  return result_.ShellStatus();
}

ChildResult RunChild(const ChildSetup& setup) {
  auto timeout = std::chrono::milliseconds(static_cast<long>(setup.timeoutSeconds * 1000));
  auto deadline = Clock::now() + timeout;
  // All phases share one deadline. Once it has passed, the remaining time is zero rather than
  // negative.
  auto left = [&] {
    return std::max(std::chrono::duration_cast<test_wait::Duration>(deadline - Clock::now()),
                    test_wait::Duration(0));
  };
  Child child(setup);
  // If the awaited text does not appear, no signal is sent and the run goes on to the final wait.
  if (setup.signal != 0 && (setup.signalAfterOutput.empty() ||
                            child.WaitForOutput(setup.signalAfterOutput, left()))) {
    // The program runs on while the signal's moment comes.
    auto moment = Clock::now() + std::chrono::milliseconds(setup.signalAfterMs);
    std::optional<int> early;
    // Wait serves as the delay, so output is still read meanwhile. If the program ends first,
    // `early` is set and the signal is dropped.
    while (!early && Clock::now() < moment)
      early = child.Wait(std::min(left(), std::chrono::duration_cast<test_wait::Duration>(
                                              moment - Clock::now())));
    if (!early) child.Signal(setup.signal);
  }
  ChildResult result;
  if (!child.Wait(left())) {
    child.Signal(SIGKILL);
    // The second wait collects the killed child's status and its last output before the result is
    // copied.
    child.Wait(kDeadline);
    result = child.result();
    result.timedOut = true;
    return result;
  }
  return child.result();
}

ChildResult RunEllipse(const std::vector<std::string>& arguments, const std::string& input) {
  ChildSetup setup;
  setup.arguments = arguments;
  setup.inputBytes = input;
  return RunChild(setup);
}
