/*
 * Parses the options, which may end the run early with their own status, then sets up and runs the
 * program.
 */
#include "common/process.h"
#include "control/control.h"

int main(int argc, char** argv) {
  InstallSignalHandlers();
  bool exitNow = false;
  int status = 0;
  Options options = ParseOptions(argc, argv, exitNow, status);
  if (exitNow) return status;
  if (!SetUpRun(options)) return kUsageStatus;
  return RunProgram();
}
