// The program at a real terminal: a tmux pane running a shell, keys typed
// with send-keys and the screen read back with capture-pane. Checks the
// prompt's colours, the line editing, and that every way the program ends
// leaves the terminal as it was (modes and colours).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/test_support.h"
#include "support/tmux.h"
#include "support/wait.h"

namespace {

const std::string kPrompt = "Enter the abscissa of the focus (from -0.999 to +0.999)";

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The colours of one cell as capture-pane -e describes them.
struct Colours {
  int fg = 39, bg = 49;  // SGR codes; 39 and 49 are the terminal's defaults
};

// The colours in force at `target` of a capture: its SGR sequences followed
// up to there.
Colours ColoursBefore(const std::string& screen, size_t target) {
  Colours colours;
  for (size_t at = 0; at < target;) {
    if (screen.compare(at, 2, "\x1b[") != 0) {
      ++at;
      continue;
    }
    size_t end = screen.find_first_of("ABCDEFGHJKSTfmhlr", at + 2);
    if (end == std::string::npos || end > target) break;
    if (screen[end] == 'm') {
      std::vector<int> codes;
      std::stringstream parameters(screen.substr(at + 2, end - at - 2));
      std::string code;
      while (std::getline(parameters, code, ';')) codes.push_back(code.empty() ? 0 : std::stoi(code));
      if (codes.empty()) codes.push_back(0);
      for (size_t i = 0; i < codes.size(); ++i) {
        int c = codes[i];
        if (c == 0) {
          colours = {};
        } else if ((c >= 30 && c <= 37) || (c >= 90 && c <= 97) || c == 39) {
          colours.fg = c;
        } else if ((c >= 40 && c <= 47) || (c >= 100 && c <= 107) || c == 49) {
          colours.bg = c;
        } else if (c == 38 || c == 48) {
          (c == 38 ? colours.fg : colours.bg) = 1000 + (i + 2 < codes.size() ? codes[i + 2] : 0);
          i += 2;
        }
      }
    }
    at = end + 1;
  }
  return colours;
}

// The colours of the first occurrence of `text`; false when the text is not
// on the screen.
bool ColoursAt(const std::string& screen, const std::string& text, Colours& colours) {
  size_t target = screen.find(text);
  if (target == std::string::npos) return false;
  colours = ColoursBefore(screen, target);
  return true;
}

// The same for its last occurrence: a line shown again further down.
bool ColoursAtLast(const std::string& screen, const std::string& text, Colours& colours) {
  size_t target = screen.rfind(text);
  if (target == std::string::npos) return false;
  colours = ColoursBefore(screen, target);
  return true;
}

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    pane_ = std::make_unique<TmuxPane>();
    ASSERT_GT(pane_->PanePid(), 0) << "tmux did not start (scripts/test.sh installs it)";
  }

  std::string Path(const std::string& name) const { return dir_.Path(name); }

  // Starts the program from the pane's shell between two snapshots of the
  // terminal's settings; `redirection` is added to the command line.
  void Start(const std::string& arguments, const std::string& redirection = "",
             const std::string& prefix = "") {
    pane_->Run("stty -a > " + Quote(Path("before")) + "; printf 'earlier output\\n'; " + prefix +
               Quote(ELLIPSE_PROGRAM) + " --headless " + arguments + " " + redirection +
               "; echo \"stat\"\"us=$?\"; stty -a > " + Quote(Path("after")));
  }

  // Waits for the program's end; its exit status as the shell saw it. (The
  // command line spells the marker in two pieces, so that its own echo on
  // the screen is never taken for it.)
  int Finish() {
    EXPECT_TRUE(pane_->WaitFor("status=")) << pane_->Screen();
    std::string screen = pane_->Screen();
    size_t at = screen.find("status=");
    int status = std::atoi(screen.c_str() + at + 7);
    // The snapshot after the end is written once the shell gets there.
    EXPECT_TRUE(WaitUntil([&] { return !ReadWholeFile(Path("after")).empty(); }));
    return status;
  }

  // The terminal is as it was: the same settings, and text written after
  // the program in the terminal's own colours.
  void ExpectTerminalRestored() {
    std::string before = ReadWholeFile(Path("before"));
    std::string after = ReadWholeFile(Path("after"));
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(after, before);
    EXPECT_NE(after.find(" icanon"), std::string::npos);
    EXPECT_NE(after.find(" echo "), std::string::npos);
    Colours colours;
    std::string screen = pane_->ColouredScreen();
    ASSERT_TRUE(ColoursAt(screen, "status=", colours)) << screen;
    EXPECT_EQ(colours.fg, 39) << screen;
    EXPECT_EQ(colours.bg, 49) << screen;
  }

  TempDir dir_;
  std::unique_ptr<TmuxPane> pane_;  // ends before the folder goes
};

