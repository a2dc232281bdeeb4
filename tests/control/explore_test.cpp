// Exploring, with the in-memory driver's scripted keys and drags: the
// focus moved, the picture restarted for it, the pause and the step, the
// pace, the trace, and the keys that end the animation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control/control.h"
#include "display/console.h"
#include "display/surface/raster.h"
#include "geometry/geometry.h"
#include "support/test_support.h"

namespace {

constexpr int kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kDown = 80, kF1 = 59, kF2 = 60;
constexpr int kEsc = 27;

class Explore : public testing::Test {
 protected:
  void SetUp() override { UseExplore(true); }
  void TearDown() override {
    if (modes.help) ToggleHelp();
    UseExplore(false);
    UseTrace(false);
    UseDirectorLine(false);
  }
};


TEST_F(Explore, ArrowsAndDragsMoveTheFocusOnTheScreen) {
  struct Case {
    const char* what;
    Extended startX, startY;
    int scan;  // an arrow, or 0 for a drag to (x, y)
    bool shifted;
    int x, y;
    Extended expectedX, expectedY;
    const char* status;
  } cases[] = {
      {"Right", 0.5L, 0.0L, kRight, false, 0, 0, 0.51L, 0.0L, "F2 = (0.51, 0.00) ellipse"},
      {"Left", 0.5L, 0.0L, kLeft, false, 0, 0, 0.49L, 0.0L, "F2 = (0.49, 0.00) ellipse"},
      {"Shift+Right", 0.5L, 0.0L, kRight, true, 0, 0, 0.6L, 0.0L, "F2 = (0.60, 0.00) ellipse"},
      {"Up", 0.5L, 0.0L, kUp, false, 0, 0, 0.5L, 0.01L, "F2 = (0.50, 0.01) ellipse"},
      {"Shift+Down", 0.5L, 0.3L, kDown, true, 0, 0, 0.5L, 0.2L, "F2 = (0.50, 0.20) ellipse"},
      {"Right out of the circle", 0.99L, 0.0L, kRight, false, 0, 0, 1.0L, 0.0L,
       "F2 = (1.00, 0.00) no curve (F2 on the circle)"},
      {"Shift+Right past the screen", 1.35L, 0.0L, kRight, true, 0, 0, 1.35L, 0.0L,
       "F2 = (1.35, 0.00) hyperbola"},
      {"Shift+Up past the screen", 0.0L, 1.0L, kUp, true, 0, 0, 0.0L, 1.0L,
       "F2 = (0.00, 1.00) no curve (F2 on the circle)"},
      {"Left back to 0", 0.01L, 0.0L, kLeft, false, 0, 0, 0.0L, 0.0L, "F2 = (0.00, 0.00) circle"},
      {"a drag", 0.5L, 0.0L, 0, false, 400, 300, 80.0L / 230.0L, -60.0L / 230.0L,
       "F2 = (0.348, -0.261) ellipse"},
      {"a drag far out", 0.5L, 0.0L, 0, false, 5, 10, -315.0L / 230.0L, 1.0L,
       "F2 = (-1.370, 1.00) hyperbola"},
      {"a drag onto the circle", 0.5L, 0.0L, 0, false, 458, 56, 138.0L / 230.0L, 184.0L / 230.0L,
       "F2 = (0.60, 0.80) no curve (F2 on the circle)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDriver& driver = OpenScene(c.startX, c.startY);
    if (c.scan)
      ScriptScanKey(3, c.scan, c.shifted);
    else
      ScriptDrag(3, c.x, c.y);
    ScriptKey(5, 'x');
    Animate();
    // Steps of the stored 0.01 and 0.1, rounded at each store: near the
    // decimal, and back at exactly 0 after a step there and back.
    EXPECT_NEAR(state.f2x, StoredReal(c.expectedX), c.expectedX == 0 ? 0 : 1e-11);
    EXPECT_NEAR(state.f2y, StoredReal(c.expectedY), c.expectedY == 0 ? 0 : 1e-11);
    EXPECT_EQ(driver.Status(), c.status);
    EXPECT_EQ(state.angle.Bits(), StoredReal(0.05L).Bits()) << "the angle went on";
    int16_t sx, sy;
    MapToScreen(state.f2x, state.f2y, sx, sy);
    EXPECT_EQ(state.f2sx, sx) << "F2 on screen follows";
    EXPECT_EQ(state.f2sy, sy);
  }
}

// A new c restarts the picture at once: the next frame shows the static
// scene of the new c with one construction (no ellipse yet), the one
// after it the ellipse about the new centre.
TEST_F(Explore, ANewFocusRestartsThePicture) {
  std::vector<std::unique_ptr<Raster>> frames;
  OpenScene(0.5L);
  SetDelayLength(1);
  AddSurfaceRecorder(std::make_unique<FrameGrabber>(frames));
  ScriptScanKey(3, kLeft, true);  // c = 0.4: F2 at 412
  ScriptKey(6, 'x');
  Animate();
  EXPECT_NEAR(state.f2x, 0.4L, 1e-12);
  ASSERT_EQ(frames.size(), 6u);
  const Raster& before = *frames[2];
  const Raster& restarted = *frames[3];
  const Raster& after = *frames[4];
  EXPECT_GT(CountColour(before, kYellow), 400) << "the old ellipse";
  EXPECT_EQ(before.pixels[240][435], kYellow) << "the old F2";
  EXPECT_EQ(CountColour(restarted, kYellow), 1) << "only the new F2: the old ellipse is gone";
  EXPECT_EQ(restarted.pixels[240][412], kYellow);
  EXPECT_EQ(CountColour(restarted, kGreen), 0);
  EXPECT_EQ(restarted.pixels[240][90], kWhite) << "the director circle";
  // The new ellipse about (320 + 412) / 2 = 366, the old one about 377.
  EXPECT_EQ(state.centreX, 366);
  EXPECT_EQ(after.pixels[240][366 - 115], kYellow);
  EXPECT_EQ(after.pixels[240][377 - 115], kBlack) << "the old ellipse is not drawn again";
}

// Paused, the frame is held until a key comes; "." lets one frame through.
TEST_F(Explore, SpacePausesAndDotStepsOneFrame) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> keys;
    Extended angle;  // after the animation
  } cases[] = {
      {"paused until the key", {{3, ' '}, {100, 'x'}}, 0.04L},
      {"two steps", {{3, ' '}, {50, '.'}, {60, '.'}, {100, 'x'}}, 0.06L},
      // Held in frame 4 while the time runs to 50; frames 5 to 14 run to 60.
      {"resumed", {{3, ' '}, {50, ' '}, {60, 'x'}}, 0.14L},
      {"dot while running does nothing", {{3, '.'}, {10, 'x'}}, 0.10L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseExplore(true);  // not paused
    OpenScene(0.5L);
    for (auto [after, key] : c.keys) ScriptKey(after, key);
    Animate();
    EXPECT_NEAR(state.angle, c.angle, 1e-9);
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 'x') << "the key that ended it stays waiting";
  }
}

