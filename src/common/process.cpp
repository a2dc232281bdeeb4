#include "common/process.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" char __executable_start;  // set by the linker: the image's start

namespace {

constexpr int kMaxCleanups = 16;
void (*cleanups[kMaxCleanups])();
int cleanupCount = 0;
bool ending = false;

volatile std::sig_atomic_t breakFlag = 0;
volatile std::sig_atomic_t endingSignal = 0;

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
  if (cleanupCount < kMaxCleanups) cleanups[cleanupCount++] = cleanup;
}

void EndProcess(int status) {
  RunCleanups();
  std::_Exit(status);
}

bool ProcessEnding() { return ending; }

void RuntimeErrorAt(int code, unsigned location) {
  std::fflush(stdout);
  std::printf("Runtime error %03d at %04X:%04X.\n", code, (location >> 16) & 0xFFFF,
              location & 0xFFFF);
  EndProcess(code);
}

void RuntimeError(int code) {
  auto address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  auto start = reinterpret_cast<uintptr_t>(&__executable_start);
  RuntimeErrorAt(code, static_cast<unsigned>(address - start));
}

void InstallSignalHandlers() {
  Install(SIGINT, OnBreak);
  Install(SIGTERM, OnEnding);
  Install(SIGHUP, OnEnding);
}

bool BreakPending() { return breakFlag != 0; }
void ClearBreak() { breakFlag = 0; }
void RaiseBreak() { breakFlag = 1; }
int EndingSignal() { return endingSignal; }

void EndBySignal(int signal) {
  RunCleanups();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);
}

void CheckEndingSignal() {
  if (endingSignal != 0) EndBySignal(endingSignal);
}
