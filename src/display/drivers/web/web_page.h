// The page around the program: its text screen, its keyboard queue, its
// canvas and the state it shows. Each call returns at once but
// PageAwaitRefresh, which sleeps through Asyncify; other waits are the
// callers' (with emscripten_sleep).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/graphics.h"

// The text screen: cleared to a background, text appended in colours
// (standard indexes), and the last `count` characters erased.
void PageConsoleClear(int background, int foreground);
void PageConsoleWrite(const std::string& text, int background, int foreground);
void PageConsoleErase(int count);

// Keys typed on the page, oldest first: a character code (1 to 255), or
// kNoCharacter + the scan code for a key without a character.
constexpr int kNoCharacter = 0x100;
bool PageKeyWaiting();
int PageTakeKey();  // only when PageKeyWaiting()
bool PageLastKeyShifted();  // Shift was held for the key last taken

// Where the pointer (or a finger) was dragged to on the canvas, in picture
// pixels, since the last call; false when it was not.
bool PageTakeDrag(int& x, int& y);
bool PagePointerHeld();  // a button or finger is still down on the canvas

// The line under the canvas.
void PageShowStatus(const std::string& status);
// The help line over the canvas; empty hides it.
void PageShowHelp(const std::string& help);
// The rest of the overlay, which the page lays over the canvas (never on
// it): the caption, shown in full screen and while `captionAsked`, and a
// notice given now, shown for `noticeMs` (none when empty).
void PageShowOverlay(const std::string& caption, bool captionAsked, const std::string& notice,
                     double noticeMs);

// The canvas: the box of the picture `rgba` (640 x 480 RGBA) drawn at once.
void PagePresent(const uint8_t* rgba, const PixelBox& box);

// Sleeps until the display refresh at which a frame starting at `atMs`
// (the clock of emscripten_get_now) is to be shown, or the next one when
// that time is past.
void PageAwaitRefresh(double atMs);

// What the page shows: "console", "graphics" or "final"; and the number of
// animation frames so far.
void PageSetPhase(const char* phase);
// The console waits for a typed line: the page announces its prompt.
void PageAskLine();
void PageFrameDone(int frames);

// The run's exports, for the page to offer: a file handed over whole (its
// kind: "gif", "svg" or "webp"), a line about making or saving them, and
// the recording's stop after `frames` frames.
void PageTakeFile(const char* kind, const std::vector<uint8_t>& bytes);
void PageExportMessage(const std::string& text);
void PageRecordingStopped(int frames);

// An integer setting from the page's query (?pause=10), or `fallback`.
int PageQueryInt(const char* name, int fallback);
// A text setting from the page's query (?focus=0.5,0.3), as UTF-8; false
// when it is not there.
bool PageQueryText(const char* name, std::string& value);
// A setting of the query refused: the page names it, with what it needs.
void PageRefuseSetting(const char* name, const std::string& needs);

// The picture `rgba` (640 x 480 RGBA) downloaded as the PNG `name`.
void PageSavePng(const std::string& name, const uint8_t* rgba);
// What the picture shows, for its name: F2, the curve (ConicKind's order)
// and the modes; and whether the frame is held (paused while exploring).
struct PagePicture {
  double f2x, f2y;
  int conic;
  bool exploring, tracing, proof;
  bool directorLine;
};
void PageShowPicture(const PagePicture& picture);
void PageShowHeld(bool held);
