#include "display/drivers/web/canvas_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control/control.h"
#include "support/test_support.h"

namespace {

constexpr int kSpace = ' ';

// The whole picture converted afresh: what the canvas must hold.
bool SameAsConverted(const CanvasImage& image, const Raster& raster) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const Rgb c = raster.Shown(raster.pixels[y][x]);
      const uint8_t* at = image.Rgba() + (static_cast<size_t>(y) * kScreenWidth + x) * 4;
      if (at[0] != c.r || at[1] != c.g || at[2] != c.b || at[3] != 255) return false;
    }
  return true;
}

// The smallest rectangle around the pixels that differ, in index or shown
// colour.
PixelBox Differing(const Raster& a, const Raster& b) {
  PixelBox box;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const Rgb p = a.Shown(a.pixels[y][x]), q = b.Shown(b.pixels[y][x]);
      if (p.r != q.r || p.g != q.g || p.b != q.b) box.Add(x, y, x, y);
    }
  return box;
}

bool SameBox(const PixelBox& a, const PixelBox& b) {
  if (a.Empty() || b.Empty()) return a.Empty() == b.Empty();
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// What the checker below saw; kept by the test, as the surface owns the
// checker and lets it go with the recorders.
struct CanvasSeen {
  int frames = 0, updates = 0, wrongImages = 0, wrongBoxes = 0;
  long area = 0;
};

// As the page's driver gets the frames: every `showEvery`th frame the image
// is brought up to date from the surface's changes since the last update,
// then checked against the picture, and the rectangle handed over checked
// against the pixels that changed in colour since that update.
class CanvasChecker : public SurfaceRecorder {
 public:
  CanvasChecker(CanvasSeen& seen, int showEvery) : seen_(seen), showEvery_(showEvery) {}
  void OnDelay(const Raster& raster, const FrameChanges& changes, double) override {
    unshown_.insert(unshown_.end(), changes.pixels.begin(), changes.pixels.end());
    if (seen_.frames++ % showEvery_ != 0) return;
    const PixelBox changed = image_.Update(raster, unshown_, PixelBox());
    unshown_.clear();
    ++seen_.updates;
    if (!SameAsConverted(image_, raster)) ++seen_.wrongImages;
    if (!SameBox(changed, Differing(raster, *previous_))) ++seen_.wrongBoxes;
    if (!changed.Empty())
      seen_.area += static_cast<long>(changed.right - changed.left + 1) * (changed.bottom - changed.top + 1);
    std::memcpy(previous_.get(), &raster, sizeof raster);
  }
  bool OnFinal(const Raster&, const FrameChanges&, std::string&) override { return true; }
  bool TakesChanges() const override { return true; }

 private:
  CanvasSeen& seen_;
  int showEvery_;
  std::vector<Change> unshown_;
  CanvasImage image_;
  std::unique_ptr<Raster> previous_ = std::make_unique<Raster>();
};

// The demonstration and the trace, with every frame shown and with four of
// five skipped as the page skips them: every image shown is the picture,
// the rectangle is exactly around what changed, and smaller on the whole
// than the picture handed over at every update.
TEST(CanvasImage, FollowsTheAnimationByTheChangedRectangle) {
  for (bool trace : {false, true})
    for (int showEvery : {1, 5}) {
      SCOPED_TRACE(std::string(trace ? "trace" : "demonstration") + ", every " + std::to_string(showEvery));
      UseTrace(trace);
      OpenScene(0.5L);
      CanvasSeen seen;
      AddSurfaceRecorder(std::make_unique<CanvasChecker>(seen, showEvery));
      ScriptKey(120, kSpace);
      Animate();
      ClearSurfaceRecorders();
      UseTrace(false);
      EXPECT_EQ(seen.frames, 120);
      EXPECT_EQ(seen.updates, 120 / showEvery);
      EXPECT_EQ(seen.wrongImages, 0);
      EXPECT_EQ(seen.wrongBoxes, 0);
      // The first update is the whole picture; the rest change a part of
      // it: less than half the picture is handed over in all.
      EXPECT_LT(seen.area, 120L / showEvery * kScreenWidth * kScreenHeight / 2);
    }
}

// Colour 0 shown in another colour changes every pixel of it; a call with
// nothing changed hands over nothing.
TEST(CanvasImage, BackgroundChangeIsTheWholePicture) {
  static Raster raster{};
  raster.background = 1;
  raster.touched.Whole();
  CanvasImage image;
  PixelBox first = image.Update(raster, {}, raster.touched);
  EXPECT_TRUE(SameBox(first, PixelBox{0, 0, kScreenWidth - 1, kScreenHeight - 1}));
  raster.touched = PixelBox();
  EXPECT_TRUE(image.Update(raster, {}, raster.touched).Empty());
  raster.pixels[10][20] = 14;
  raster.touched.Add(20, 10, 20, 10);
  EXPECT_TRUE(SameBox(image.Update(raster, {}, raster.touched), PixelBox{20, 10, 20, 10}));
  raster.background = 4;
  raster.touched.Whole();
  EXPECT_TRUE(SameBox(image.Update(raster, {}, raster.touched), PixelBox{0, 0, kScreenWidth - 1, kScreenHeight - 1}));
  EXPECT_TRUE(SameAsConverted(image, raster));
}

}  // namespace
