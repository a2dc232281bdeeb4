#include "support/webp_frames.h"

#include <webp/demux.h>

#include <fstream>
#include <iterator>

bool ReadWebpAnimation(const std::string& path, WebpAnimation& animation) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WebPData data = {bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return false;
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (!decoder) return false;
  WebPAnimInfo info;
  bool ok = WebPAnimDecoderGetInfo(decoder, &info);
  if (ok) {
    animation.width = static_cast<int>(info.canvas_width);
    animation.height = static_cast<int>(info.canvas_height);
    animation.loopCount = static_cast<int>(info.loop_count);
    const size_t size = static_cast<size_t>(animation.width) * animation.height * 4;
    while (ok && WebPAnimDecoderHasMoreFrames(decoder)) {
      uint8_t* canvas = nullptr;
      int timestamp = 0;
      ok = WebPAnimDecoderGetNext(decoder, &canvas, &timestamp);
      if (ok) {
        animation.frames.emplace_back(canvas, canvas + size);
        animation.timestamps.push_back(timestamp);
      }
    }
    ok = ok && animation.frames.size() == info.frame_count;
  }
  WebPAnimDecoderDelete(decoder);
  return ok;
}
