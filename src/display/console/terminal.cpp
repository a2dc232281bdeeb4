#include "display/console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "common/process.h"

namespace {

bool coloursUsed = false;
bool rawMode = false;
bool savedValid = false;
termios savedTerminal;
int echoFd = -2;  // where typed characters are echoed; -2: not looked up yet
int shownColours[2] = {0, 0};  // the last background and foreground codes sent
volatile std::sig_atomic_t stopPending = 0;  // Ctrl+Z while in raw mode

void RestoreAtExit() { RestoreTerminal(false); }

// The terminal is put back on every way out once the program has touched it.
void RestoreOnEveryEnd() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  AtCleanup(RestoreAtExit);
}

extern "C" void OnStop(int) { stopPending = 1; }

// Ctrl+Z in raw mode is caught, so that the terminal can be put back before
// the process stops; otherwise it keeps its default action.
void CatchStop(bool catchIt) {
  struct sigaction action = {};
  action.sa_handler = catchIt ? OnStop : SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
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
  if (coloursUsed && OutputIsTerminal()) WriteOut("\x1b[0m");
  std::raise(SIGTSTP);  // stops here until SIGCONT
  if (coloursUsed && OutputIsTerminal()) SendColours();
  EnterRawMode();
}

[[noreturn]] void ActOnBreak() {
  ClearBreak();
  LeaveRawMode();
  WriteOut("^C\n");
  EndProcess(255);
}

}  // namespace

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

void WriteOut(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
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
  tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTerminal);
  rawMode = false;
  CatchStop(false);
}

void EnterRawMode() {
  if (rawMode) return;
  if (!savedValid) {
    if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
    savedValid = true;
    RestoreOnEveryEnd();
  }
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

void RestoreTerminal(bool clear) {
  LeaveRawMode();
  if (!OutputIsTerminal()) return;
  if (coloursUsed || clear) WriteOut("\x1b[0m");
  if (clear) WriteOut("\x1b[2J\x1b[H");
}

void CheckSignals() {
  CheckEndingSignal();
  if (BreakPending()) ActOnBreak();
}

int ReadByte(bool& resumed) {
  for (;;) {
    CheckSignals();
    if (stopPending && rawMode) {
      StopHere();
      resumed = true;
    }
    unsigned char byte;
    ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got == 0) return -1;
    if (errno != EINTR && errno != EAGAIN) return -1;
  }
}

size_t TerminalWidth() {
  winsize size = {};
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

bool ByteArrivesWithin(int milliseconds) {
  pollfd fd = {STDIN_FILENO, POLLIN, 0};
  return poll(&fd, 1, milliseconds) == 1;
}
