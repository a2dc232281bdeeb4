#include "export/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "common/process.h"

namespace {

// Temporary files still open, removed if the process ends before they are
// committed: as many as are open. The ending removes them in its own
// context, not a signal handler's; the list is destroyed only after the
// clean-ups that exit runs, which were registered after it was made.
std::vector<std::string> pending;

void RemovePending() {
  for (const std::string& path : pending) unlink(path.c_str());
  pending.clear();
}

void Track(const std::string& path, bool add) {
  static bool registered = false;
  if (!registered) {
    AtCleanup(RemovePending);
    registered = true;
  }
  if (add) {
    pending.push_back(path);
    return;
  }
  for (size_t i = 0; i < pending.size(); ++i)
    if (pending[i] == path) {
      pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

std::string Describe(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Symbolic links followed (hops at most) as the system follows them when it
// opens a file.
constexpr int kMaxLinkHops = 40;

// The rule the kernel keeps for links in a shared folder (sticky and
// world-writable, as /tmp): one is followed only by its owner or when the
// folder's owner owns it too, so that nobody can plant a link there that
// makes another user's export replace a file of theirs. Kept here whether
// or not the system has it on.
bool MayFollow(const std::string& link, const struct stat& info) {
  if (info.st_uid == geteuid()) return true;
  size_t slash = link.rfind('/');
  std::string folder = slash == std::string::npos ? "." : link.substr(0, slash == 0 ? 1 : slash);
  struct stat shared;
  if (stat(folder.c_str(), &shared) != 0) return false;
  if ((shared.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return shared.st_uid == info.st_uid;
}

// The file that `path` stands for: a symbolic link is followed to what it
// points at, even to a file that does not exist yet, so that the link stays
// and its target is written. False (errno set) for a loop of links, and
// for a link that may not be followed (`planted` set).
bool FollowLinks(const std::string& path, std::string& file, bool& planted) {
  file = path;
  planted = false;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat link;
    if (lstat(file.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    if (!MayFollow(file, link)) {
      planted = true;
      errno = EACCES;
      return false;
    }
    std::string target(static_cast<size_t>(link.st_size > 0 ? link.st_size : 255) + 1, '\0');
    ssize_t length = readlink(file.c_str(), target.data(), target.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) == target.size()) {  // grew since lstat
      errno = ENAMETOOLONG;
      return false;
    }
    target.resize(static_cast<size_t>(length));
    size_t slash = file.rfind('/');
    if (target[0] != '/' && slash != std::string::npos) target = file.substr(0, slash + 1) + target;
    file = target;
  }
  errno = ELOOP;
  return false;
}

// A temporary name beside `file`, as mkstemp wants it: the file's own name
// with ".tmp-XXXXXX" after it, the name shortened where that would pass the
// longest name the folder allows. False (errno set) when the file's own
// name is already too long, found out before anything is written.
bool TemporaryPattern(const std::string& file, std::string& pattern) {
  constexpr char kSuffix[] = ".tmp-XXXXXX";
  size_t slash = file.rfind('/');
  std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  if (name.size() > static_cast<size_t>(longest)) {
    errno = ENAMETOOLONG;
    return false;
  }
  size_t room = static_cast<size_t>(longest) - (sizeof kSuffix - 1);
  if (name.size() > room) name.resize(room);
  pattern = (slash == std::string::npos ? "" : folder) + name + kSuffix;
  return true;
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const std::string& target, std::string& error) {
  Discard();
  target_ = target;
  bool planted = false;
  if (!FollowLinks(target, file_, planted)) {
    error = Describe("cannot write", target);
    if (planted) error += " (a link of another user's in a shared folder)";
    return false;
  }
  // A device, a directory or a pipe at the target is not replaced by a file.
  struct stat existing;
  bool exists = stat(file_.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    error = "cannot write " + target + ": not a regular file";
    return false;
  }
  // Replacing a file is writing it: one the user could not open for writing
  // (write-protected, say) is left as it is.
  if (exists && faccessat(AT_FDCWD, file_.c_str(), W_OK, AT_EACCESS) != 0) {
    error = Describe("cannot write", target);
    return false;
  }
  std::string pattern;
  int fd = TemporaryPattern(file_, pattern) ? mkstemp(pattern.data()) : -1;
  if (fd < 0) {
    error = Describe("cannot write", target);
    return false;
  }
  // mkstemp makes 0600: a file replaced keeps its mode (and, where the
  // system lets us, its owner); a new one gets the usual mode.
  if (exists) {
    // Not ours to give away unless root: the file becomes the writer's.
    int owned = fchown(fd, existing.st_uid, existing.st_gid);
    (void)owned;
    fchmod(fd, existing.st_mode & 0777);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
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
  if (ok && std::rename(temporary_.c_str(), file_.c_str()) != 0) {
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

bool AtomicFile::CommitNew(const std::string& name, bool& taken, std::string& error) {
  taken = false;
  if (!closed_) {
    if (!stream_) {
      error = "cannot write " + name;
      return false;
    }
    bool ok = std::fflush(stream_) == 0 && fsync(fileno(stream_)) == 0;
    ok = std::fclose(stream_) == 0 && ok;
    stream_ = nullptr;
    if (!ok) {
      error = Describe("cannot write", name);
      Discard();
      return false;
    }
    closed_ = true;
  }
  // A hard link never replaces; where the folder has none (a FAT stick),
  // the name is taken by creating it exclusively, then filled by a rename.
  bool placed = link(temporary_.c_str(), name.c_str()) == 0;
  if (!placed && (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS)) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      placed = std::rename(temporary_.c_str(), name.c_str()) == 0;
      if (!placed) {
        error = Describe("cannot write", name);
        unlink(name.c_str());
        Discard();
        return false;
      }
      Track(temporary_, false);
      temporary_.clear();
      closed_ = false;
      return true;
    }
  }
  if (!placed) {
    if (errno == EEXIST) {
      taken = true;
      return false;
    }
    error = Describe("cannot write", name);
    Discard();
    return false;
  }
  Discard();  // the link is the file now
  return true;
}

void AtomicFile::Discard() {
  closed_ = false;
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

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool read = !std::ferror(file);
  std::fclose(file);
  if (!read) error = "cannot read " + path + ": " + std::strerror(errno);
  return read;
}
