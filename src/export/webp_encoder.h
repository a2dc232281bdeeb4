// Lossless WebP encoding of an animation's frames on worker threads: each
// frame is a picture of its own, so they are encoded side by side and
// handed back in the order they came.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

struct WebpFrame {
  int left = 0, top = 0, width = 0, height = 0;  // on the canvas
  std::vector<uint32_t> argb;                    // width * height, row by row
  int milliseconds = 0;
  bool blend = false;  // drawn over the frame before (transparent pixels show it)
  std::vector<uint8_t> encoded;  // the WebP image, once encoded
  bool ok = false;               // ... and whether it could be
};

class WebpFrameEncoder {
 public:
  // `workers` threads; ending signals are left to the program's own thread.
  // With none, each frame is encoded as it is submitted.
  explicit WebpFrameEncoder(int workers);
  ~WebpFrameEncoder();
  WebpFrameEncoder(const WebpFrameEncoder&) = delete;
  WebpFrameEncoder& operator=(const WebpFrameEncoder&) = delete;

  // Queues a frame; waits first while many are still being encoded, so
  // that memory stays bounded.
  void Submit(WebpFrame frame);
  // The next frame in order once it is encoded: false when none is ready
  // (or, with `wait`, when none is left).
  bool Next(WebpFrame& frame, bool wait);

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable jobReady_, jobDone_;
  std::deque<std::pair<uint64_t, WebpFrame>> queue_;
  std::map<uint64_t, WebpFrame> finished_;
  uint64_t submitted_ = 0, handedBack_ = 0;
  bool stopping_ = false;
  size_t limit_;
  std::vector<std::thread> threads_;
};

// Encodes one frame in the calling thread (sets encoded and ok).
void EncodeWebpFrame(WebpFrame& frame);
