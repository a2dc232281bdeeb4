// A recorder of one file, written whole or not at all, whose run's first
// failure is the one told.
#pragma once

#include <string>
#include <utility>

#include "display/graphics.h"
#include "export/atomic_file.h"

class FileRecorder : public SurfaceRecorder {
 public:
  explicit FileRecorder(std::string path) : path_(std::move(path)) {}
  std::string FileName() const override { return path_; }

 protected:
  bool Failed() const { return !error_.empty(); }
  void Fail(const std::string& why) {
    if (!Failed()) error_ = "cannot write " + path_ + ": " + why;
  }
  // Puts the file in place unless the run failed; false with the failure in `error`.
  bool Commit(std::string& error) {
    if (!Failed()) file_.Commit(error_);
    if (Failed()) {
      file_.Discard();
      error = error_;
    }
    return !Failed();
  }

  const std::string path_;
  AtomicFile file_;
  std::string error_;  // the run's first failure; empty while none
};
