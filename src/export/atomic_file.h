// A file written whole or not at all: the bytes go to a temporary file
// beside the target, which is renamed over it only once everything has been
// written and flushed. Until then an existing target is left untouched, and
// the temporary file is removed however the process ends. A symbolic link
// is followed: its target is replaced, in the target's folder, and the link
// stays; but not another user's link in a shared folder (sticky and
// world-writable, as /tmp). A replaced file keeps its permission bits, and
// one the user could not open for writing is refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // discards the temporary file unless committed

  // Creates the temporary file; false with `error` set when it cannot be.
  bool Open(const std::string& target, std::string& error);
  FILE* Stream() { return stream_; }
  // Flushes, closes and renames into place; false with `error` on failure
  // (the temporary file is then removed and the target left as it was).
  bool Commit(std::string& error);
  // Flushes and closes, then puts the file in place as `name` in the same
  // folder only where no file of that name exists, so that none is ever
  // replaced: false with `taken` when one does (the file stays written, for
  // another name), or with `error` on failure (then removed).
  bool CommitNew(const std::string& name, bool& taken, std::string& error);
  void Discard();

 private:
  std::string target_;     // the name given, for messages
  std::string file_;       // the file written: the target, its links followed
  std::string temporary_;
  FILE* stream_ = nullptr;  // null too once written and closed, not yet in place

  // Flushes to the disk and closes; false with `error`, told for `name`.
  bool Close(const std::string& name, std::string& error);
};

// Appends the whole of the file at `path` to `bytes`; false (with `error`
// set) when it cannot be opened or read.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
