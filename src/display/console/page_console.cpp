// The console on the page: the terminal's line editor and number reader,
// the page's text screen and keys.
#include <emscripten.h>

#include <string>

#include "common/process.h"
#include "display/console.h"
#include "display/console/key_events.h"
#include "display/console/line_editor.h"
#include "display/console/number_reader.h"
#include "display/drivers/web/web_page.h"
#include "display/graphics.h"

namespace {

constexpr int kKeyPollMs = 15;

int background = kBlack, foreground = kLightGray;

class PageLineSource : public TypedLineSource {
 protected:
  int NextKey() override {
    while (!PageKeyWaiting()) emscripten_sleep(kKeyPollMs);  // sleeping lets the page run
    return PageNextKey();
  }
  void Show(LineEditor::Result result, const std::string& before) override {
    if (result == LineEditor::Result::kEntered) {
      PageConsoleWrite("\n", background, foreground);
    } else if (result == LineEditor::Result::kAdded) {
      PageConsoleWrite(editor_.Text().substr(before.size()), background, foreground);
    } else if (result == LineEditor::Result::kReplaced) {
      PageConsoleErase(static_cast<int>(before.size()));
      PageConsoleWrite(editor_.Text(), background, foreground);
    }
  }
};

}  // namespace

void TextBackground(int colour) { background = colour & 15; }
void TextColor(int colour) { foreground = colour & 15; }
void ClrScr() { PageConsoleClear(background, foreground); }
void WriteLine(const std::string& text) { PageConsoleWrite(text + "\n", background, foreground); }

Extended ReadReal() {
  static PageLineSource typed;
  PageSetPhase("console");
  PageAskLine();
  Extended value = 0;
  if (ReadNumber(typed, value) != NumberStatus::kNumber) RuntimeError(kInvalidNumberError);
  return value;
}

// Keys are read only while the picture is up; until a key comes the page runs.
char ReadKey() {
  int key;
  while ((key = NextKeyByte()) < 0) emscripten_sleep(kKeyPollMs);
  return static_cast<char>(key);
}

Event ReadKeyEvent() {
  Event key;
  while (!NextKeyEvent(key)) emscripten_sleep(kKeyPollMs);
  return key;
}

bool KeyPressed() { return KeyEventWaiting(); }

void RestoreTextScreen(bool clear) {
  if (clear) PageConsoleClear(kBlack, kLightGray);
}
