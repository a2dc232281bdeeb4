#include "display/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "common/process.h"
#include "display/graphics.h"
#include "display/number_reader.h"

namespace {

constexpr int kMaxTypedLine = 126;
constexpr char kEsc = 27;

// The ANSI codes of the 16 colours, foreground; background is +10.
const int kAnsiColour[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

bool coloursUsed = false;
bool rawMode = false;
bool savedValid = false;
termios savedTerminal;
double delayMsPer5000 = 0;
int echoFd = -2;  // where typed characters are echoed; -2: not looked up yet
int shownColours[2] = {0, 0};  // the last background and foreground codes sent
volatile std::sig_atomic_t stopPending = 0;  // Ctrl+Z while in raw mode
bool resumed = false;  // continued after a stop; the typed line is to be shown again

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

void Write(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Typed characters are echoed on the terminal they are typed on, even when
// standard output goes to a file or a pipe (the file then holds only what
// the program writes).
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
    Write(text);
  } else if (echoFd >= 0) {
    ssize_t written = write(echoFd, text.data(), text.size());
    (void)written;  // an echo that cannot be shown is not an error
  }
}

void RestoreAtExit() { RestoreTextScreen(false); }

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

void SendColours() {
  for (int code : shownColours)
    if (code != 0) Write("\x1b[" + std::to_string(code) + "m");
}

// Ctrl+Z while a line is typed: the shell gets the terminal as it was, and
// once the program is continued the line editing and colours come back.
void StopHere() {
  stopPending = 0;
  LeaveRawMode();
  if (coloursUsed && OutputIsTerminal()) Write("\x1b[0m");
  std::raise(SIGTSTP);  // stops here until SIGCONT
  if (coloursUsed && OutputIsTerminal()) SendColours();
  EnterRawMode();
  resumed = true;
}

[[noreturn]] void ActOnBreak() {
  ClearBreak();
  LeaveRawMode();
  Write("^C\n");
  EndProcess(255);
}

void CheckSignals() {
  CheckEndingSignal();
  if (BreakPending()) ActOnBreak();
}

// One byte from standard input: -1 at end of input. Signals are acted on.
int ReadByte() {
  for (;;) {
    CheckSignals();
    if (stopPending && rawMode) StopHere();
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

// After an Esc at a terminal: a cursor or function key sends Esc [ ... or
// Esc O x at once; those are swallowed. True when the Esc was a key alone.
bool EscWasAlone() {
  if (!ByteArrivesWithin(30)) return true;
  int next = ReadByte();
  if (next == 'O') {
    ReadByte();
  } else if (next == '[') {
    int c;
    do c = ReadByte();
    while (c >= 0 && !(c >= 0x40 && c <= 0x7E));  // up to the sequence's final byte
  }
  return false;
}

// Piped or redirected input: the bytes as given, read in blocks.
class StreamSource : public ByteSource {
 public:
  int Next() override {
    while (at_ == size_) {
      CheckSignals();
      ssize_t got = read(STDIN_FILENO, buffer_, sizeof buffer_);
      if (got == 0) return -1;
      if (got < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      size_ = static_cast<size_t>(got);
      at_ = 0;
    }
    return buffer_[at_++];
  }

 private:
  unsigned char buffer_[4096];
  size_t at_ = 0, size_ = 0;
};

// A terminal: lines typed and edited one at a time.
class TypedLineSource : public ByteSource {
 public:
  int Next() override {
    if (at_ == line_.size() && !CollectLine()) return -1;
    return static_cast<unsigned char>(line_[at_++]);
  }

 private:
  bool CollectLine() {
    line_.clear();
    at_ = 0;
    EnterRawMode();
    for (;;) {
      int c = ReadByte();
      if (resumed) {  // the screen has moved on meanwhile: show the line again
        resumed = false;
        Echo(line_);
      }
      if (c < 0 || (c == 4 && line_.empty())) {  // hang-up, or Ctrl+D on an empty line
        LeaveRawMode();
        return false;
      }
      if (c == '\r' || c == '\n') {
        Echo("\r\n");
        line_ += '\n';
        LeaveRawMode();
        return true;
      }
      if (c == 8 || c == 127) {
        if (!line_.empty()) {
          Redraw(line_.substr(0, line_.size() - 1));
        }
      } else if (c == kEsc) {
        if (EscWasAlone()) Redraw("");
      } else if (c >= 32 && line_.size() < kMaxTypedLine) {
        line_ += static_cast<char>(c);
        Echo(std::string(1, static_cast<char>(c)));
      }
    }
  }

  // Shows `text` in place of the line on the screen. A line longer than
  // the terminal is wide has wrapped, where "\b" cannot go back up, so the
  // cursor returns to the line's first row and everything from there is
  // written anew. After the last column the cursor waits on that row (the
  // pending wrap), hence the rows up are (shown - 1) / width.
  void Redraw(const std::string& text) {
    size_t width = TerminalWidth();
    size_t up = line_.empty() ? 0 : (line_.size() - 1) / width;
    std::string out = "\r";
    if (up > 0) out += "\x1b[" + std::to_string(up) + "A";
    out += "\x1b[J" + text;
    Echo(out);
    line_ = text;
  }

  std::string line_;
  size_t at_ = 0;
};

void SetColour(int code) {
  if (!OutputIsTerminal()) return;
  bool background = (code >= 40 && code <= 47) || code >= 100;
  shownColours[background ? 0 : 1] = code;
  coloursUsed = true;
  RestoreOnEveryEnd();
  Write("\x1b[" + std::to_string(code) + "m");
}

}  // namespace

void TextBackground(int colour) { SetColour(kAnsiColour[colour & 15] + 10); }
void TextColor(int colour) { SetColour(kAnsiColour[colour & 15]); }

void ClrScr() {
  if (OutputIsTerminal()) Write("\x1b[2J\x1b[H");
}

void WriteLine(const std::string& text) { Write(text + (rawMode ? "\r\n" : "\n")); }

Extended ReadReal() {
  static StreamSource stream;
  static TypedLineSource typed;
  ByteSource& source = InputIsTerminal() ? static_cast<ByteSource&>(typed) : stream;
  Extended value = 0;
  switch (ReadNumber(source, value)) {
    case NumberStatus::kNumber:
      return value;
    case NumberStatus::kBadFormat:
      RuntimeError(106);
    case NumberStatus::kEndOfInput:
      break;
  }
  std::fprintf(stderr, "ellipse-envelope: input ended before a number was read\n");
  EndProcess(kEndOfInputStatus);
}

char ReadKey() {
  CheckSignals();
  if (GraphicsBackend* backend = ActiveBackend()) {
    int key = backend->ReadKey(CurrentRaster());
    CheckSignals();  // a break that ended the wait for the key
    return static_cast<char>(key);
  }
  if (!InputIsTerminal()) {
    int c = ReadByte();
    if (c < 0) EndProcess(kEndOfInputStatus);
    return static_cast<char>(c);
  }
  EnterRawMode();
  int c = ReadByte();
  LeaveRawMode();
  return static_cast<char>(c < 0 ? kEsc : c);
}

bool KeyPressed() {
  CheckEndingSignal();
  if (BreakPending()) return true;
  if (GraphicsBackend* backend = ActiveBackend()) return backend->KeyPressed();
  return ByteArrivesWithin(0);
}

void SetDelayLength(double millisecondsPer5000) { delayMsPer5000 = millisecondsPer5000; }

double DelayMilliseconds(int units) { return units * delayMsPer5000 / 5000.0; }

void Delay(int units) {
  CheckEndingSignal();
  if (GraphicsOpen()) {
    SurfaceDelay(units);
    return;
  }
  double ms = DelayMilliseconds(units);
  if (ms <= 0) return;
  timespec wait = {static_cast<time_t>(ms / 1000), static_cast<long>((ms - 1000.0 * static_cast<long>(ms / 1000)) * 1e6)};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) CheckEndingSignal();
}

void RestoreTextScreen(bool clear) {
  LeaveRawMode();
  if (!OutputIsTerminal()) return;
  if (coloursUsed || clear) Write("\x1b[0m");
  if (clear) Write("\x1b[2J\x1b[H");
}
