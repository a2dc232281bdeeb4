// The animation's angle over many cycles, as the surface sees it frame by
// frame: it wraps to exactly 0 once it passes 20 pi, so every cycle repeats
// the first one bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "control/control.h"
#include "display/graphics.h"
#include "geometry/geometry.h"
#include "support/test_support.h"

namespace {

constexpr int kCycle = 6284;
constexpr int kCycles = 10;

// Notes the angle that each frame is drawn at (the delay falls inside the
// frame, before the angle advances).
class AngleLog : public SurfaceRecorder {
 public:
  explicit AngleLog(std::vector<double>& angles) : angles_(angles) {}
  void OnDelay(const Raster&, const FrameChanges&, double) override { angles_.push_back(state.angle); }
  bool OnFinal(const Raster&, const FrameChanges&, std::string&) override { return true; }

 private:
  std::vector<double>& angles_;
};

uint64_t BitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(AngleCycle, ReturnsToExactlyZeroEveryCycle) {
  OpenMemorySurface();
  ScriptKey(kCycle * kCycles, ' ');
  std::vector<double> angles;
  AddSurfaceRecorder(std::make_unique<AngleLog>(angles));
  ProgramState& s = state;
  s.f1x = 0.0L;
  s.f1y = 0.0L;
  s.f2y = 0.0L;
  s.f2x = 0.5L;
  MapToScreen(s.f1x, s.f1y, s.f1sx, s.f1sy);
  MapToScreen(s.f2x, s.f2y, s.f2sx, s.f2sy);
  s.angleStep = 0.01L;
  s.angle = 0.0L;
  s.centreX = static_cast<int16_t>((s.f1sx + s.f2sx) / 2);
  s.centreY = static_cast<int16_t>((s.f1sy + s.f2sy) / 2);

  Animate();
  ClearSurfaceRecorders();
  CloseGraph();

  ASSERT_EQ(angles.size(), static_cast<size_t>(kCycle * kCycles));
  EXPECT_EQ(BitsOf(s.angle), 0u);  // the final picture is drawn at angle 0
  int mismatches = 0;
  for (size_t i = 0; i < angles.size(); ++i) {
    if (i % kCycle == 0) {
      EXPECT_EQ(BitsOf(angles[i]), 0u) << "frame " << i;
    }
    mismatches += BitsOf(angles[i]) != BitsOf(angles[i % kCycle]);
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(angles[kCycle - 1], 62.82);  // the cycle's last frame is just short of 20 pi
}

}  // namespace
