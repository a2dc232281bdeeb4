#include "app/options.h"
#include "common/process.h"
#include "control/control.h"

int main(int argc, char** argv) {
  InstallSignalHandlers();
  bool exitNow = false;
  int status = 0;
  Options options = ParseOptions(argc, argv, exitNow, status);
  if (exitNow) return status;
  SetUpRun(options);
  return RunProgram();
}
