// How the process ends: run-time stops, normal ends and signals. Every way
// out runs the registered clean-ups first (terminal restored, window closed,
// half-written files removed), so nothing is left broken.
#pragma once

#include <cstddef>

// Registers a clean-up to run, newest first, before the process ends.
void AtCleanup(void (*cleanup)());

// Runs the clean-ups and ends the process with this status.
[[noreturn]] void EndProcess(int status);

// True while the clean-ups of an ending process run.
bool ProcessEnding();

// "Runtime error NNN at SSSS:OOOO." on standard output, then EndProcess(code).
// The location is the caller's code address, as segment and offset.
[[noreturn]] void RuntimeError(int code);

// Ctrl+Break (SIGINT; Ctrl+C and Ctrl+Break at a Windows console) and the
// ending signals (SIGTERM, SIGHUP, SIGQUIT and every other signal that
// would end the process from outside; a Windows console closed, a log-off)
// only set a flag; the loops that wait look at it. A signal ignored when
// the program started stays ignored; SIGPIPE and SIGXFSZ are ignored, so
// that a write fails instead. Installed once at start (common/platform.h).
void InstallSignalHandlers();
bool BreakPending();                 // Ctrl+Break seen and not yet acted on
void ClearBreak();
void RaiseBreak();                   // Ctrl+Break from elsewhere (a window's keys)
void RaiseEnding(int signal);        // an ending signal: the first one is kept
// A break or an ending signal waits to be acted on: a wait should return
// to its caller, which acts on it.
bool SignalPending();
[[noreturn]] void EndBySignal(int signal);  // clean up, then die of the signal

// Ends the process at once when an ending signal has arrived.
void CheckEndingSignal();

// Writes every byte to `fd`: a write cut short by a signal goes on, unless
// the signal ends the process (then it ends here). False, errno set, when
// the system refuses the bytes.
bool WriteAll(int fd, const char* data, size_t size);
