// The text console: colours, clearing, lines out, a number in, keys and the
// delay. At a terminal the prompt is coloured and lines are edited in raw
// mode (always undone); from a pipe or a file the same reading rules apply
// to the bytes given. On the page the same operations use its text screen
// and keys. While the graphics surface is open, keys and the delay go to it.
#pragma once

#include <string>

#include "common/exit_status.h"
#include "common/extended.h"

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

// Lets `units` of the console's delay pass; `SetDelayLength` says how many
// wall-clock milliseconds 5000 of them last (0: no wait at all).
void Delay(int units);
void SetDelayLength(double millisecondsPer5000);
double DelayMilliseconds(int units);

// The text screen as it was before the program (colours reset; cleared
// when `clear`), and raw mode off.
void RestoreTextScreen(bool clear);

// The window was closed: the surface closes, the text screen comes back and
// the program ends: status 0, or kExportFailedStatus with a word on
// standard error when an asked-for export has not been written yet.
[[noreturn]] void EndByWindowClose();
