// The Windows side of common/platform.h: the console API, console control
// events for the signals, wide-character file names.
#include "common/platform.h"

#include <windows.h>
#include <tlhelp32.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/exit_status.h"
#include "common/process.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;  // set by the linker: the image's start

namespace {

HANDLE wake = nullptr;  // set by the console's events: cuts a wait for input short

std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Narrow(const wchar_t* text, size_t length) {
  if (length == 0) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr,
                                 nullptr);
  std::string narrow(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), narrow.data(), size, nullptr,
                      nullptr);
  return narrow;
}

// The system's errors that the messages tell apart, as the C library's errno.
constexpr std::pair<DWORD, int> kErrnos[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},     {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES}, {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_WRITE_PROTECT, EACCES},     {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},  {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_NOT_SAME_DEVICE, EXDEV},    {ERROR_INVALID_NAME, EINVAL},
};

// Sets errno from the system's last error: false, for the caller to return.
bool Failed() {
  auto found = std::ranges::find(kErrnos, GetLastError(), &std::pair<DWORD, int>::first);
  errno = found != std::end(kErrnos) ? found->second : EIO;
  return false;
}

HANDLE Handle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The console's own input or output (CONIN$, CONOUT$), whatever the standard handles are.
HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Ctrl+C and Ctrl+Break are the break; a closed console, a log-off and a
// shut-down end the run as a signal does. The handler runs on a thread of
// its own: it sets the flag and wakes the main thread, and for an ending
// waits there, since the system ends the process once it returns.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    RaiseBreak();
    SetEvent(wake);
    return TRUE;
  }
  RaiseEnding(SIGTERM);
  SetEvent(wake);
  Sleep(INFINITE);  // the main thread cleans up and ends the process
  return TRUE;
}

DWORD foundInputMode = 0;
WORD foundAttributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;  // the console's colours

// The terminal's codes that the program writes, done through the console
// API, which every console takes (one without virtual terminal mode, as
// wine's console window and older Windows, would show them as text):
// colours, clearing, the cursor up and home.
constexpr WORD kAnsiToConsole[8] = {0, FOREGROUND_RED, FOREGROUND_GREEN, FOREGROUND_RED | FOREGROUND_GREEN,
                                    FOREGROUND_BLUE, FOREGROUND_RED | FOREGROUND_BLUE,
                                    FOREGROUND_GREEN | FOREGROUND_BLUE,
                                    FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE};

void Colour(HANDLE console, int code) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) return;
  WORD attributes = info.wAttributes;
  if (code == 0) attributes = foundAttributes;
  if (code >= 30 && code <= 37) attributes = (attributes & 0xF0) | kAnsiToConsole[code - 30];
  if (code >= 90 && code <= 97) attributes = (attributes & 0xF0) | kAnsiToConsole[code - 90] | 8;
  if (code >= 40 && code <= 47) attributes = (attributes & 0x0F) | kAnsiToConsole[code - 40] << 4;
  if (code >= 100 && code <= 107) attributes = (attributes & 0x0F) | (kAnsiToConsole[code - 100] | 8) << 4;
  SetConsoleTextAttribute(console, attributes);
}

// Blanks `length` cells from `from` in the current colours.
void Blank(HANDLE console, COORD from, DWORD length, WORD attributes) {
  DWORD done;
  FillConsoleOutputCharacterW(console, L' ', length, from, &done);
  FillConsoleOutputAttribute(console, attributes, length, from, &done);
}

void Control(HANDLE console, char command, int count) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) return;
  COORD at = info.dwCursorPosition;
  const DWORD width = static_cast<DWORD>(info.dwSize.X);
  const DWORD cells = width * static_cast<DWORD>(info.dwSize.Y);
  switch (command) {
    case 'J':  // to the end from the cursor, or (2) from home: the whole screen
      if (count == 2) at = COORD{0, 0};
      Blank(console, at, cells - static_cast<DWORD>(at.Y) * width - static_cast<DWORD>(at.X),
            info.wAttributes);
      break;
    case 'K':
      Blank(console, at, width - static_cast<DWORD>(at.X), info.wAttributes);
      break;
    case 'A':
      at.Y = static_cast<SHORT>(std::max(0, at.Y - std::max(1, count)));
      SetConsoleCursorPosition(console, at);
      break;
    case 'H':
      SetConsoleCursorPosition(console, COORD{0, 0});
      break;
  }
}

