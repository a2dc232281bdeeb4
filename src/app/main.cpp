#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/options.h"
#include "common/platform.h"
#include "common/process.h"
#include "control/control.h"

namespace {

// Set aside at the start and given back when an allocation first fails:
// the bad_alloc that reports the failure is itself allocated, and with
// nothing at all left the runtime would abort instead of throwing it.
// With none set aside (no memory at all from the start) the failure is
// reported without allocating and the run ends at once.
void* reserve = nullptr;

// What the run was asked for: before the command line is parsed, nothing.
Options options;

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
  argv = Utf8Arguments(argc, argv);
  try {
    bool exitNow = false;
    int status = 0;
    options = ParseOptions(argc, argv, exitNow, status);
    if (exitNow) return status;
    SetUpRun(options);
    return RunProgram();
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the exports (which report it themselves): the
    // clean-ups still put the terminal back and remove half-written files.
    std::fprintf(stderr, "ellipse-envelope: out of memory\n");
    EndProcess(OutOfMemoryStatus());
  }
}
