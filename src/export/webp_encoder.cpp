#include "export/webp_encoder.h"

#include <signal.h>
#include <webp/encode.h>

// Lossless at the effort where this animation's frames come out smallest
// for their cost: method 1, quality 25 (below 25 the files grow by a
// tenth; above it they take longer and grow again).
constexpr int kMethod = 1;
constexpr float kQuality = 25;

void EncodeWebpFrame(WebpFrame& frame) {
  frame.ok = false;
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
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  if (WebPEncode(&config, &picture)) {
    frame.encoded.assign(writer.mem, writer.mem + writer.size);
    frame.ok = true;
  }
  WebPMemoryWriterClear(&writer);
  WebPPictureFree(&picture);
}

WebpFrameEncoder::WebpFrameEncoder(int workers) : limit_(static_cast<size_t>(2 * workers)) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);  // the threads start with every signal blocked
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

WebpFrameEncoder::~WebpFrameEncoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  jobReady_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WebpFrameEncoder::Submit(WebpFrame frame) {
  if (threads_.empty()) {  // no workers: encoded here, as it comes
    EncodeWebpFrame(frame);
    std::vector<uint32_t>().swap(frame.argb);
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.emplace(submitted_++, std::move(frame));
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  jobDone_.wait(lock, [this] { return submitted_ - handedBack_ < limit_ || finished_.count(handedBack_); });
  queue_.emplace_back(submitted_++, std::move(frame));
  jobReady_.notify_one();
}

bool WebpFrameEncoder::Next(WebpFrame& frame, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (wait)
    jobDone_.wait(lock, [this] { return handedBack_ == submitted_ || finished_.count(handedBack_); });
  auto found = finished_.find(handedBack_);
  if (found == finished_.end()) return false;
  frame = std::move(found->second);
  finished_.erase(found);
  ++handedBack_;
  jobDone_.notify_all();
  return true;
}

void WebpFrameEncoder::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    jobReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    auto job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    EncodeWebpFrame(job.second);
    job.second.argb.clear();
    job.second.argb.shrink_to_fit();
    lock.lock();
    finished_.emplace(job.first, std::move(job.second));
    jobDone_.notify_all();
  }
}
