// Exploring: the demonstration's animation, played with while it runs.
//   Left / Right   the focus abscissa c by -/+0.01 (with Shift, 0.1)
//   a drag         c follows the pointer's abscissa
//   Space          pause and resume; while paused, "." steps one frame
//   + / -          halve / double a frame's pause (0 to 5000 ms)
//   T              the trace on and off
// c is rounded to the stored real and kept within -0.999 ... +0.999. A new
// c restarts the picture at once (blue screen, director circle, both foci;
// the ellipse and the auxiliary circle come with the next frame) and the
// angle goes on from where it was. Any other key ends the animation as in
// the demonstration and stays waiting for the final wait. c is shown
// beside the picture (the window's title), never on it, so the picture
// stays the demonstration's.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/process.h"
#include "control/control.h"
#include "display/console.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

namespace {

constexpr char kLeftScan = 75;
constexpr char kRightScan = 77;
constexpr Extended kStep = 0.01L;  // stored, as the angle's step is
constexpr Extended kShiftedStep = 0.1L;
constexpr Extended kBound = 0.999L;
constexpr int kFramePause = 5000;          // the units of a frame's pause
constexpr double kLongestPauseMs = 5000;
// Longest wait for input while paused before the loop looks again.
constexpr double kHeldWaitMs = 50;

bool exploring = false;
bool paused = false;
bool stepAsked = false;  // "." while paused: one frame, then held again
bool stopAsked = false;  // a key other than the explorer's is waiting

// 0.60 for c on the hundredths' grid, else three places (a drag).
std::string FocusText(Extended c) {
  double value = static_cast<double>(c);
  if (std::fabs(value) < 5e-4) value = 0;  // no "-0.00" after steps that came back to 0
  double hundredths = value * 100;
  bool onGrid = std::fabs(hundredths - std::round(hundredths)) < 1e-6;
  char text[32];
  std::snprintf(text, sizeof text, onGrid ? "%.2f" : "%.3f", value);
  return text;
}

// The picture for a new c, or without its trace. A held frame is shown
// again whole for it (figures and the construction at the held angle).
void Restart(bool held) {
  ProgramState& s = state;
  StoredReal angle = s.angle;
  SetColor(kWhite);  // the director circle's, as when the surface opened
  DrawStaticScene();
  s.angle = angle;
  if (!held) return;
  RedrawFigures();
  DrawConstruction(s.angle, kWhite);
}

void MoveFocus(Extended c, bool held) {
  const StoredReal bound = kBound;
  StoredReal moved = c;
  if (Extended(moved) > Extended(bound)) moved = bound;
  if (Extended(moved) < -Extended(bound)) moved = -Extended(bound);
  if (Extended(moved) == Extended(state.f2x)) return;  // at a bound, or the same pixel
  state.f2x = moved;
  Restart(held);
}

// '+' halves a frame's pause, '-' doubles it, in whole milliseconds.
void ChangePace(bool faster) {
  double ms = DelayMilliseconds(kFramePause);
  if (faster)
    ms = std::floor(ms / 2);
  else
    ms = ms < 1 ? 1 : std::min(2 * ms, kLongestPauseMs);
  SetDelayLength(ms);
}

void ToggleTrace(bool held) {
  UseTrace(!Tracing());
  if (!Tracing()) Restart(held);  // the picture without the grey lines
}

void TakeScanKey(bool held) {
  char scan = ReadKey();
  StoredReal step = SurfaceKeyShifted() ? kShiftedStep : kStep;
  if (scan == kLeftScan) {
    MoveFocus(state.f2x - step, held);
  } else if (scan == kRightScan) {
    MoveFocus(state.f2x + step, held);
  } else {
    SurfaceUnreadKeys(std::string{'\0', scan});
    stopAsked = true;
  }
}

// Acts on what came since the last look; `held`: the frame is held.
void TakeInput(bool held) {
  int x = 0, y = 0;
  if (SurfacePointerDragged(x, y)) MoveFocus(Extended(x - kOriginX) / kPixelsPerUnit, held);
  while (!stopAsked && KeyPressed()) {
    if (BreakPending()) {  // the final picture first, as in the demonstration
      stopAsked = true;
      break;
    }
    char key = ReadKey();
    switch (key) {
      case 0:
        TakeScanKey(held);
        break;
      case ' ':
        paused = !paused;
        break;
      case '.':
        stepAsked = paused;
        break;
      case '+':
      case '-':
        ChangePace(key == '+');
        break;
      case 't':
      case 'T':
        ToggleTrace(held);
        break;
      case 's':
      case 'S':
        if (!SavePicture()) {
          SurfaceUnreadKeys(std::string(1, key));
          stopAsked = true;
        }
        break;
      default:
        SurfaceUnreadKeys(std::string(1, key));
        stopAsked = true;
    }
  }
}

}  // namespace

void UseExplore(bool on) {
  exploring = on;
  paused = stepAsked = stopAsked = false;
}

void ShowFocusStatus() {
  if (exploring) SurfaceShowStatus("c = " + FocusText(state.f2x));
}

void HoldFrame() {
  if (!exploring) return;
  while (paused && !stepAsked && !stopAsked) {
    SurfaceWaitInput(kHeldWaitMs);
    TakeInput(true);
  }
  stepAsked = false;
}

bool AnimationStops() {
  if (!exploring) return KeyPressed();
  TakeInput(false);
  bool stop = stopAsked;
  stopAsked = false;
  return stop;
}
