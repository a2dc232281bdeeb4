#include "common/process.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifndef __EMSCRIPTEN__
extern "C" char __executable_start;  // set by the linker: the image's start
#endif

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

extern "C" void OnBreak(int) { breakFlag = 1; }
extern "C" void OnEnding(int signal) {
  if (endingSignal == 0) endingSignal = signal;
}

// Every signal that ends the process by default, but for the program's own
// faults, after which nothing could go on safely; SIGPIPE is ignored instead.
constexpr int kEndingSignals[] = {
    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

sigset_t caught;  // the signals whose handlers only set a flag

// A signal ignored at start (nohup, trap '' TERM) stays ignored, as asked.
void Install(int signal, void (*handler)(int)) {
  struct sigaction inherited = {};
  if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);  // one handler at a time: the flags stay consistent
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns to look at the flag
  if (sigaction(signal, &action, nullptr) == 0) sigaddset(&caught, signal);
}

}  // namespace

void AtCleanup(void (*cleanup)()) {
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(RunCleanups);  // a return from main is an end like the others
    atExitRegistered = true;
  }
  cleanups.push_back(cleanup);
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
  sigemptyset(&caught);
  Install(SIGINT, OnBreak);
  for (int signal : kEndingSignals) Install(signal, OnEnding);
#ifndef __EMSCRIPTEN__  // the page has no signals
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Install(signal, OnEnding);
#endif
  // A size limit or a closed pipe makes a write fail, reported, not a kill.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  // An inherited mask must not hold back the signals that cut waits short.
  sigprocmask(SIG_UNBLOCK, &caught, nullptr);
}

const sigset_t& CaughtSignals() { return caught; }

bool BreakPending() { return breakFlag != 0; }
void ClearBreak() { breakFlag = 0; }
void RaiseBreak() { breakFlag = 1; }
bool SignalPending() { return breakFlag != 0 || endingSignal != 0; }

void EndBySignal(int signal) {
  RunCleanups();
  LeakCheck();
  // The signal's own end, without a core file: there is nothing to look at.
  rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  std::_Exit(128 + signal);
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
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
  if (endingSignal != 0) EndBySignal(endingSignal);
}