TEST_F(Explore, PlusAndMinusHalveAndDoubleTheFramePause) {
  struct Case {
    double startMs;
    std::string keys;
    double expectedMs;
  } cases[] = {
      {10, "+", 5}, {10, "++", 2}, {10, "++++", 0}, {0, "+", 0},
      {10, "-", 20}, {0, "-", 1}, {10, "---------", 5000}, {10, "----------", 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + " from " + std::to_string(c.startMs));
    OpenScene(0.5L);
    SetDelayLength(c.startMs);
    for (char key : c.keys) ScriptKey(1, key);
    ScriptKey(1, kEsc);
    Animate();
    EXPECT_DOUBLE_EQ(DelayMilliseconds(5000), c.expectedMs);
  }
  SetDelayLength(0);
}

TEST_F(Explore, TTurnsTheTraceOnAndOff) {
  OpenScene(0.5L);
  ScriptKey(1, 't');
  ScriptKey(30, 'x');
  Animate();
  EXPECT_TRUE(modes.tracing);
  EXPECT_GT(CountColour(CurrentRaster(), kDarkGray), 1000);

  OpenScene(0.5L);
  ScriptKey(30, 'T');
  ScriptKey(31, 'x');
  Animate();
  EXPECT_FALSE(modes.tracing);
  EXPECT_EQ(CountColour(CurrentRaster(), kDarkGray), 0) << "the picture starts again without it";
}