TEST_F(Terminal, PromptOnClearedScreenInLightCyanOnBlue) {
  Start("");
  ASSERT_TRUE(pane_->WaitFor(kPrompt));
  std::string screen = pane_->Settled();
  EXPECT_EQ(screen.rfind(kPrompt + "\n", 0), 0u) << screen;  // top left
  EXPECT_EQ(screen.find("earlier output"), std::string::npos);
  Colours colours;
  ASSERT_TRUE(ColoursAt(pane_->ColouredScreen(), kPrompt, colours));
  EXPECT_EQ(colours.fg, 96);  // light cyan
  EXPECT_EQ(colours.bg, 44);  // blue
  pane_->Type("0.5");
  pane_->Keys("Enter");
  EXPECT_EQ(Finish(), 0);
  ExpectTerminalRestored();
}

// Echo, Backspace, Esc and the 126-character limit, also on a line that
// has wrapped past the pane's 80 columns.
TEST_F(Terminal, LineEditing) {
  Start("--export " + Quote(Path("edited.png")));
  ASSERT_TRUE(pane_->WaitFor(kPrompt));
  ASSERT_TRUE(pane_->WaitForKeyByKeyInput());
  auto count = [](const std::string& text, char c) {
    return static_cast<int>(std::count(text.begin(), text.end(), c));
  };
  // The typed line(s) below the prompt once the echo has reached the
  // expected state and the screen has gone quiet; a wrong end state shows.
  auto line = [&](auto reached) {
    WaitUntil([&] { return reached(pane_->Screen().substr(kPrompt.size() + 1)); });
    return pane_->Settled().substr(kPrompt.size() + 1);
  };
  auto shows = [&](const std::string& start) {
    auto at = [&](const std::string& l) { return l.rfind(start, 0) == 0; };
    return at(line(at));
  };
  auto xs = [&](int expected) {
    return count(line([&](const std::string& l) { return count(l, 'x') == expected; }), 'x');
  };

  pane_->Type("0.45");
  EXPECT_TRUE(shows("0.45\n"));
  pane_->Keys("BSpace");
  EXPECT_TRUE(shows("0.4\n"));
  pane_->Keys("Escape");
  std::string cleared = line([&](const std::string& l) { return count(l, '4') == 0; });
  EXPECT_EQ(count(cleared, '.'), 0);
  EXPECT_EQ(count(cleared, '4'), 0);

  pane_->Type(std::string(130, 'x'));
  std::string shown = line([&](const std::string& l) { return count(l, 'x') >= 126; });
  EXPECT_EQ(count(shown, 'x'), 126);
  EXPECT_EQ(shown.rfind(std::string(80, 'x') + "\n" + std::string(46, 'x') + "\n", 0), 0u);
  pane_->Keys("-N 46 BSpace");  // back to exactly one full row
  EXPECT_EQ(xs(80), 80);
  pane_->Keys("BSpace");
  EXPECT_EQ(xs(79), 79);
  pane_->Type("xx");  // wraps again
  EXPECT_EQ(xs(81), 81);
  pane_->Keys("Escape");
  EXPECT_EQ(xs(0), 0);

  // An empty line is skipped; the program still waits.
  pane_->Keys("Enter");
  EXPECT_EQ(pane_->Settled().find("status="), std::string::npos);

  // 126 characters kept: the number ends at the limit, the rest is dropped.
  pane_->Type(std::string(122, ' ') + "0.25" + "99");
  pane_->Keys("Enter");
  EXPECT_EQ(Finish(), 0);
  ExpectTerminalRestored();
  PngImage image;
  ASSERT_TRUE(ReadPalettePng(Path("edited.png"), image));
  EXPECT_EQ(image.At(377, 240), 14) << "F2 for c = 0.25";   // 320 + Trunc(0.25 * 230)
  EXPECT_NE(image.At(379, 240), 14) << "not for c = 0.2599";
}

