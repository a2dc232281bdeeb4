// The console on the page: the same operations as at a terminal, the text
// shown on the page's text screen and the keys taken from its queue. Typed
// lines are edited by the same line editor, and the number is read from
// them by the same reader.
#include <emscripten.h>

#include <string>

#include "common/process.h"
#include "display/console.h"
#include "display/console/line_editor.h"
#include "display/console/number_reader.h"
#include "display/drivers/web/web_page.h"
#include "display/graphics.h"

namespace {

constexpr int kKeyPollMs = 15;

int background = kBlack, foreground = kLightGray;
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
    editor_.Clear();
    line_.clear();
    at_ = 0;
    for (;;) {
      int key = WaitKeyEvent();
      size_t before = editor_.Text().size();
      switch (editor_.Feed(key)) {
        case LineEditor::Result::kEntered:
          PageConsoleWrite("\n", background, foreground);
          line_ = editor_.Text() + '\n';
          return;
        case LineEditor::Result::kAdded:
          PageConsoleWrite(editor_.Text().substr(before), background, foreground);
          break;
        case LineEditor::Result::kReplaced:
          PageConsoleErase(static_cast<int>(before));
          PageConsoleWrite(editor_.Text(), background, foreground);
          break;
        case LineEditor::Result::kUnchanged:
          break;
      }
    }
  }

  LineEditor editor_;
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
  PageAskLine();
  Extended value = 0;
  if (ReadNumber(typed, value) != NumberStatus::kNumber) RuntimeError(kInvalidNumberError);
  return value;
}

char ReadKey() {
  if (GraphicsOpen()) {
    int key;
    while ((key = SurfaceReadKey()) == kNoKey) {
    }
    return static_cast<char>(key);
  }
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
  if (GraphicsOpen()) return SurfaceKeyWaiting();
  return pendingScanCode >= 0 || PageKeyWaiting();
}

void Delay(int units) {
  double ms = DelayMilliseconds(units);
  if (GraphicsOpen()) {
    SurfaceDelay(ms);
    return;
  }
  emscripten_sleep(static_cast<unsigned>(ms));
}

void RestoreTextScreen(bool clear) {
  if (clear) PageConsoleClear(kBlack, kLightGray);
}

void EndByWindowClose() {
  CloseGraph();
  EndProcess(kNormalEndStatus);
}
