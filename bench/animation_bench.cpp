// The cost of the animation on the in-memory surface: one construction, one
// frame without its pause (and the floor under it: its pixel stores alone),
// the ten turns until the angle starts again, and recording one turn as a
// GIF and as a WebP. Run with --benchmark_enable_random_interleaving=true:
// the repetitions of each then fall among the others', so the machine's
// load falls on all of them alike.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <memory>
#include <string>

#include "control/control.h"
#include "display/console.h"
#include "export/gif_export.h"
#include "export/webp_export.h"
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

// One rounding store into a StoredReal; a frame makes 26 (25 in the
// construction, one for the angle).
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

// The first turn's frames as the loop runs them, the pause left out, from a
// fresh scene each time (and the final picture): "frame" is one frame's time.
void FrameTurn(benchmark::State& bench, Extended f2x, Extended f2y, bool trace) {
  constexpr int kTurn = 628;
  UseTrace(trace);
  for (auto _ : bench) {
    bench.PauseTiming();
    OpenScene(f2x, f2y);
    ScriptKey(kTurn, ' ');
    bench.ResumeTiming();
    Animate();
  }
  UseTrace(false);
  bench.counters["frame"] = benchmark::Counter(
      static_cast<double>(bench.iterations()) * kTurn,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Frame(benchmark::State& bench) { FrameTurn(bench, 0.5L, 0.0L, false); }
BENCHMARK(BM_Frame);

// The same off the axis (the tilted ellipse) and outside the circle (the
// hyperbola, the bisector across the screen); traced, where every wipe
// draws the conic again.
void BM_FrameOffAxis(benchmark::State& bench) { FrameTurn(bench, 0.5L, 0.3L, false); }
BENCHMARK(BM_FrameOffAxis);
void BM_FrameHyperbola(benchmark::State& bench) { FrameTurn(bench, 1.2L, 0.3L, false); }
BENCHMARK(BM_FrameHyperbola);
void BM_FrameTraced(benchmark::State& bench) { FrameTurn(bench, 0.5L, 0.0L, true); }
BENCHMARK(BM_FrameTraced);
void BM_FrameOffAxisTraced(benchmark::State& bench) { FrameTurn(bench, 0.5L, 0.3L, true); }
BENCHMARK(BM_FrameOffAxisTraced);
void BM_FrameHyperbolaTraced(benchmark::State& bench) { FrameTurn(bench, 1.2L, 0.3L, true); }
BENCHMARK(BM_FrameHyperbolaTraced);

// The floor under a frame: the same pixel stores with nothing else, one
// turn's frames replayed in order from a list of the offsets that each
// frame's construction draws (and then wipes). The list is made with a
// textbook Bresenham walk of the segments' ends, so it does not lean on
// the rasteriser it is the measure for.
void AppendSegment(std::vector<uint32_t>& out, int x1, int y1, int x2, int y2) {
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    if (x1 >= 0 && y1 >= 0 && x1 < kScreenWidth && y1 < kScreenHeight)
      out.push_back(static_cast<uint32_t>(y1 * kScreenWidth + x1));
    if (x1 == x2 && y1 == y2) return;
    int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x1 += sx;
    }
    if (doubled <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

// Eight offsets read before their eight stores: read one at a time, each
// read would wait for the store before it (which might write there) and the
// loop would time that wait instead of the stores.
void StoreAt(uint8_t* pixels, const uint32_t* at, const uint32_t* end, uint8_t colour) {
  for (; end - at >= 8; at += 8) {
    uint32_t o0 = at[0], o1 = at[1], o2 = at[2], o3 = at[3], o4 = at[4], o5 = at[5], o6 = at[6],
             o7 = at[7];
    // All eight in registers before the first store.
    asm volatile("" : "+r"(o0), "+r"(o1), "+r"(o2), "+r"(o3), "+r"(o4), "+r"(o5), "+r"(o6),
                 "+r"(o7));
    pixels[o0] = colour, pixels[o1] = colour, pixels[o2] = colour, pixels[o3] = colour;
    pixels[o4] = colour, pixels[o5] = colour, pixels[o6] = colour, pixels[o7] = colour;
  }
  for (; at != end; ++at) pixels[*at] = colour;
}

void BM_ByteStoreFloor(benchmark::State& bench) {
  OpenScene(0.5L);
  ProgramState& s = state;
  // The offsets of a few frames at a time, made outside the timing: a list
  // for a whole cycle would stream megabytes through the caches and time
  // that instead.
  constexpr int kChunk = 32;
  std::vector<uint32_t> offsets;
  size_t frameEnds[kChunk];
  double stores = 0, frames = 0;
  static Raster raster;
  uint8_t* pixels = raster.pixels[0];
  int frame = kChunk;
  for (auto _ : bench) {
    if (frame == kChunk) {
      bench.PauseTiming();
      offsets.clear();
      for (size_t& end : frameEnds) {
        PlaceConstruction(s.angle);
        AppendSegment(offsets, s.sx[1], s.sy[1], s.sx[2], s.sy[2]);
        AppendSegment(offsets, s.sx[1], s.sy[1], s.sx[3], s.sy[3]);
        AppendSegment(offsets, s.sx[2], s.sy[2], s.sx[3], s.sy[3]);
        end = offsets.size();
        AdvanceAngle();
      }
      stores += 2.0 * static_cast<double>(offsets.size());
      frames += kChunk;
      frame = 0;
      bench.ResumeTiming();
    }
    const uint32_t* begin = offsets.data() + (frame == 0 ? 0 : frameEnds[frame - 1]);
    const uint32_t* end = offsets.data() + frameEnds[frame];
    StoreAt(pixels, begin, end, 15);  // drawn
    StoreAt(pixels, begin, end, 0);   // wiped
    benchmark::ClobberMemory();
    ++frame;
  }
  bench.counters["stores"] = stores / frames;
  benchmark::DoNotOptimize(raster.pixels[240][320]);
}
BENCHMARK(BM_ByteStoreFloor);

// Ten turns of P, 6,284 frames, until the angle is back at 0, and the final
// picture.
void BM_FullCycle(benchmark::State& bench) {
  for (auto _ : bench) {
    bench.PauseTiming();
    OpenScene(0.5L);
    ScriptKey(6284, ' ');
    bench.ResumeTiming();
    Animate();
  }
}
BENCHMARK(BM_FullCycle)->Unit(benchmark::kMillisecond);

// One turn (628 frames and the final picture) recorded as a file, GIF or
// WebP (the WebP's frames encoded on worker threads, so its wall-clock time
// is the figure).
void RecordOneTurn(benchmark::State& bench, const char* extension,
                   std::unique_ptr<SurfaceRecorder> (*make)(const std::string&)) {
  std::string path = "/tmp/ellipse-bench-" + std::to_string(getpid()) + extension;
  double bytes = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    OpenScene(0.5L);
    ScriptKey(628, ' ');
    AddSurfaceRecorder(make(path));
    bench.ResumeTiming();
    Animate();
    std::string error;
    if (!RecordFinalPicture(error)) {
      bench.SkipWithError(error.c_str());
      break;
    }
    bench.PauseTiming();
    ClearSurfaceRecorders();
    struct stat info;
    if (stat(path.c_str(), &info) == 0) bytes = static_cast<double>(info.st_size);
    bench.ResumeTiming();
  }
  bench.counters["bytes"] = bytes;
  std::remove(path.c_str());
}

void BM_GifOfOneTurn(benchmark::State& bench) {
  RecordOneTurn(bench, ".gif", [](const std::string& path) { return MakeGifRecorder(path); });
}
BENCHMARK(BM_GifOfOneTurn)->Unit(benchmark::kMillisecond);

void BM_WebpOfOneTurn(benchmark::State& bench) {
  RecordOneTurn(bench, ".webp", [](const std::string& path) { return MakeWebpRecorder(path); });
}
BENCHMARK(BM_WebpOfOneTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
