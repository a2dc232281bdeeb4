// Lossless WebP frames encoded side by side on worker threads and handed back
// in order; with no thread, the caller's encodes. Once a frame finds no
// memory, the caller's thread encodes it and all after it one at a time.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct WebpFrame {
  int left = 0, top = 0, width = 0, height = 0;  // on the canvas
  std::vector<uint32_t> argb;  // width * height, row by row; kept until encoded
  int milliseconds = 0;
  bool blend = false;  // drawn over the frame before (transparent pixels show it)

  // The frame once encoded: a WebP file of its own, in libwebp's memory.
  struct Free {
    void operator()(uint8_t* bytes) const;
  };
  std::unique_ptr<uint8_t[], Free> encoded;
  size_t encodedSize = 0;
  enum class Outcome { kWaiting, kEncoded, kOutOfMemory, kFailed } outcome = Outcome::kWaiting;
};

class WebpFrameEncoder {
 public:
  // Up to `workers` threads and `pixels` in hand (one frame always), `largeFrames`
  // when a frame may pass a few megabytes; ending signals stay on the main thread.
  explicit WebpFrameEncoder(int workers, size_t pixels = SIZE_MAX, bool largeFrames = false);
  ~WebpFrameEncoder();

  int Workers() const { return static_cast<int>(threads_.size()); }
  // No room for a next frame of `pixels` until one is taken back with Next.
  bool Full(size_t pixels = 0);
  // Only when not Full.
  void Submit(WebpFrame frame);
  // The next frame once encoded (here when no thread may); false when none
  // is ready (with `wait`, none left).
  bool Next(WebpFrame& frame, bool wait);

 private:
  void Work();
  void EncodeHere(uint64_t slot, std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable jobReady_, jobDone_;
  // Frame n in slot n % ring_: submitted, taken, handed back, in that order.
  std::vector<WebpFrame> slots_;
  std::vector<uint8_t> done_;
  size_t mostPixels_, inHand_ = 0;  // pixels
  uint64_t ring_ = 1;  // the slots in use: two a thread, one without threads
  uint64_t submitted_ = 0, taken_ = 0, handedBack_ = 0;
  int allowed_ = 0;  // threads that may encode at once: all of them, or none
  int active_ = 0;   // threads encoding now
  bool stopping_ = false;
  std::atomic<bool> broken_{false};  // a thread met what it could not go on from
  std::vector<pthread_t> threads_;
};

// In the calling thread; the pixels are let go once encoded.
void EncodeWebpFrame(WebpFrame& frame) noexcept;
