#include "common/process.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#ifndef __EMSCRIPTEN__
extern "C" char __executable_start;  // set by the linker: the image's start
#endif

// Sanitizer builds: the ends below leave through _Exit, which skips the leak
// checker's own exit hook, so it is run by hand first.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ELLIPSE_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ELLIPSE_LEAK_CHECK 1
#endif
#ifdef ELLIPSE_LEAK_CHECK
extern "C" void __lsan_do_leak_check();
#endif

namespace {

constexpr int kMaxCleanups = 16;
void (*cleanups[kMaxCleanups])();
int cleanupCount = 0;
bool ending = false;

volatile std::sig_atomic_t breakFlag = 0;
volatile std::sig_atomic_t endingSignal = 0;

void LeakCheck() {
#ifdef ELLIPSE_LEAK_CHECK
  __lsan_do_leak_check();
#endif
}

void RunCleanups() {
  if (ending) return;  // a clean-up that fails must not start the round again
  ending = true;
  while (cleanupCount > 0) cleanups[--cleanupCount]();
  std::fflush(stdout);
  std::fflush(stderr);
}

extern "C" void OnBreak(int) { breakFlag = 1; }
extern "C" void OnEnding(int signal) { endingSignal = signal; }

void Install(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns to look at the flag
  sigaction(signal, &action, nullptr);
}

}  // namespace

void AtCleanup(void (*cleanup)()) {
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(RunCleanups);  // a return from main is an end like the others
    atExitRegistered = true;
  }
  if (cleanupCount < kMaxCleanups) cleanups[cleanupCount++] = cleanup;
}

void EndProcess(int status) {
  RunCleanups();
  LeakCheck();
  std::_Exit(status);
}

bool ProcessEnding() { return ending; }

namespace {

[[noreturn]] void RuntimeErrorAt(int code, unsigned location) {
  std::fflush(stdout);
  std::printf("Runtime error %03d at %04X:%04X.\n", code, (location >> 16) & 0xFFFF,
              location & 0xFFFF);
  EndProcess(code);
}

}  // namespace

#ifdef __EMSCRIPTEN__
// WebAssembly code has no addresses to report: the location is 0000:0000.
void RuntimeError(int code) { RuntimeErrorAt(code, 0); }
#else
void RuntimeError(int code) {
  auto address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  auto start = reinterpret_cast<uintptr_t>(&__executable_start);
  RuntimeErrorAt(code, static_cast<unsigned>(address - start));
}
#endif

void InstallSignalHandlers() {
  Install(SIGINT, OnBreak);
  Install(SIGTERM, OnEnding);
  Install(SIGHUP, OnEnding);
  // A file-size limit makes a write fail (reported like a full disk) rather
  // than kill the process halfway through an export.
  std::signal(SIGXFSZ, SIG_IGN);
}

bool BreakPending() { return breakFlag != 0; }
void ClearBreak() { breakFlag = 0; }
void RaiseBreak() { breakFlag = 1; }
bool SignalPending() { return breakFlag != 0 || endingSignal != 0; }

void EndBySignal(int signal) {
  RunCleanups();
  LeakCheck();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);
}

void CheckEndingSignal() {
  if (endingSignal != 0) EndBySignal(endingSignal);
}
