// The terminal under the console: what is written, echoed and read, raw
// mode for line editing (always undone, whichever way the program ends),
// the colours sent, and Ctrl+Z while a line is typed.
#pragma once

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

// One byte from standard input: -1 at end of input. Signals are acted on
// before each read (a break ends the program with "^C"). `resumed` is set
// when the program was stopped and continued meanwhile.
int ReadByte(bool& resumed);
// A byte can be read within `milliseconds`.
bool ByteArrivesWithin(int milliseconds);
// Columns of the terminal that input is typed on (80 when unknown).
size_t TerminalWidth();

// Acts on a pending break ("^C", status 255) or ending signal.
void CheckSignals();