// Typed before the prompt appears, a line is kept for the reader.
// The shell holds the program back on a FIFO until the line is typed and
// the terminal has echoed it.
TEST_F(Terminal, TypedAheadLineIsKept) {
  std::string gate = Path("gate");
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  pane_->Run("cat " + Quote(gate) + " > /dev/null; " + Quote(ELLIPSE_PROGRAM) +
             " --headless; echo \"stat\"\"us=$?\"");
  pane_->Type("-0.5");
  pane_->Keys("Enter");
  ASSERT_TRUE(pane_->WaitFor("\n-0.5\n")) << pane_->Screen();
  int opened = -1;  // fails until cat has the FIFO open for reading
  ASSERT_TRUE(WaitUntil([&] { return (opened = open(gate.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
  close(opened);
  EXPECT_TRUE(pane_->WaitFor("status=0")) << pane_->Screen();
}

// Ctrl+Z while typing hands the shell a terminal as it was; after fg the
// editing works as before and the typed line is shown again, in the
// prompt's colours.
TEST_F(Terminal, StopAndContinueWhileTyping) {
  pane_->Run("stty -a > " + Quote(Path("before")));
  pane_->Run(Quote(ELLIPSE_PROGRAM) + " --headless --export " + Quote(Path("resumed.png")));
  ASSERT_TRUE(pane_->WaitFor(kPrompt));
  ASSERT_TRUE(pane_->WaitForKeyByKeyInput());
  pane_->Type("0.3");
  ASSERT_TRUE(pane_->WaitFor("0.3"));
  pane_->Keys("C-z");
  ASSERT_TRUE(pane_->WaitFor("Stopped"));
  pane_->Run("stty -a > " + Quote(Path("stopped")));
  ASSERT_TRUE(WaitUntil([&] { return !ReadWholeFile(Path("stopped")).empty(); }));
  EXPECT_EQ(ReadWholeFile(Path("stopped")), ReadWholeFile(Path("before")));
  pane_->Run("fg");
  // The line comes back at once, before any key: the shell's line with
  // the job's name is followed by the typed line.
  auto lastLine = [](std::string screen) {
    while (!screen.empty() && screen.back() == '\n') screen.pop_back();
    return screen.substr(screen.rfind('\n') + 1);
  };
  EXPECT_TRUE(WaitUntil([&] { return lastLine(pane_->Screen()) == "0.3"; })) << pane_->Screen();
  Colours shownAgain;
  std::string coloured = pane_->ColouredScreen();
  ASSERT_TRUE(ColoursAtLast(coloured, "0.3", shownAgain)) << coloured;
  EXPECT_EQ(shownAgain.fg, 96) << "light cyan";
  EXPECT_EQ(shownAgain.bg, 44) << "blue";
  pane_->Type("7");
  // Shown once (no echo of the terminal's own on top of the program's)
  // after the line shown again.
  ASSERT_TRUE(pane_->WaitFor("0.37"));
  std::string screen = pane_->Settled();
  EXPECT_EQ(screen.find("7\n7"), std::string::npos) << screen;
  pane_->Keys("BSpace");
  pane_->Keys("Enter");
  pane_->Run("echo \"stat\"\"us=$?\"; stty -a > " + Quote(Path("after")));
  EXPECT_EQ(Finish(), 0);
  ExpectTerminalRestored();
  PngImage image;
  ASSERT_TRUE(ReadPalettePng(Path("resumed.png"), image));
  EXPECT_EQ(image.At(389, 240), 14) << "F2 for c = 0.3";  // 320 + Trunc(0.3 * 230)
}

// Ctrl+D ends the input only on an empty line, as at a shell; on a typed
// line it is nothing, and Enter then hands the line over.
TEST_F(Terminal, CtrlDOnATypedLineIsIgnored) {
  Start("--export " + Quote(Path("kept.png")));
  ASSERT_TRUE(pane_->WaitFor(kPrompt));
  ASSERT_TRUE(pane_->WaitForKeyByKeyInput());
  pane_->Type("0.3");
  ASSERT_TRUE(pane_->WaitFor(kPrompt + "\n0.3"));
  pane_->Keys("C-d");
  pane_->Type("5");
  ASSERT_TRUE(pane_->WaitFor(kPrompt + "\n0.35"));
  EXPECT_EQ(pane_->Settled().find("status="), std::string::npos) << "the run goes on";
  pane_->Keys("Enter");
  EXPECT_EQ(Finish(), 0);
  ExpectTerminalRestored();
  PngImage image;
  ASSERT_TRUE(ReadPalettePng(Path("kept.png"), image));
  EXPECT_EQ(image.At(400, 240), 14) << "F2 for c = 0.35";  // 320 + Trunc(0.35 * 230)
}

// Ctrl+U clears the typed line and Ctrl+W takes back its last word: the
// entry is what is left on the screen.
TEST_F(Terminal, CtrlUClearsTheLineCtrlWTakesBackAWord) {
  Start("--export " + Quote(Path("killed.png")));
  ASSERT_TRUE(pane_->WaitFor(kPrompt));
  ASSERT_TRUE(pane_->WaitForKeyByKeyInput());
  pane_->Type("0.5");
  ASSERT_TRUE(pane_->WaitFor(kPrompt + "\n0.5"));
  pane_->Keys("C-u");
  pane_->Type("0.65 0.1");
  ASSERT_TRUE(pane_->WaitFor(kPrompt + "\n0.65 0.1"));
  pane_->Keys("C-w");
  std::string screen;
  EXPECT_TRUE(WaitUntil([&] { return (screen = pane_->Screen()).find("0.1") == std::string::npos; }));
  EXPECT_EQ(screen.find("0.5"), std::string::npos) << screen;
  EXPECT_NE(screen.find(kPrompt + "\n0.65\n"), std::string::npos) << screen;
  pane_->Keys("Enter");
  EXPECT_EQ(Finish(), 0);
  ExpectTerminalRestored();
  PngImage image;
  ASSERT_TRUE(ReadPalettePng(Path("killed.png"), image));
  EXPECT_EQ(image.At(469, 240), 14) << "F2 for c = 0.65";  // 320 + Trunc(0.65 * 230)
}

struct Ending {
  const char* name;
  const char* typed;     // then Enter, unless `key` is given
  const char* key;       // a tmux key name sent instead of Enter
  int signal;            // sent from outside instead of a key (0: none)
  int status;
  const char* message;   // on the screen after the end
  // The shell the program is started from: bash puts the terminal back
  // itself after a job killed by a signal, sh does not.
  const char* shell = TmuxPane::kPlainShell;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class TerminalEnding : public Terminal, public ::testing::WithParamInterface<Ending> {
 protected:
  void SetUp() override {
    pane_ = std::make_unique<TmuxPane>(GetParam().shell);
    ASSERT_TRUE(pane_->WaitFor("$")) << pane_->Screen();
  }
};

TEST_P(TerminalEnding, LeavesTerminalAsItWas) {
  const Ending& ending = GetParam();
  Start("");
  ASSERT_TRUE(pane_->WaitFor(kPrompt));
  ASSERT_TRUE(pane_->WaitForKeyByKeyInput());
  pane_->Type(ending.typed);
  ASSERT_TRUE(pane_->WaitFor(kPrompt + "\n" + ending.typed)) << "the program's echo";
  if (ending.signal != 0) {
    pid_t pid = pane_->ProgramPid();
    ASSERT_GT(pid, 0);
    kill(pid, ending.signal);
  } else {
    pane_->Keys(ending.key ? ending.key : "Enter");
  }
  EXPECT_EQ(Finish(), ending.status);
  EXPECT_NE(pane_->Screen().find(ending.message), std::string::npos) << pane_->Screen();
  ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TerminalEnding,
    ::testing::Values(
        Ending{"NormalEnd", "0.5", nullptr, 0, 0, "status=0"},
        Ending{"NotANumber", "abc", nullptr, 0, 106, "Runtime error 106 at "},
        Ending{"TooLarge", "2e38", nullptr, 0, 205, "Runtime error 205 at "},
        Ending{"OutsideTheCircle", "1.5", nullptr, 0, 2,
               "the focus must lie strictly between -1 and +1"},
        Ending{"CtrlC", "0.3", "C-c", 0, 255, "^C"},
        Ending{"CtrlD", "", "C-d", 0, 3, "input ended before a number was read"},
        Ending{"Sigterm", "0.3", nullptr, SIGTERM, 143, "status=143"},
        // Real-time signals end the run as the others do; under sh, which
        // leaves the terminal as the program left it.
        Ending{"SigrtminUnderSh", "0.3", nullptr, SIGRTMIN, 128 + SIGRTMIN, "status=",
               "env PS1='$ ' sh"},
        Ending{"SigrtmaxUnderSh", "0.3", nullptr, SIGRTMAX, 128 + SIGRTMAX, "status=",
               "env PS1='$ ' sh"},
        Ending{"CtrlBackslashUnderSh", "0.3", "C-\\", 0, 131, "status=131",
               "env PS1='$ ' sh"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+C typed while the run goes on (the terminal back at line input,
// which would echo it too) shows one "^C", the program's.
TEST_F(Terminal, CtrlCDuringTheRunShowsOneCaretC) {
  Start("--frames 1000000000");
  ASSERT_TRUE(pane_->WaitFor(kPrompt));
  ASSERT_TRUE(pane_->WaitForKeyByKeyInput());
  pane_->Type("0.5");
  pane_->Keys("Enter");
  ASSERT_TRUE(pane_->WaitForLineInput());
  pane_->Keys("C-c");
  EXPECT_EQ(Finish(), 255);
  std::string screen = pane_->Settled();
  EXPECT_NE(screen.find(kPrompt + "\n0.5\n^C\nstatus=255"), std::string::npos) << screen;
  ExpectTerminalRestored();
}

// Backspace after a character of several bytes takes all of them back: the
// entry is the number left on the screen.
TEST_F(Terminal, BackspaceTakesBackAWholeUtf8Character) {
  Start("--export " + Quote(Path("utf8.png")));
  ASSERT_TRUE(pane_->WaitFor(kPrompt));
  ASSERT_TRUE(pane_->WaitForKeyByKeyInput());
  pane_->Type("0.3\xc3\xa9");
  ASSERT_TRUE(pane_->WaitFor("0.3\xc3\xa9"));
  pane_->Keys("BSpace");
  pane_->Keys("Enter");
  EXPECT_EQ(Finish(), 0);
  ExpectTerminalRestored();
  PngImage image;
  ASSERT_TRUE(ReadPalettePng(Path("utf8.png"), image));
  EXPECT_EQ(image.At(389, 240), 14) << "F2 for c = 0.3";
}

// One side a terminal, the other not.
TEST_F(Terminal, OutputToFileInputTyped) {
  Start("", "> " + Quote(Path("out.txt")));
  ASSERT_TRUE(pane_->WaitForKeyByKeyInput());  // the terminal's own echo is off
  pane_->Type("0.5");
  EXPECT_TRUE(pane_->WaitFor("0.5")) << "the echo stays on the terminal";
  pane_->Keys("Enter");
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(ReadWholeFile(Path("out.txt")), kPrompt + "\n");  // no colours, no echo
  ExpectTerminalRestored();
}

TEST_F(Terminal, InputPipedOutputToTerminal) {
  Start("", "", "echo 0.5 | ");
  EXPECT_EQ(Finish(), 0);
  Colours colours;
  ASSERT_TRUE(ColoursAt(pane_->ColouredScreen(), kPrompt, colours));
  EXPECT_EQ(colours.bg, 44);
  ExpectTerminalRestored();
}

TEST_F(Terminal, InputFromDevNullAtTerminal) {
  Start("", "< /dev/null");
  EXPECT_EQ(Finish(), 3);
  EXPECT_NE(pane_->Screen().find("input ended before a number was read"), std::string::npos);
  ExpectTerminalRestored();
}

// The program writes plain ANSI codes whatever TERM says; an odd or missing
// TERM changes nothing about how it reads and ends.
TEST_F(Terminal, UnsetAndOddTerm) {
  for (const char* prefix : {"env -u TERM ", "env TERM=dumb ", "env TERM=no-such-terminal "}) {
    pane_->Run("clear");
    Start("", "", prefix);
    ASSERT_TRUE(pane_->WaitFor(kPrompt)) << prefix;
    pane_->Type("0.5");
    pane_->Keys("Enter");
    EXPECT_EQ(Finish(), 0) << prefix;
    ExpectTerminalRestored();
    std::remove(Path("after").c_str());
  }
}

}  // namespace
