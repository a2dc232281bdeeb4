#include "display/surface/recording.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::vector<std::unique_ptr<SurfaceRecorder>> recorders;
bool finalRecorded = false;
bool changesTaken = false;    // by a recorder
std::string exportName;       // the first recorder's file
std::string recorderFailure;  // why a recorder was given up, for the end

// Memory ran out inside a recorder: it is given up at once, which removes
// its half-written file and frees what it held; the run goes on, and its
// end reports the export as failed.
void GiveUp(std::unique_ptr<SurfaceRecorder>& recorder) {
  std::string name = recorder->FileName();
  recorder.reset();
  if (recorderFailure.empty()) recorderFailure = "cannot write " + name + ": out of memory";
}

// A recorder out of memory is given up, the others go on.
template <class Step>
void EachRecorder(Step step) {
  for (auto& recorder : recorders) {
    try {
      if (recorder) step(*recorder);
    } catch (const std::bad_alloc&) {
      GiveUp(recorder);
    }
  }
}

}  // namespace

void AddSurfaceRecorder(std::unique_ptr<SurfaceRecorder> recorder) {
  if (recorders.empty()) exportName = recorder->FileName();
  changesTaken = changesTaken || recorder->TakesChanges();
  recorders.push_back(std::move(recorder));
}

void ClearSurfaceRecorders() {
  recorders.clear();
  exportName.clear();
  recorderFailure.clear();
  finalRecorded = changesTaken = false;
}

bool Recording() { return !recorders.empty(); }
bool RecordingChanges() { return changesTaken; }

void TellRecorders(const Figure& figure) {
  EachRecorder([&](SurfaceRecorder& recorder) { recorder.OnFigure(figure); });
}

void RecordFrame(const Raster& raster, const FrameChanges& changes, double milliseconds) {
  EachRecorder([&](SurfaceRecorder& recorder) { recorder.OnDelay(raster, changes, milliseconds); });
}

bool RecordFinalPicture(std::string& error) {
  finalRecorded = true;
  if (recorders.empty()) return true;
  static const FrameChanges kUnseen;
  const FrameChanges& changes = changesTaken ? FrameChangesNow() : kUnseen;
  bool written = true;  // the recorders after a failed one are not asked
  EachRecorder([&](SurfaceRecorder& recorder) {
    written = written && recorder.OnFinal(CurrentRaster(), changes, error);
  });
  if (!written) return false;
  if (recorderFailure.empty()) return true;
  error = recorderFailure;
  return false;
}

std::string UnwrittenExport() {
  if (finalRecorded || recorders.empty()) return {};
  return exportName.empty() ? "the export" : exportName;
}
