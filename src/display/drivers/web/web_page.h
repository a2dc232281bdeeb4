// The page around the program. Each call returns at once but
// PageAwaitRefresh, which sleeps through Asyncify.
#pragma once

#include <cstdint>
#include <string>

// C linkage: most of these are the page's script itself (EM_JS).
extern "C" {

// The text screen, in standard colour indexes.
void PageConsoleClear(int background, int foreground);
void PageConsoleWrite(const std::string& text, int background, int foreground);
void PageConsoleErase(int count);

// Keys typed, oldest first: a character, or kNoCharacter + the scan code.
// The page takes the scan codes from the program (PageUseScanCodes).
constexpr int kNoCharacter = 0x100;
void PageUseScanCodes();
bool PageKeyWaiting();
// Only when PageKeyWaiting(); `shifted`, when given, tells whether Shift was held.
int PageNextKey(bool* shifted = nullptr);

// Where the pointer or a finger was dragged since the last call, in pixels:
// x * 1024 + y, or -1 when it was not.
int PageTakeDrag();
bool PagePointerDown();  // a button or finger is still down on the canvas

// The line under the canvas, and the help and overlay the page lays over it.
void PageShowStatus(const char* status);
void PageShowOverlay(const char* help, const char* caption, bool captionAsked, const char* notice,
                     double noticeMs);

// The box (left, top, right, bottom inclusive) of the picture's four bytes a pixel.
void PagePresent(const uint8_t* rgba, int left, int top, int right, int bottom);

// Sleeps until the refresh that shows a frame starting at `atMs`.
void PageAwaitRefresh(double atMs);

// "console", "graphics" or "final"; a line asked for; the frames so far.
void PageSetPhase(const char* phase);
void PageAskLine();
void PageFrameDone(int frames);

// The run's exports, for the page to offer.
void PageTakeFile(const char* kind, const uint8_t* bytes, int size);
void PageExportMessage(const char* text);
void PageRecordingStopped(int frames);

// Settings from the page's query (?pause=10), and one refused.
int PageQueryInt(const char* name, int fallback);
bool PageQueryText(const char* name, std::string& value);
void PageRefuseSetting(const char* name, const char* needs);

void PageSavePng(const char* name, const uint8_t* rgba);
// What the picture shows, for its name (conic in ConicKind's order).
void PageShowPicture(double f2x, double f2y, int conic, bool exploring, bool tracing, bool proof,
                     bool directorLine);
void PageShowHeld(bool held);

}  // extern "C"