// Home puts F2 back where the run began, after arrows and drags.
TEST_F(Explore, HomePutsTheFocusBack) {
  MemoryDriver& driver = OpenScene(0.5L, 0.3L);
  ScriptScanKey(2, kRight, true);
  ScriptDrag(3, 100, 100);
  ScriptScanKey(4, kHome);
  ScriptKey(6, 'x');
  Animate();
  EXPECT_EQ(state.f2x.Bits(), StoredReal(0.5L).Bits());
  EXPECT_EQ(state.f2y.Bits(), StoredReal(0.3L).Bits());
  EXPECT_EQ(driver.Status(), "F2 = (0.50, 0.30) ellipse");
}

// While paused "," steps one frame back, and a drag at the director circle
// puts P under the pointer (on the angles' grid); away from the circle a
// drag still moves F2.
TEST_F(Explore, PausedCommaStepsBackAndADragAtTheCircleMovesP) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> keys;
    int dragX, dragY;  // a drag at frame 50, or none
    Extended angle;    // after the animation
    bool focusMoved;
  } cases[] = {
      // Held at 0.03; back to 0.02, then 0.01; 'x' then steps on to 0.02.
      {"two steps back", {{3, ' '}, {50, ','}, {60, ','}, {100, 'x'}}, -1, -1, 0.02L, false},
      // Held at 0.01; back to 0, -0.01 and -0.02, then on to -0.01.
      {"back past 0", {{1, ' '}, {50, ','}, {60, ','}, {70, ','}, {100, 'x'}}, -1, -1, -0.01L, false},
      {"comma while running does nothing", {{3, ','}, {10, 'x'}}, -1, -1, 0.10L, false},
      // The top of the circle: pi / 2, 157 steps; 'x' steps on to 1.58.
      {"P dragged to the top", {{3, ' '}, {100, 'x'}}, 320, 11, 1.58L, false},
      {"P dragged to the left", {{3, ' '}, {100, 'x'}}, 91, 241, 3.16L, false},
      {"a drag inside moves F2", {{3, ' '}, {100, 'x'}}, 400, 200, 0.04L, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseExplore(true);
    OpenScene(0.5L);
    for (auto [after, key] : c.keys) {
      if (c.dragX >= 0 && after == 100) ScriptDrag(50, c.dragX, c.dragY);
      ScriptKey(after, key);
    }
    Animate();
    EXPECT_NEAR(state.angle, c.angle, 1e-9);
    EXPECT_EQ(state.f2x.Bits() != StoredReal(0.5L).Bits(), c.focusMoved);
  }
}

