#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/options.h"
#include "common/process.h"
#include "control/control.h"

namespace {

// Given back at the first failed allocation, since the bad_alloc itself is
// allocated; with none set aside the failure is told without allocating.
void* reserve = nullptr;

Options options;  // nothing until the command line is parsed

int OutOfMemoryStatus() {
  return options.exportPath.empty() ? kOutOfMemoryStatus : kExportFailedStatus;
}

void GiveBackReserve() {
  if (!reserve) {
    constexpr char kMessage[] = "ellipse-envelope: out of memory\n";
    ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    (void)ignored;
    EndProcess(OutOfMemoryStatus());
  }
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace

int main(int argc, char** argv) {
  reserve = std::malloc(64 * 1024);
  std::set_new_handler(GiveBackReserve);
  InstallSignalHandlers();
  try {
    bool exitNow = false;
    int status = 0;
    options = ParseOptions(argc, argv, exitNow, status);
    if (exitNow) return status;
    SetUpRun(options);
    return RunProgram();
  } catch (const std::bad_alloc&) {
    // Out of memory outside the exports (they report their own); clean-ups still run.
    std::fprintf(stderr, "ellipse-envelope: out of memory\n");
    EndProcess(OutOfMemoryStatus());
  }
}
