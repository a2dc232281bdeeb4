// The text console: colours, clearing, lines out, a number in, keys and the
// delay. At a terminal the prompt is coloured and lines are edited in raw
// mode (always undone); from a pipe or a file the same reading rules apply
// to the bytes given. On the page the same operations use its text screen
// and keys. While the graphics surface is open, keys are control's events.
#pragma once

#include <string>

#include "common/exit_status.h"
#include "common/extended.h"
#include "display/keys.h"

// Colours are the 16 standard indexes; shown only when standard output is a
// terminal.
void TextBackground(int colour);
void TextColor(int colour);
void ClrScr();  // blanks in the current colours, cursor top left
void WriteLine(const std::string& text);

// Reads a number as the number reader does. A malformed number is run-time
// error 106; end of input before a number ends the program (status 3);
// Ctrl+Break writes "^C" and ends it with status 255.
Extended ReadReal();

// One key without echo (0 then the scan code for a key without a character),
// and whether one is waiting (the key stays). Ctrl+Break counts as waiting;
// reading it writes "^C" and ends the program with status 255.
char ReadKey();
bool KeyPressed();
// The next key whole (its byte, or its scan code, and Shift).
Event ReadKeyEvent();

// While the surface is open keys come from control's queue: `waiting` the
// key at its front (waiting for one when asked; null when the wait was cut
// short or none is there), `pop` removes it.
struct KeyEvents {
  const Event* (*waiting)(bool wait);
  void (*pop)();
};
void UseKeyEvents(KeyEvents events);

// Lets `units` of the console's delay pass; `SetDelayLength` says how many
// wall-clock milliseconds 5000 of them last (0: no wait at all).
void Delay(int units);
void SetDelayLength(double millisecondsPer5000);
double DelayMilliseconds(int units);

// The text screen as it was before the program (colours reset; cleared
// when `clear`), and raw mode off.
void RestoreTextScreen(bool clear);