// A drag that starts at the circle moves P until it is let go, wherever
// the pointer goes meanwhile; the next drag, started inside, moves F2.
TEST_F(Explore, ADragKeepsMovingWhatItStartedOn) {
  OpenScene(0.5L);
  ScriptKey(3, ' ');
  ScriptDrag(50, 550, 240, true);  // at the circle: P at angle 0
  ScriptDrag(51, 400, 200, true);  // inside, still P: 46 steps
  ScriptDrag(52, 320, 11, false);  // the top, let go: 157 steps
  ScriptKey(60, 'x');
  Animate();
  EXPECT_NEAR(state.angle, 1.58L, 1e-9);
  EXPECT_EQ(state.f2x.Bits(), StoredReal(0.5L).Bits()) << "F2 stayed";

  UseExplore(true);
  OpenScene(0.5L);
  ScriptKey(3, ' ');
  ScriptDrag(50, 550, 240, false);  // P, let go at once
  ScriptDrag(51, 400, 200, false);  // a new drag inside: F2
  ScriptKey(60, 'x');
  Animate();
  EXPECT_NEAR(state.f2x, 80.0L / 230.0L, 1e-11);
  EXPECT_NEAR(state.angle, 0.01L, 1e-9) << "P went to 0, then one step on";
}

// C clears the trace but keeps it on, and the figures and the angle go on;
// Q shows the proof's marks from the next frame on, and shows or hides
// them at once on a held frame, the picture left whole.
TEST_F(Explore, CClearsTheTraceAndQTogglesTheProof) {
  std::vector<std::unique_ptr<Raster>> frames;
  UseTrace(true);
  OpenScene(0.5L, 0.3L);
  AddSurfaceRecorder(std::make_unique<FrameGrabber>(frames));
  ScriptKey(30, 'c');
  ScriptKey(32, 'x');
  Animate();
  ClearSurfaceRecorders();
  ASSERT_EQ(frames.size(), 32u);
  EXPECT_TRUE(modes.tracing);
  EXPECT_GT(CountColour(*frames[29], kDarkGray), 1000);
  EXPECT_LT(CountColour(*frames[31], kDarkGray), 700) << "one chord since";
  EXPECT_GT(CountColour(*frames[30], kYellow), 300) << "the conic stays";
  EXPECT_NEAR(state.angle, 0.32L, 1e-9);
  UseTrace(false);

  frames.clear();
  UseExplore(true);
  OpenScene(1.2L, 0.3L);
  AddSurfaceRecorder(std::make_unique<FrameGrabber>(frames));
  ScriptKey(2, 'q');   // running: from frame 3 on
  ScriptKey(4, ' ');   // held at frame 5
  ScriptKey(20, 'Q');  // hidden at once
  ScriptKey(30, '.');  // frame 6: none
  ScriptKey(40, 'q');  // shown at once
  ScriptKey(50, '.');  // frame 7: with them
  ScriptKey(60, 'x');
  Animate();
  ClearSurfaceRecorders();
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(CountColour(*frames[1], kLightGreen), 0);
  EXPECT_GT(CountColour(*frames[2], kLightGreen), 20);
  EXPECT_GT(CountColour(*frames[4], kLightGreen), 20);
  EXPECT_EQ(CountColour(*frames[5], kLightGreen) + CountColour(*frames[5], kLightRed), 0)
      << "hidden while held: nothing of it left";
  EXPECT_GT(CountColour(*frames[6], kLightGreen), 20);
  // The frames after a toggle have the lines and marks of a frame drawn
  // without toggles (the director circle aside, where the figures cross).
  for (int frame : {5, 6}) {
    modes.proof = frame == 6;
    OpenScene(1.2L, 0.3L);
    ClearDevice();
    DrawFrame(StoredReal(0.01L * frame));
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        uint8_t want = CurrentRaster().pixels[y][x];
        if (want != kBlack) wrong += frames[frame]->pixels[y][x] != want;
      }
    EXPECT_EQ(wrong, 0) << "frame " << frame;
  }
  modes.proof = false;
}

