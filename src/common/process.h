// How the process ends; every way out runs the clean-ups first (terminal,
// window, half-written files), so nothing is left broken.
#pragma once

#include <cstddef>

// Registers a clean-up to run, newest first, before the process ends; one
// already registered stays where it is.
void AtCleanup(void (*cleanup)());

// Runs the clean-ups and ends the process with this status.
[[noreturn]] void EndProcess(int status);

// True while the clean-ups of an ending process run.
bool ProcessEnding();

// "Runtime error NNN at SSSS:OOOO." (the caller's address), then EndProcess(code).
[[noreturn]] void RuntimeError(int code);

// Once, at start: Ctrl+Break and the ending signals (a closed console on
// Windows) only call RaiseBreak and RaiseEnding; signals ignored at start stay
// so; SIGPIPE and SIGXFSZ are ignored so that a write fails instead; standard
// output and error take the bytes as written (common/platform.h).
void InstallSignalHandlers();
bool BreakPending();                 // Ctrl+Break seen and not yet acted on
void ClearBreak();
void RaiseBreak();                   // Ctrl+Break from elsewhere (a window's keys)
void RaiseEnding(int signal);        // an ending signal: the first one is kept
// A break or ending signal waits: a wait should return to its caller.
bool SignalPending();

// Ends the process at once, clean-ups first, when an ending signal has
// arrived: it dies of the signal.
void CheckEndingSignal();

// Every byte to `fd`, going on after a signal; false (errno) when refused.
bool WriteAll(int fd, const char* data, size_t size);
