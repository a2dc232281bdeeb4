// Exploring: the animation played with by the command table's keys and the
// pointer (paused, a drag from the director moves P). A new F2 restarts the
// picture at once while the angle goes on; any other key ends the animation
// as in the demonstration.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "common/process.h"
#include "control/control.h"
#include "display/console.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

namespace {

constexpr Extended kStep = 0.01L;  // stored, as the angle's step is
constexpr Extended kShiftedStep = 0.1L;
constexpr double kLongestPauseMs = 5000;
// Longest wait for input while paused before the loop looks again.
constexpr double kHeldWaitMs = 50;
// A drag this near the director circle or line (in pixels) moves P while paused.
constexpr double kAtCircle = 12;

bool stepAsked = false;  // "." while paused: one frame, then held again
bool stopAsked = false;  // a key other than the explorer's is waiting
std::optional<StoredReal> askedAngle;  // "," or P dragged: the next frame's angle
StoredReal shownAngle;                 // the angle of the frame held
FrameDrawing* heldFrame = nullptr;  // while HoldFrame waits: what the frame shows

enum class Dragging { kNothing, kFocus, kP };
Dragging dragging = Dragging::kNothing;
std::optional<std::pair<StoredReal, StoredReal>> start;  // F2 (x, y) as the run began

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

// In ConicKind's order; with the director line, F2 on it names the line.
constexpr const char* kConicNames[] = {"ellipse", "circle", "hyperbola",
                                       "no curve (F2 on the circle)", "parabola"};
const char* ConicName() {
  const ConicKind conic = FocusConic();
  if (conic == ConicKind::kNone && DirectorLine()) return "no curve (F2 on the line)";
  return kConicNames[static_cast<int>(conic)];
}

// The picture for a new F2, or without its trace; a held frame drawn again
// whole, since that is what its wipe takes away.
void Restart() {
  const StoredReal angle = state.angle;
  DrawStaticScene();
  state.angle = angle;
  if (!heldFrame) return;
  RedrawFigures();
  *heldFrame = DrawFrame(angle);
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

// P where the pointer is seen from F1 (on the line: under it), on the angles' grid of steps.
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
}

bool AtDirectorCircle(int x, int y) {
  if (DirectorLine()) return std::abs(y - kDirectorLineRow) <= kAtCircle;
  const double r = std::hypot(x - state.f1sx, y - state.f1sy);
  return std::fabs(r - 230) <= kAtCircle;
}

// The explorer's commands; each returns whether it took its key.
StoredReal StepOf(const Event& key) { return key.shifted ? kShiftedStep : kStep; }
bool Left(const Event& key) { MoveFocus(state.f2x - StepOf(key), state.f2y); return true; }
bool Right(const Event& key) { MoveFocus(state.f2x + StepOf(key), state.f2y); return true; }
bool Up(const Event& key) { MoveFocus(state.f2x, state.f2y + StepOf(key)); return true; }
bool Down(const Event& key) { MoveFocus(state.f2x, state.f2y - StepOf(key)); return true; }
bool Home(const Event&) { MoveFocus(start->first, start->second); return true; }
bool Help(const Event&) { ToggleHelp(); return true; }
bool Pause(const Event&) { modes.paused = !modes.paused; return true; }
bool FrameOn(const Event&) { stepAsked = modes.paused; return true; }
bool FrameBack(const Event&) {
  if (modes.paused) askedAngle = shownAngle - state.angleStep;
  return true;
}
// '+' halves a frame's pause, '-' doubles it, in whole milliseconds.
bool Faster(const Event&) {
  SetDelayLength(std::floor(DelayMilliseconds(kFramePause) / 2));
  return true;
}
bool Slower(const Event&) {
  const double ms = DelayMilliseconds(kFramePause);
  SetDelayLength(ms < 1 ? 1 : std::min(2 * ms, kLongestPauseMs));
  return true;
}
bool Trace(const Event&) {
  UseTrace(!modes.tracing);
  if (!modes.tracing) Restart();  // the picture without the grey lines
  return true;
}
// The trace starts again empty, as on any new screen; the figures stay, the angle goes on.
bool Clear(const Event&) {
  if (!modes.tracing) return true;
  Restart();
  if (!heldFrame) RedrawFigures();
  return true;
}
// The held frame changed in place, so that the trace stays.
bool Proof(const Event&) {
  modes.proof = !modes.proof;
  if (!heldFrame) return true;  // the next frame shows it, or not
  FrameDrawing& frame = *heldFrame;
  if (FigureLayerHeld()) {
    if (frame.proof.shown) RestoreProof(frame.proof);
    RestoreLabels(frame.labels);
  } else {
    if (frame.proof.shown) DrawProof(frame.proof, true);
    DrawLabels(frame.labels, true);
    RedrawFigures();
  }
  frame = DrawFrame(state.angle);  // its lines too, where the wipe crossed them
  return true;
}
bool Caption(const Event&) { ToggleCaption(); return true; }
bool Director(const Event&) {
  UseDirectorLine(!DirectorLine());
  Restart();
  return true;
}

// Where a command is given.
enum Parts : uint8_t { kDemo = 1, kExplorer = 2, kFinalPicture = 4, kExplorerFinal = 8 };
constexpr uint8_t kEverywhere = kDemo | kExplorer | kFinalPicture | kExplorerFinal;

// A key's byte (a letter in either case) or, for a key without one, its
// scan code; the command it gives; where.
struct Command {
  uint8_t character, scan;
  bool (*run)(const Event& key);
  uint8_t parts;
};
constexpr Command kCommands[] = {
    {0, ScanOf("F1"), Help, kEverywhere},        // the help over the picture
    {0, ScanOf("Left"), Left, kExplorer},        // F2's x by -0.01 (with Shift, 0.1)
    {0, ScanOf("Right"), Right, kExplorer},      // ... by +0.01
    {0, ScanOf("Up"), Up, kExplorer},            // F2's y by +0.01
    {0, ScanOf("Down"), Down, kExplorer},        // ... by -0.01
    {0, ScanOf("Home"), Home, kExplorer},        // F2 back where it started
    {' ', 0, Pause, kExplorer},                  // pause and resume
    {'.', 0, FrameOn, kExplorer},                // paused: one frame on
    {',', 0, FrameBack, kExplorer},              // paused: one frame back
    {'+', 0, Faster, kExplorer},                 // halve a frame's pause
    {'-', 0, Slower, kExplorer},                 // double it, up to 5000 ms
    {'t', 0, Trace, kExplorer},                  // the trace on and off
    {'c', 0, Clear, kExplorer},                  // the trace cleared
    {'q', 0, Proof, kExplorer},                  // the proof on and off
    {'h', 0, Help, kExplorer},                   // the help, as F1
    {'i', 0, Caption, kExplorer | kExplorerFinal},  // F2 and its curve over the picture
    {'l', 0, Director, kExplorer},               // the director circle or line
    {'s', 0, SavePicture, kExplorer | kFinalPicture | kExplorerFinal},  // the picture shown saved
};

// A drag moves what it started on, until it is let go: P when it started
// at the director circle while paused, F2 otherwise.
void Drag(const Event& at) {
  if (at.kind == Event::Kind::kRelease) {
    dragging = Dragging::kNothing;
    return;
  }
  if (at.kind == Event::Kind::kPress || dragging == Dragging::kNothing)
    dragging = modes.paused && AtDirectorCircle(at.x, at.y) ? Dragging::kP : Dragging::kFocus;
  if (dragging == Dragging::kP)
    MoveP(at.x, at.y);
  else
    MoveFocus(FromScreen(at.x - kOriginX), FromScreen(kOriginY - at.y));
}

// The waiting input run by `part`'s commands (exploring, drags too); true when
// a key none takes stays waiting or a break came: either ends the animation.
bool TakeInput(Part part) {
  for (;;) {
    if (BreakPending()) return true;
    const Event* event = part == Part::kExplore ? WaitingEvent(0) : WaitingKey(0);
    if (!event) return false;
    const Event taken = *event;
    if (taken.kind == Event::Kind::kKey && !RunCommand(taken, part)) return true;
    PopEvent();
    if (taken.kind != Event::Kind::kKey) Drag(taken);
  }
}

void ActOnInput() {
  if (!stopAsked) stopAsked = TakeInput(Part::kExplore);
}

}  // namespace