// F2 moved while a frame is held: the held frame is drawn again for the
// new F2, and that is what its wipe takes away, so the frame after the
// step shows its own construction and no line of the held one.
TEST_F(Explore, AFocusMovedWhilePausedLeavesNoLineBehind) {
  std::vector<std::unique_ptr<Raster>> frames;
  OpenScene(0.5L);
  AddSurfaceRecorder(std::make_unique<FrameGrabber>(frames));
  ScriptKey(3, ' ');              // held at frame 4, angle 0.03
  ScriptScanKey(20, kUp, true);  // F2 = (0.5, 0.1)
  ScriptKey(30, '.');             // frame 5, angle 0.04
  ScriptKey(40, 'x');
  Animate();
  ClearSurfaceRecorders();
  ASSERT_EQ(frames.size(), 5u);
  OpenScene(0.5L, 0.1L);
  ClearDevice();
  DrawFrame(StoredReal(0.04L));
  int stray = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (frames[4]->pixels[y][x] == kWhite && CurrentRaster().pixels[y][x] != kWhite &&
          std::fabs(std::hypot(x - 320, y - 240) - 230) > 1.5)
        ++stray;
  EXPECT_EQ(stray, 0) << "white left of the held frame";
}

// H and F1 toggle the help line over the picture: the explorer's keys
// while it runs, the final picture's once it is up; nothing of it is in the
// picture.
TEST_F(Explore, HAndF1ToggleTheHelpLine) {
  std::vector<std::string> shown;  // the help at each frame
  struct HelpGrabber : SurfaceRecorder {
    HelpGrabber(MemoryDriver& d, std::vector<std::string>& s) : driver(d), seen(s) {}
    void OnDelay(const Raster&, const FrameChanges&, double) override { seen.push_back(driver.Help()); }
    bool OnFinal(const Raster&, const FrameChanges&, std::string&) override { return true; }
    MemoryDriver& driver;
    std::vector<std::string>& seen;
  };
  MemoryDriver& driver = OpenScene(0.5L);
  AddSurfaceRecorder(std::make_unique<HelpGrabber>(driver, shown));
  ScriptKey(1, 'h');
  ScriptKey(2, 'H');
  ScriptScanKey(3, kF1);
  ScriptKey(5, 'x');
  Animate();
  ClearSurfaceRecorders();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], "");
  EXPECT_NE(shown[1].find("Q: proof"), std::string::npos) << shown[1];
  EXPECT_EQ(shown[2], "");
  EXPECT_NE(shown[3].find("Drag: F2"), std::string::npos);
  EXPECT_EQ(driver.Help(), "S: save the picture   I: F2 and its curve   Esc: end   F1: hide this help")
      << "the final picture's keys";
  EXPECT_NEAR(state.angle, 0.05L, 1e-9) << "none of them ended the animation";
}

// Keys other than the explorer's end the animation as in the
// demonstration, and wait, both bytes of a key without a character.
TEST_F(Explore, OtherKeysEndTheAnimationAndStayWaiting) {
  OpenScene(0.5L);
  ScriptScanKey(4, kF2);
  Animate();
  EXPECT_NEAR(state.angle, 0.04L, 1e-9);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), kF2);
  EXPECT_GT(CountColour(CurrentRaster(), kLightMagenta), 300) << "the final picture";
}

// The save key while exploring writes the picture on the screen at that
// moment, the frame shown with its chords, proof and names (not the
// picture as the frame's wipe left it), says where over the picture, and
// leaves the animation running or held as it was.
Raster savedPicture;
int saves = 0;
bool KeepPicture(const Raster& raster, const std::string& stem, NameFor nameFor, std::string& saved,
                 std::string&) {
  savedPicture = raster;
  saved = nameFor(stem, ++saves);
  return true;
}

