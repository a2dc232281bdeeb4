/*
 * Drives a terminal by running tmux as short-lived child processes. Commands to the pane go
 * through Tmux, which reaches this object's own server by its socket and returns the printed
 * answer for the other methods to search or parse. Typing does not wait for its effect, so callers
 * follow it with one of the polling waits.
 */
#include "support/tmux.h"

#include <algorithm>
#include <fstream>
#include <thread>

#include "support/child.h"

TmuxPane::TmuxPane(const std::string& command,
                   const std::vector<std::pair<std::string, const char*>>& environment, int width,
                   int height)
    : socket_(folder_.Path("tmux.sock")), environment_(environment) {
  // An empty configuration keeps the user's tmux settings out, and a detached session needs no
  // terminal of the test's own, so its size is given here.
  Tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(width), "-y",
        std::to_string(height), command});
  if (command == kPlainShell) WaitFor("$");  // capture-pane drops the trailing blank
}

// This runs before the members are destroyed, so the socket is still in `folder_` when the server
// is told to end.
TmuxPane::~TmuxPane() { Tmux({"kill-server"}); }

std::string TmuxPane::Tmux(const std::vector<std::string>& arguments) const {
  ChildSetup setup;
  setup.program = "tmux";
  setup.arguments = {"-S", socket_};
  setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
  setup.input = ChildSetup::Input::kDevNull;
  setup.environment = environment_;
  setup.timeoutSeconds = 30;
  return RunChild(setup).out;
}

// With -l the word Enter is typed as five letters instead of pressed as a key, and -- allows text
// that begins with a dash.
void TmuxPane::Type(const std::string& text) const { Tmux({"send-keys", "-l", "--", text}); }

void TmuxPane::Keys(const std::string& keys) const {
  std::vector<std::string> arguments = {"send-keys"};
  for (size_t at = 0, end; at < keys.size(); at = end + 1) {
    // Without a further blank, find returns npos and min turns it into the end of the string. "C-c
    // Enter" gives C-c (0 to 3), skips the empty piece at 4, then gives Enter (5 to 10).
    end = std::min(keys.find(' ', at), keys.size());
    if (end > at) arguments.push_back(keys.substr(at, end - at));
  }
  Tmux(arguments);
}

void TmuxPane::Run(const std::string& commandLine) const {
  Type(commandLine);
  Keys("Enter");
}

std::string TmuxPane::Screen() const { return Tmux({"capture-pane", "-p"}); }
std::string TmuxPane::ColouredScreen() const { return Tmux({"capture-pane", "-e", "-p"}); }

bool TmuxPane::WaitFor(const std::string& text, test_wait::Duration timeout) const {
  return WaitUntil([&] { return Screen().find(text) != std::string::npos; }, timeout);
}

std::string TmuxPane::Settled() const {
  std::string last = Screen();
  std::string now;
  // Two captures a moment apart that agree.
  WaitUntil([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    now = Screen();
    // exchange stores the new capture in `last` and returns the older one, so each round compares
    // neighbouring captures. At the deadline the latest one is returned.
    return std::exchange(last, now) == now;
  });
  return now;
}

pid_t TmuxPane::PanePid() const {
  std::string pid = Tmux({"display-message", "-p", "#{pane_pid}"});
  // atoi stops at the newline and gives 0 for empty output, which ProgramPid takes as no shell.
  return static_cast<pid_t>(std::atoi(pid.c_str()));
}

pid_t TmuxPane::ProgramPid() const {
  pid_t shell = PanePid();
  if (shell <= 0) return 0;
  std::string children =
      "/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children";
  pid_t pid = 0;
  WaitUntil([&] {
    // The list is opened afresh on each poll, as it stays empty until the shell has started
    // something.
    std::ifstream list(children);
    return static_cast<bool>(list >> pid) && pid > 0;
  });
  return pid;
}

namespace {

// Until the pane's terminal settings (stty -a) hold `setting` or not.
bool WaitForSetting(const TmuxPane& pane, const std::string& setting, bool present) {
  std::string tty = pane.Tmux({"display-message", "-p", "#{pane_tty}"});
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return WaitUntil([&] {
    ChildSetup stty;
    stty.program = "stty";
    stty.arguments = {"-F", tty, "-a"};
    stty.input = ChildSetup::Input::kDevNull;
    return (RunChild(stty).out.find(setting) != std::string::npos) == present;
  });
}

}  // namespace

// stty prints icanon when the mode is on and -icanon when off. The first is contained in the
// second, so both waits look for the dashed form, present or absent.
bool TmuxPane::WaitForKeyByKeyInput() const { return WaitForSetting(*this, "-icanon", true); }
bool TmuxPane::WaitForLineInput() const { return WaitForSetting(*this, "-icanon", false); }
