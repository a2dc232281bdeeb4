// The operating system under the program, in one small interface with two
// sides: platform_posix.cpp (Linux, the page) and platform_windows.cpp. The
// rest of the program is the same file on both. Paths are UTF-8 on both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// ---- The process (each side also sets it up: InstallSignalHandlers, process.h)

// After the clean-ups: the end that the signal itself gives.
[[noreturn]] void DieOfSignal(int signal);
// After the clean-ups: an unsuccessful end waits for Enter in a console
// window that a double-click opened (Windows), which would vanish with the
// message, as the desktop entry waits on Linux.
void HoldMessage(int status);
// The program image's first byte, from which run-time errors count.
uintptr_t ImageStart();
// One write to `fd`: the count, or -1 with errno (EINTR: cut short by a
// signal). A console on Windows takes the UTF-8 text as characters.
long WriteSome(int fd, const char* data, size_t size);

// While one lives, the threads that this thread starts begin with every
// signal blocked, so that signals come to the main thread's waits.
class QuietThreadStart {
 public:
  QuietThreadStart();
  ~QuietThreadStart();
  QuietThreadStart(const QuietThreadStart&) = delete;
  QuietThreadStart& operator=(const QuietThreadStart&) = delete;

 private:
  alignas(16) unsigned char saved_[256];
};

// An address space limit is set (ulimit -v): the encoder's threads share
// one heap under it.
bool AddressSpaceLimited();

// ---- The terminal (0: standard input, 1: standard output)

// A terminal (POSIX) or a console (Windows; NUL is neither).
bool IsTerminal(int fd);
// The modes of the terminal that input is typed on (or output goes to):
// as found; as found but for Ctrl+C's echo; raw for line editing (bytes
// as typed, Ctrl+C still a break). False when there is none to set.
enum class TerminalModes { kFound, kNoBreakEcho, kRaw };
bool SetTerminalModes(TerminalModes modes);
// Columns of the terminal that input is typed on, 0 when unknown.
size_t TerminalColumns();
// Typed characters shown on the terminal when standard output is not one.
void EchoToTerminal(const std::string& text);

// Ctrl+Z while raw (POSIX): caught while `catchIt`, so that the terminal
// can be put back first. StopRequested and Continued take the flags;
// StopProcess stops until continued.
void CatchStop(bool catchIt);
bool StopRequested();
bool Continued();
void StopProcess();

// Waits until standard input has something to give (a byte, its end or an
// error), or a signal, a break or a stop arrives: false then, and the
// caller looks at the flags. A signal that comes between the caller's look
// and the wait still cuts the wait short.
bool WaitForInput();
// Standard input has a byte within `milliseconds`.
bool InputWithin(int milliseconds);
// One read of standard input: the count, 0 at its end, -1 with errno.
long ReadSome(unsigned char* buffer, size_t size);

// ---- Files

// Opens the file at the UTF-8 `path` (fopen's modes).
FILE* OpenPath(const std::string& path, const char* mode);
bool RemoveFile(const std::string& path);

// What AtomicFile writes: `file`, the real file that `target` names
// (POSIX: symbolic links followed, not another user's in a shared
// folder). False with errno (and `planted` for such a link); a target
// that exists but is no regular file, or that the user may not write,
// sets `notRegular` or errno EACCES.
bool ResolveTarget(const std::string& target, std::string& file, bool& planted, bool& notRegular);
// Creates a temporary file beside `file`, with the mode a new file gets, or
// the one `file` has when it exists: its name in `temporary`, open for
// writing in binary. Null with errno when it cannot be.
FILE* CreateTemporaryBeside(const std::string& file, std::string& temporary);
// Puts what the system holds of the flushed `stream` on the disk: false with errno.
bool SyncToDisk(FILE* stream);
// Puts `temporary` in place as `name`, replacing a file of that name only
// with `replace`: false with errno (EEXIST: the name is taken).
bool PutInPlace(const std::string& temporary, const std::string& name, bool replace);

// ---- The command line

// The arguments as UTF-8 (Windows gives main its own code page's).
char** Utf8Arguments(int& argc, char** argv);
