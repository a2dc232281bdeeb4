// Signals from outside, as a shell, a script or a terminal sends them,
// during an export: the program ends by the signal with nothing left
// behind, keeps a signal its starter ignored ignored, and takes a broken
// standard output for a write error, not for its end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "support/child.h"
#include "support/files.h"
#include "support/wait.h"

namespace {

const std::string kPrompt = "Enter the abscissa of the focus (from -0.999 to +0.999)\n";

bool HasTemporaryFile(const TempDir& dir) {
  for (const auto& name : ListDirectory(dir.path()))
    if (name.find(".tmp-") != std::string::npos) return true;
  return false;
}

// The program started by sh after `commands` (a trap, a redirection of the
// shell's own), with the arguments given: sh's exec keeps what it set up.
ChildSetup ThroughShell(const std::string& commands, const std::vector<std::string>& arguments) {
  ChildSetup setup;
  setup.program = "/bin/sh";
  setup.arguments = {"-c", commands + " exec \"$0\" \"$@\"", ELLIPSE_PROGRAM};
  setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
  return setup;
}

// The process is asleep (state S): after its prompt, that is waiting for
// its input.
bool Sleeping(pid_t pid) {
  std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  size_t end = stat.rfind(')');  // the name in parentheses may hold blanks
  return end != std::string::npos && stat.compare(end + 1, 3, " S ") == 0;
}

struct Named {
  int signal;
  const char* name;
};
void PrintTo(const Named& named, std::ostream* out) { *out << named.name; }

// Every signal that ends a process from outside, the real-time ones too,
// sent while a GIF is being recorded: the half-written file goes and the
// program dies of that signal (status 128 + its number), as SIGTERM always
// did.
class EndingSignal : public testing::TestWithParam<Named> {};

TEST_P(EndingSignal, EndsTheExportByThatSignalWithNothingLeft) {
  TempDir dir;
  ChildSetup setup;
  setup.arguments = {"--headless", "--frames", "1000000000", "--export", dir.Path("run.gif")};
  setup.inputBytes = "0.5\n";
  Child child(setup);
  ASSERT_TRUE(WaitUntil([&] { return HasTemporaryFile(dir); })) << "the recording never started";
  child.Signal(GetParam().signal);
  std::optional<int> status = child.Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(child.result().signal, GetParam().signal);
  EXPECT_EQ(*status, 128 + GetParam().signal);
  EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignal,
    testing::Values(Named{SIGTERM, "TERM"}, Named{SIGHUP, "HUP"}, Named{SIGQUIT, "QUIT"},
                    Named{SIGUSR1, "USR1"}, Named{SIGUSR2, "USR2"}, Named{SIGALRM, "ALRM"},
                    Named{SIGXCPU, "XCPU"}, Named{SIGVTALRM, "VTALRM"}, Named{SIGPROF, "PROF"},
                    Named{SIGRTMIN, "RTMIN"}, Named{SIGRTMIN + 1, "RTMIN1"},
                    Named{SIGRTMAX, "RTMAX"}),
    [](const auto& info) { return std::string(info.param.name); });

// nohup, `trap '' TERM`, a shell's background job for SIGINT: whoever
// started the program asked for the signal to be ignored, and the run goes
// on to write its file. (The run lasts about a second; the signal comes
// as soon as the recording has started.)
TEST(Signals, ASignalIgnoredAtTheStartStaysIgnored) {
  for (Named ignored : {Named{SIGHUP, "HUP"}, Named{SIGTERM, "TERM"}, Named{SIGINT, "INT"}}) {
    SCOPED_TRACE(ignored.name);
    TempDir dir;
    ChildSetup setup = ThroughShell(std::string("trap '' ") + ignored.name + ";",
                                    {"--headless", "--frames", "100", "--pause-ms", "10",
                                     "--export", dir.Path("run.gif")});
    setup.inputBytes = "0.5\n";
    Child child(setup);
    ASSERT_TRUE(WaitUntil([&] { return HasTemporaryFile(dir); }));
    child.Signal(ignored.signal);
    EXPECT_EQ(child.Wait(), 0) << child.err();
    EXPECT_EQ(ListDirectory(dir.path()), std::vector<std::string>{"run.gif"});
  }
}

// A break that comes with the end of input, the input closed right after
// the signal while the program waits for it: whichever the program sees
// first, the break is acted on. (Looked at only before each read, a break
// that came while the read returned the end was lost, most times.)
TEST(Signals, ABreakJustBeforeTheEndOfInputIsABreak) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    int typed[2];
    ASSERT_EQ(pipe(typed), 0);
    ChildSetup setup = ThroughShell("exec <&" + std::to_string(typed[0]) + ";", {"--headless"});
    setup.keepOpen = {typed[0]};
    Child child(setup);
    close(typed[0]);
    ASSERT_TRUE(child.WaitForOutput(kPrompt));
    ASSERT_TRUE(WaitUntil([&] { return Sleeping(child.pid()); }));
    child.Signal(SIGINT);
    close(typed[1]);
    EXPECT_EQ(child.Wait(), 255) << child.err();
    EXPECT_EQ(child.out(), kPrompt + "^C\n");
  }
}

// Standard output whose reader has gone before the first line: the
// prompt's write fails, the program says so once and goes on as if it had
// been read, to the entry's own end.
TEST(Signals, AStandardOutputWithoutAReaderIsAWriteError) {
  struct Case {
    const char* entry;
    int status;
    bool exported;
  };
  for (const Case& c : {Case{"0.5\n", 0, true}, Case{"abc\n", 106, false}}) {
    SCOPED_TRACE(c.entry);
    TempDir dir;
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    close(output[0]);  // no reader, ever
    ChildSetup setup = ThroughShell("exec >&" + std::to_string(output[1]) + ";",
                                    {"--headless", "--frames", "5", "--export", dir.Path("p.png")});
    setup.keepOpen = {output[1]};
    setup.inputBytes = c.entry;
    ChildResult result = RunChild(setup);
    close(output[1]);
    EXPECT_EQ(result.ShellStatus(), c.status);
    EXPECT_EQ(result.err, "ellipse-envelope: cannot write standard output: Broken pipe\n");
    EXPECT_EQ(ListDirectory(dir.path()).size(), c.exported ? 1u : 0u);
  }
}

// Standard output that takes nothing more (a full pipe whose reader waits)
// when an ending signal comes: the write it cuts short is no write error,
// and the run ends by the signal, from --help as from the prompt.
TEST(Signals, AWriteCutShortByASignalIsNoWriteError) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--headless", "--frames", "5"}}) {
    SCOPED_TRACE(arguments[0]);
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    ASSERT_GT(fcntl(output[1], F_SETPIPE_SZ, 4096), 0);
    ASSERT_EQ(fcntl(output[1], F_SETFL, O_NONBLOCK), 0);
    const std::string filler(4096, 'x');
    while (write(output[1], filler.data(), filler.size()) > 0 || write(output[1], "x", 1) > 0) {
    }
    ASSERT_EQ(fcntl(output[1], F_SETFL, 0), 0);  // the program's writes wait
    ChildSetup setup = ThroughShell("exec >&" + std::to_string(output[1]) + ";", arguments);
    setup.keepOpen = {output[1]};
    setup.inputBytes = "0.5\n";
    setup.signal = SIGTERM;
    setup.signalAfterMs = 300;
    ChildResult result = RunChild(setup);
    close(output[0]);
    close(output[1]);
    EXPECT_EQ(result.ShellStatus(), 128 + SIGTERM);
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
