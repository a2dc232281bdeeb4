// Lossless WebP encoding of an animation's frames on worker threads: each
// frame is a picture of its own, so they are encoded side by side and
// handed back in the order they came. The threads are as many as the system
// lets the program start, up to the number asked for; with none, each frame
// is encoded on the caller's thread as it is submitted.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct WebpFrame {
  int left = 0, top = 0, width = 0, height = 0;  // on the canvas
  std::vector<uint32_t> argb;                    // width * height, row by row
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
  // Up to `workers` threads; ending signals are left to the program's own thread.
  explicit WebpFrameEncoder(int workers);
  ~WebpFrameEncoder();
  WebpFrameEncoder(const WebpFrameEncoder&) = delete;
  WebpFrameEncoder& operator=(const WebpFrameEncoder&) = delete;

  int Workers() const { return static_cast<int>(threads_.size()); }
  // As many frames are in hand as memory is allowed for: the next one
  // waits until one has been taken back with Next.
  bool Full();
  // Queues a frame (encodes it at once when there are no threads); only
  // when not Full.
  void Submit(WebpFrame frame);
  // The next frame in order once it is encoded: false when none is ready
  // (or, with `wait`, when none is left).
  bool Next(WebpFrame& frame, bool wait);

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable jobReady_, jobDone_;
  // The frames in hand, frame n in slot n % size: submitted, taken by a
  // thread, handed back, in that order.
  std::vector<WebpFrame> slots_;
  std::vector<uint8_t> done_;
  uint64_t ring_ = 1;  // the slots in use: two a thread, one without threads
  uint64_t submitted_ = 0, taken_ = 0, handedBack_ = 0;
  bool stopping_ = false;
  std::atomic<bool> broken_{false};  // a thread met what it could not go on from
  std::vector<std::thread> threads_;
};

// Encodes one frame in the calling thread (sets encoded and outcome).
void EncodeWebpFrame(WebpFrame& frame) noexcept;
