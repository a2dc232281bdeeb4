#include "common/module_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "window_module_places.h"

namespace {

// The program's own folder, found through the kernel's link to it: never
// through the library path, the working folder or anything else that the
// environment could point at other code.
std::string ProgramFolder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string program(path, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

bool SameFolder(const std::string& a, const char* b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Where the module is looked for: run from a folder it was installed to,
// the program takes it from the library folder configured for that place,
// where only the one who installed it can put it; run from anywhere else (a
// build tree), from beside itself. Never both.
std::string ModuleFolder(const std::string& programFolder, bool& installed) {
  for (const InstalledPlace& place : kInstalledPlaces)
    if (SameFolder(programFolder, place.programFolder)) {
      installed = true;
      return std::string(place.moduleFolder) + "/";
    }
  installed = false;
  return programFolder;
}

// The module is the running user's or root's, and nobody else may change
// it: otherwise another user could have put code of theirs in it.
bool Trusted(const struct stat& file, std::string& reason) {
  if (file.st_uid != geteuid() && file.st_uid != 0) {
    reason = "refused: it belongs to another user";
    return false;
  }
  if (file.st_mode & (S_IWGRP | S_IWOTH)) {
    reason = "refused: others than its owner may write it";
    return false;
  }
  return true;
}

// The file is an ELF file of this machine's word size that holds every
// segment it declares: the loader maps segments without looking at the
// file's length, and a page past the end of a cut file ends the process
// with SIGBUS at the first touch.
bool Whole(int fd, off_t size, std::string& reason) {
  ElfW(Ehdr) header;
  if (pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    reason = "not a shared library";
    return false;
  }
  if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      header.e_phentsize != sizeof(ElfW(Phdr))) {
    reason = "not a shared library for this machine";
    return false;
  }
  const auto fileSize = static_cast<unsigned long long>(size);
  const unsigned long long tableEnd =
      static_cast<unsigned long long>(header.e_phoff) + header.e_phnum * sizeof(ElfW(Phdr));
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  const auto tableBytes = static_cast<ssize_t>(segments.size() * sizeof(ElfW(Phdr)));
  if (tableEnd > fileSize ||
      pread(fd, segments.data(), static_cast<size_t>(tableBytes), static_cast<off_t>(header.e_phoff)) !=
          tableBytes) {
    reason = "truncated: its table of segments lies past the end of the file";
    return false;
  }
  for (const ElfW(Phdr)& segment : segments)
    if (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset) {
      reason = "truncated: a segment lies past the end of the file";
      return false;
    }
  return true;
}

// Opens the module and checks it before anything of it runs; the checks and
// the loading are made on the one file opened, so that it cannot be
// swapped in between. -1 with `error` set when it is missing or refused.
int OpenModule(const std::string& name, const std::string& path, bool installed, std::string& error) {
  // Not blocking: a FIFO in the module's place would hold the open for ever
  // before its type could be looked at.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT)
      error = name + " is not installed " +
              (installed ? "in " + path.substr(0, path.rfind('/')) : "beside the program");
    else if (errno == ENXIO)  // a socket
      error = path + ": not a regular file";
    else
      error = path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat file;
  std::string reason;
  if (fstat(fd, &file) != 0)
    reason = std::strerror(errno);
  else if (!S_ISREG(file.st_mode))
    reason = "not a regular file";
  if (reason.empty() && Trusted(file, reason) && Whole(fd, file.st_size, reason)) return fd;
  error = path + ": " + reason;
  close(fd);
  return -1;
}

// The loader's message, naming the file by its own name.
std::string LoaderError(const std::string& fdPath, const std::string& path) {
  const char* message = dlerror();
  std::string text = message ? message : "cannot be loaded";
  size_t at = text.find(fdPath);
  if (at == std::string::npos) return path + ": " + text;
  return text.replace(at, fdPath.size(), path);
}

}  // namespace

void* LoadCheckedModule(const std::string& name, const char* entry, std::string& error) {
  const std::string programFolder = ProgramFolder();
  if (programFolder.empty()) {
    error = "cannot find the program's folder";
    return nullptr;
  }
  bool installed = false;
  const std::string path = ModuleFolder(programFolder, installed) + name;
  int fd = OpenModule(name, path, installed, error);
  if (fd < 0) return nullptr;
  // The loader knows a module by the name it was opened under: the
  // descriptor stays open while the module is loaded (until the process
  // ends), so that no other module is ever opened under the same name.
  const std::string fdPath = "/proc/self/fd/" + std::to_string(fd);
  void* module = dlopen(fdPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    error = LoaderError(fdPath, path);
    close(fd);
    return nullptr;
  }
  link_map* loaded = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &loaded) == 0 && loaded && fdPath != loaded->l_name)
    close(fd);  // the same file, loaded before under a name of its own
  void* entryPoint = dlsym(module, entry);
  if (!entryPoint) error = LoaderError(fdPath, path);
  return entryPoint;
}
