#include "display/console/line_editor.h"

#include "display/keys.h"

namespace {

constexpr int kBackspace = 8;
constexpr int kDelete = 127;  // what a terminal's Backspace key sends
constexpr int kCtrlU = 21;  // a terminal's line kill
constexpr int kCtrlW = 23;  // a terminal's word erase

}  // namespace

LineEditor::Result LineEditor::Feed(int key) {
  if (key == '\r' || key == '\n') return Result::kEntered;
  if (key == kBackspace || key == kDelete) {
    if (text_.empty()) return Result::kUnchanged;
    // The whole character the user sees: a UTF-8 character's continuation
    // bytes (10xxxxxx) go with the byte that leads them.
    size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80 &&
           text_.size() - end < 4)
      --end;
    text_.erase(end);
    return Result::kReplaced;
  }
  if (key == kEsc || key == kCtrlU) {
    if (text_.empty()) return Result::kUnchanged;
    text_.clear();
    return Result::kReplaced;
  }
  if (key == kCtrlW) {
    if (text_.empty()) return Result::kUnchanged;
    // As a terminal does: the blanks at the end, then the word before them
    // (a UTF-8 character's bytes are all part of a word).
    size_t kept = 0;
    if (size_t last = text_.find_last_not_of(' '); last != std::string::npos) {
      size_t blank = text_.find_last_of(' ', last);
      if (blank != std::string::npos) kept = blank + 1;
    }
    text_.erase(kept);
    return Result::kReplaced;
  }
  if (key >= 32 && key <= 255 && text_.size() < kMaxTypedLine) {
    text_ += static_cast<char>(key);
    return Result::kAdded;
  }
  return Result::kUnchanged;
}

int TypedLineSource::Next() {
  if (at_ == line_.size() && !CollectLine()) return -1;
  return static_cast<unsigned char>(line_[at_++]);
}

bool TypedLineSource::CollectLine() {
  editor_.Clear();
  line_.clear();
  at_ = 0;
  Begin();
  int key;
  while ((key = NextKey()) >= 0) {
    const std::string before = editor_.Text();
    const LineEditor::Result result = editor_.Feed(key);
    Show(result, before);
    if (result == LineEditor::Result::kEntered) {
      line_ = editor_.Text() + '\n';
      break;
    }
  }
  End();
  return key >= 0;
}