// UTF-8 text with the codes in it; false with errno when the console
// refuses it.
bool WriteConsoleText(HANDLE console, const char* data, size_t size) {
  const char* end = data + size;
  while (data < end) {
    const char* escape = std::find(data, end, '\x1b');
    std::wstring wide = Widen(std::string(data, escape));
    DWORD written;
    if (!wide.empty() &&
        !WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
      return Failed();
    if (escape == end) break;
    // ESC [ numbers separated by ';', then the command's letter; a number left out is 0.
    data = escape + 1;
    if (data < end && *data == '[') ++data;
    std::vector<int> numbers = {0};
    for (; data < end && ((*data >= '0' && *data <= '9') || *data == ';'); ++data) {
      if (*data == ';')
        numbers.push_back(0);
      else
        numbers.back() = numbers.back() * 10 + (*data - '0');
    }
    if (data == end) break;
    char command = *data++;
    if (command == 'm') {
      for (int code : numbers) Colour(console, code);
    } else {
      Control(console, command, numbers[0]);
    }
  }
  return true;
}

// Started by a double-click: Explorer started the program, and its console
// was made for it alone (a command prompt shares its own).
bool DoubleClicked() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  DWORD self = GetCurrentProcessId(), parent = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
  bool explorer = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && parent; more = Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID == parent) explorer = _wcsicmp(entry.szExeFile, L"explorer.exe") == 0;
  CloseHandle(snapshot);
  return explorer;
}

// A typed character waits in the console's input: the events before it
// that carry none (a key let go, a shift, the mouse, a resize) are taken
// away.
bool CharacterWaiting(HANDLE in) {
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!PeekConsoleInputW(in, &record, 1, &count) || count == 0) return false;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        record.Event.KeyEvent.uChar.UnicodeChar != 0)
      return true;
    ReadConsoleInputW(in, &record, 1, &count);
  }
}

// Waits up to `milliseconds` (INFINITE: for ever) for a typed character or
// the console's event: false for the event or the time out.
bool WaitForCharacter(HANDLE in, DWORD milliseconds) {
  ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (;;) {
    if (CharacterWaiting(in)) return true;
    DWORD left = INFINITE;
    if (milliseconds != INFINITE) {
      ULONGLONG now = GetTickCount64();
      if (now >= deadline) return false;
      left = static_cast<DWORD>(deadline - now);
    }
    HANDLE handles[2] = {wake, in};
    DWORD woken = WaitForMultipleObjects(2, handles, FALSE, left);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_TIMEOUT) return false;
    if (woken != WAIT_OBJECT_0 + 1) return true;  // the read tells what is wrong
  }
}

std::string typed;  // UTF-8 of characters read from the console, not yet given

}  // namespace

// ---- The process

void InstallSignalHandlers() {
  // The pictures are worked out in the x87's 64-bit precision, which the
  // system does not promise a program's thread (its default is 53 bits).
  unsigned short control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  control |= 0x300;  // precision control: 64 bits
  __asm__ volatile("fldcw %0" : : "m"(control));
  wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // Bytes as written: no "\r\n" for "\n", the same files and output as on
  // the other systems.
  for (int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(Handle(1), &info)) foundAttributes = info.wAttributes;
  GetConsoleMode(Handle(0), &foundInputMode);
}

// As Windows ends a console program that its console stopped.
void DieOfSignal(int) { ExitProcess(STATUS_CONTROL_C_EXIT); }

void HoldMessage(int status) {
  if (status == kNormalEndStatus || !DoubleClicked()) return;
  HANDLE in = OpenConsole(L"CONIN$");
  HANDLE out = OpenConsole(L"CONOUT$");
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE) {
    std::wstring text = L"Press Enter to close. ";
    if (status == kInvalidNumberError)
      text = L"Type the abscissa as a number with a decimal point, for example 0.6.\n" + text;
    else if (status == kOverflowError)
      text = L"The abscissa lies between -0.999 and +0.999.\n" + text;
    DWORD count;
    WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &count, nullptr);
    SetConsoleMode(in, ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
    wchar_t line[64];
    while (ReadConsoleW(in, line, 64, &count, nullptr) && count > 0 && line[count - 1] != L'\n') {
    }
  }
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
}

uintptr_t ImageStart() { return reinterpret_cast<uintptr_t>(&__ImageBase); }

long WriteSome(int fd, const char* data, size_t size) {
  HANDLE handle = Handle(fd);
  if (!IsConsole(handle)) return _write(fd, data, static_cast<unsigned>(size));
  return WriteConsoleText(handle, data, size) ? static_cast<long>(size) : -1;
}

// Threads get no signals on Windows: the console's events come on a
// thread of their own.
QuietThreadStart::QuietThreadStart() {}
QuietThreadStart::~QuietThreadStart() {}

bool AddressSpaceLimited() { return false; }

// ---- The terminal: the console

bool IsTerminal(int fd) { return IsConsole(Handle(fd)); }

