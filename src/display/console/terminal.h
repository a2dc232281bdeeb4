// The terminal under the console: what is written, echoed and read, raw
// mode for line editing (always undone, whichever way the program ends),
// the colours sent, and Ctrl+Z while a line is typed.
#pragma once

#include <cstddef>
#include <sys/types.h>

#include <string>

bool OutputIsTerminal();
bool InputIsTerminal();

// Written to standard output and flushed.
void WriteOut(const std::string& text);
// Typed characters are echoed on the terminal they are typed on, even when
// standard output goes to a file or a pipe.
void Echo(const std::string& text);

// An ANSI colour code (30..37, 90..97 foreground; +10 background), sent only
// to a terminal and remembered so that it can be sent again after a stop.
void SendColourCode(int code);

void EnterRawMode();
void LeaveRawMode();
bool InRawMode();

// Puts back the colours and mode the terminal had (cleared when `clear`).
void RestoreTerminal(bool clear);

// While the program runs, Ctrl+C at the terminal is not echoed there: the
// program writes "^C" itself, once. Undone with the rest of the terminal.
void QuietBreakEcho();

// One byte from standard input, kInputEnded at its end or when it cannot be
// read, or kInputResumed when the program was stopped and continued while
// waiting (the typed line is to be shown again). Signals are acted on while
// it waits and after every read (a break ends the program with "^C").
constexpr int kInputEnded = -1;
constexpr int kInputResumed = -2;
int ReadByte();
// Up to `size` bytes from standard input, as ReadByte waits for them: the
// count, 0 at the end, -1 when it cannot be read.
ssize_t ReadInput(unsigned char* buffer, size_t size);
// The system's reason when reading standard input failed, else null.
const char* InputFailure();
// Columns of the terminal that input is typed on (80 when unknown).
size_t TerminalWidth();

// Acts on a pending break ("^C", status 255) or ending signal.
void CheckSignals();
