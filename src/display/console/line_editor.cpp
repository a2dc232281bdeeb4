#include "display/console/line_editor.h"

#include "display/keys.h"

namespace {

constexpr int kBackspace = 8;
constexpr int kDelete = 127;  // what a terminal's Backspace key sends
constexpr int kCtrlU = 21;  // a terminal's line kill
constexpr int kCtrlW = 23;  // a terminal's word erase

// What is left of a line, not empty, after `key`: all of it unless the key erases.
size_t Kept(const std::string& text, int key) {
  if (key == kEsc || key == kCtrlU) return 0;
  if (key == kCtrlW) {
    // As a terminal does: the blanks at the end, then the word before them
    // (a UTF-8 character's bytes are all part of a word).
    const size_t last = text.find_last_not_of(' ');
    const size_t blank = last == std::string::npos ? last : text.find_last_of(' ', last);
    return blank == std::string::npos ? 0 : blank + 1;
  }
  if (key != kBackspace && key != kDelete) return text.size();
  // The whole character the user sees: a UTF-8 character's continuation
  // bytes (10xxxxxx) go with the byte that leads them.
  size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80 && text.size() - end < 4)
    --end;
  return end;
}

}  // namespace

LineEditor::Result LineEditor::Feed(int key) {
  if (key == '\r' || key == '\n') return Result::kEntered;
  const size_t kept = text_.empty() ? 0 : Kept(text_, key);
  if (kept < text_.size()) {
    text_.erase(kept);
    return Result::kReplaced;
  }
  if (key >= 32 && key <= 255 && key != kDelete && text_.size() < kMaxTypedLine) {
    text_ += static_cast<char>(key);
    return Result::kAdded;
  }
  return Result::kUnchanged;
}

int TypedLineSource::Next() {
  if (at_ == line_.size()) {  // the next line is collected
    editor_ = LineEditor();
    LineEditor::Result result;
    do {
      const int key = NextKey();
      if (key < 0) return -1;
      const std::string before = editor_.Text();
      result = editor_.Feed(key);
      Show(result, before);
    } while (result != LineEditor::Result::kEntered);
    line_ = editor_.Text() + '\n';
    at_ = 0;
  }
  return static_cast<unsigned char>(line_[at_++]);
}
