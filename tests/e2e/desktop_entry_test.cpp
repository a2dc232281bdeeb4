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

// The Exec lines of the entry (the main one and each action's), with the
// entry's quoting undone: each is `sh -c "..."` with no escapes inside.
std::vector<std::string> ExecCommands() {
  std::string entry = ReadWholeFile(ELLIPSE_SOURCE_DIR "/docs/ellipse-envelope.desktop");
  std::vector<std::string> commands;
  const std::string key = "\nExec=sh -c \"";
  for (size_t at = entry.find(key); at != std::string::npos; at = entry.find(key, at + 1)) {
    size_t start = at + key.size(), end = entry.find("\"\n", start);
    commands.push_back(entry.substr(start, end - start));
  }
  return commands;
}

// The program found on PATH as the installed one is.
std::string WithProgramOnPath(const std::string& command) {
  std::string program = ELLIPSE_PROGRAM;
  std::string folder = program.substr(0, program.rfind('/'));
  return "env PATH='" + folder + ":/usr/bin:/bin' sh -c \"" + command + "\"";
}

TEST(DesktopEntry, HasTheExploreAndFullScreenActions) {
  std::vector<std::string> commands = ExecCommands();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_NE(commands[1].find("ellipse-envelope --explore --trace"), std::string::npos);
  EXPECT_NE(commands[2].find("ellipse-envelope --fullscreen"), std::string::npos);
}

TEST(DesktopEntry, ARefusedEntryKeepsTheTerminalOpenUntilEnter) {
  for (const std::string& command : ExecCommands()) {
    SCOPED_TRACE(command);
    TmuxPane pane(WithProgramOnPath(command), {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
    ASSERT_TRUE(pane.WaitFor("Enter the abscissa")) << pane.Screen();
    pane.Type("0,5");
    pane.Keys("Enter");
    ASSERT_TRUE(pane.WaitFor("Press Enter to close.")) << pane.Screen();
    EXPECT_NE(pane.Screen().find("Runtime error 106"), std::string::npos) << pane.Screen();
    EXPECT_NE(pane.Settled().find("Press Enter to close."), std::string::npos) << "still open";
    pane.Keys("Enter");
    EXPECT_TRUE(WaitUntil([&] { return pane.Tmux({"list-panes"}).empty(); })) << "closed on Enter";
  }
}

}  // namespace
