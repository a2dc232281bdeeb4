// The POSIX side of common/platform.h: Linux, and the page's C library.
#include "common/platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "common/process.h"

// ---- The process

namespace {

extern "C" void OnBreak(int) { RaiseBreak(); }
extern "C" void OnEnding(int signal) { RaiseEnding(signal); }

// Every signal that ends the process by default, but for the program's own
// faults, after which nothing could go on safely; SIGPIPE is ignored instead.
constexpr int kEndingSignals[] = {
    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

sigset_t caught;  // the signals whose handlers only set a flag

// A signal ignored at start (nohup, trap '' TERM) stays ignored, as asked.
void Install(int signal, void (*handler)(int)) {
  struct sigaction inherited = {};
  if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);  // one handler at a time: the flags stay consistent
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns to look at the flag
  if (sigaction(signal, &action, nullptr) == 0) sigaddset(&caught, signal);
}

}  // namespace

void InstallSignalHandlers() {
  sigemptyset(&caught);
  Install(SIGINT, OnBreak);
  for (int signal : kEndingSignals) Install(signal, OnEnding);
#ifndef __EMSCRIPTEN__  // the page has no signals
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Install(signal, OnEnding);
#endif
  // A size limit or a closed pipe makes a write fail, reported, not a kill.
  for (int signal : {SIGXFSZ, SIGPIPE}) std::signal(signal, SIG_IGN);
  // An inherited mask must not hold back the signals that cut waits short.
  sigprocmask(SIG_UNBLOCK, &caught, nullptr);
}

void DieOfSignal(int signal) {
  // The signal's own end, without a core file: there is nothing to look at.
  rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  std::_Exit(128 + signal);
}

// A terminal stays when the program ends (the desktop entry waits itself).
void HoldMessage(int) {}

#ifndef __EMSCRIPTEN__  // the page's code has no addresses
extern "C" char __executable_start;  // set by the linker: the image's start
uintptr_t ImageStart() { return reinterpret_cast<uintptr_t>(&__executable_start); }
#endif

long WriteSome(int fd, const char* data, size_t size) { return write(fd, data, size); }

static_assert(sizeof(sigset_t) <= 256);

QuietThreadStart::QuietThreadStart() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, reinterpret_cast<sigset_t*>(saved_));
}

QuietThreadStart::~QuietThreadStart() {
  pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr);
}

bool AddressSpaceLimited() {
  rlimit limit;
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// ---- The terminal (not on the page, which has its own console)

#ifndef __EMSCRIPTEN__
namespace {

int terminalFd = -1;  // the terminal whose modes were saved; -1: none yet
termios savedTerminal;
int echoFd = -2;  // where typed characters are echoed; -2: not looked up yet
volatile std::sig_atomic_t stopPending = 0;  // Ctrl+Z while in raw mode
volatile std::sig_atomic_t continued = 0;    // SIGCONT while in raw mode

// The modes the terminal had, saved once from the terminal that input is
// typed on (or, for piped input, the one output goes to).
bool SaveTerminal() {
  if (terminalFd >= 0) return true;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    if (isatty(fd) == 1 && tcgetattr(fd, &savedTerminal) == 0) {
      terminalFd = fd;
      return true;
    }
  }
  return false;
}

extern "C" void OnStop(int) { stopPending = 1; }
extern "C" void OnContinue(int) { continued = 1; }

bool TakeFlag(volatile std::sig_atomic_t& flag) {
  bool set = flag != 0;
  flag = 0;
  return set;
}

}  // namespace

bool IsTerminal(int fd) { return isatty(fd) == 1; }

// TCSADRAIN, not TCSAFLUSH: what was typed ahead stays to be read.
bool SetTerminalModes(TerminalModes modes) {
  if (!SaveTerminal()) return false;
  termios wanted = savedTerminal;
  if (modes == TerminalModes::kNoBreakEcho) wanted.c_lflag &= ~ECHOCTL;
  if (modes == TerminalModes::kRaw) {
    if (terminalFd != STDIN_FILENO) return false;
    wanted.c_lflag &= ~(ICANON | ECHO | IEXTEN);  // ISIG stays: Ctrl+C is Ctrl+Break
    wanted.c_iflag &= ~(ICRNL | IXON);
    wanted.c_cc[VMIN] = 1;
    wanted.c_cc[VTIME] = 0;
  }
  return tcsetattr(terminalFd, TCSADRAIN, &wanted) == 0;
}

size_t TerminalColumns() {
  winsize size = {};
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0) return size.ws_col;
  return 0;
}

void EchoToTerminal(const std::string& text) {
  if (echoFd == -2) {
    echoFd = -1;
    if (const char* name = ttyname(STDIN_FILENO)) echoFd = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  }
  if (echoFd < 0) return;
  ssize_t written = write(echoFd, text.data(), text.size());
  (void)written;  // an echo that cannot be shown is not an error
}

// A continue after any stop shows the typed line again.
void CatchStop(bool catchIt) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = catchIt ? OnStop : SIG_DFL;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = catchIt ? OnContinue : SIG_DFL;
  sigaction(SIGCONT, &action, nullptr);
  if (!catchIt) stopPending = 0;
}

bool StopRequested() { return TakeFlag(stopPending); }
bool Continued() { return TakeFlag(continued); }

void StopProcess() { std::raise(SIGTSTP); }  // stops here until SIGCONT

