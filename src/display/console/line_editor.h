// One typed line, edited as at the old console's prompt, by the same rules
// at a terminal and on the page; the caller shows the result.
#pragma once

#include <string>

#include "display/console/number_reader.h"

constexpr int kMaxTypedLine = 126;

class LineEditor {
 public:
  enum class Result {
    kUnchanged,  // nothing to show
    kAdded,      // one character added at the end
    kReplaced,   // the line is now Text(), shorter than before (Backspace, Esc, ...)
    kEntered,    // Enter: Text() is the whole line, without the line end
  };

  // `key`: a byte as typed (1 to 255); other values are ignored.
  Result Feed(int key);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// Typed lines as the number reader's bytes; each console gives the keys.
class TypedLineSource : public ByteSource {
 public:
  int Next() override;  // -1 once the keys have ended

 protected:
  virtual int NextKey() = 0;  // -1: no more keys
  // The editor's line after a key that gave `result`; it was `before`.
  virtual void Show(LineEditor::Result result, const std::string& before) = 0;
  LineEditor editor_;

 private:
  std::string line_;  // the entered line, handed to the reader
  size_t at_ = 0;
};