// The console echoes no Ctrl+C of its own: both running modes are as found.
bool SetTerminalModes(TerminalModes modes) {
  HANDLE in = Handle(0);
  if (!IsConsole(in)) return false;
  DWORD mode = foundInputMode;
  if (modes == TerminalModes::kRaw)
    mode = (mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
  return SetConsoleMode(in, mode) != 0;
}

// The console's screen, opened once for the program's life.
static HANDLE ConsoleOut() {
  static HANDLE console = OpenConsole(L"CONOUT$");
  return console;
}

size_t TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(ConsoleOut(), &info)) return 0;
  return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

void EchoToTerminal(const std::string& text) {
  if (ConsoleOut() != INVALID_HANDLE_VALUE) WriteConsoleText(ConsoleOut(), text.data(), text.size());
}

// No job control on Windows.
void CatchStop(bool) {}
bool StopRequested() { return false; }
bool Continued() { return false; }
void StopProcess() {}

// A pipe or a file: the read itself waits.
bool WaitForInput() {
  if (SignalPending()) return false;
  HANDLE in = Handle(0);
  if (!typed.empty() || !IsConsole(in)) return true;
  return WaitForCharacter(in, INFINITE);
}

bool InputWithin(int milliseconds) {
  HANDLE in = Handle(0);
  if (!typed.empty()) return true;
  if (IsConsole(in)) return WaitForCharacter(in, static_cast<DWORD>(milliseconds));
  if (GetFileType(in) != FILE_TYPE_PIPE) return true;  // a file: the read does not wait
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  for (;;) {
    DWORD available = 0;
    bool ended = !PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr);
    if (ended || available > 0) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(1);
  }
}

// The console's characters as UTF-8, as a terminal gives them.
long ReadSome(unsigned char* buffer, size_t size) {
  HANDLE in = Handle(0);
  if (!IsConsole(in)) return _read(0, buffer, static_cast<unsigned>(size));
  if (typed.empty()) {
    wchar_t characters[64];
    DWORD count = 0;
    if (!ReadConsoleW(in, characters, 64, &count, nullptr)) {
      Failed();
      return -1;
    }
    typed = Narrow(characters, count);
    if (typed.empty()) {
      errno = EINTR;  // a Ctrl+C that ended the read: looked at, then read again
      return -1;
    }
  }
  size_t given = std::min(size, typed.size());
  std::memcpy(buffer, typed.data(), given);
  typed.erase(0, given);
  return static_cast<long>(given);
}

// ---- Files

FILE* OpenPath(const std::string& path, const char* mode) {
  return _wfopen(Widen(path).c_str(), Widen(mode).c_str());
}

bool RemoveFile(const std::string& path) {
  return DeleteFileW(Widen(path).c_str()) || Failed();
}

bool ResolveTarget(const std::string& target, std::string& file, bool& planted, bool& notRegular) {
  file = target;
  planted = false;
  notRegular = false;
  DWORD attributes = GetFileAttributesW(Widen(target).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // made new (or refused then)
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    notRegular = true;
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    errno = EACCES;
    return false;
  }
  return true;
}

// The file's own name with ".tmp-XXXXXX" after it, shortened where that
// would pass the longest name a folder allows.
FILE* CreateTemporaryBeside(const std::string& file, std::string& temporary) {
  constexpr size_t kLongestName = 255;
  constexpr size_t kSuffix = 11;  // ".tmp-XXXXXX"
  std::wstring wide = Widen(file);
  size_t slash = wide.find_last_of(L"/\\");
  std::wstring folder = slash == std::wstring::npos ? L"" : wide.substr(0, slash + 1);
  std::wstring name = slash == std::wstring::npos ? wide : wide.substr(slash + 1);
  if (name.size() > kLongestName) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  if (name.size() > kLongestName - kSuffix) name.resize(kLongestName - kSuffix);
  static unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring candidate = folder + name + L".tmp-";
    for (int i = 0; i < 6; ++i) {
      seed = seed * 1103515245u + 12345u;
      candidate += kLetters[(seed >> 16) % 62];
    }
    // Shared for deletion: an ending removes it while it is still open.
    HANDLE handle = CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      Failed();
      return nullptr;
    }
    temporary = Narrow(candidate.data(), candidate.size());
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
      CloseHandle(handle);
      errno = EMFILE;
      return nullptr;
    }
    FILE* stream = _fdopen(fd, "wb");
    if (!stream) _close(fd);
    return stream;
  }
  errno = EEXIST;
  return nullptr;
}

bool SyncToDisk(FILE* stream) { return FlushFileBuffers(Handle(_fileno(stream))) || Failed(); }

// Written through: the name points at the new bytes only once they are on
// the disk.
bool PutInPlace(const std::string& temporary, const std::string& name, bool replace) {
  DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  return MoveFileExW(Widen(temporary).c_str(), Widen(name).c_str(), flags) || Failed();
}

// ---- The command line

char** Utf8Arguments(int& argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return argv;
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i], wcslen(wide[i])));
  LocalFree(wide);
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  argc = count;
  return pointers.data();
}