TEST_F(Explore, SSavesThePictureShownAndTheAnimationGoesOn) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> keys;
    size_t frameShown;  // the frame on the screen when S is taken
    Extended angle;     // after the animation
  } cases[] = {
      {"running", {{1, 'q'}, {5, 's'}, {12, 'x'}}, 4, 0.12L},
      {"paused", {{1, 'q'}, {4, ' '}, {20, 's'}, {30, ' '}, {40, 'x'}}, 4, 0.15L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseExplore(true);
    saves = 0;
    std::vector<std::unique_ptr<Raster>> frames;
    MemoryDriver& driver = OpenScene(0.5L, 0.2L);
    driver.KeepShownPictures();
    AddSurfaceRecorder(std::make_unique<FrameGrabber>(frames));
    UsePictureSaver(KeepPicture);
    for (auto [after, key] : c.keys) ScriptKey(after, key);
    Animate();
    ClearSurfaceRecorders();
    UsePictureSaver(nullptr);
    ASSERT_EQ(saves, 1);
    ASSERT_GT(frames.size(), c.frameShown);
    const Raster& shown = *frames[c.frameShown];
    EXPECT_EQ(CountDifferences(savedPicture, shown), 0) << "the frame shown, whole";
    EXPECT_GT(CountColour(savedPicture, kLightRed), 20) << "the proof's lines";
    EXPECT_GT(CountColour(savedPicture, kLightCyan), 10) << "the names of F1 and F2";
    EXPECT_NEAR(state.angle, c.angle, 1e-9) << "S ended nothing";
    ASSERT_EQ(driver.Notices().size(), 1u);
    EXPECT_EQ(driver.Notices()[0].rfind("saved ellipse-envelope-", 0), 0u) << driver.Notices()[0];
  }
}

// The names of F1, F2, P and Q, for F2 anywhere (near the edges and the
// corners, at F1, beside it, on the circle, outside it) and P all round:
// each on the screen, clear of the others and of every point.
TEST_F(Explore, TheNamesStayOnTheScreenAndClearOfEachOther) {
  struct Focus {
    Extended x, y;
  } foci[] = {{0.5L, 0.0L},   {0.0L, 0.0L},    {0.02L, 0.01L},  {1.0L, 0.0L},   {0.6L, 0.8L},
              {1.38L, 1.03L}, {-1.39L, -1.04L}, {1.38L, -1.04L}, {-1.39L, 1.03L}, {0.0L, 1.04L},
              {1.2L, 0.3L},   {-0.3L, -0.95L}, {0.0L, -1.0L}};
  for (const Focus& f : foci) {
    OpenScene(f.x, f.y);
    for (int step = 0; step < 629; step += 7) {
      const StoredReal angle = Extended(step) * StoredReal(0.01L);
      PlaceConstruction(angle);
      const ProofMarks proof = PlaceProof();
      const LabelMarks labels = PlaceLabels(proof);
      SCOPED_TRACE(testing::Message() << "F2 = (" << static_cast<double>(f.x) << ", "
                                      << static_cast<double>(f.y) << "), angle " << step);
      ASSERT_GE(labels.count, 3);
      int16_t px, py;
      MapToScreen(state.cosT, state.sinT, px, py);
      std::vector<std::pair<int, int>> dots = {{state.f1sx, state.f1sy}, {state.f2sx, state.f2sy}, {px, py}};
      if (proof.q.onScreen) dots.push_back({proof.q.x, proof.q.y});
      EXPECT_EQ(labels.count, static_cast<int>(dots.size()));
      for (int i = 0; i < labels.count; ++i) {
        const Label& a = labels.at[i];
        const int w = 8 * static_cast<int>(std::string(a.text).size());
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + w <= 640 && a.y + 8 <= 480) << a.text;
        for (int j = i + 1; j < labels.count; ++j) {
          const Label& b = labels.at[j];
          const int wb = 8 * static_cast<int>(std::string(b.text).size());
          EXPECT_TRUE(a.x + w <= b.x || b.x + wb <= a.x || a.y + 8 <= b.y || b.y + 8 <= a.y)
              << a.text << " and " << b.text;
        }
        for (auto [x, y] : dots)
          EXPECT_FALSE(x >= a.x - 1 && x <= a.x + w && y >= a.y - 1 && y <= a.y + 8)
              << a.text << " over the point at " << x << "," << y;
      }
    }
  }
}

