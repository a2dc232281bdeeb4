#include "display/console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/exit_status.h"
#include "common/process.h"

namespace {

bool coloursUsed = false;
bool rawMode = false;
bool quietBreak = false;  // the terminal does not echo Ctrl+C while the program runs
bool savedValid = false;
int terminalFd = -1;      // the terminal whose modes were saved
termios savedTerminal;
int echoFd = -2;  // where typed characters are echoed; -2: not looked up yet
int shownColours[2] = {0, 0};  // the last background and foreground codes sent
volatile std::sig_atomic_t stopPending = 0;  // Ctrl+Z while in raw mode
volatile std::sig_atomic_t continued = 0;    // SIGCONT while in raw mode
bool outputFailed = false;  // a failed write to standard output was reported
int inputError = 0;         // errno of a failed read of standard input

void RestoreAtExit() { RestoreTerminal(false); }

// The terminal is put back on every way out once the program has touched it.
void RestoreOnEveryEnd() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  AtCleanup(RestoreAtExit);
}

// The modes the terminal had, saved once from the terminal that input is
// typed on (or, for piped input, the one output goes to).
bool SaveTerminal() {
  if (savedValid) return true;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    if (isatty(fd) == 1 && tcgetattr(fd, &savedTerminal) == 0) {
      terminalFd = fd;
      savedValid = true;
      RestoreOnEveryEnd();
      return true;
    }
  }
  return false;
}

// The modes while the program runs but no line is typed: as found, but for
// the echo of Ctrl+C, which the program writes itself.
termios RunningModes() {
  termios modes = savedTerminal;
  if (quietBreak) modes.c_lflag &= ~ECHOCTL;
  return modes;
}

extern "C" void OnStop(int) { stopPending = 1; }
extern "C" void OnContinue(int) { continued = 1; }

// Ctrl+Z in raw mode is caught, so that the terminal can be put back before
// the process stops; otherwise it keeps its default action. A continue
// after any stop shows the typed line again.
void CatchStop(bool catchIt) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = catchIt ? OnStop : SIG_DFL;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = catchIt ? OnContinue : SIG_DFL;
  sigaction(SIGCONT, &action, nullptr);
}

void SendColours() {
  for (int code : shownColours)
    if (code != 0) WriteOut("\x1b[" + std::to_string(code) + "m");
}

// Ctrl+Z while a line is typed: the shell gets the terminal as it was, and
// once the program is continued the line editing and colours come back.
void StopHere() {
  stopPending = 0;
  LeaveRawMode();
  tcsetattr(terminalFd, TCSADRAIN, &savedTerminal);
  if (coloursUsed && OutputIsTerminal()) WriteOut("\x1b[0m");
  std::raise(SIGTSTP);  // stops here until SIGCONT
  if (coloursUsed && OutputIsTerminal()) SendColours();
  EnterRawMode();
  continued = 0;
}

// Stopped by something else (SIGSTOP) and continued: the shell may have
// changed the modes and colours meanwhile.
void ResumeHere() {
  continued = 0;
  if (!rawMode) return;
  rawMode = false;
  EnterRawMode();
  if (coloursUsed && OutputIsTerminal()) SendColours();
}

[[noreturn]] void ActOnBreak() {
  ClearBreak();
  LeaveRawMode();
  WriteOut("^C\n");
  EndProcess(kBreakStatus);
}

// The signals looked at before each wait for input: blocked from the look
// until the wait has started, so that one arriving in between cuts the
// wait short instead of waiting for the next byte.
sigset_t WaitSignals() {
  sigset_t set = CaughtSignals();
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

enum class Wait { kReady, kResumed };

// Waits until standard input has a byte, its end or an error to give,
// acting on signals meanwhile.
Wait WaitForInput() {
  const sigset_t waitSignals = WaitSignals();
  sigset_t previous;
  for (;;) {
    CheckSignals();
    if (stopPending && rawMode) {
      StopHere();
      return Wait::kResumed;
    }
    if (continued) {
      ResumeHere();
      return Wait::kResumed;
    }
    sigprocmask(SIG_BLOCK, &waitSignals, &previous);
    bool pending = SignalPending() || (stopPending && rawMode) || continued;
    int ready = 0;
    if (!pending) {
      pollfd fd = {STDIN_FILENO, POLLIN, 0};
      ready = ppoll(&fd, 1, nullptr, &previous);  // signals let through only while waiting
    }
    int error = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (ready > 0 || (ready < 0 && error != EINTR)) return Wait::kReady;  // the read tells
  }
}

}  // namespace

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

