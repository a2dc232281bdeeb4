// The console at a terminal, or on piped and redirected input.
#include <algorithm>
#include <cstdio>

#include "common/platform.h"
#include "common/process.h"
#include "display/console.h"
#include "display/console/key_events.h"
#include "display/console/line_editor.h"
#include "display/console/number_reader.h"
#include "display/console/terminal.h"
#include "display/graphics.h"

namespace {

constexpr int kCtrlD = 4;

// The ANSI codes of the 16 colours, foreground; background is +10.
const int kAnsiColour[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

// After an Esc at a terminal: a cursor or function key sends Esc [ ... or
// Esc O x at once; those are swallowed. True when the Esc was a key alone.
bool EscWasAlone() {
  if (!InputWithin(30)) return true;
  int next = ReadByte();
  if (next == 'O') {
    ReadByte();
  } else if (next == '[') {
    int c;
    do c = ReadByte();
    while (c != kInputEnded && !(c >= 0x40 && c <= 0x7E));  // up to the sequence's final byte
  }
  return false;
}

// Columns a line takes: UTF-8 continuation bytes share their character's.
size_t Columns(const std::string& text) {
  return std::ranges::count_if(text, [](unsigned char c) { return (c & 0xC0) != 0x80; });
}

// Piped or redirected input: the bytes as given, read in blocks.
class StreamSource : public ByteSource {
 public:
  int Next() override {
    if (at_ == size_) {
      ssize_t got = ReadInput(buffer_, sizeof buffer_);
      if (got <= 0) return -1;
      size_ = static_cast<size_t>(got);
      at_ = 0;
    }
    return buffer_[at_++];
  }

 private:
  unsigned char buffer_[4096];
  size_t at_ = 0, size_ = 0;
};

// A terminal: lines typed and edited one at a time, in raw mode.
class TerminalLineSource : public TypedLineSource {
 protected:
  int NextKey() override {
    for (;;) {
      int c = ReadByte();
      if (c == kInputResumed)  // the screen has moved on meanwhile: show the line again
        Echo("\r\x1b[K" + editor_.Text());
      else if (c == kInputEnded || (c == kCtrlD && editor_.Text().empty()))
        return -1;  // hang-up, or Ctrl+D on an empty line
      else if (c != kEsc || EscWasAlone())
        return c;
    }
  }

  // "\b" cannot go back up a wrapped line, so a replaced line is written anew
  // from its first row; the pending wrap keeps a full row's cursor on that row.
  void Show(LineEditor::Result result, const std::string& before) override {
    if (result == LineEditor::Result::kEntered) {
      Echo("\r\n");
    } else if (result == LineEditor::Result::kAdded) {
      Echo(editor_.Text().substr(before.size()));
    } else if (result == LineEditor::Result::kReplaced) {
      const size_t shown = Columns(before);
      const size_t up = shown == 0 ? 0 : (shown - 1) / TerminalWidth();
      std::string out = "\r";
      if (up > 0) out += "\x1b[" + std::to_string(up) + "A";
      Echo(out + "\x1b[J" + editor_.Text());
    }
  }
};

}  // namespace

void TextBackground(int colour) { SendColourCode(kAnsiColour[colour & 15] + 10); }
void TextColor(int colour) { SendColourCode(kAnsiColour[colour & 15]); }

void ClrScr() {
  if (OutputIsTerminal()) WriteOut("\x1b[2J\x1b[H");
}

void WriteLine(const std::string& text) { WriteOut(text + (InRawMode() ? "\r\n" : "\n")); }

Extended ReadReal() {
  static StreamSource stream;
  static TerminalLineSource typed;
  ByteSource& source = InputIsTerminal() ? static_cast<ByteSource&>(typed) : stream;
  QuietBreakEcho();
  Extended value = 0;
  EnterRawMode();  // for a typed line's editing
  const NumberStatus status = ReadNumber(source, value);
  LeaveRawMode();
  if (status == NumberStatus::kNumber) return value;
  if (status == NumberStatus::kBadFormat) RuntimeError(kInvalidNumberError);
  RestoreTextScreen(false);
  if (const char* reason = InputFailure())
    std::fprintf(stderr, "ellipse-envelope: cannot read standard input: %s\n", reason);
  else
    std::fprintf(stderr, "ellipse-envelope: input ended before a number was read\n");
  EndProcess(kEndOfInputStatus);
}

char ReadKey() {
  CheckSignals();
  if (GraphicsOpen()) {
    int key;
    while ((key = NextKeyByte()) < 0) CheckSignals();  // a break or signal ended the wait
    CheckSignals();
    return static_cast<char>(key);
  }
  // A terminal's hang-up reads as Esc; a pipe's end ends the run.
  const bool terminal = InputIsTerminal();
  if (terminal) EnterRawMode();
  int c;
  do c = ReadByte();
  while (c == kInputResumed);
  if (terminal) LeaveRawMode();
  if (c == kInputEnded && !terminal) EndProcess(kEndOfInputStatus);
  return static_cast<char>(c == kInputEnded ? kEsc : c);
}

Event ReadKeyEvent() {
  Event key;
  if (!GraphicsOpen()) {
    key.character = static_cast<uint8_t>(ReadKey());
    return key;
  }
  CheckSignals();
  while (!NextKeyEvent(key)) CheckSignals();  // a break or signal ended the wait
  CheckSignals();
  return key;
}

bool KeyPressed() {
  CheckEndingSignal();
  if (BreakPending()) return true;
  if (!GraphicsOpen()) return InputWithin(0);
  bool waiting = KeyEventWaiting();
  CheckEndingSignal();
  return waiting;
}

void RestoreTextScreen(bool clear) { RestoreTerminal(clear); }
