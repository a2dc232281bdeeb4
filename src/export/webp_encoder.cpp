#include "export/webp_encoder.h"

#include <signal.h>
#include <webp/encode.h>

#include <exception>

// Lossless at the effort where this animation's frames come out smallest
// for their cost: method 1, quality 25 (below 25 the files grow by a
// tenth; above it they take longer and grow again).
constexpr int kMethod = 1;
constexpr float kQuality = 25;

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
  picture.argb = frame.argb.data();  // the encoder may clean up transparent pixels in place
  picture.argb_stride = frame.width;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;  // fails only when its buffer cannot grow
  picture.custom_ptr = &writer;
  if (WebPEncode(&config, &picture)) {
    frame.encoded.reset(writer.mem);
    frame.encodedSize = writer.size;
    frame.outcome = WebpFrame::Outcome::kEncoded;
  } else {
    WebPMemoryWriterClear(&writer);
    if (picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ||
        picture.error_code == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY ||
        picture.error_code == VP8_ENC_ERROR_BAD_WRITE)
      frame.outcome = WebpFrame::Outcome::kOutOfMemory;
  }
  WebPPictureFree(&picture);
  std::vector<uint32_t>().swap(frame.argb);  // the pixels are not needed once encoded
}

WebpFrameEncoder::WebpFrameEncoder(int workers)
    : slots_(static_cast<size_t>(workers > 0 ? 2 * workers : 1)), done_(slots_.size(), 0) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);  // the threads start with every signal blocked
  try {
    threads_.reserve(static_cast<size_t>(workers));
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  } catch (const std::exception&) {
    // No more threads to be had (or no memory for one): the frames go to
    // those made, or are encoded here.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  std::lock_guard<std::mutex> lock(mutex_);
  ring_ = threads_.empty() ? 1 : 2 * threads_.size();
}

WebpFrameEncoder::~WebpFrameEncoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  jobReady_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool WebpFrameEncoder::Full() {
  std::lock_guard<std::mutex> lock(mutex_);
  return submitted_ - handedBack_ >= ring_;
}

void WebpFrameEncoder::Submit(WebpFrame frame) {
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t slot = submitted_++ % ring_;
  slots_[slot] = std::move(frame);
  if (!threads_.empty()) {
    jobReady_.notify_one();
    return;
  }
  ++taken_;
  lock.unlock();
  EncodeWebpFrame(slots_[slot]);
  lock.lock();
  done_[slot] = 1;
}

bool WebpFrameEncoder::Next(WebpFrame& frame, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (wait)
    jobDone_.wait(lock, [this] {
      return handedBack_ == submitted_ || done_[handedBack_ % ring_] || broken_;
    });
  if (handedBack_ == submitted_) return false;
  const uint64_t slot = handedBack_ % ring_;
  if (!done_[slot]) {
    if (!broken_) return false;
    frame = WebpFrame{};  // it will not come
    frame.outcome = WebpFrame::Outcome::kFailed;
    return true;
  }
  frame = std::move(slots_[slot]);
  done_[slot] = 0;
  ++handedBack_;
  return true;
}

// A worker thread's whole life. No exception leaves it to end the program:
// the encoding is libwebp's C and allocates nothing of the C++ runtime's,
// the frames wait in slots made before the thread; should anything throw
// all the same (a lock the system refuses), it is caught here and the
// recorder waiting on the frames is told that they will not come.
void WebpFrameEncoder::Work() {
  try {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      jobReady_.wait(lock, [this] { return stopping_ || taken_ < submitted_; });
      if (stopping_) return;
      const uint64_t slot = taken_++ % ring_;
      lock.unlock();
      EncodeWebpFrame(slots_[slot]);
      lock.lock();
      done_[slot] = 1;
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
