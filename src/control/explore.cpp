// Exploring: the demonstration's animation, played with while it runs.
//   a drag         F2 follows the pointer, anywhere on the screen; while
//                  paused, a drag that starts at the director circle moves
//                  P instead (P where the pointer is seen from F1)
//   Left / Right   F2's x by -/+0.01, Up / Down its y (with Shift, 0.1)
//   Home           F2 back where it started
//   Space          pause and resume; while paused, "." steps one frame
//                  on and "," one frame back
//   + / -          halve / double a frame's pause (0 to 5000 ms)
//   T              the trace on and off; C clears it
//   Q              the proof on and off
//   I              the caption (F2 and its curve) over the picture
//   L              the director circle or the director line
//   S              the picture shown saved
//   H, F1          the help line
// F2 is rounded to the stored real and stays on the screen. A new F2
// restarts the picture at once (blue screen, director circle, both foci;
// the curve and the auxiliary circle come with the next frame) and the
// angle goes on from where it was. Any other key ends the animation as in
// the demonstration and stays waiting for the final wait. F2 and its curve
// are shown beside the picture (the window's title) and over it (the
// caption), never in it; the points' names are in it (labels.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/process.h"
#include "control/control.h"
#include "display/console.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

namespace {

constexpr char kHomeScan = 71;
constexpr char kUpScan = 72;
constexpr char kLeftScan = 75;
constexpr char kRightScan = 77;
constexpr char kDownScan = 80;
constexpr Extended kStep = 0.01L;  // stored, as the angle's step is
constexpr Extended kShiftedStep = 0.1L;
constexpr int kFramePause = 5000;          // the units of a frame's pause
constexpr double kLongestPauseMs = 5000;
// Longest wait for input while paused before the loop looks again.
constexpr double kHeldWaitMs = 50;
// A drag this near the director circle or line (in pixels) moves P while paused.
constexpr double kAtCircle = 12;

bool exploring = false;
bool paused = false;
bool stepAsked = false;   // "." while paused: one frame, then held again
bool stopAsked = false;   // a key other than the explorer's is waiting
bool angleAsked = false;  // "," or P dragged: the next frame's angle is `askedAngle`
StoredReal askedAngle;
StoredReal shownAngle;    // the angle of the frame held
FrameDrawing* heldFrame = nullptr;  // while held: what the frame shows

enum class Dragging { kNothing, kFocus, kP };
Dragging dragging = Dragging::kNothing;
bool startKnown = false;
StoredReal startX, startY;  // F2 as the run began

bool Held() { return heldFrame != nullptr; }  // while HoldFrame waits

// 0.60 for a value on the hundredths' grid, else three places (a drag).
std::string FocusText(Extended c) {
  double value = static_cast<double>(c);
  if (std::fabs(value) < 5e-4) value = 0;  // no "-0.00" after steps that came back to 0
  double hundredths = value * 100;
  bool onGrid = std::fabs(hundredths - std::round(hundredths)) < 1e-6;
  char text[32];
  std::snprintf(text, sizeof text, onGrid ? "%.2f" : "%.3f", value);
  return text;
}

const char* ConicName() {
  switch (FocusConic()) {
    case ConicKind::kEllipse:
      return "ellipse";
    case ConicKind::kCircle:
      return "circle";
    case ConicKind::kHyperbola:
      return "hyperbola";
    case ConicKind::kParabola:
      return "parabola";
    case ConicKind::kNone:
      break;
  }
  return DirectorLine() ? "no curve (F2 on the line)" : "no curve (F2 on the circle)";
}

// The picture for a new F2, or without its trace. A held frame is shown
// again whole for it (figures, the construction at the held angle and the
// proof), and that is what its wipe takes away.
void Restart() {
  ProgramState& s = state;
  StoredReal angle = s.angle;
  SetColor(kWhite);  // the director circle's, as when the surface opened
  DrawStaticScene();
  s.angle = angle;
  if (!Held()) return;
  RedrawFigures();
  *heldFrame = DrawFrame(s.angle);
}

// F2 on any pixel of the screen; off it, F2 stays.
void MoveFocus(Extended x, Extended y) {
  StoredReal movedX = x, movedY = y;
  int16_t sx = 0, sy = 0;
  MapToScreen(movedX, movedY, sx, sy);
  if (sx < 0 || sx >= kScreenWidth || sy < 0 || sy >= kScreenHeight) return;
  if (movedX.Bits() == state.f2x.Bits() && movedY.Bits() == state.f2y.Bits()) return;
  state.f2x = movedX;
  state.f2y = movedY;
  Restart();
}

// P where the pointer is seen from F1 (on the line: under the pointer), on
// the angles' grid of steps.
void MoveP(int x, int y) {
  const ProgramState& s = state;
  double turn = 0;
  if (DirectorLine()) {
    turn = static_cast<double>(DirectorLineAngle(Extended(x + 0.5 - kOriginX) / kPixelsPerUnit));
  } else {
    turn = std::atan2(static_cast<double>(s.f1sy - y), static_cast<double>(x - s.f1sx));
    if (turn < 0) turn += 2 * M_PI;
  }
  const double steps = std::round(turn / s.angleStep.Value());
  askedAngle = Extended(steps) * s.angleStep;
  angleAsked = true;
}

bool AtDirectorCircle(int x, int y) {
  if (DirectorLine()) return std::abs(y - kDirectorLineRow) <= kAtCircle;
  const double r = std::hypot(x - state.f1sx, y - state.f1sy);
  return std::fabs(r - 230) <= kAtCircle;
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

void ToggleTrace() {
  UseTrace(!Tracing());
  if (!Tracing()) Restart();  // the picture without the grey lines
}

// The trace starts again empty; the figures stay, the angle goes on.
void ClearTrace() {
  if (!Tracing()) return;
  ClearUnderlay();
  Restart();
  if (!Held()) RedrawFigures();
}

// The held frame loses or gains its proof (and Q's name) in place, the
// trace kept.
void ToggleProof() {
  UseProof(!ProofShown());
  if (!Held()) return;  // the next frame shows it, or not
  FrameDrawing& frame = *heldFrame;
  if (FigureLayerHeld()) {
    if (frame.proof.shown) RestoreProof(frame.proof);
    RestoreLabels(frame.labels);
  } else {
    if (frame.proof.shown) DrawProof(frame.proof, true);
    DrawLabels(frame.labels, true);
    RedrawFigures();
  }
  frame.proof = ProofMarks();
  PlaceConstruction(state.angle);
  if (ProofShown()) frame.proof = PlaceProof();
  DrawConstructionLines(frame.ends, kWhite);  // where the wipe crossed it
  if (frame.proof.shown) DrawProof(frame.proof, false);
  frame.labels = PlaceLabels(frame.proof);
  DrawLabels(frame.labels, false);
}

void TakeScanKey() {
  char scan = ReadKey();
  const ProgramState& s = state;
  StoredReal step = SurfaceKeyShifted() ? kShiftedStep : kStep;
  switch (scan) {
    case kLeftScan:
      MoveFocus(s.f2x - step, s.f2y);
      break;
    case kRightScan:
      MoveFocus(s.f2x + step, s.f2y);
      break;
    case kUpScan:
      MoveFocus(s.f2x, s.f2y + step);
      break;
    case kDownScan:
      MoveFocus(s.f2x, s.f2y - step);
      break;
    case kHomeScan:
      MoveFocus(startX, startY);
      break;
    case kF1Scan:
      ToggleHelp();
      break;
    default:
      SurfaceUnreadKeys(std::string{'\0', scan});
      stopAsked = true;
  }
}

// A drag moves what it started on, until it is let go: P when it started
// at the director circle while paused, F2 otherwise.
void TakePointer() {
  int x = 0, y = 0;
  while (SurfacePointerDragged(x, y)) {
    if (dragging == Dragging::kNothing)
      dragging = paused && AtDirectorCircle(x, y) ? Dragging::kP : Dragging::kFocus;
    if (dragging == Dragging::kP)
      MoveP(x, y);
    else
      MoveFocus(FromScreen(x - kOriginX), FromScreen(kOriginY - y));
  }
  if (!SurfacePointerHeld()) dragging = Dragging::kNothing;
}

// Acts on what came since the last look.
void TakeInput() {
  TakePointer();
  while (!stopAsked && KeyPressed()) {
    if (BreakPending()) {  // the final picture first, as in the demonstration
      stopAsked = true;
      break;
    }
    char key = ReadKey();
    switch (key) {
      case 0:
        TakeScanKey();
        break;
      case ' ':
        paused = !paused;
        break;
      case '.':
        stepAsked = paused;
        break;
      case ',':
        if (!paused) break;
        askedAngle = shownAngle - state.angleStep;
        angleAsked = true;
        break;
      case '+':
      case '-':
        ChangePace(key == '+');
        break;
      case 't':
      case 'T':
        ToggleTrace();
        break;
      case 's':
      case 'S':
        if (!SavePicture()) {
          SurfaceUnreadKeys(std::string(1, key));
          stopAsked = true;
        }
        break;
      case 'c':
      case 'C':
        ClearTrace();
        break;
      case 'q':
      case 'Q':
        ToggleProof();
        break;
      case 'h':
      case 'H':
        ToggleHelp();
        break;
      case 'i':
      case 'I':
        ToggleCaption();
        break;
      case 'l':
      case 'L':
        UseDirectorLine(!DirectorLine());
        Restart();
        break;
      default:
        SurfaceUnreadKeys(std::string(1, key));
        stopAsked = true;
    }
  }
}

// The demonstration's keys while it animates: F1 toggles the help line;
// any other key ends the animation and stays waiting.
bool DemonstrationStops() {
  while (KeyPressed()) {
    if (BreakPending()) return true;
    char key = ReadKey();
    if (key != 0) {
      SurfaceUnreadKeys(std::string(1, key));
      return true;
    }
    char scan = ReadKey();
    if (scan != kF1Scan) {
      SurfaceUnreadKeys(std::string{'\0', scan});
      return true;
    }
    ToggleHelp();
  }
  return false;
}

}  // namespace

void UseExplore(bool on) {
  exploring = on;
  paused = stepAsked = stopAsked = angleAsked = false;
  dragging = Dragging::kNothing;
  startKnown = false;
  UseProof(false);
  if (CaptionAsked()) ToggleCaption();
  ShowCaption("");
}

bool Exploring() { return exploring; }

void ShowFocusStatus() {
  if (!exploring) return;
  if (!startKnown) {
    startX = state.f2x;
    startY = state.f2y;
    startKnown = true;
  }
  const std::string status =
      "F2 = (" + FocusText(state.f2x) + ", " + FocusText(state.f2y) + ") " + ConicName();
  SurfaceShowStatus(status);
  ShowCaption(status);
}

void HoldFrame(FrameDrawing& frame) {
  if (!exploring) return;
  heldFrame = &frame;
  shownAngle = state.angle;
  while (paused && !stepAsked && !stopAsked && !angleAsked) {
    SurfaceWaitInput(kHeldWaitMs);
    TakeInput();
  }
  heldFrame = nullptr;
  stepAsked = false;
}

bool AnimationStops() {
  if (!exploring) return DemonstrationStops();
  TakeInput();
  if (angleAsked) {
    state.angle = askedAngle;
    angleAsked = false;
  }
  bool stop = stopAsked;
  stopAsked = false;
  return stop;
}
