// Built as explorer.exe: starts the program named on its command line as
// Explorer does on a double-click, in a console of its own, and ends with
// the program's status. The windows stage's double-click check.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 125;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(argv[1], nullptr, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                      &startup, &process))
    return 126;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 127;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
