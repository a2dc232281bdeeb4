// The text console: a terminal in raw mode (always undone), a pipe or file
// by the same reading rules, or the page's text screen. While the surface
// is open, keys are control's events.
#pragma once

#include <string>

#include "common/exit_status.h"
#include "common/extended.h"
#include "display/keys.h"

// Colours show only at a terminal.
void TextBackground(int colour);
void TextColor(int colour);
void ClrScr();  // blanks in the current colours, cursor top left
void WriteLine(const std::string& text);

// Malformed: run-time error 106; end of input: status 3; Ctrl+Break: "^C", 255.
Extended ReadReal();

// The demonstration's bytes: 0 then the scan code for a key without a
// character. Ctrl+Break counts as waiting; reading it ends with status 255.
char ReadKey();
bool KeyPressed();
Event ReadKeyEvent();

// Control's queue, which the keys come from while the surface is open.
struct KeyEvents {
  const Event* (*waiting)(bool wait);
  void (*pop)();
};
void UseKeyEvents(KeyEvents events);

// `SetDelayLength`: the milliseconds 5000 units last (0: no wait at all).
void SetDelayLength(double millisecondsPer5000);
double DelayMilliseconds(int units);

// The text screen as before the program, raw mode off.
void RestoreTextScreen(bool clear);
