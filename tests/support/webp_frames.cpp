/*
 * Goes through an animated WebP in two separate ways. One takes it apart with the demuxer, wraps
 * each frame's chunks as a file of its own and pushes them in order into a new muxer, whose output
 * is the result. The other lets the animation decoder draw the frames and keeps a copy of the
 * canvas after each. Both load the whole file first and keep that buffer to the end, because
 * libwebp reads from it in place.
 */
#include "support/webp_frames.h"

#include <webp/demux.h>
#include <webp/mux.h>

#include <cstring>

#include <fstream>
#include <iterator>

namespace {

// A frame's image chunks as a WebP file of one image, as libwebp encodes it.
std::string ImageFile(const WebPData& chunks) {
  // The four dots hold the place of the RIFF size, which leaves out the tag and the size field
  // itself: 100 bytes of chunks make a file of 112 bytes and a size of 104.
  std::string file = "RIFF....WEBP" + std::string(reinterpret_cast<const char*>(chunks.bytes), chunks.size);
  const uint32_t size = static_cast<uint32_t>(file.size() - 8);
  // Least significant byte first whatever the host's order, as RIFF wants it: 104 is stored as 68
  // 00 00 00 in hex.
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return file;
}

}  // namespace

bool AssembleWithLibwebpmux(const std::string& path, std::string& assembled) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WebPData data = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  WebPMux* mux = WebPMuxNew();
  bool ok = demux && mux;
  if (ok) {
    WebPMuxAnimParams params;
    params.bgcolor = WebPDemuxGetI(demux, WEBP_FF_BACKGROUND_COLOR);
    params.loop_count = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_LOOP_COUNT));
    ok = WebPMuxSetCanvasSize(mux, static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH)),
                              static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT))) ==
             WEBP_MUX_OK &&
         WebPMuxSetAnimationParams(mux, &params) == WEBP_MUX_OK;
  }
  WebPIterator frame;
  // The demuxer counts frames from 1; 0 would ask for the last one.
  if (ok && WebPDemuxGetFrame(demux, 1, &frame)) {
    do {
      std::string image = ImageFile(frame.fragment);
      WebPMuxFrameInfo info;
      std::memset(&info, 0, sizeof info);
      info.bitstream = {reinterpret_cast<const uint8_t*>(image.data()), image.size()};
      info.x_offset = frame.x_offset;
      info.y_offset = frame.y_offset;
      info.duration = frame.duration;
      info.id = WEBP_CHUNK_ANMF;
      info.dispose_method = frame.dispose_method;
      info.blend_method = frame.blend_method;
      // The 1 makes the muxer copy the image, since `image` is gone at the end of this round.
      ok = WebPMuxPushFrame(mux, &info, 1) == WEBP_MUX_OK;
    } while (ok && WebPDemuxNextFrame(&frame));
    WebPDemuxReleaseIterator(&frame);
  } else {
    ok = false;
  }
  // Set up even when nothing gets assembled, so that the clear below has a valid empty value to
  // work on.
  WebPData out;
  WebPDataInit(&out);
  ok = ok && WebPMuxAssemble(mux, &out) == WEBP_MUX_OK;
  if (ok) assembled.assign(reinterpret_cast<const char*>(out.bytes), out.size);
  WebPDataClear(&out);
  if (mux) WebPMuxDelete(mux);
  if (demux) WebPDemuxDelete(demux);
  return ok;
}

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
        // The canvas belongs to the decoder, which draws the next frame over it, so each frame is
        // copied.
        animation.frames.emplace_back(canvas, canvas + size);
        animation.timestamps.push_back(timestamp);
      }
    }
    // Frames are appended, so the count only matches when the caller passes an animation without
    // any.
    ok = ok && animation.frames.size() == info.frame_count;
  }
  WebPAnimDecoderDelete(decoder);
  return ok;
}
