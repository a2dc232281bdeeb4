// The text console on the page: the same operations as at a terminal, the
// text shown on the page's text screen and the keys taken from its queue.
// Typed lines follow the terminal's rules (echo from code 32 up, at most 126
// characters, Backspace and Esc to edit, Enter hands the line over), and the
// number is read from them by the same reader.
#include <emscripten.h>

#include <string>

#include "common/process.h"
#include "display/console.h"
#include "display/graphics.h"
#include "display/number_reader.h"
#include "web_page.h"

namespace {

constexpr int kMaxTypedLine = 126;
constexpr int kEsc = 27;
constexpr int kKeyPollMs = 15;

int background = 0, foreground = 7;
double delayMsPer5000 = 0;
int pendingScanCode = -1;  // the second half of a key without a character

// The next key event, waiting (and letting the page run) until one comes.
int WaitKeyEvent() {
  while (!PageKeyWaiting()) emscripten_sleep(kKeyPollMs);
  return PageTakeKey();
}

class TypedLineSource : public ByteSource {
 public:
  int Next() override {
    if (at_ == line_.size()) CollectLine();
    return static_cast<unsigned char>(line_[at_++]);
  }

 private:
  void CollectLine() {
    line_.clear();
    at_ = 0;
    for (;;) {
      int key = WaitKeyEvent();
      if (key == '\r' || key == '\n') {
        PageConsoleWrite("\n", background, foreground);
        line_ += '\n';
        return;
      }
      if (key == 8 || key == 127) {
        if (!line_.empty()) {
          line_.pop_back();
          PageConsoleErase(1);
        }
      } else if (key == kEsc) {
        PageConsoleErase(static_cast<int>(line_.size()));
        line_.clear();
      } else if (key >= 32 && key < kNoCharacter && static_cast<int>(line_.size()) < kMaxTypedLine) {
        line_ += static_cast<char>(key);
        PageConsoleWrite(std::string(1, static_cast<char>(key)), background, foreground);
      }
    }
  }

  std::string line_;
  size_t at_ = 0;
};

}  // namespace

void TextBackground(int colour) { background = colour & 15; }
void TextColor(int colour) { foreground = colour & 15; }
void ClrScr() { PageConsoleClear(background, foreground); }
void WriteLine(const std::string& text) { PageConsoleWrite(text + "\n", background, foreground); }

Extended ReadReal() {
  static TypedLineSource typed;
  PageSetPhase("console");
  Extended value = 0;
  if (ReadNumber(typed, value) != NumberStatus::kNumber) RuntimeError(106);
  return value;
}

char ReadKey() {
  if (GraphicsBackend* backend = ActiveBackend()) return static_cast<char>(backend->ReadKey(CurrentRaster()));
  if (pendingScanCode >= 0) {
    int scan = pendingScanCode;
    pendingScanCode = -1;
    return static_cast<char>(scan);
  }
  int key = WaitKeyEvent();
  if (key >= kNoCharacter) {
    pendingScanCode = key - kNoCharacter;
    return 0;
  }
  return static_cast<char>(key);
}

bool KeyPressed() {
  if (GraphicsBackend* backend = ActiveBackend()) return backend->KeyPressed();
  return pendingScanCode >= 0 || PageKeyWaiting();
}

void SetDelayLength(double millisecondsPer5000) { delayMsPer5000 = millisecondsPer5000; }
double DelayMilliseconds(int units) { return units * delayMsPer5000 / 5000.0; }

void Delay(int units) {
  if (GraphicsOpen()) {
    SurfaceDelay(units);
    return;
  }
  emscripten_sleep(static_cast<unsigned>(DelayMilliseconds(units)));
}

void RestoreTextScreen(bool clear) {
  if (clear) PageConsoleClear(0, 7);
}
