#include "export/atomic_file.h"

#include <cerrno>
#include <cstring>

#include "common/platform.h"
#include "common/process.h"

namespace {

// Temporary files not yet committed, removed by the ending in its own context,
// not a signal handler's; destroyed only after the clean-ups that exit runs,
// which were registered after it was made.
std::vector<std::string> pending;

void RemovePending() {
  for (const std::string& path : pending) RemoveFile(path);
  pending.clear();
}

void Untrack(const std::string& path) { std::erase(pending, path); }

std::string Describe(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const std::string& target, std::string& error) {
  Discard();
  target_ = target;
  bool planted = false, notRegular = false;
  if (!ResolveTarget(target, file_, planted, notRegular)) {
    error = notRegular ? "cannot write " + target + ": not a regular file"
                       : Describe("cannot write", target);
    if (planted) error += " (a link of another user's in a shared folder)";
    return false;
  }
  stream_ = CreateTemporaryBeside(file_, temporary_);
  if (!stream_) {
    error = Describe("cannot write", target);
    Discard();  // a temporary file made but not opened as a stream
    return false;
  }
  AtCleanup(RemovePending);
  pending.push_back(temporary_);
  return true;
}

bool AtomicFile::Commit(std::string& error) {
  if (!Close(target_, error)) return false;
  if (PutInPlace(temporary_, file_, true)) {
    Untrack(temporary_);
    temporary_.clear();
    return true;
  }
  error = Describe("cannot rename into place", target_);
  Discard();
  return false;
}

bool AtomicFile::CommitNew(const std::string& name, bool& taken, std::string& error) {
  taken = false;
  if (!Close(name, error)) return false;
  if (PutInPlace(temporary_, name, false)) {
    Untrack(temporary_);
    temporary_.clear();
    return true;
  }
  taken = errno == EEXIST;
  if (taken) return false;  // written and closed, kept for another name
  error = Describe("cannot write", name);
  Discard();
  return false;
}

// A temporary file closed before (its name taken) stays closed.
bool AtomicFile::Close(const std::string& name, std::string& error) {
  if (!stream_) {
    if (!temporary_.empty()) return true;
    error = "cannot write " + name;
    return false;
  }
  bool written = std::fflush(stream_) == 0 && SyncToDisk(stream_);
  const int failure = written ? 0 : errno;  // the flush's or the sync's reason, if either failed
  written = std::fclose(stream_) == 0 && written;
  stream_ = nullptr;
  if (written) return true;
  if (failure != 0) errno = failure;
  error = Describe("cannot write", name);
  Discard();
  return false;
}

void AtomicFile::Discard() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporary_.empty()) {
    RemoveFile(temporary_);
    Untrack(temporary_);
    temporary_.clear();
  }
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  FILE* file = OpenPath(path, "rb");
  if (!file) {
    error = Describe("cannot read", path);
    return false;
  }
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool read = !std::ferror(file);
  std::fclose(file);
  if (!read) error = Describe("cannot read", path);
  return read;
}
