#include "display/window_backend.h"

#include <cstdio>

namespace {

// Stands in until the window exists: no display is ever found.
class NoWindowBackend : public GraphicsBackend {
 public:
  bool Open(int16_t&, int16_t&) override {
    std::fprintf(stderr,
                 "ellipse-envelope: no display found (--headless runs without one)\n");
    return false;
  }
  void Close() override {}
  void Delay(const Raster&, int) override {}
  bool KeyPressed() override { return false; }
  int ReadKey(const Raster&) override { return 27; }
};

}  // namespace

std::unique_ptr<GraphicsBackend> MakeWindowBackend(int) {
  return std::make_unique<NoWindowBackend>();
}
