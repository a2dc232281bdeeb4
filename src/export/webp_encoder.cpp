#include "export/webp_encoder.h"

#include <malloc.h>

#include <algorithm>
#include <webp/encode.h>

#include "common/platform.h"

// Lossless at the effort where these frames come out smallest for their cost.
constexpr int kMethod = 1;
constexpr float kQuality = 25;

// The encoder keeps its buffers on the heap; the system's default stack (the
// main thread's size) would take address space from the frames under a limit.
constexpr size_t kThreadStack = 256 * 1024;

// malloc's per-thread heaps keep what their frames freed (and reserve much of
// a limited address space): with large frames, or under a limit, the threads
// share one heap and large buffers are mapped apart, going back to the system
// when freed. Small frames keep malloc's own tuning, which is faster.
void ShareHeap([[maybe_unused]] bool largeFrames) {
#ifdef M_ARENA_MAX
  constexpr int kMappedApart = 4 << 20;
  if (!largeFrames && !AddressSpaceLimited()) return;
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, kMappedApart);
#endif
}

void WebpFrame::Free::operator()(uint8_t* bytes) const { WebPFree(bytes); }

// libwebp's C only, and no allocation of the C++ runtime's: nothing here
// throws, on whichever thread it runs.
void EncodeWebpFrame(WebpFrame& frame) noexcept {
  frame.outcome = WebpFrame::Outcome::kFailed;
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return;
  config.lossless = 1;
  config.method = kMethod;
  config.quality = kQuality;
  picture.use_argb = 1;
  picture.width = frame.width;
  picture.height = frame.height;
  // The encoder may clean up transparent pixels in place: they are all 0
  // already, so a frame encoded again comes out the same.
  picture.argb = frame.argb.data();
  picture.argb_stride = frame.width;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;  // fails only when its buffer cannot grow
  picture.custom_ptr = &writer;
  if (WebPEncode(&config, &picture)) {
    frame.encoded.reset(writer.mem);
    frame.encodedSize = writer.size;
    frame.outcome = WebpFrame::Outcome::kEncoded;
    std::vector<uint32_t>().swap(frame.argb);
  } else {
    WebPMemoryWriterClear(&writer);
    if (picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ||
        picture.error_code == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY ||
        picture.error_code == VP8_ENC_ERROR_BAD_WRITE)
      frame.outcome = WebpFrame::Outcome::kOutOfMemory;
  }
  WebPPictureFree(&picture);
}

WebpFrameEncoder::WebpFrameEncoder(int workers, size_t pixels, bool largeFrames)
    : slots_(static_cast<size_t>(workers > 0 ? 2 * workers : 1)),
      done_(slots_.size(), 0),
      mostPixels_(pixels) {
  threads_.reserve(static_cast<size_t>(workers));
  ShareHeap(largeFrames);
  pthread_attr_t attributes;
  const bool made = pthread_attr_init(&attributes) == 0;
  const bool sized = made && pthread_attr_setstacksize(&attributes, kThreadStack) == 0;
  auto run = [](void* encoder) -> void* {
    static_cast<WebpFrameEncoder*>(encoder)->Work();
    return nullptr;
  };
  {
    QuietThreadStart quiet;  // signals come to the main thread's waits
    // As many as the system gives: the first refusal (no memory for a stack,
    // no more processes for the user) ends the starting.
    for (int i = 0; i < workers; ++i) {
      pthread_t thread;
      if (pthread_create(&thread, sized ? &attributes : nullptr, run, this) != 0) break;
      threads_.push_back(thread);
    }
  }
  if (made) pthread_attr_destroy(&attributes);
  std::lock_guard<std::mutex> lock(mutex_);
  allowed_ = static_cast<int>(threads_.size());
  ring_ = threads_.empty() ? 1 : 2 * threads_.size();
}

WebpFrameEncoder::~WebpFrameEncoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  jobReady_.notify_all();
  for (pthread_t thread : threads_) pthread_join(thread, nullptr);
}

bool WebpFrameEncoder::Full(size_t pixels) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (submitted_ == handedBack_) return false;
  return submitted_ - handedBack_ >= ring_ || pixels > mostPixels_ - std::min(inHand_, mostPixels_);
}

void WebpFrameEncoder::Submit(WebpFrame frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  inHand_ += frame.argb.size();
  slots_[submitted_++ % ring_] = std::move(frame);
  jobReady_.notify_one();
}

// Encodes the frame in `slot` on this thread, the lock let go meanwhile.
void WebpFrameEncoder::EncodeHere(uint64_t slot, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  EncodeWebpFrame(slots_[slot]);
  lock.lock();
  done_[slot] = 1;
}

bool WebpFrameEncoder::Next(WebpFrame& frame, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (handedBack_ == submitted_) return false;
    const uint64_t slot = handedBack_ % ring_;
    if (done_[slot]) {
      if (slots_[slot].outcome == WebpFrame::Outcome::kOutOfMemory && (allowed_ > 0 || active_ > 0)) {
        // Too many frames at once for the memory: from here on one at a time on
        // this thread, this frame again first once the threads have finished theirs.
        allowed_ = 0;
        jobDone_.wait(lock, [this] { return active_ == 0 || broken_; });
        EncodeHere(slot, lock);
        continue;
      }
      frame = std::move(slots_[slot]);
      done_[slot] = 0;
      inHand_ -= static_cast<size_t>(frame.width) * frame.height;
      ++handedBack_;
      return true;
    }
    if (broken_) {
      frame = WebpFrame{};  // it will not come
      frame.outcome = WebpFrame::Outcome::kFailed;
      return true;
    }
    if (taken_ == handedBack_ && allowed_ == 0) {  // no thread will take it
      ++taken_;
      EncodeHere(slot, lock);
      continue;
    }
    if (!wait) return false;
    jobDone_.wait(lock);
  }
}

// A worker thread's whole life. Only a lock the system refuses could throw:
// it is caught, and the recorder waiting on the frames told they will not come.
void WebpFrameEncoder::Work() {
  try {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      jobReady_.wait(lock, [this] { return stopping_ || (taken_ < submitted_ && active_ < allowed_); });
      if (stopping_) return;
      const uint64_t slot = taken_++ % ring_;
      ++active_;
      EncodeHere(slot, lock);
      --active_;
      jobDone_.notify_all();
    }
  } catch (...) {
    broken_ = true;
    try {
      std::lock_guard<std::mutex> lock(mutex_);  // a waiter sees the flag or the call below
    } catch (...) {
    }
    jobDone_.notify_all();
  }
}
