// The program without a terminal, with streams closed or redirected, with
// an odd environment and with absurd input: each run ends by itself, within
// a time limit, with a clear status and message.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/child.h"
#include "support/files.h"
#include "support/test_support.h"

namespace {

// Each case in the table below is run by one shared test body. The body prepares a five-frame
// headless PNG export in a fresh temporary folder, lets the case alter that setup, runs the child,
// then compares the exit status, both output streams and the export file with what the case
// expects. The strings here are the building blocks of those expectations. The table holds bare
// pointers into them, so they must stay unchanged and outlive the tests.
const std::string kPromptLine = "Enter the abscissa of the focus (from -0.999 to +0.999)\n";
const std::string kEndOfInput = "ellipse-envelope: input ended before a number was read\n";
const std::string kUnreadable = "ellipse-envelope: cannot read standard input: Bad file descriptor\n";
const std::string kUnwritable = "ellipse-envelope: cannot write standard output: Bad file descriptor\n";
constexpr size_t kTenMegabytes = 10u << 20;

// In each row just one of out and outPrefix is set. An empty out is not a null one: it still
// demands that nothing was captured.
struct Case {
  const char* name;
  // Runs after the defaults are filled in, so a case may override any of them.
  std::function<void(ChildSetup&)> arrange;
  int status;
  const char* out;  // expected standard output, exactly; nullptr: a prefix check below
  const char* outPrefix;
  const char* err;  // expected standard error, exactly
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class HostileEnvironment : public ::testing::TestWithParam<Case> {};

TEST_P(HostileEnvironment, EndsClearly) {
  const Case& c = GetParam();
  TempDir temp;
  const std::string& dir = temp.path();
  ChildSetup setup;
  setup.arguments = {"--headless", "--frames", "5", "--export", dir + "/picture.png"};
  setup.timeoutSeconds = 20;
  c.arrange(setup);
  // Must follow arrange, which picks the kind of output; a case cannot name the file itself, as
  // the folder exists only inside the test.
  if (setup.output == ChildSetup::Output::kFile) setup.outputFile = dir + "/out.txt";
  ChildResult result = RunChild(setup);
  // These two stop the test, since an exit status means nothing for a child that was killed.
  ASSERT_FALSE(result.timedOut) << "no end within " << setup.timeoutSeconds << " s";
  ASSERT_TRUE(result.exited) << "died of signal " << result.signal;
  EXPECT_EQ(result.status, c.status);
  std::string out = setup.output == ChildSetup::Output::kFile ? ReadWholeFile(dir + "/out.txt")
                                                              : result.out;
  if (c.out) {
    EXPECT_EQ(out, c.out);
  }
  // rfind from position 0 can match only at the very start, so text after the prefix is left
  // unchecked.
  if (c.outPrefix) {
    EXPECT_EQ(out.rfind(c.outPrefix, 0), 0u) << out;
  }
  EXPECT_EQ(result.err, c.err);
  PngImage image;
  // Holds both ways: status 0 needs a readable picture, while 3, 106 or 205 needs there to be
  // none.
  EXPECT_EQ(ReadPalettePng(dir + "/picture.png", image), c.status == 0);
}

const std::string kPromptThen106 = kPromptLine + "Runtime error 106 at ";
const std::string kPromptThen205 = kPromptLine + "Runtime error 205 at ";

// The last argument turns each name into part of a test name, so names must be unique and hold
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Runs, HostileEnvironment,
    ::testing::Values(
        Case{"StdinDevNull", [](ChildSetup& s) { s.input = ChildSetup::Input::kDevNull; }, 3,
             kPromptLine.c_str(), nullptr, kEndOfInput.c_str()},
        Case{"StdinClosed", [](ChildSetup& s) { s.input = ChildSetup::Input::kClosed; }, 3,
             kPromptLine.c_str(), nullptr, kUnreadable.c_str()},
        // With standard output closed nothing of it is seen, the run goes
        // on with the failure said once, and the export file must not be
        // mixed up with it.
        Case{"StdoutClosed",
             [](ChildSetup& s) {
               s.inputBytes = "0.5\n";
               s.output = ChildSetup::Output::kClosed;
             },
             0, "", nullptr, kUnwritable.c_str()},
        Case{"StdoutClosedBadNumber",
             [](ChildSetup& s) {
               // The status still tells of the bad number, though its message is lost with
               // standard output.
               s.inputBytes = "abc\n";
               s.output = ChildSetup::Output::kClosed;
             },
             106, "", nullptr, kUnwritable.c_str()},
        Case{"StdoutToFile",
             [](ChildSetup& s) {
               s.inputBytes = "0.5\n";
               s.output = ChildSetup::Output::kFile;
             },
             0, kPromptLine.c_str(), nullptr, ""},
        Case{"TermUnset",
             [](ChildSetup& s) {
               s.inputBytes = "0.5\n";
               s.environment = {{"TERM", nullptr}};
             },
             0, kPromptLine.c_str(), nullptr, ""},
        Case{"TermOdd",
             [](ChildSetup& s) {
               s.inputBytes = "0.5\n";
               // Holds a terminal escape sequence; the exact comparison of both streams would
               // catch it being echoed.
               s.environment = {{"TERM", "\x1b[31m;no such terminal"}};
             },
             0, kPromptLine.c_str(), nullptr, ""},
        Case{"TenMegabytesOfBlanks",
             [](ChildSetup& s) { s.inputBytes = std::string(kTenMegabytes, ' '); }, 3,
             kPromptLine.c_str(), nullptr, kEndOfInput.c_str()},
        Case{"TenMegabytesOfBlanksThenNumber",
             [](ChildSetup& s) { s.inputBytes = std::string(kTenMegabytes, ' ') + "0.5"; }, 0,
             kPromptLine.c_str(), nullptr, ""},
        // The run is cut at 64 digits: 10^63 does not fit the store.
        Case{"TenMegabytesOfDigits",
             [](ChildSetup& s) { s.inputBytes = std::string(kTenMegabytes, '7'); }, 205, nullptr,
             kPromptThen205.c_str(), ""},
        Case{"TenMegabytesOfLetters",
             [](ChildSetup& s) { s.inputBytes = std::string(kTenMegabytes, 'x'); }, 106, nullptr,
             kPromptThen106.c_str(), ""},
        Case{"TenMegabytesOfNulBytes",
             [](ChildSetup& s) { s.inputBytes = std::string(kTenMegabytes, '\0'); }, 3,
             kPromptLine.c_str(), nullptr, kEndOfInput.c_str()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
