/*
 * Gives tests a scratch folder that lasts as long as its object, and helpers that list, read and
 * write files. Paths go in and out as UTF-8 strings and become filesystem paths only at the point
 * of use, so non-ASCII names survive on Windows too.
 */
#include "support/files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// UTF-8 on every system (a path's string() is the code page's on Windows).
std::string Utf8(const std::filesystem::path& path) {
  std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path FromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

TempDir::TempDir() {
  namespace fs = std::filesystem;
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  fs::path folder = base && *base ? fs::path(base) : fs::temp_directory_path();
  std::random_device device;
  std::mt19937 random(device());
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "ellipse-test-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % 36];
    std::error_code error;
    // False when the name is already taken, so another is drawn; a folder that cannot be written
    // to uses up all 100 tries and aborts.
    if (fs::create_directory(folder / name, error)) {
      fs::permissions(folder / name, fs::perms::owner_all, fs::perm_options::replace, error);
      path_ = Utf8(folder / name);
      return;
    }
  }
  std::abort();
}

// Every call here takes an error_code, since an exception leaving a destructor would end the test
// process.
TempDir::~TempDir() {
  namespace fs = std::filesystem;
  std::error_code error;
  // A test may have taken the write bit off a folder; give it back so that
  // what is inside can go (root does not need it, other users do).
  for (auto it = fs::recursive_directory_iterator(FromUtf8(path_), error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error))
    if (it->is_directory(error) && !it->is_symlink(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(FromUtf8(path_), error);
}

std::vector<std::string> ListDirectory(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  // A directory that cannot be opened gives an empty list.
  for (auto it = std::filesystem::directory_iterator(FromUtf8(directory), error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    names.push_back(Utf8(it->path().filename()));
  // Directory iteration has no set order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened reads as an empty string.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(FromUtf8(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps "\n" from becoming "\r\n" on Windows.
  std::ofstream file(FromUtf8(path), std::ios::binary | std::ios::trunc);
  file << bytes;
}
