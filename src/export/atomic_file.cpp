#include "export/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/process.h"

namespace {

// Temporary files still open, removed if the process ends before they are
// committed. Plain C strings so that removal needs nothing else.
constexpr int kMaxPending = 4;
char pending[kMaxPending][4096];

void RemovePending() {
  for (auto& path : pending)
    if (path[0] != '\0') {
      unlink(path);
      path[0] = '\0';
    }
}

void Track(const std::string& path, bool add) {
  static bool registered = false;
  if (!registered) {
    AtCleanup(RemovePending);
    registered = true;
  }
  for (auto& slot : pending) {
    if (add && slot[0] == '\0' && path.size() < sizeof slot) {
      std::memcpy(slot, path.c_str(), path.size() + 1);
      return;
    }
    if (!add && path == slot) {
      slot[0] = '\0';
      return;
    }
  }
}

std::string Describe(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const std::string& target, std::string& error) {
  Discard();
  target_ = target;
  // A device, a directory or a pipe at the target is not replaced by a file.
  struct stat existing;
  if (stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    error = "cannot write " + target + ": not a regular file";
    return false;
  }
  std::string pattern = target + ".tmp-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = Describe("cannot write", target);
    return false;
  }
  mode_t mask = umask(0);  // mkstemp makes 0600; give the file the usual mode
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  temporary_ = pattern;
  Track(temporary_, true);
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    error = Describe("cannot write", target);
    close(fd);
    Discard();
    return false;
  }
  return true;
}

bool AtomicFile::Commit(std::string& error) {
  if (!stream_) {
    error = "cannot write " + target_;
    return false;
  }
  bool ok = std::fflush(stream_) == 0 && fsync(fileno(stream_)) == 0;
  if (!ok) error = Describe("cannot write", target_);
  if (std::fclose(stream_) != 0 && ok) {
    ok = false;
    error = Describe("cannot write", target_);
  }
  stream_ = nullptr;
  if (ok && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    ok = false;
    error = Describe("cannot rename into place", target_);
  }
  if (ok) {
    Track(temporary_, false);
    temporary_.clear();
  } else {
    Discard();
  }
  return ok;
}

void AtomicFile::Discard() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    Track(temporary_, false);
    temporary_.clear();
  }
}
