// The desktop entry's commands, run in a real terminal as a desktop runs
// them: a run that ends with a message keeps the terminal open until Enter,
// so the message can be read; a normal end closes it at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/tmux.h"
#include "support/wait.h"

namespace {

// Undoes a backslash before any character: once for the entry's string
// value ("\\" is one backslash), once for the Exec key's quoting ("\$").
std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// The Exec lines of the entry (the main one and each action's), with the
// entry's quoting undone: each is `sh -c "..."`.
std::vector<std::string> ExecCommands() {
  std::string entry = ReadWholeFile(ELLIPSE_SOURCE_DIR "/docs/ellipse-envelope.desktop");
  std::vector<std::string> commands;
  const std::string key = "\nExec=sh -c \"";
  for (size_t at = entry.find(key); at != std::string::npos; at = entry.find(key, at + 1)) {
    size_t start = at + key.size(), end = entry.find("\"\n", start);
    commands.push_back(Unescaped(Unescaped(entry.substr(start, end - start))));
  }
  return commands;
}

// The command for the shell of WithProgramOnPath: inside its double quotes.
std::string ForDoubleQuotes(const std::string& command) {
  std::string out;
  for (char c : command) {
    if (c == '$' || c == '"' || c == '\\' || c == '`') out += '\\';
    out += c;
  }
  return out;
}

// The program found on PATH as the installed one is.
std::string WithProgramOnPath(const std::string& command) {
  std::string program = ELLIPSE_PROGRAM;
  std::string folder = program.substr(0, program.rfind('/'));
  return "env PATH='" + folder + ":/usr/bin:/bin' sh -c \"" + ForDoubleQuotes(command) + "\"";
}

TEST(DesktopEntry, HasTheExploreAndFullScreenActions) {
  std::vector<std::string> commands = ExecCommands();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_NE(commands[1].find("ellipse-envelope --explore --trace"), std::string::npos);
  EXPECT_NE(commands[2].find("ellipse-envelope --fullscreen"), std::string::npos);
}

// After the program's own message, a line that says what to type for an
// entry that is not a number (106) or too large (205); none for one
// outside the circle, which says so itself.
TEST(DesktopEntry, ARefusedEntryKeepsTheTerminalOpenUntilEnter) {
  struct Case {
    const char* entry;
    const char* message;
    const char* advice;  // null: none
  } cases[] = {
      {"0,5", "Runtime error 106 at ",
       "Type the abscissa as a number with a decimal point, for example 0.6."},
      {"1e39", "Runtime error 205 at ", "The abscissa lies between -0.999 and +0.999."},
      {"1.5", "the focus must lie strictly between -1 and +1", nullptr},
  };
  for (const std::string& command : ExecCommands()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(command + " <- " + c.entry);
      TmuxPane pane(WithProgramOnPath(command), {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
      ASSERT_TRUE(pane.WaitFor("Enter the abscissa")) << pane.Screen();
      pane.Type(c.entry);
      pane.Keys("Enter");
      ASSERT_TRUE(pane.WaitFor("Press Enter to close.")) << pane.Screen();
      const std::string screen = pane.Settled();
      const size_t message = screen.find(c.message);
      ASSERT_NE(message, std::string::npos) << screen;
      const size_t advice = c.advice ? screen.find(std::string("\n") + c.advice + "\n") : std::string::npos;
      if (c.advice) {
        EXPECT_NE(advice, std::string::npos) << "the line after the message: " << screen;
        EXPECT_GT(advice, message) << screen;
        EXPECT_EQ(screen.find('\n', message), advice) << "the very next line: " << screen;
      } else {
        EXPECT_EQ(screen.find("Type the abscissa"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("The abscissa lies"), std::string::npos) << screen;
      }
      EXPECT_NE(screen.find("Press Enter to close."), std::string::npos) << "still open";
      pane.Keys("Enter");
      EXPECT_TRUE(WaitUntil([&] { return pane.Tmux({"list-panes"}).empty(); })) << "closed on Enter";
    }
  }
}

}  // namespace
