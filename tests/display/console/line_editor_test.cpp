#include "display/console/line_editor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Typed(const std::string& keys) {
  LineEditor editor;
  for (unsigned char key : keys) editor.Feed(key);
  return editor.Text();
}

constexpr char kBackspace[] = "\x7f";  // what a terminal's Backspace key sends

// Backspace takes back what the user sees as one character, however many
// bytes UTF-8 gave it: a byte left behind would make the entry malformed.
TEST(LineEditor, BackspaceTakesBackOneWholeCharacter) {
  struct Case {
    std::string keys, text;
  };
  const Case cases[] = {
      {"0.5x" + std::string(kBackspace), "0.5"},
      {"0.5\xc3\xa9" + std::string(kBackspace), "0.5"},          // é, two bytes
      {"0.5\xe2\x82\xac" + std::string(kBackspace), "0.5"},      // €, three
      {"0.5\xf0\x9f\x98\x80" + std::string(kBackspace), "0.5"},  // an emoji, four
      {"\xc3\xa9\xc3\xa9" + std::string(kBackspace), "\xc3\xa9"},
      {"0.\b5", "05"},  // Ctrl+H as well
      {std::string(kBackspace) + "1", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Typed(c.keys), c.text) << c.keys;
}

TEST(LineEditor, BackspaceReportsWhatTheCallerMustRedraw) {
  LineEditor editor;
  EXPECT_EQ(editor.Feed(0x7f), LineEditor::Result::kUnchanged);  // nothing to take back
  editor.Feed(0xc3);
  editor.Feed(0xa9);
  EXPECT_EQ(editor.Feed(0x7f), LineEditor::Result::kReplaced);
  EXPECT_EQ(editor.Text(), "");
}

}  // namespace
