#include "app/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/mp4_export.h"

namespace {

// The first line ParseOptions writes on standard error for the arguments,
// and the status it sets.
std::string Refusal(std::vector<std::string> arguments, int& status) {
  std::vector<std::string> words = {"ellipse-envelope"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  testing::internal::CaptureStderr();
  status = std::max(ParseOptions(static_cast<int>(argv.size()), argv.data()).endStatus, 0);
  std::string err = testing::internal::GetCapturedStderr();
  return err.substr(0, err.find('\n'));
}

// A refused file name says what is wrong with it, not a rule it keeps.
TEST(Options, AnExportNameIsRefusedForWhatIsWrongWithIt) {
  struct Case {
    const char* name;
    const char* message;  // empty: accepted
  };
  const Case cases[] = {
      {".png", "cannot export to .png: the file name has nothing before .png"},
      {"shots/.GIF", "cannot export to shots/.GIF: the file name has nothing before .gif"},
      {"picture.jpg", "cannot export to picture.jpg: the file name must end in .png, .gif, .svg, .webp or .mp4"},
      {"picture", "cannot export to picture: the file name must end in .png, .gif, .svg, .webp or .mp4"},
      {"shots/.svg", "cannot export to shots/.svg: the file name has nothing before .svg"},
      {"a.png", ""},
      {"shots/x.GIF", ""},
      {"slide.SVG", ""},
      {"talk/.mp4", "cannot export to talk/.mp4: the file name has nothing before .mp4"},
      // Windows has no MP4 encoder: refused there before the run starts.
      {"turn.MP4", kMp4Unavailable ? "cannot export to turn.MP4: MP4 is not available on Windows "
                                     "(PNG, GIF, WebP and SVG are)"
                                   : ""},
  };
  for (const Case& c : cases) {
    int status = 0;
    std::string message = Refusal({"--export", c.name}, status);
    if (*c.message == '\0') {
      EXPECT_EQ(message, "") << c.name;
      EXPECT_EQ(status, 0) << c.name;
    } else {
      EXPECT_EQ(message, std::string("ellipse-envelope: ") + c.message);
      EXPECT_EQ(status, kUsageStatus) << c.name;
    }
  }
}

// A run writes one file: a second --export is refused, not let win.
TEST(Options, ASecondExportIsRefused) {
  // Covers both spellings, other options in between, and the same name repeated, which is refused
  // too.
  const std::vector<std::string> twice[] = {
      {"--export", "a.png", "--export", "b.gif"},
      {"--export=a.png", "--headless", "--export=a.png"},
      {"--export", "a.svg", "--frames", "5", "--export", "shots/b.webp"},
  };
  for (const auto& arguments : twice) {
    int status = 0;
    std::string message = Refusal(arguments, status);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(message.rfind("ellipse-envelope: --export is given twice (", 0), 0u) << message;
    EXPECT_NE(message.find("a run writes one file"), std::string::npos) << message;
    EXPECT_EQ(status, kUsageStatus);
  }
  // A single --export beside another option passes, so the refusals above come from the
  // repetition.
  int status = 0;
  EXPECT_EQ(Refusal({"--export", "a.png", "--headless"}, status), "");
  EXPECT_EQ(status, 0);
}

struct Parsed {
  Options options;
  bool exitNow = false;
  int status = 0;
  std::string err;
};

Parsed Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "ellipse-envelope");
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  Parsed parsed;
  testing::internal::CaptureStderr();
  parsed.options = ParseOptions(static_cast<int>(argv.size()), argv.data());
  parsed.exitNow = parsed.options.endStatus >= 0;
  parsed.status = std::max(parsed.options.endStatus, 0);
  parsed.err = testing::internal::GetCapturedStderr();
  return parsed;
}

