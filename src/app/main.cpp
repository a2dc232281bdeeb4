#include <cstdio>
#include <new>

#include "app/options.h"
#include "common/process.h"
#include "control/control.h"

int main(int argc, char** argv) {
  InstallSignalHandlers();
  bool exitNow = false;
  int status = 0;
  Options options = ParseOptions(argc, argv, exitNow, status);
  if (exitNow) return status;
  try {
    SetUpRun(options);
    return RunProgram();
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the exports (which report it themselves): the
    // clean-ups still put the terminal back and remove half-written files.
    std::fprintf(stderr, "ellipse-envelope: out of memory\n");
    EndProcess(options.exportPath.empty() ? kOutOfMemoryStatus : kExportFailedStatus);
  }
}
