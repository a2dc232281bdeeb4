// Files for tests: a temporary folder that is removed when the test ends,
// and whole files read and written.
#pragma once

#include <string>
#include <vector>

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it,
// read-only folders included, when the object goes. Tests that mount file
// systems inside it unmount them first.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Files in `directory` (names only, without . and ..), sorted.
std::vector<std::string> ListDirectory(const std::string& directory);
// The bytes of the file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
