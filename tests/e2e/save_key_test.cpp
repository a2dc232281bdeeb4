// The window's save key: S in the final picture writes the picture shown
// to a PNG named by the time, in the folder the program was started in,
// and says where; a folder that cannot take it is said the same way and
// the run goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/files.h"
#include "support/test_support.h"
#include "support/x_session.h"

namespace {

constexpr uint32_t kMagenta = 0xFF55FF;

class SaveKey : public testing::Test {
 protected:
  void SetUp() override {
    x_ = std::make_unique<XSession>();
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start or cannot be reached (scripts/test.sh installs it)";
  }
  // Started in `folder`, then frozen in the final picture by `key`.
  void StartFrozen(const std::string& folder, const std::string& key = "x") {
    ChildSetup setup;
    setup.arguments = {"--scale", "1"};
    setup.inputBytes = "0.5\n";
    setup.environment = x_->ChildEnvironment();
    setup.workingDirectory = folder;
    program_ = std::make_unique<Child>(setup);
    w_ = x_->WaitForWindow("ellipse-envelope");
    ASSERT_NE(w_, 0u);
    ASSERT_EQ(x_->SendKeys(w_, key), "");
    ASSERT_GT(x_->GrabWhen(w_, [](const WindowImage& i) { return i.Count(kMagenta) > 0; })
                  .Count(kMagenta), 0);
  }
  bool TitleStartsWith(const std::string& start) {
    return WaitUntil([&] { return x_->Title(w_).rfind(start, 0) == 0; });
  }

  std::unique_ptr<XSession> x_;
  std::unique_ptr<Child> program_;
  unsigned long w_ = 0;
};

TEST_F(SaveKey, WritesThePictureShownAndSaysWhere) {
  TempDir folder;
  ASSERT_NO_FATAL_FAILURE(StartFrozen(folder.path()));
  const WindowImage shown = x_->Grab(w_);
  ASSERT_EQ(x_->SendKeys(w_, "s"), "");
  ASSERT_TRUE(TitleStartsWith("ellipse-envelope - saved ellipse-envelope-")) << x_->Title(w_);
  std::vector<std::string> files = ListDirectory(folder.path());
  ASSERT_EQ(files.size(), 1u) << "the picture alone, no temporary file left";
  const std::string& name = files[0];
  EXPECT_EQ(name.size(), std::string("ellipse-envelope-20261226-013500.png").size()) << name;
  EXPECT_EQ(name.rfind("ellipse-envelope-", 0), 0u) << name;
  EXPECT_EQ(x_->Title(w_), "ellipse-envelope - saved " + name);

  PngImage image;
  ASSERT_TRUE(ReadPalettePng(folder.Path(name), image));
  ASSERT_EQ(image.width, 640);
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const Rgb c = image.palette[image.At(x, y)];
      const uint32_t rgb = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
      differing += rgb != shown.At(x, y);
    }
  EXPECT_EQ(differing, 0) << "the file is the picture shown";

  ASSERT_EQ(x_->SendKeys(w_, "Escape"), "");
  EXPECT_EQ(program_->Wait(), 0);
  EXPECT_NE(program_->err().find("saved the picture to " + name), std::string::npos)
      << program_->err();
}

// The folder is gone by the time S is pressed (which stops root as well as
// anyone): the failure is said, and the run waits for Esc as before.
TEST_F(SaveKey, AFailureIsSaidAndTheRunGoesOn) {
  auto folder = std::make_unique<TempDir>();
  const std::string path = folder->path();
  ASSERT_NO_FATAL_FAILURE(StartFrozen(path));
  folder.reset();
  ASSERT_EQ(x_->SendKeys(w_, "S"), "");
  ASSERT_TRUE(TitleStartsWith("ellipse-envelope - not saved: cannot write ellipse-envelope-"))
      << x_->Title(w_);
  EXPECT_TRUE(program_->Running());
  ASSERT_EQ(x_->SendKeys(w_, "Escape"), "");
  EXPECT_EQ(program_->Wait(), 0);
  EXPECT_NE(program_->err().find("cannot write ellipse-envelope-"), std::string::npos)
      << program_->err();
}

// F1 lays the help line over the picture shown, at its foot, and takes it
// away again; the picture itself never holds it: a PNG saved with the line
// up has the picture's own pixels there.
TEST_F(SaveKey, TheHelpLineLiesOverThePictureNeverInIt) {
  constexpr uint32_t kDarkGrey = 0x555555, kBlue = 0x0000AA;
  TempDir folder;
  ASSERT_NO_FATAL_FAILURE(StartFrozen(folder.path()));
  ASSERT_EQ(x_->SendKeys(w_, "F1"), "");
  WindowImage shown = x_->GrabWhen(w_, [&](const WindowImage& i) { return i.At(1, 470) == kDarkGrey; });
  ASSERT_EQ(shown.At(1, 470), kDarkGrey) << "the help line's band";
  ASSERT_EQ(x_->SendKeys(w_, "s"), "");
  ASSERT_TRUE(TitleStartsWith("ellipse-envelope - saved ")) << x_->Title(w_);
  std::vector<std::string> files = ListDirectory(folder.path());
  ASSERT_EQ(files.size(), 1u);
  PngImage image;
  ASSERT_TRUE(ReadPalettePng(folder.Path(files[0]), image));
  EXPECT_EQ(image.At(1, 470), 0) << "the background, not the band";
  ASSERT_EQ(x_->SendKeys(w_, "F1"), "");
  WindowImage hidden = x_->GrabWhen(w_, [&](const WindowImage& i) { return i.At(1, 470) == kBlue; });
  EXPECT_EQ(hidden.At(1, 470), kBlue) << "the band gone";
  ASSERT_EQ(x_->SendKeys(w_, "Escape"), "");
  EXPECT_EQ(program_->Wait(), 0);
}

// The key that freezes the animation is not a save, even when it is S.
TEST_F(SaveKey, SThatFreezesTheAnimationSavesNothing) {
  TempDir folder;
  ASSERT_NO_FATAL_FAILURE(StartFrozen(folder.path(), "s"));
  ASSERT_EQ(x_->SendKeys(w_, "Escape"), "");
  EXPECT_EQ(program_->Wait(), 0);
  EXPECT_TRUE(ListDirectory(folder.path()).empty());
}

}  // namespace
