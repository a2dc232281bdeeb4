#include "display/console/terminal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/exit_status.h"
#include "common/platform.h"
#include "common/process.h"

namespace {

bool coloursUsed = false;
bool rawMode = false;
bool quietBreak = false;  // the terminal does not echo Ctrl+C while the program runs
int shownColours[2] = {0, 0};  // the last background and foreground codes sent
bool outputFailed = false;  // a failed write to standard output was reported
int inputError = 0;         // errno of a failed read of standard input

// The terminal is put back on every way out once the program has touched it.
void RestoreAtExit() { RestoreTerminal(false); }

// The modes while the program runs but no line is typed: as found, but for
// the echo of Ctrl+C, which the program writes itself.
void SetRunningModes() {
  SetTerminalModes(quietBreak ? TerminalModes::kNoBreakEcho : TerminalModes::kFound);
}

void SendColours() {
  for (int code : shownColours)
    if (code != 0) WriteOut("\x1b[" + std::to_string(code) + "m");
}

// Ctrl+Z while a line is typed: the shell gets the terminal as it was, and
// once the program is continued the line editing and colours come back.
void StopHere() {
  LeaveRawMode();
  SetTerminalModes(TerminalModes::kFound);
  if (coloursUsed && OutputIsTerminal()) WriteOut("\x1b[0m");
  StopProcess();
  if (coloursUsed && OutputIsTerminal()) SendColours();
  EnterRawMode();
  Continued();
}

// Stopped by something else (SIGSTOP) and continued: the shell may have
// changed the modes and colours meanwhile.
void ResumeHere() {
  if (!rawMode) return;
  rawMode = false;
  EnterRawMode();
  if (coloursUsed && OutputIsTerminal()) SendColours();
}

// Reads standard input, acting on signals while it waits; a stop and
// continue meanwhile gives kInputResumed with `resumable`, else the read.
long ReadActing(unsigned char* buffer, size_t size, bool resumable) {
  for (;;) {
    CheckSignals();
    if (rawMode && StopRequested()) {
      StopHere();
      if (resumable) return kInputResumed;
    } else if (Continued()) {
      ResumeHere();
      if (resumable) return kInputResumed;
    } else if (!WaitForInput()) {
      continue;  // a signal, a break or a stop to look at
    }
    long got = ReadSome(buffer, size);
    int error = errno;
    CheckSignals();  // a break just before the end of input is still a break
    if (got >= 0) return got;
    if (error == EINTR || error == EAGAIN) continue;
    inputError = error;
    return -1;
  }
}

}  // namespace

bool OutputIsTerminal() { return IsTerminal(1); }
bool InputIsTerminal() { return IsTerminal(0); }

// A reader that has gone or a full device does not stop the run: the failure
// is said once on standard error. A write cut short by a signal goes on.
void WriteOut(const std::string& text) {
  errno = 0;
  bool ok = std::fflush(stdout) == 0;  // what the C library holds goes first
  ok = WriteAll(1, text.data(), text.size()) && ok;
  if (ok) return;
  int error = errno != 0 ? errno : EIO;
  std::clearerr(stdout);
  if (outputFailed) return;
  outputFailed = true;
  std::fprintf(stderr, "ellipse-envelope: cannot write standard output: %s\n", std::strerror(error));
}

void Echo(const std::string& text) {
  if (OutputIsTerminal())
    WriteOut(text);
  else
    EchoToTerminal(text);
}

void SendColourCode(int code) {
  if (!OutputIsTerminal()) return;
  bool background = (code >= 40 && code <= 47) || code >= 100;
  shownColours[background ? 0 : 1] = code;
  coloursUsed = true;
  AtCleanup(RestoreAtExit);
  WriteOut("\x1b[" + std::to_string(code) + "m");
}

void LeaveRawMode() {
  if (!rawMode) return;
  SetRunningModes();
  rawMode = false;
  CatchStop(false);
}

void EnterRawMode() {
  if (rawMode || !InputIsTerminal()) return;
  AtCleanup(RestoreAtExit);
  if (SetTerminalModes(TerminalModes::kRaw)) {
    rawMode = true;
    CatchStop(true);
  }
}

bool InRawMode() { return rawMode; }

void QuietBreakEcho() {
  if (quietBreak) return;
  quietBreak = true;
  AtCleanup(RestoreAtExit);
  if (rawMode) return;  // raw mode echoes nothing; leaving it applies the change
  SetRunningModes();
}

void RestoreTerminal(bool clear) {
  LeaveRawMode();
  if (std::exchange(quietBreak, false)) SetTerminalModes(TerminalModes::kFound);
  if (!OutputIsTerminal()) return;
  if (coloursUsed || clear) WriteOut("\x1b[0m");
  if (clear) WriteOut("\x1b[2J\x1b[H");
}

void CheckSignals() {
  CheckEndingSignal();
  if (!BreakPending()) return;
  ClearBreak();
  LeaveRawMode();
  WriteOut("^C\n");
  EndProcess(kBreakStatus);
}

// A stop and continue matters only to a typed line.
ssize_t ReadInput(unsigned char* buffer, size_t size) { return ReadActing(buffer, size, false); }

int ReadByte() {
  unsigned char byte;
  long got = ReadActing(&byte, 1, true);
  if (got == 1) return byte;
  return got == kInputResumed ? kInputResumed : kInputEnded;
}

const char* InputFailure() { return inputError != 0 ? std::strerror(inputError) : nullptr; }

size_t TerminalWidth() {
  size_t columns = TerminalColumns();
  return columns > 0 ? columns : 80;
}
