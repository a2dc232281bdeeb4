// A real terminal for end-to-end tests: a tmux server of its own (its socket
// in a temporary folder) with one pane, keys typed with send-keys and the
// screen read back with capture-pane. Every wait polls the screen up to a
// generous deadline.
//
//   TmuxPane pane;                          a plain bash, prompt "$ "
//   pane.Run("program --headless");         a command line typed and entered
//   pane.WaitFor("Enter the abscissa");     until the screen shows it
//   pane.Type("0.5"); pane.Keys("Enter");   literal text; tmux key names
//   pane.Screen(), pane.ColouredScreen()    the text (with SGR codes)
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/wait.h"

class TmuxPane {
 public:
  static constexpr const char* kPlainShell = "env PS1='$ ' bash --norc --noprofile";

  // A width x height pane running `command` (a shell command line), the
  // server started with `environment` changed as ChildSetup's is.
  explicit TmuxPane(const std::string& command = kPlainShell,
                    const std::vector<std::pair<std::string, const char*>>& environment = {},
                    int width = 80, int height = 24);
  ~TmuxPane();  // the server and what runs in it end
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // A tmux command on this server; its standard output.
  std::string Tmux(const std::vector<std::string>& arguments) const;
  void Type(const std::string& text) const;  // as typed, character by character
  void Keys(const std::string& keys) const;  // tmux key names and flags, blank-separated
  void Run(const std::string& commandLine) const;  // typed, then Enter

  std::string Screen() const;          // the pane's text, trailing blanks dropped per line
  std::string ColouredScreen() const;  // the same with its colours as SGR sequences

  // Until the screen holds `text` (true) or the deadline passes (false).
  bool WaitFor(const std::string& text, test_wait::Duration timeout = kDeadline) const;
  // The screen once it has stopped changing for a moment: for checks that
  // nothing more happens after what was waited for.
  std::string Settled() const;

  // The process the pane runs (its shell), and that process's first child
  // (the program the shell started), waited for; 0 when none came.
  pid_t PanePid() const;
  pid_t ProgramPid() const;
  // Until the program in the pane has taken the terminal key by key (canonical
  // input off), so that what is typed next reaches it as it is typed.
  bool WaitForKeyByKeyInput() const;
  // Until the terminal is back at line input (canonical input on).
  bool WaitForLineInput() const;

 private:
  TempDir folder_;
  std::string socket_;
  std::vector<std::pair<std::string, const char*>> environment_;
};