// A reader that has gone or a full device does not stop the run: the
// failure is said once on standard error.
// A signal that cuts a write short is no failure: the write goes on.
void WriteOut(const std::string& text) {
  errno = 0;
  bool ok = std::fflush(stdout) == 0;  // what the C library holds goes first
  ok = WriteAll(STDOUT_FILENO, text.data(), text.size()) && ok;
  if (ok) return;
  int error = errno != 0 ? errno : EIO;
  std::clearerr(stdout);
  if (outputFailed) return;
  outputFailed = true;
  std::fprintf(stderr, "ellipse-envelope: cannot write standard output: %s\n", std::strerror(error));
}

void Echo(const std::string& text) {
  if (echoFd == -2) {
    echoFd = -1;
    if (OutputIsTerminal()) {
      echoFd = STDOUT_FILENO;
    } else if (const char* name = ttyname(STDIN_FILENO)) {
      echoFd = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
  }
  if (echoFd == STDOUT_FILENO) {
    WriteOut(text);
  } else if (echoFd >= 0) {
    ssize_t written = write(echoFd, text.data(), text.size());
    (void)written;  // an echo that cannot be shown is not an error
  }
}

void SendColourCode(int code) {
  if (!OutputIsTerminal()) return;
  bool background = (code >= 40 && code <= 47) || code >= 100;
  shownColours[background ? 0 : 1] = code;
  coloursUsed = true;
  RestoreOnEveryEnd();
  WriteOut("\x1b[" + std::to_string(code) + "m");
}

// TCSADRAIN, not TCSAFLUSH: what was typed ahead stays to be read.
void LeaveRawMode() {
  if (!rawMode) return;
  termios modes = RunningModes();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
  rawMode = false;
  CatchStop(false);
}

void EnterRawMode() {
  if (rawMode) return;
  if (!InputIsTerminal() || !SaveTerminal() || terminalFd != STDIN_FILENO) return;
  termios raw = savedTerminal;
  raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);  // ISIG stays: Ctrl+C is Ctrl+Break
  raw.c_iflag &= ~(ICRNL | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) == 0) {
    rawMode = true;
    CatchStop(true);
  }
}

bool InRawMode() { return rawMode; }

void QuietBreakEcho() {
  if (quietBreak || !SaveTerminal() || !(savedTerminal.c_lflag & ECHOCTL)) return;
  quietBreak = true;
  if (rawMode) return;  // raw mode echoes nothing; leaving it applies the change
  termios modes = RunningModes();
  tcsetattr(terminalFd, TCSADRAIN, &modes);
}

void RestoreTerminal(bool clear) {
  LeaveRawMode();
  if (quietBreak) {
    tcsetattr(terminalFd, TCSADRAIN, &savedTerminal);
    quietBreak = false;
  }
  if (!OutputIsTerminal()) return;
  if (coloursUsed || clear) WriteOut("\x1b[0m");
  if (clear) WriteOut("\x1b[2J\x1b[H");
}

void CheckSignals() {
  CheckEndingSignal();
  if (BreakPending()) ActOnBreak();
}

ssize_t ReadInput(unsigned char* buffer, size_t size) {
  for (;;) {
    WaitForInput();  // a stop and continue matters only to a typed line
    ssize_t got = read(STDIN_FILENO, buffer, size);
    int error = errno;
    CheckSignals();  // a break just before the end of input is still a break
    if (got >= 0) return got;
    if (error == EINTR || error == EAGAIN) continue;
    inputError = error;
    return -1;
  }
}

int ReadByte() {
  for (;;) {
    if (WaitForInput() == Wait::kResumed) return kInputResumed;
    unsigned char byte;
    ssize_t got = read(STDIN_FILENO, &byte, 1);
    int error = errno;
    CheckSignals();
    if (got == 1) return byte;
    if (got == 0) return kInputEnded;
    if (error == EINTR || error == EAGAIN) continue;
    inputError = error;
    return kInputEnded;
  }
}

const char* InputFailure() { return inputError != 0 ? std::strerror(inputError) : nullptr; }

size_t TerminalWidth() {
  winsize size = {};
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

bool ByteArrivesWithin(int milliseconds) {
  pollfd fd = {STDIN_FILENO, POLLIN, 0};
  return poll(&fd, 1, milliseconds) == 1;
}
