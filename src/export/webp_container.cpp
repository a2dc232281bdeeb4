/*
 * Writes an animated WebP as a stream, frame after frame, without keeping earlier frames. Add
 * checks an encoded still image, writes the file header through Begin if nothing is out yet, then
 * wraps the image's own chunk in an ANMF chunk. Put counts the bytes in written_, which serves as
 * the header-done mark, the size check and the final RIFF size. Finish must come last, as it goes
 * back to patch what only the whole run tells.
 */
#include "export/webp_container.h"

#include <webp/decode.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kRiffHeader = 12;   // "RIFF", size, "WEBP"
constexpr size_t kChunkHeader = 8;   // tag, size
constexpr size_t kVp8xPayload = 10;  // flags, reserved, canvas width and height
constexpr size_t kAnimPayload = 6;   // background, loop count
constexpr size_t kAnmfHeader = 16;   // place, size, duration, flags
constexpr long kVp8xFlagsAt = kRiffHeader + kChunkHeader;
constexpr uint8_t kAlphaFlag = 0x10, kAnimationFlag = 0x02;
constexpr uint8_t kNoBlend = 0x02;  // ANMF flags: overwrite, do not dispose
constexpr uint32_t kBackground = 0xFF000000u;  // opaque black
constexpr int kLoopForEver = 0;
// The largest RIFF size readers take (libwebp's limit on a chunk's payload).
constexpr uint64_t kMostRiffSize = 0xFFFFFFFFu - kChunkHeader - 1;

// `value`'s low `bytes` bytes, little-endian.
void PutLe(uint8_t* at, uint32_t value, int bytes) {
  // 639 in three bytes becomes 7F 02 00.
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t Get32(const uint8_t* at) {
  return at[0] | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) | (uint32_t{at[3]} << 24);
}

// A single lossless image's chunks after its RIFF header: one padded VP8L chunk.
bool LosslessChunk(const uint8_t* image, size_t size, size_t& chunk) {
  if (size < kRiffHeader + kChunkHeader || std::memcmp(image, "RIFF", 4) != 0 ||
      std::memcmp(image + 8, "WEBP", 4) != 0 || std::memcmp(image + 12, "VP8L", 4) != 0)
    return false;
  const uint64_t payload = Get32(image + 16);
  // RIFF pads odd payloads to even: 101 bytes give 8 + 101 + 1 = 110, so the image must be exactly
  // 122 bytes long. Images with further chunks are refused.
  chunk = kChunkHeader + payload + (payload & 1);
  return kRiffHeader + chunk == size;
}

}  // namespace

std::string WebpAnimationWriter::Put(const void* bytes, size_t size) {
  if (std::fwrite(bytes, 1, size, out_) != size) return std::strerror(errno);
  written_ += size;
  return "";
}

std::string WebpAnimationWriter::Begin() {
  if (written_ > 0) return "";
  // Zeroed, so the reserved bytes need no writing.
  uint8_t head[kRiffHeader + 2 * kChunkHeader + kVp8xPayload + kAnimPayload] = {};
  uint8_t* at = head;
  std::memcpy(at, "RIFFxxxxWEBP", kRiffHeader);  // the size comes at the end
  at += kRiffHeader;
  std::memcpy(at, "VP8X", 4);
  PutLe(at + 4, kVp8xPayload, 4);
  at[8] = kAnimationFlag;
  // The format stores dimensions less one, in 24 bits.
  PutLe(at + 12, static_cast<uint32_t>(width_ - 1), 3);
  PutLe(at + 15, static_cast<uint32_t>(height_ - 1), 3);
  at += kChunkHeader + kVp8xPayload;
  std::memcpy(at, "ANIM", 4);
  PutLe(at + 4, kAnimPayload, 4);
  PutLe(at + 8, kBackground, 4);
  PutLe(at + 12, kLoopForEver, 2);
  return Put(head, sizeof head);
}

std::string WebpAnimationWriter::Add(const WebpFrame& frame) {
  const uint8_t* image = frame.encoded.get();
  size_t chunk = 0;
  WebPBitstreamFeatures features;
  // Checked before Begin, so a bad first frame leaves the stream untouched.
  if (!LosslessChunk(image, frame.encodedSize, chunk) ||
      WebPGetFeatures(image, frame.encodedSize, &features) != VP8_STATUS_OK)
    return "a frame could not be encoded";
  if (std::string failed = Begin(); !failed.empty()) return failed;
  uint8_t head[kChunkHeader + kAnmfHeader];
  // Tested before the frame's first byte goes out; it also keeps the 32-bit size in Finish from
  // wrapping.
  if (written_ + sizeof head + chunk - kChunkHeader > kMostRiffSize) return "too large for a WebP file";
  alpha_ |= features.has_alpha != 0;
  std::memcpy(head, "ANMF", 4);
  PutLe(head + 4, static_cast<uint32_t>(kAnmfHeader + chunk), 4);
  // Places are stored halved: 10 is written as 5, and an odd place would lose a pixel.
  PutLe(head + 8, static_cast<uint32_t>(frame.left / 2), 3);
  PutLe(head + 11, static_cast<uint32_t>(frame.top / 2), 3);
  PutLe(head + 14, static_cast<uint32_t>(features.width - 1), 3);
  PutLe(head + 17, static_cast<uint32_t>(features.height - 1), 3);
  PutLe(head + 20, static_cast<uint32_t>(frame.milliseconds), 3);
  head[23] = frame.blend ? 0 : kNoBlend;
  std::string failed = Put(head, sizeof head);
  // The image's own RIFF header is skipped; its chunk is already padded, so the ANMF needs no
  // padding.
  return failed.empty() ? Put(image + kRiffHeader, chunk) : failed;
}

std::string WebpAnimationWriter::Finish() {
  uint8_t size[4];
  // The RIFF size leaves out its own tag and size field: 178 bytes written give 170.
  PutLe(size, static_cast<uint32_t>(written_ - kChunkHeader), 4);
  const uint8_t flags = kAnimationFlag | (alpha_ ? kAlphaFlag : 0);
  if (std::fflush(out_) != 0 || std::fseek(out_, 4, SEEK_SET) != 0 ||
      std::fwrite(size, 1, 4, out_) != 4 || std::fseek(out_, kVp8xFlagsAt, SEEK_SET) != 0 ||
      std::fwrite(&flags, 1, 1, out_) != 1 || std::fseek(out_, 0, SEEK_END) != 0)
    return std::strerror(errno);
  return "";
}