bool RunCommand(const Event& key, Part part) {
  uint8_t where = 1 << static_cast<int>(part);  // Parts' first bits are in Part's order
  if (where == kFinalPicture && modes.exploring) where = kExplorerFinal;
  for (const Command& command : kCommands) {
    if (!(command.parts & where)) continue;
    const bool same = key.character != 0 ? std::tolower(key.character) == command.character
                                         : command.character == 0 && key.scan == command.scan;
    if (same) return command.run(key);
  }
  return false;
}

void UseExplore(bool on) {
  modes.exploring = on;
  modes.paused = stepAsked = stopAsked = false;
  askedAngle.reset();
  dragging = Dragging::kNothing;
  start.reset();
  modes.proof = false;
  if (modes.captionAsked) ToggleCaption();
  ShowCaption("");
}


void ShowFocusStatus() {
  if (!modes.exploring) return;
  if (!start) start = std::pair(state.f2x, state.f2y);
  const std::string status = "F2 = (" + FocusText(state.f2x) + ", " + FocusText(state.f2y) + ") " +
                             ConicName();
  SurfaceShowStatus(status);
  ShowCaption(status);
}

void HoldFrame(FrameDrawing& frame) {
  if (!modes.exploring) return;
  heldFrame = &frame;
  shownAngle = state.angle;
  while (modes.paused && !stepAsked && !stopAsked && !askedAngle) {
    WaitingEvent(kHeldWaitMs);
    ActOnInput();
  }
  heldFrame = nullptr;
  stepAsked = false;
}

bool AnimationStops() {
  if (!modes.exploring) return TakeInput(Part::kDemonstration);
  ActOnInput();
  if (askedAngle) state.angle = *askedAngle;
  askedAngle.reset();
  return std::exchange(stopAsked, false);
}
