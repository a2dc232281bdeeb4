// The process's ending, in children of the test's: every clean-up
// registered runs, newest first, however many there are.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "common/process.h"

namespace {

int cleanupOut = -1;  // the child's end of the pipe
template <int N>
void WriteNumber() {
  char c = static_cast<char>('A' + N);
  ssize_t ignored = write(cleanupOut, &c, 1);
  (void)ignored;
}

template <int... N>
void RegisterAll(std::integer_sequence<int, N...>) {
  (AtCleanup(WriteNumber<N>), ...);
}

TEST(Process, EveryCleanUpRunsNewestFirst) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    cleanupOut = pipeEnds[1];
    RegisterAll(std::make_integer_sequence<int, 24>{});
    EndProcess(0);
  }
  close(pipeEnds[1]);
  std::string got;
  char buffer[64];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(got, "XWVUTSRQPONMLKJIHGFEDCBA");
}

}  // namespace
