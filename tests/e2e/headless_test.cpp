/*
 * Runs the built program as a child process, feeds it command-line arguments and standard input,
 * and checks the exit status, both output streams and any exported file. The fixture supplies a
 * temporary directory, and the tests mostly build a path in it, run the program, then decode or
 * probe what was written there. Between them the tests set apart the stages at which a run can
 * stop: a refused command line, an unreadable entry, a focus outside the permitted range, graphics
 * that cannot start, and an export that cannot be written.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "geometry/geometry.h"
#include "support/child.h"
#include "support/files.h"
#include "support/test_support.h"

namespace {

// The newline at the end counts: tests compare this text with the whole of standard output and
// also use its length to cut the prompt off.
const std::string kPrompt = "Enter the abscissa of the focus (from -0.999 to +0.999)\n";
// Group 1 captures the three-digit code. The address digits vary freely, but must be upper-case
// hexadecimal.
const std::regex kRuntimeError(R"(Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.\n)");

// GoogleTest builds a new fixture for each test, so the name x.png in two tests is not the same
// file. Within one test, loop passes share the directory.
class Headless : public testing::Test {
 protected:
  std::string Path(const std::string& name) { return dir_.Path(name); }
  TempDir dir_;
};

TEST_F(Headless, StoppedEntriesReportTheRunTimeError) {
  // 106 is for text that is not a usable number, 205 for a number too large to store. 1e4999
  // exceeds even an extended-precision real and counts as 106. 2e38 and -1.8e38 give 205, while
  // 1e38 still fits and reaches the geometry check in the next test.
  struct Case {
    const char* input;
    int status;
  } cases[] = {{"abc\n", 106}, {"0,5\n", 106}, {"0.5x\n", 106}, {"-\n", 106},
               {"1e4999\n", 106}, {"2e38\n", 205}, {"-1.8e38\n", 205}};
  for (const auto& c : cases) {
    ChildResult result = RunEllipse({"--headless", "--export", Path("x.png")}, c.input);
    EXPECT_EQ(result.status, c.status) << c.input;
    std::smatch match;
    // substr throws when its start lies past the end, so the start is capped; short output then
    // fails the checks below instead. The tail needs a name because the match keeps iterators into
    // it.
    std::string tail = result.out.substr(std::min(kPrompt.size(), result.out.size()));
    EXPECT_EQ(result.out.substr(0, kPrompt.size()), kPrompt) << c.input;
    ASSERT_TRUE(std::regex_match(tail, match, kRuntimeError)) << c.input << ": " << result.out;
    EXPECT_EQ(std::stoi(match[1]), c.status);
    EXPECT_EQ(access(Path("x.png").c_str(), F_OK), -1) << "no picture for " << c.input;
  }
}

TEST_F(Headless, EntriesThatBreakTheGeometryAreRefused) {
  // Both ends are excluded: exactly 1 and -1 are refused like the values beyond them.
  for (const char* input : {"1\n", "-1\n", "1.5\n", "1e38\n", "-7\n"}) {
    ChildResult result = RunEllipse({"--headless", "--export", Path("x.png")}, input);
    EXPECT_EQ(result.status, 2) << input;
    EXPECT_EQ(result.out, kPrompt);
    EXPECT_EQ(result.err,
              "ellipse-envelope: the focus must lie strictly between -1 and +1 (inside the "
              "director circle)\n");
    EXPECT_EQ(access(Path("x.png").c_str(), F_OK), -1);
  }
  // Just inside the circle works.
  EXPECT_EQ(RunEllipse({"--headless", "--frames", "3"}, "0.9999\n").status, 0);
  // Both accepted values lie beyond the 0.999 that the prompt names: the limit enforced is the
  // circle itself, not the advertised range.
  EXPECT_EQ(RunEllipse({"--headless", "--frames", "3"}, "-0.9995\n").status, 0);
}

// A focus given on the axis inside the circle is the typed entry's run,
// byte for byte, without the prompt and without reading standard input.
TEST_F(Headless, AGivenFocusOnTheAxisDrawsWhatTheTypedOneDraws) {
  struct Case {
    const char* entry;
    const char* frames;
  } cases[] = {{"0.5", "628"}, {"-0.7", "157"}, {"0.93", "5"}};
  for (const Case& c : cases) {
    for (const char* ext : {".png", ".gif"}) {
      SCOPED_TRACE(std::string(c.entry) + ext);
      const std::string typed = Path(std::string("typed") + ext), given = Path(std::string("given") + ext);
      ChildResult typedRun = RunEllipse({"--headless", "--frames", c.frames, "--export", typed},
                                        std::string(c.entry) + "\n");
      // Standard input is empty here. A run that tried to read its entry would end with status 3,
      // so status 0 shows that it did not.
      ChildResult givenRun =
          RunEllipse({"--headless", "--frames", c.frames, "--focus", c.entry, "--export", given}, "");
      ASSERT_EQ(typedRun.status, 0) << typedRun.err;
      ASSERT_EQ(givenRun.status, 0) << givenRun.err;
      EXPECT_EQ(givenRun.out, "") << "no prompt";
      const std::string bytes = ReadWholeFile(typed);
      // Keeps two empty or stunted files from passing as equal.
      EXPECT_GT(bytes.size(), 1000u);
      EXPECT_TRUE(ReadWholeFile(given) == bytes) << "not the same bytes";
    }
  }
}

// Off the axis and outside the circle every export is written; a focus off
// the screen is refused before anything is drawn.
TEST_F(Headless, AGivenFocusAnywhereOnTheScreenIsExported) {
  // With the circle's radius as 1, these lie outside it (1.44 + 0.09 = 1.53), exactly on it (0.36
  // + 0.64 = 1), inside but off the axis, and at its centre.
  for (const char* focus : {"1.2,0.3", "0.6,0.8", "0.3,-0.5", "0,0"}) {
    for (const char* ext : {".png", ".gif", ".svg", ".webp"}) {
      SCOPED_TRACE(std::string(focus) + ext);
      const std::string path = Path(std::string("f") + ext);
      ChildResult run =
          RunEllipse({"--focus", focus, "--headless", "--frames", "300", "--trace", "--export", path}, "");
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_GT(ReadWholeFile(path).size(), 1000u);
    }
  }
  // One unit is 230 pixels and the centre is column 320, so 1.5 would fall at 320 + 345 = 665,
  // past the last column, 639.
  ChildResult off = RunEllipse({"--focus", "1.5,0", "--headless", "--export", Path("off.png")}, "");
  EXPECT_EQ(off.status, 2);
  EXPECT_EQ(off.out, "");
  EXPECT_NE(off.err.find("320/230"), std::string::npos) << off.err;
  EXPECT_EQ(access(Path("off.png").c_str(), F_OK), -1);
}

TEST_F(Headless, EndOfInputBeforeANumberEndsClearly) {
  // Blanks and line ends are skipped while looking for a number, so the second input counts as
  // empty too, not as a malformed entry.
  for (const char* input : {"", "  \n\n "}) {
    ChildResult result = RunEllipse({"--headless"}, input);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "ellipse-envelope: input ended before a number was read\n");
  }
}

TEST_F(Headless, WithoutADisplayTheFirstGraphicsCallStops) {
  ChildResult result = RunEllipse({}, "0.5\n");  // no --headless: a window is wanted
  EXPECT_EQ(result.status, 1);
  // The entry is read before graphics start, so the prompt comes first. The graphics error follows
  // on standard output, the reason on standard error.
  EXPECT_EQ(result.out, kPrompt + "BGI Error: Graphics not initialized (use InitGraph)\n");
  EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
}

struct Scene {
  const char* entry;
  // Expected column of the second focus, about 320 + 230 * entry: 0.5 gives 320 + 115 = 435. Exact
  // arithmetic would give 481 for 0.7, 159 for -0.7 and 527 for 0.9; the expected columns are one
  // pixel nearer the centre, so do not recompute them that way.
  int f2sx;
};

TEST_F(Headless, ExportsThePictureWithTheSceneInIt) {
  for (const Scene& scene : {Scene{"0.5", 435}, Scene{"-0.5", 205}, Scene{"0.7", 480},
                             Scene{"-0.7", 160}, Scene{"0.9", 526}}) {
    std::string png = Path(std::string("scene") + scene.entry + ".png");
    ChildResult result =
        RunEllipse({"--headless", "--frames", "1", "--export", png}, std::string(scene.entry) + "\n");
    ASSERT_EQ(result.status, 0) << scene.entry << result.err;
    EXPECT_EQ(result.out, kPrompt);
    PngImage image;
    ASSERT_TRUE(ReadPalettePng(png, image)) << png;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    // Index 0 shows the blue background; the rest is the standard palette.
    ASSERT_EQ(image.palette.size(), 16u);
    EXPECT_EQ(image.palette[0].r, 0x00);
    EXPECT_EQ(image.palette[0].b, 0xAA);
    EXPECT_EQ(image.palette[14].r, 0xFF);
    EXPECT_EQ(image.palette[14].b, 0x55);
    // The foci, one pixel each.
    EXPECT_EQ(image.At(320, 240), 4) << scene.entry;
    EXPECT_EQ(image.At(scene.f2sx, 240), 14) << scene.entry;
    // The director circle, radius 230 about (320, 240).
    for (auto [x, y] : {std::pair{550, 240}, {90, 240}, {320, 10}, {320, 470}})
      EXPECT_EQ(image.At(x, y), 15) << scene.entry << " at " << x << "," << y;
    // One pixel beyond the circle, at distance 231, the background must be untouched.
    EXPECT_EQ(image.At(320, 9), 0);
    EXPECT_EQ(image.At(551, 240), 0);
  }
}

TEST_F(Headless, AnExistingPictureIsReplacedWhole) {
  std::string png = Path("picture.png");
  ASSERT_EQ(RunEllipse({"--headless", "--frames", "1", "--export", png}, "0.5\n").status, 0);
  ASSERT_EQ(RunEllipse({"--headless", "--frames", "1", "--export", png}, "-0.5\n").status, 0);
  PngImage image;
  ASSERT_TRUE(ReadPalettePng(png, image));
  // 320 - 115 = 205; the first run would have put this focus at 435.
  EXPECT_EQ(image.At(205, 240), 14);  // the second run's F2
}

TEST_F(Headless, AnUnwritablePathIsAClearError) {
  std::string png = Path("missing-folder/picture.png");
  ChildResult result = RunEllipse({"--headless", "--frames", "1", "--export", png}, "0.5\n");
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.err.find("cannot write " + png), std::string::npos) << result.err;
}

TEST_F(Headless, CommandLine) {
  // The frame counts sit just outside the range at either end. Values are tried both as a separate
  // argument and after an equals sign, and "Line" shows that case matters.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* inError;  // expected in standard error
  } cases[] = {
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"--frames", "0"}, 2, "--frames needs a whole number from 1 to 1000000000"},
      {{"--frames", "1000000001"}, 2, "--frames needs a whole number from 1 to 1000000000"},
      {{"--frames"}, 2, "--frames needs"},
      {{"--frames=abc"}, 2, "--frames needs"},
      {{"--pause-ms", "-1"}, 2, "--pause-ms needs"},
      {{"--scale", "0"}, 2, "--scale needs"},
      {{"--export", "picture.bmp"}, 2, "cannot export to picture.bmp"},
      {{"--export"}, 2, "--export needs"},
      {{"--export", "a.png", "--export", "b.gif"}, 2, "--export is given twice (a.png and b.gif)"},
      {{"stray"}, 2, "unknown option stray"},
      {{"--director", "parabola"}, 2, "--director needs circle or line"},
      {{"--director=Line"}, 2, "--director needs circle or line"},
      {{"--director"}, 2, "--director needs circle or line"},
  };
  for (const auto& c : cases) {
    ChildResult result = RunEllipse(c.arguments, "0.5\n");
    EXPECT_EQ(result.status, c.status) << c.arguments[0];
    EXPECT_NE(result.err.find(c.inError), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("usage: ellipse-envelope"), std::string::npos);
    EXPECT_EQ(result.out, "") << "refused before the run starts";
  }
  ChildResult help = RunEllipse({"--help"}, "");
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(help.out.rfind("usage: ellipse-envelope", 0), 0u);
  ChildResult version = RunEllipse({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "ellipse-envelope 1.0.0\n");
}

TEST_F(Headless, TheRestOfTheLineIsNeverRead) {
  ChildResult result =
      RunEllipse({"--headless", "--frames", "1", "--export", Path("x.png")}, "   -0.3   xyz\n");
  EXPECT_EQ(result.status, 0) << result.out;
  PngImage image;
  ASSERT_TRUE(ReadPalettePng(Path("x.png"), image));
  int16_t f2sx = 0, f2sy = 0;
  // The expected pixel comes from the program's own mapping, so it follows the same rounding as
  // the drawing.
  MapToScreen(StoredReal(-0.3L), StoredReal(0.0L), f2sx, f2sy);
  EXPECT_EQ(image.At(f2sx, f2sy), 14);
  ChildResult lines = RunEllipse({"--headless", "--frames", "1"}, "\n\n0.2\n");
  EXPECT_EQ(lines.status, 0);
}

}  // namespace