// The names are in the explore picture, drawn with each frame in their
// colours at the places worked out for it (Q's with the proof), and wiped
// with it.
TEST_F(Explore, TheNamesAreInTheFramesPicture) {
  for (bool proof : {false, true}) {
    SCOPED_TRACE(proof ? "with the proof" : "without");
    OpenScene(0.5L, 0.2L);
    modes.proof = proof;
    const FrameDrawing frame = DrawFrame(StoredReal(1.0L));
    ASSERT_EQ(frame.labels.count, proof ? 4 : 3);
    for (int i = 0; i < frame.labels.count; ++i) {
      const Label& label = frame.labels.at[i];
      auto alone = std::make_unique<Raster>();
      std::memset(alone->pixels, 0, sizeof alone->pixels);
      PlotText(*alone, label.x, label.y, label.text, 1);
      int set = 0, shown = 0;
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
          if (alone->pixels[y][x]) {
            ++set;
            shown += CurrentRaster().pixels[y][x] == label.colour;
          }
      EXPECT_GT(set, 0) << label.text;
      EXPECT_EQ(shown, set) << label.text << ": every pixel of the name, in its colour";
    }
    modes.proof = false;
  }
  OpenScene(0.5L);
  ScriptKey(8, 'x');
  Animate();
  EXPECT_EQ(CountColour(CurrentRaster(), kLightCyan), 0) << "wiped: the final picture has its own labels";
}

// I asks for the caption over the picture, and I again takes it away; it
// says what the title says, F2 and its curve, after a move too.
TEST_F(Explore, ITogglesTheCaptionThatSaysWhatTheTitleSays) {
  std::vector<std::pair<bool, std::string>> seen;  // asked, and the caption, at each frame
  struct CaptionGrabber : SurfaceRecorder {
    CaptionGrabber(MemoryDriver& d, std::vector<std::pair<bool, std::string>>& s) : driver(d), seen(s) {}
    void OnDelay(const Raster&, const FrameChanges&, double) override {
      seen.push_back({driver.LastOverlay().captionAsked, driver.LastOverlay().caption});
    }
    bool OnFinal(const Raster&, const FrameChanges&, std::string&) override { return true; }
    MemoryDriver& driver;
    std::vector<std::pair<bool, std::string>>& seen;
  };
  MemoryDriver& driver = OpenScene(0.5L);
  AddSurfaceRecorder(std::make_unique<CaptionGrabber>(driver, seen));
  ScriptKey(1, 'i');
  ScriptScanKey(2, kUp);
  ScriptKey(3, 'I');
  ScriptKey(5, 'x');
  Animate();
  ClearSurfaceRecorders();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_FALSE(seen[0].first);
  EXPECT_TRUE(seen[1].first);
  EXPECT_EQ(seen[1].second, "F2 = (0.50, 0.00) ellipse");
  EXPECT_EQ(seen[2].second, "F2 = (0.50, 0.01) ellipse") << "after the move";
  EXPECT_EQ(seen[2].second, driver.Status());
  EXPECT_FALSE(seen[3].first);
  EXPECT_NEAR(state.angle, 0.05L, 1e-9) << "I ended nothing";
}

