// The one line editor of the terminal and the page: key sequences and the
// line and results they give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/console/line_editor.h"

namespace {

using Result = LineEditor::Result;
constexpr Result U = Result::kUnchanged, A = Result::kAdded, R = Result::kReplaced,
                 E = Result::kEntered;

struct Case {
  const char* name;
  std::vector<int> keys;
  std::string line;             // Text() after the last key
  std::vector<Result> results;  // one for each key
};

std::vector<int> Keys(const std::string& typed) {
  std::vector<int> keys;
  for (unsigned char c : typed) keys.push_back(c);
  return keys;
}

TEST(LineEditor, KeySequences) {
  const Case cases[] = {
      {"typed then Enter", Keys("0.5\r"), "0.5", {A, A, A, E}},
      {"line feed is Enter too", Keys("-1\n"), "-1", {A, A, E}},
      {"Backspace takes the last back", Keys("0.45\b"), "0.4", {A, A, A, A, R}},
      {"Delete is Backspace", Keys("ab\x7f"), "a", {A, A, R}},
      {"Backspace on an empty line", Keys("\b\x7f"), "", {U, U}},
      // What the user sees as one character goes back whole, however many
      // bytes UTF-8 gave it: a byte left behind would make the entry
      // malformed.
      {"Backspace after a 2-byte character", Keys("0.5\xc3\xa9\x7f"), "0.5", {A, A, A, A, A, R}},
      {"Backspace after a 3-byte character", Keys("0.5\xe2\x82\xac\b"), "0.5",
       {A, A, A, A, A, A, R}},
      {"Backspace after a 4-byte character", Keys("5\xf0\x9f\x98\x80\x7f"), "5",
       {A, A, A, A, A, R}},
      {"Backspace after two 2-byte characters", Keys("\xc3\xa9\xc3\xa9\x7f"), "\xc3\xa9",
       {A, A, A, A, R}},
      {"Esc clears the line", Keys("0.3\x1b" "7"), "7", {A, A, A, R, A}},
      {"Esc on an empty line", Keys("\x1b"), "", {U}},
      {"Ctrl+U clears the line", Keys("0.5\x15" "0.7"), "0.7", {A, A, A, R, A, A, A}},
      {"Ctrl+U on an empty line", Keys("\x15"), "", {U}},
      {"Ctrl+W takes back the last word", Keys("1 0.5\x17"), "1 ", {A, A, A, A, A, R}},
      {"Ctrl+W takes the blanks after it too", Keys("1 0.5  \x17"), "1 ",
       {A, A, A, A, A, A, A, R}},
      {"Ctrl+W on a single word", Keys("-0.25\x17" "3"), "3", {A, A, A, A, A, R, A}},
      {"Ctrl+W on blanks alone", Keys("   \x17"), "", {A, A, A, R}},
      {"Ctrl+W takes a UTF-8 character whole", Keys("a \xc3\xa9\x17"), "a ", {A, A, A, A, R}},
      {"Ctrl+W on an empty line", Keys("\x17"), "", {U}},
      {"control codes are ignored", Keys("\x01" "a\x03\t\x1a" "b"), "ab", {U, A, U, U, U, A}},
      {"bytes above 127 are characters", {0xE9, 0xFF}, "\xE9\xFF", {A, A}},
      {"values outside 1 to 255 are ignored", {0, -1, 256, 'x'}, "x", {U, U, U, A}},
      {"Enter on an empty line", Keys("\r"), "", {E}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEditor editor;
    std::vector<Result> results;
    for (int key : c.keys) results.push_back(editor.Feed(key));
    EXPECT_EQ(editor.Text(), c.line);
    EXPECT_EQ(results, c.results);
  }
}

TEST(LineEditor, KeepsAtMost126Characters) {
  LineEditor editor;
  for (int i = 0; i < kMaxTypedLine; ++i) ASSERT_EQ(editor.Feed('0' + i % 10), A) << i;
  EXPECT_EQ(editor.Feed('x'), U) << "the 127th is dropped";
  ASSERT_EQ(editor.Text().size(), 126u);
  EXPECT_EQ(editor.Text().back(), '0' + 125 % 10);
  // Room again after a Backspace; Enter still works at the limit.
  EXPECT_EQ(editor.Feed('\b'), R);
  EXPECT_EQ(editor.Feed('y'), A);
  EXPECT_EQ(editor.Feed('z'), U);
  EXPECT_EQ(editor.Text().size(), 126u);
  EXPECT_EQ(editor.Text().back(), 'y');
  EXPECT_EQ(editor.Feed('\r'), E);
  EXPECT_EQ(editor.Text().size(), 126u);
}

}  // namespace
