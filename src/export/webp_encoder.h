// Lossless WebP encoding of an animation's frames on worker threads: each
// frame is a picture of its own, so they are encoded side by side and
// handed back in the order they came. The threads are as many as the system
// lets the program start, up to the number asked for; with none, the
// caller's thread encodes every frame. When a frame finds no memory, the
// threads stop taking frames and the caller's thread encodes it again and
// every one after it, one at a time: only a frame that fails there fails.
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
  // Up to `workers` threads, with at most `pixels` of frames in hand (one
  // frame always), `largeFrames` where a frame may pass a few megabytes;
  // ending signals are left to the program's own thread.
  explicit WebpFrameEncoder(int workers, size_t pixels = SIZE_MAX, bool largeFrames = false);
  ~WebpFrameEncoder();
  WebpFrameEncoder(const WebpFrameEncoder&) = delete;
  WebpFrameEncoder& operator=(const WebpFrameEncoder&) = delete;

  int Workers() const { return static_cast<int>(threads_.size()); }
  // As many frames are in hand as memory is allowed for, or the next, of
  // `pixels`, would pass the pixels allowed: it waits until one has been
  // taken back with Next.
  bool Full(size_t pixels = 0);
  // Queues a frame; only when not Full.
  void Submit(WebpFrame frame);
  // The next frame in order once it is encoded, encoding it here when no
  // thread may: false when none is ready (or, with `wait`, none is left).
  bool Next(WebpFrame& frame, bool wait);

 private:
  static void* Run(void* encoder);
  void Work();
  void EncodeHere(uint64_t slot, std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable jobReady_, jobDone_;
  // The frames in hand, frame n in slot n % ring_: submitted, taken to be
  // encoded, handed back, in that order.
  std::vector<WebpFrame> slots_;
  std::vector<uint8_t> done_;
  std::vector<size_t> pixels_;  // each slot's frame's
  size_t mostPixels_, inHand_ = 0;
  uint64_t ring_ = 1;  // the slots in use: two a thread, one without threads
  uint64_t submitted_ = 0, taken_ = 0, handedBack_ = 0;
  int allowed_ = 0;  // threads that may encode at once: all of them, or none
  int active_ = 0;   // threads encoding now
  bool stopping_ = false;
  std::atomic<bool> broken_{false};  // a thread met what it could not go on from
  std::vector<pthread_t> threads_;
};

// Encodes one frame in the calling thread (sets encoded and outcome; the
// pixels are let go once encoded).
void EncodeWebpFrame(WebpFrame& frame) noexcept;
