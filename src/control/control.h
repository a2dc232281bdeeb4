// Run control: the program's whole life (RunProgram) and the animation with
// its final picture (Animate).
#pragma once

#include <string>
#include <vector>

#include "common/exit_status.h"

#include "display/graphics.h"
#include "geometry/geometry.h"

// Asks for the abscissa (unless the focus was given), opens the surface,
// draws the static scene, runs the animation, waits for Esc and closes the
// surface. Returns the exit status (0); every other end leaves through the
// process's own stops.
int RunProgram();
// F2 = (x, y) given beforehand (--focus): the prompt is skipped. The caller
// has made sure that F2 lies on the screen.
void UseFocus(Extended x, Extended y);

// The graphics phase's start: the blue screen, the director circle, the two
// foci, and the animation's start values (angle, step, the ellipse's centre).
// Needs the surface open and f1x, f1y, f2x, f2y set.
void DrawStaticScene();

// Sweeps P round the director circle until a key is waiting, then draws the
// final picture and returns.
void Animate();

// The construction for angle t placed and drawn in `colour` (colour 0
// wipes it); the current colour stays `colour`.
void DrawConstruction(StoredReal t, int colour);
// The lines of a placed construction in `colour`.
void DrawConstructionLines(const ConstructionEnds& ends, int colour);

// How a mark's lines go onto the screen: drawn (Line) or wiped by putting
// the figure layer back under them (RestoreLine).
using Stroke = void (*)(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// The lines of a placed construction, each through `stroke`.
void StrokeConstruction(const ConstructionEnds& ends, Stroke stroke);

// The proof's marks for the construction last placed: Q as a small cross,
// QF1 in light green, QF2 and QP in light red, and a line of text at the
// bottom of the picture with the sum (ellipse) or the difference
// (hyperbola) of QF1 and QF2; with the director line no QF1, and the text
// says QF2 = QP.
struct ProofMarks {
  bool shown = false;
  ContactPoint q;
  std::string text;
};
ProofMarks PlaceProof();
// In their colours, or all in colour 0 (`erase`), which wipes them.
void DrawProof(const ProofMarks& proof, bool erase);
// Wiped by putting the figure layer back under them.
void RestoreProof(const ProofMarks& proof);
void UseProof(bool on);
bool ProofShown();
// Where the proof writes its sums: the picture's last text line.
constexpr int16_t kProofTextLeft = 0, kProofTextTop = 472;

// The points' names while exploring, part of the picture: F1, F2 and P,
// and Q while the proof shows it, each beside its point, on the screen and
// clear of the other names and of every point (and of the proof's line).
struct Label {
  int16_t x = 0, y = 0;  // the text's top left corner
  const char* text = "";
  int colour = 0;
};
struct LabelMarks {
  int count = 0;
  Label at[4];
};
// For the construction last placed and its proof.
LabelMarks PlaceLabels(const ProofMarks& proof);
void DrawLabels(const LabelMarks& labels, bool erase);
void RestoreLabels(const LabelMarks& labels);

// What one frame draws over the figures, and its wipe takes away: the
// construction, while it is shown the proof, and exploring the labels.
struct FrameDrawing {
  ConstructionEnds ends;
  ProofMarks proof;
  LabelMarks labels;
};
FrameDrawing DrawFrame(StoredReal t);

// The envelope in the current colour: the demonstration's ellipse, the
// tilted ellipse, the circle, the hyperbola or the parabola, or nothing for
// F2 on the director.
void DrawConic();
// The director in the current colour: the circle about F1 or the line.
void DrawDirector();
// The auxiliary figure, where the midpoints of P and F2 lie, in the
// current colour: the circle about the centre, or with the director line
// the tangent at the parabola's vertex (none for F2 on the line).
void DrawAuxiliary();
// One frame's steps after the wipe: the conic, the director circle and
// the auxiliary circle drawn again where the wipe crossed them; then the
// angle stepped, back to exactly 0 once it passes 20 pi (ten turns).
void RedrawFigures();
void AdvanceAngle();
// Beyond the demonstration, chosen before RunProgram. Tracing: each chord,
// when its frame wipes it, stays behind in dark grey, so the envelope
// emerges as the edge of the grey region. Exploring: keys and the pointer
// move the focus and P, pause and step the animation, change its pace,
// turn the trace and the proof on and off and clear the trace while it
// runs (explore.cpp tells which).
void UseTrace(bool on);
bool Tracing();
void UseExplore(bool on);
// The save key (S, in the final picture and while exploring): the picture
// on the screen at that moment (SurfaceShownPicture) written by `save` as a
// new file in the current folder, ellipse-envelope-YYYYMMDD-HHMMSS.png, or
// with -2, -3... before ".png" where that name is taken; where it went (or
// why not) said over the picture for a moment, in the title and on
// standard error; the run goes on either way. Without a saver S is any
// other key. A saver writes `raster` under the first free name that
// `nameFor` gives (its argument counts from 1), never replacing a file,
// and returns that name; or false with `error`.
using NameFor = std::string (*)(const std::string& stem, int attempt);
using PictureSaver = bool (*)(const Raster& raster, const std::string& stem, NameFor nameFor,
                              std::string& saved, std::string& error);
void UsePictureSaver(PictureSaver save);
bool SavePicture();  // false when there is no saver
// "stem.png", then "stem-2.png", "stem-3.png"...
std::string SaveName(const std::string& stem, int attempt);
bool Exploring();
// Exploring, F2 and its curve shown beside the picture (the title) and
// over it (the caption); called by the static scene.
void ShowFocusStatus();

// The help over the picture (F1, and H while exploring): the keys of the
// part of the run shown, the animation's or the final picture's.
void ToggleHelp();
// The help's entries for the mode and the part of the run.
std::vector<std::string> KeysShown(bool exploring, bool finalPicture);
void ShowHelpFor(bool finalPicture);
void HideHelp();
// The caption over the picture: what the title says of F2 and its curve,
// shown in full screen, and in a window once I has asked for it.
void ShowCaption(const std::string& caption);
void ToggleCaption();
bool CaptionAsked();
// A line over the picture for a moment (kNoticeMs).
void ShowNotice(const std::string& notice);
constexpr char kF1Scan = 59;

// The frame loop's hooks for those; each does what the demonstration does
// when neither is chosen. After the pause: HoldFrame keeps the frame shown
// while the explorer has paused (and draws it anew into `frame` when the
// picture changes meanwhile), TraceChord lays the chord shown into the
// trace. After the angle step: AnimationStops says whether a key ends the
// loop (one other than the keys the mode takes, left waiting).
void HoldFrame(FrameDrawing& frame);
void TraceChord(const ConstructionEnds& ends);
bool AnimationStops();
