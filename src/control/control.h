// Run control: the program's life, the animation and its input.
#pragma once

#include <string>
#include <vector>

#include "display/graphics.h"
#include "display/keys.h"
#include "geometry/geometry.h"

// The whole run, prompt to Esc; returns 0, every other end is the process's.
int RunProgram();
// F2 given beforehand (--focus), on the screen: the prompt is skipped.
void UseFocus(Extended x, Extended y);

// The blue screen, the director circle, the foci and the animation's start.
void DrawStaticScene();

// Sweeps P round the circle until a key waits, then draws the final picture.
void Animate();
constexpr int kFramePause = 5000;  // in the delay's units

// Colour 0 wipes; the current colour stays `colour`.
void DrawConstruction(StoredReal t, int colour);

// Line draws a mark, RestoreLine wipes it from the figure layer.
using Stroke = void (*)(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The proof for the construction last placed: Q, its segments, and the sum
// or difference of QF1 and QF2 on the last text line (the line's QF2 = QP).
struct ProofMarks {
  bool shown = false;
  ContactPoint q;
  std::string text;
};
ProofMarks PlaceProof();
void DrawProof(const ProofMarks& proof, bool erase);
void RestoreProof(const ProofMarks& proof);
constexpr int16_t kProofTextLeft = 0, kProofTextTop = 472;
constexpr int kCrossArm = 2;  // Q's cross: each arm's reach, small beside the lines

// The points' names while exploring, drawn into the picture clear of each other and of the points.
struct Label {
  int16_t x = 0, y = 0;  // the text's top left corner
  const char* text = "";
  int colour = 0;
};
struct LabelMarks {
  int count = 0;
  Label at[4];
};
LabelMarks PlaceLabels(const ProofMarks& proof);
void DrawLabels(const LabelMarks& labels, bool erase);
void RestoreLabels(const LabelMarks& labels);

// What one frame draws over the figures and its wipe takes away.
struct FrameDrawing {
  ConstructionEnds ends;
  ProofMarks proof;
  LabelMarks labels;
};
FrameDrawing DrawFrame(StoredReal t);

// After the wipe: the figures drawn again where it crossed them, each in its
// colour; then the angle stepped, back to exactly 0 after ten turns.
void RedrawFigures();
void AdvanceAngle();
// Tracing leaves each wiped chord in dark grey, so the envelope emerges;
// exploring hands the run to the keys and the pointer (explore.cpp).
void UseTrace(bool on);
void UseExplore(bool on);
// The save key writes the picture shown as a new file and says where; the
// run goes on either way. A saver never replaces a file: it takes the first
// free name `nameFor` gives (attempts count from 1). Without one S is any key.
using NameFor = std::string (*)(const std::string& stem, int attempt);
using PictureSaver = bool (*)(const Raster& raster, const std::string& stem, NameFor nameFor,
                              std::string& saved, std::string& error);
void UsePictureSaver(PictureSaver save);
bool SavePicture(const Event& key);  // false when there is no saver
// Exploring: F2 and its curve in the title and the caption.
void ShowFocusStatus();

// The overlay (help.cpp): the part's keys, the caption, a notice for kNoticeMs.
void ToggleHelp();
std::vector<std::string> KeysShown(bool exploring, bool finalPicture);
void ShowHelpFor(bool finalPicture);
void ShowCaption(const std::string& caption);
void ToggleCaption();
void ShowNotice(const std::string& notice);

struct RunModes {
  bool exploring = false;
  bool paused = false;  // exploring, the frame held
  bool help = false;    // the help over the picture
  bool tracing = false;
  bool proof = false;
  bool captionAsked = false;  // the caption over the picture in a window
};
extern RunModes modes;

// One command table (explore.cpp) for the keys, the page and the script;
// false when no command takes `key` in `part`.
enum class Part { kDemonstration, kExplore, kFinal };
bool RunCommand(const Event& key, Part part);

// Input: the driver's events and the script's ("at frame N, this event")
// in one queue. A scripted drag is released unless `held`.
void ScriptEvent(int frame, const Event& event);
void ScriptKey(int frame, int character, bool shifted = false);
void ScriptDrag(int frame, int x, int y, bool held = false);
void ClearInput();  // the script and the queue emptied, the clock at 0
int InputFrames();
// One frame shown and its delay; the window's close ends the run here.
void FrameTick(int units);
// The queue's front within `waitMs`, or null; WaitingKey drops non-keys.
const Event* WaitingEvent(double waitMs);
const Event* WaitingKey(double waitMs);
void PopEvent();

// The frame loop's hooks, the demonstration's behaviour when no mode is on:
// HoldFrame waits while paused, TraceChord lays the chord into the trace,
// AnimationStops says whether a waiting key ends the loop.
void HoldFrame(FrameDrawing& frame);
void TraceChord(const ConstructionEnds& ends);
bool AnimationStops();
