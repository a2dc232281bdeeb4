#include "common/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/platform.h"

// _Exit skips the leak checker's exit hook: sanitizer builds run it by hand.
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

// Oldest first, run in the ending's context, not a handler's; made without
// allocating and destroyed only after exit has run them.
std::vector<void (*)()> cleanups;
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
  while (!cleanups.empty()) {
    void (*cleanup)() = cleanups.back();
    cleanups.pop_back();
    cleanup();
  }
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace

void AtCleanup(void (*cleanup)()) {
  // A return from main is an end like the others.
  [[maybe_unused]] static const bool atExit = std::atexit(RunCleanups) == 0;
  if (std::find(cleanups.begin(), cleanups.end(), cleanup) == cleanups.end())
    cleanups.push_back(cleanup);
}

void EndProcess(int status) {
  RunCleanups();
  HoldMessage(status);
  LeakCheck();
  std::_Exit(status);
}

bool ProcessEnding() { return ending; }

void RuntimeError(int code) {
  unsigned location = 0;  // WebAssembly code has no addresses: 0000:0000
#ifndef __EMSCRIPTEN__
  auto address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  location = static_cast<unsigned>(address - ImageStart());
#endif
  std::fflush(stdout);
  std::printf("Runtime error %03d at %04X:%04X.\n", code, (location >> 16) & 0xFFFF,
              location & 0xFFFF);
  EndProcess(code);
}

bool BreakPending() { return breakFlag != 0; }
void ClearBreak() { breakFlag = 0; }
void RaiseBreak() { breakFlag = 1; }
void RaiseEnding(int signal) {
  if (endingSignal == 0) endingSignal = signal;
}
bool SignalPending() { return breakFlag != 0 || endingSignal != 0; }

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    long written = WriteSome(fd, data, size);
    if (written < 0 && errno == EINTR) {
      CheckEndingSignal();
      continue;
    }
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

void CheckEndingSignal() {
  if (endingSignal == 0) return;
  RunCleanups();
  LeakCheck();
  DieOfSignal(endingSignal);
}
