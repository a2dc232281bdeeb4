#include "common/module_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "window_module_places.h"

namespace {

// Installed: the library folder configured for the place; else beside itself.
std::string ModuleFolder(const std::string& programFolder, bool& installed) {
  installed = false;
  struct stat program, place;
  if (stat(programFolder.c_str(), &program) != 0) return programFolder;
  for (const InstalledPlace& known : kInstalledPlaces) {
    installed = stat(known.programFolder, &place) == 0 && place.st_dev == program.st_dev &&
                place.st_ino == program.st_ino;
    if (installed) return std::string(known.moduleFolder) + "/";
  }
  return programFolder;
}

// Not an ELF file of this word size holding every segment it declares: a
// page mapped past a cut file's end would end the process with SIGBUS.
const char* NotWhole(int fd, off_t size) {
  ElfW(Ehdr) header;
  if (pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return "not a shared library";
  if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      header.e_phentsize != sizeof(ElfW(Phdr)))
    return "not a shared library for this machine";
  const auto fileSize = static_cast<unsigned long long>(size);
  const unsigned long long tableEnd =
      static_cast<unsigned long long>(header.e_phoff) + header.e_phnum * sizeof(ElfW(Phdr));
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  const auto tableBytes = static_cast<ssize_t>(segments.size() * sizeof(ElfW(Phdr)));
  if (tableEnd > fileSize ||
      pread(fd, segments.data(), static_cast<size_t>(tableBytes), static_cast<off_t>(header.e_phoff)) !=
          tableBytes)
    return "truncated: its table of segments lies past the end of the file";
  for (const ElfW(Phdr)& segment : segments)
    if (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset)
      return "truncated: a segment lies past the end of the file";
  return nullptr;
}

// Why the open module may not run, or null: it must be the user's or root's,
// changeable by nobody else, or another user's code could be in it.
const char* Refusal(int fd) {
  struct stat file;
  if (fstat(fd, &file) != 0) return std::strerror(errno);
  if (!S_ISREG(file.st_mode)) return "not a regular file";
  if (file.st_uid != geteuid() && file.st_uid != 0) return "refused: it belongs to another user";
  if (file.st_mode & (S_IWGRP | S_IWOTH)) return "refused: others than its owner may write it";
  return NotWhole(fd, file.st_size);
}

// Opens and checks the module before any of it runs; -1 with `error` when
// missing or refused.
int OpenModule(const std::string& name, const std::string& path, bool installed, std::string& error) {
  // Not blocking: a FIFO in its place would hold the open for ever.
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
  const char* reason = Refusal(fd);
  if (!reason) return fd;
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
  // From the kernel's link: nothing the environment could point elsewhere.
  std::error_code failure;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", failure).string();
  const std::string programFolder = program.substr(0, program.rfind('/') + 1);
  if (programFolder.empty()) {
    error = "cannot find the program's folder";
    return nullptr;
  }
  bool installed = false;
  const std::string path = ModuleFolder(programFolder, installed) + name;
  int fd = OpenModule(name, path, installed, error);
  if (fd < 0) return nullptr;
  // Loaded under its descriptor's name, kept open for good so no other module
  // is ever opened under it.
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
