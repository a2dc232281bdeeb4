// How the process ends; every way out runs the clean-ups first (terminal,
// window, half-written files), so nothing is left broken.
#pragma once

#include <csignal>
#include <cstddef>

// Registers a clean-up to run, newest first, before the process ends.
void AtCleanup(void (*cleanup)());

// Runs the clean-ups and ends the process with this status.
[[noreturn]] void EndProcess(int status);

// True while the clean-ups of an ending process run.
bool ProcessEnding();

// "Runtime error NNN at SSSS:OOOO." (the caller's address), then EndProcess(code).
[[noreturn]] void RuntimeError(int code);

// Ctrl+Break and the ending signals only set a flag the waiting loops read;
// signals ignored at start stay so; SIGPIPE and SIGXFSZ are ignored so that
// a write fails instead.
void InstallSignalHandlers();
// Blocked while the flags are read, so a wait begun after cannot miss one.
const sigset_t& CaughtSignals();
bool BreakPending();                 // Ctrl+Break seen and not yet acted on
void ClearBreak();
void RaiseBreak();                   // Ctrl+Break from elsewhere (a window's keys)
// A break or ending signal waits: a wait should return to its caller.
bool SignalPending();
[[noreturn]] void EndBySignal(int signal);  // clean up, then die of the signal

// Ends the process at once when an ending signal has arrived.
void CheckEndingSignal();

// Every byte to `fd`, going on after a signal; false (errno) when refused.
bool WriteAll(int fd, const char* data, size_t size);
