#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first line ParseOptions writes on standard error for the arguments,
// and the status it sets.
std::string Refusal(std::vector<std::string> arguments, int& status) {
  std::vector<std::string> words = {"ellipse-envelope"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  bool exitNow = false;
  status = 0;
  testing::internal::CaptureStderr();
  ParseOptions(static_cast<int>(argv.size()), argv.data(), exitNow, status);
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
      {"turn.MP4", ""},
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
  const std::vector<std::string> twice[] = {
      {"--export", "a.png", "--export", "b.gif"},
      {"--export=a.png", "--headless", "--export=a.png"},
      {"--export", "a.svg", "--frames", "5", "--export", "shots/b.webp"},
  };
  for (const auto& arguments : twice) {
    int status = 0;
    std::string message = Refusal(arguments, status);
    EXPECT_EQ(message.rfind("ellipse-envelope: --export is given twice (", 0), 0u) << message;
    EXPECT_NE(message.find("a run writes one file"), std::string::npos) << message;
    EXPECT_EQ(status, kUsageStatus);
  }
  int status = 0;
  EXPECT_EQ(Refusal({"--export", "a.png", "--headless"}, status), "");
  EXPECT_EQ(status, 0);
}

}  // namespace