// L switches between the director circle and the director line at once,
// the picture restarted for it (the line at the circle's lowest tangent,
// no circle, no F1) and the title naming the curve; the arrows and a drag
// move F2 onto the line, where there is no curve; paused, a drag that
// starts at the line moves P under the pointer.
TEST_F(Explore, LSwitchesTheDirectorAndADragAtTheLineMovesP) {
  struct Case {
    const char* what;
    bool startLine;
    Extended startX, startY;
    std::vector<int> keys;  // after frame 3, one a frame
    int scan;               // then a key without a character, or 0
    int dragX, dragY;       // then a drag to there, or -1
    bool line;
    const char* status;
  } cases[] = {
      {"L", false, 0.3L, 0.2L, {'l'}, 0, -1, -1, true, "F2 = (0.30, 0.20) parabola"},
      {"L twice", false, 0.3L, 0.2L, {'L', 'l'}, 0, -1, -1, false, "F2 = (0.30, 0.20) ellipse"},
      {"L from the line", true, 1.2L, 0.3L, {'l'}, 0, -1, -1, false, "F2 = (1.20, 0.30) hyperbola"},
      {"Down onto the line", true, 0.5L, -0.99L, {}, kDown, -1, -1, true,
       "F2 = (0.50, -1.00) no curve (F2 on the line)"},
      {"a drag onto the line", true, 0.5L, 0.0L, {}, 0, 400, 470, true,
       "F2 = (0.348, -1.00) no curve (F2 on the line)"},
      {"a drag below the line", true, 0.5L, 0.0L, {}, 0, 400, 475, true, "F2 = (0.348, -1.022) parabola"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::unique_ptr<Raster>> frames;
    UseExplore(true);
    UseDirectorLine(c.startLine);
    MemoryDriver& driver = OpenScene(c.startX, c.startY);
    AddSurfaceRecorder(std::make_unique<FrameGrabber>(frames));
    int after = 3;
    for (int key : c.keys) ScriptKey(after++, key);
    if (c.scan) ScriptScanKey(after++, c.scan);
    if (c.dragX >= 0) ScriptDrag(after++, c.dragX, c.dragY);
    ScriptKey(after + 3, 'x');
    Animate();
    ClearSurfaceRecorders();
    EXPECT_EQ(DirectorLine(), c.line);
    EXPECT_EQ(driver.Status(), c.status);
    const Raster& last = *frames.back();
    int lineWhite = 0;
    for (int x = 0; x < kScreenWidth; ++x) lineWhite += last.pixels[kDirectorLineRow][x] == kWhite;
    // The circle's rightmost and topmost pixels, and F1.
    const bool circleShown = last.pixels[240][550] == kWhite && last.pixels[10][320] == kWhite;
    if (c.line) {
      EXPECT_GT(lineWhite, 600);
      EXPECT_FALSE(circleShown);
      EXPECT_NE(last.pixels[240][320], kRed) << "no F1";
    } else {
      EXPECT_LT(lineWhite, 40);
      EXPECT_TRUE(circleShown);
    }
    if (FocusConic() == ConicKind::kParabola) {
      static Raster curve;
      FillRaster(curve, 0);
      PlotParabola(curve, 320 + state.f2x.Value() * 230, 240 - state.f2y.Value() * 230, kDirectorLineRow, 1);
      int missing = 0, shown = 0;
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
          if (curve.pixels[y][x]) {
            ++shown;
            missing += last.pixels[y][x] != kYellow && last.pixels[y][x] != kWhite && y != kDirectorLineRow;
          }
      EXPECT_GT(shown, 10);
      EXPECT_LT(missing, 10) << "the parabola, but where the frame's lines cross it";
    }
  }
}

TEST_F(Explore, PausedADragAtTheLineMovesPUnderThePointer) {
  UseDirectorLine(true);
  OpenScene(0.3L, 0.2L);
  ScriptKey(3, ' ');
  ScriptDrag(50, 480, 466, true);   // at the line
  ScriptDrag(51, 160, 200, false);  // up in the picture, still P, let go
  ScriptKey(60, 'x');
  Animate();
  EXPECT_EQ(state.f2x.Bits(), StoredReal(0.3L).Bits()) << "F2 stayed";
  // P under the pointer's pixel, on the grid of steps: a turn is the line's
  // 640 pixels; then one step on.
  const double steps = std::round(160.5 / 640 * 2 * M_PI / 0.01);
  EXPECT_NEAR(state.angle, (steps + 1) * 0.01L, 1e-9);
  PlaceConstruction(state.angle - StoredReal(0.01L));
  EXPECT_NEAR(320 + state.cosT.Value() * 230, 160.5, 1.1);
}

}  // namespace