// F2 is taken within the limits the message states, |X| <= 320/230 and
// |Y| <= 240/230, the same for either sign, each coordinate read as a typed
// number is; anything else is refused with the limits named.
TEST(Options, AFocusIsTakenWithinTheStatedLimitsOnBothSides) {
  struct Case {
    const char* value;
    bool taken;
    Extended x, y;
  } cases[] = {
      {"0.5", true, 0.5L, 0.0L},
      {"0.5,0.3", true, 0.5L, 0.3L},
      {"+.5,-0", true, 0.5L, 0.0L},
      {"5e-1,1E-1", true, 0.5L, 0.1L},
      {"-1.39,1.04", true, -1.39L, 1.04L},
      {"1.3913,-1.0434", true, 1.3913L, -1.0434L},
      {"-1.3913,1.0434", true, -1.3913L, 1.0434L},
      // 320/230 = 1.3913043478261 and 240/230 = 1.0434782608696: a few
      // stored steps inside and outside, on both sides.
      {"1.39130434782", true, 1.39130434782L, 0.0L},
      {"-1.39130434782", true, -1.39130434782L, 0.0L},
      {"0,1.04347826086", true, 0.0L, 1.04347826086L},
      {"0,-1.04347826086", true, 0.0L, -1.04347826086L},
      {"1.39130434783", false, 0.0L, 0.0L},
      {"-1.39130434783", false, 0.0L, 0.0L},
      {"0,1.04347826087", false, 0.0L, 0.0L},
      {"0,-1.04347826087", false, 0.0L, 0.0L},
      {"1.3914", false, 0.0L, 0.0L},
      {"-1.3914", false, 0.0L, 0.0L},
      {"-1.395", false, 0.0L, 0.0L},  // its pixel, 0, is on the screen
      {"0,1.046", false, 0.0L, 0.0L},  // its pixel row, 0, too
      {"0,1.0435", false, 0.0L, 0.0L},
      {"0,-1.0435", false, 0.0L, 0.0L},
      {"2e38", false, 0.0L, 0.0L},
      {"1e4999", false, 0.0L, 0.0L},
      {"abc", false, 0.0L, 0.0L},
      {"0.5,", false, 0.0L, 0.0L},
      {",0.3", false, 0.0L, 0.0L},
      {"0.5,0.3,0.1", false, 0.0L, 0.0L},
      {"0.5 0.3", false, 0.0L, 0.0L},
      {"", false, 0.0L, 0.0L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Parsed parsed = Parse({"--focus", c.value});
    if (c.taken) {
      EXPECT_FALSE(parsed.exitNow);
      EXPECT_TRUE(parsed.options.focusGiven);
      EXPECT_EQ(parsed.options.focusX, c.x);
      EXPECT_EQ(parsed.options.focusY, c.y);
    } else {
      EXPECT_TRUE(parsed.exitNow);
      EXPECT_EQ(parsed.status, kUsageStatus);
      EXPECT_EQ(parsed.err.substr(0, parsed.err.find('\n')),
                "ellipse-envelope: --focus needs X or X,Y (two numbers) with F2 on the screen: "
                "|X| <= 320/230 (1.391), |Y| <= 240/230 (1.043)");
    }
  }
  Parsed twice = Parse({"--focus", "0.5", "--focus=0.3,0.1"});
  EXPECT_EQ(twice.status, kUsageStatus);
  EXPECT_EQ(twice.err.substr(0, twice.err.find('\n')), "ellipse-envelope: --focus is given once");
  EXPECT_EQ(Parse({"--focus"}).status, kUsageStatus);
}

// --paper is a switch, with any other option; a value is refused.
TEST(Options, PaperIsASwitch) {
  EXPECT_FALSE(Parse({"--headless"}).options.paper);
  for (std::vector<std::string> words : {std::vector<std::string>{"--paper"}, {"--headless", "--paper", "--trace"},
                                         {"--explore", "--paper", "--export", "a.svg"}}) {
    Parsed parsed = Parse(words);
    EXPECT_TRUE(parsed.options.paper && !parsed.exitNow && parsed.err.empty()) << words[0] << parsed.err;
  }
  Parsed valued = Parse({"--paper=1"});
  EXPECT_EQ(valued.status, kUsageStatus);
  EXPECT_EQ(valued.err.substr(0, valued.err.find('\n')), "ellipse-envelope: unknown option --paper=1");
}

// --director takes circle or line, in either form, the last one given
// counting; anything else is refused with the usage.
TEST(Options, TheDirectorIsTheCircleOrTheLine) {
  EXPECT_FALSE(Parse({}).options.directorLine);
  EXPECT_TRUE(Parse({"--director", "line"}).options.directorLine);
  EXPECT_TRUE(Parse({"--director=line"}).options.directorLine);
  EXPECT_FALSE(Parse({"--director=line", "--director", "circle"}).options.directorLine);
  for (const char* bad : {"", "LINE", "lines", "circle,line", "0"}) {
    SCOPED_TRACE(bad);
    Parsed parsed = Parse({"--director", bad});
    EXPECT_TRUE(parsed.exitNow);
    EXPECT_EQ(parsed.status, kUsageStatus);
    EXPECT_EQ(parsed.err.substr(0, parsed.err.find('\n')), "ellipse-envelope: --director needs circle or line");
    EXPECT_NE(parsed.err.find("usage: ellipse-envelope"), std::string::npos);
  }
  EXPECT_EQ(Parse({"--director"}).status, kUsageStatus);
}

}  // namespace
