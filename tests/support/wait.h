// Waiting in tests: on an event, polled, with a deadline generous enough for
// the sanitizer build under a loaded machine. Never a fixed sleep.
#pragma once

#include <chrono>
#include <thread>

namespace test_wait {
using Clock = std::chrono::steady_clock;
using Duration = std::chrono::milliseconds;
}  // namespace test_wait

// How long a test waits for something that takes milliseconds when all is
// well: a failure shows as a wait this long, never as a flaky pass or fail.
constexpr test_wait::Duration kDeadline{30000};

// Polls `done` every few milliseconds until it holds (true) or `timeout`
// has passed (false).
template <typename Done>
bool WaitUntil(Done done, test_wait::Duration timeout = kDeadline) {
  auto deadline = test_wait::Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (test_wait::Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