// The signals looked at before the wait are blocked from the look until
// the wait has started, so that one arriving in between cuts the wait
// short instead of waiting for the next byte.
bool WaitForInput() {
  sigset_t waitSignals = caught, previous;
  sigaddset(&waitSignals, SIGTSTP);
  sigaddset(&waitSignals, SIGCONT);
  sigprocmask(SIG_BLOCK, &waitSignals, &previous);
  bool pending = SignalPending() || stopPending || continued;
  int ready = 0;
  if (!pending) {
    pollfd fd = {STDIN_FILENO, POLLIN, 0};
    ready = ppoll(&fd, 1, nullptr, &previous);  // signals let through only while waiting
  }
  int error = errno;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return ready > 0 || (ready < 0 && error != EINTR);  // the read tells
}

bool InputWithin(int milliseconds) {
  pollfd fd = {STDIN_FILENO, POLLIN, 0};
  return poll(&fd, 1, milliseconds) == 1;
}

long ReadSome(unsigned char* buffer, size_t size) { return read(STDIN_FILENO, buffer, size); }
#endif

// ---- Files

FILE* OpenPath(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

namespace {

// Symbolic links followed (hops at most) as the system follows them when it
// opens a file.
constexpr int kMaxLinkHops = 40;

// The rule the kernel keeps for links in a shared folder (sticky and
// world-writable, as /tmp): one is followed only by its owner or when the
// folder's owner owns it too, so that nobody can plant a link there that
// makes another user's export replace a file of theirs. Kept here whether
// or not the system has it on.
bool MayFollow(const std::string& link, const struct stat& info) {
  if (info.st_uid == geteuid()) return true;
  const std::filesystem::path folder = std::filesystem::path(link).parent_path();
  struct stat shared;
  if (stat(folder.empty() ? "." : folder.c_str(), &shared) != 0) return false;
  if ((shared.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return shared.st_uid == info.st_uid;
}

// The file that `path` stands for: a symbolic link is followed to what it
// points at, even to a file that does not exist yet, so that the link stays
// and its target is written. False (errno set) for a loop of links, and
// for a link that may not be followed (`planted` set).
bool FollowLinks(const std::string& path, std::string& file, bool& planted) {
  file = path;
  planted = false;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat link;
    if (lstat(file.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    if (!MayFollow(file, link)) {
      planted = true;
      errno = EACCES;
      return false;
    }
    std::error_code failure;
    std::filesystem::path target = std::filesystem::read_symlink(file, failure);
    if (failure) {
      errno = failure.value();
      return false;
    }
    file = (std::filesystem::path(file).parent_path() / target).string();  // absolute: as it is
  }
  errno = ELOOP;
  return false;
}

// A temporary name beside `file`, as mkstemp wants it: the file's own name
// with ".tmp-XXXXXX" after it, the name shortened where that would pass the
// longest name the folder allows. False (errno set) when the file's own
// name is already too long, found out before anything is written.
bool TemporaryPattern(const std::string& file, std::string& pattern) {
  constexpr char kSuffix[] = ".tmp-XXXXXX";
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  std::string name = std::filesystem::path(file).filename();
  long longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  if (name.size() > static_cast<size_t>(longest)) {
    errno = ENAMETOOLONG;
    return false;
  }
  size_t room = static_cast<size_t>(longest) - (sizeof kSuffix - 1);
  if (name.size() > room) name.resize(room);
  pattern = (folder / (name + kSuffix)).string();
  return true;
}

}  // namespace

bool ResolveTarget(const std::string& target, std::string& file, bool& planted, bool& notRegular) {
  notRegular = false;
  if (!FollowLinks(target, file, planted)) return false;
  // A device, a directory or a pipe at the target is not replaced by a file.
  struct stat existing;
  bool exists = stat(file.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    notRegular = true;
    return false;
  }
  // Replacing a file is writing it: one the user could not open for writing
  // (write-protected, say) is left as it is.
  return !exists || faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

FILE* CreateTemporaryBeside(const std::string& file, std::string& temporary) {
  std::string pattern;
  int fd = TemporaryPattern(file, pattern) ? mkstemp(pattern.data()) : -1;
  if (fd < 0) return nullptr;
  // mkstemp makes 0600: a file replaced keeps its mode (and, where the
  // system lets us, its owner); a new one gets the usual mode.
  struct stat existing;
  if (stat(file.c_str(), &existing) == 0) {
    // Not ours to give away unless root: the file becomes the writer's.
    int owned = fchown(fd, existing.st_uid, existing.st_gid);
    (void)owned;
    fchmod(fd, existing.st_mode & 0777);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  temporary = pattern;
  FILE* stream = fdopen(fd, "wb");
  if (!stream) {
    int error = errno;
    close(fd);
    errno = error;
  }
  return stream;
}

bool SyncToDisk(FILE* stream) { return fsync(fileno(stream)) == 0; }

// A hard link never replaces; where the folder has none (a FAT stick), the
// name is taken by creating it exclusively, then filled by a rename.
bool PutInPlace(const std::string& temporary, const std::string& name, bool replace) {
  if (replace) return std::rename(temporary.c_str(), name.c_str()) == 0;
  if (link(temporary.c_str(), name.c_str()) == 0) {
    unlink(temporary.c_str());  // the link is the file now
    return true;
  }
  if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      if (std::rename(temporary.c_str(), name.c_str()) == 0) return true;
      int error = errno;
      unlink(name.c_str());
      errno = error;
    }
  }
  return false;
}

// ---- The command line

char** Utf8Arguments(int&, char** argv) { return argv; }
