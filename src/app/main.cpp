#include <unistd.h>

#include <cstdlib>
#include <new>

#include "app/options.h"
#include "common/platform.h"
#include "common/process.h"
#include "control/control.h"

namespace {

// Given back at the first failed allocation, since the bad_alloc itself is
// allocated; with none set aside the failure is told without allocating.
void* reserve = nullptr;

Options options;  // nothing until the command line is parsed

// Told without allocating; clean-ups still run.
[[noreturn]] void EndOutOfMemory() {
  constexpr char kMessage[] = "ellipse-envelope: out of memory\n";
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  EndProcess(options.exportPath.empty() ? kOutOfMemoryStatus : kExportFailedStatus);
}

void GiveBackReserve() {
  if (!reserve) EndOutOfMemory();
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
    argv = Utf8Arguments(argc, argv);
    options = ParseOptions(argc, argv);
    if (options.endStatus >= 0) return options.endStatus;
    SetUpRun(options);
    return RunProgram();
  } catch (const std::bad_alloc&) {
    EndOutOfMemory();  // outside the exports, which report their own
  }
}
