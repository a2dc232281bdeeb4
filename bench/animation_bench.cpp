// The cost of the animation on the in-memory surface: one construction, one
// frame without its pause, the ten turns until the angle starts again, and
// recording one turn as a GIF.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "control/control.h"
#include "display/console.h"
#include "export/gif_export.h"
#include "display/graphics.h"
#include "display/drivers/memory/memory_driver.h"
#include "geometry/geometry.h"
#include "support/test_support.h"

namespace {

constexpr Extended kAngleLimit = 62.83185307179586L;

void BM_DrawConstruction(benchmark::State& bench) {
  OpenScene(0.5L);
  StoredReal t = 0.0L;
  for (auto _ : bench) {
    DrawConstruction(t, 15);
    t = t + 0.01L;
    if (t > kAngleLimit) t = 0.0L;
  }
  benchmark::DoNotOptimize(CurrentRaster().pixels[240][320]);
}
BENCHMARK(BM_DrawConstruction);

// One rounding store into a StoredReal, of which a frame makes 51 (25 in
// each construction, one for the angle): the floor under a frame's cost.
void BM_StoredRealStore(benchmark::State& bench) {
  Extended x = 0.123456789L;
  StoredReal stored;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(x);
    stored = x;
    benchmark::DoNotOptimize(stored);
    x += 1e-7L;
  }
}
BENCHMARK(BM_StoredRealStore);

// One frame as the loop runs it, the pause left out: show, wipe, redraw the
// figures, step the angle.
void BM_Frame(benchmark::State& bench) {
  OpenScene(0.5L);
  ProgramState& s = state;
  for (auto _ : bench) {
    DrawConstruction(s.angle, 15);
    DrawConstruction(s.angle, 0);
    RedrawFigures();
    AdvanceAngle();
  }
  benchmark::DoNotOptimize(CurrentRaster().pixels[240][320]);
}
BENCHMARK(BM_Frame);

// Ten turns of P, 6,284 frames, until the angle is back at 0, and the final
// picture.
void BM_FullCycle(benchmark::State& bench) {
  for (auto _ : bench) {
    bench.PauseTiming();
    MemoryDriver& backend = OpenScene(0.5L);
    backend.ScheduleKey(6284, ' ');
    bench.ResumeTiming();
    Animate();
  }
}
BENCHMARK(BM_FullCycle)->Unit(benchmark::kMillisecond);

// One turn (628 frames and the final picture) recorded as a GIF file.
void BM_GifOfOneTurn(benchmark::State& bench) {
  std::string path = "/tmp/ellipse-bench-" + std::to_string(getpid()) + ".gif";
  double bytes = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    MemoryDriver& backend = OpenScene(0.5L);
    backend.ScheduleKey(628, ' ');
    AddSurfaceRecorder(MakeGifRecorder(path));
    bench.ResumeTiming();
    Animate();
    std::string error;
    if (!RecordFinalPicture(error)) {
      bench.SkipWithError(error.c_str());
      break;
    }
    bench.PauseTiming();
    struct stat info;
    if (stat(path.c_str(), &info) == 0) bytes = static_cast<double>(info.st_size);
    bench.ResumeTiming();
  }
  bench.counters["bytes"] = bytes;
  std::remove(path.c_str());
}
BENCHMARK(BM_GifOfOneTurn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
