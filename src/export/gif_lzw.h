// The GIF's image data: LZW codes packed in sub-blocks, fed pixel by pixel or,
// for the transparent index most later images are, run by run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace gif {

// 16 colours and a transparent index, in a table of 32 (a power of two).
constexpr int kTableBits = 5;
constexpr int kTableSize = 1 << kTableBits;
constexpr int kColours = 16;
constexpr int kTransparent = 16;  // the first index past the colours

// Bytes of one GIF stream, handed to a FILE as they are made.
class Stream {
 public:
  explicit Stream(FILE* file) : file_(file) {}

  bool Ok() const { return ok_; }  // every byte taken by the FILE so far
  void Byte(int value) {
    if (std::fputc(value & 0xFF, file_) == EOF) ok_ = false;
  }
  void Word(int value) {
    Byte(value & 0xFF);
    Byte(value >> 8);
  }
  void Bytes(const void* data, size_t count) {
    if (std::fwrite(data, 1, count, file_) != count) ok_ = false;
  }

  // LZW codes packed from the low bit up, in sub-blocks of up to 255 bytes.
  void Code(int code, int width) {
    bits_ |= static_cast<uint64_t>(code) << bitCount_;
    bitCount_ += width;
    while (bitCount_ >= 8) {
      block_[blockSize_++] = static_cast<uint8_t>(bits_);
      bits_ >>= 8;
      bitCount_ -= 8;
      if (blockSize_ == 255) EndBlock();
    }
  }
  void EndCodes() {
    if (bitCount_ > 0) block_[blockSize_++] = static_cast<uint8_t>(bits_);
    bits_ = 0;
    bitCount_ = 0;
    if (blockSize_ > 0) EndBlock();
    Byte(0);  // block terminator
  }

 private:
  void EndBlock() {
    Byte(blockSize_);
    Bytes(block_, static_cast<size_t>(blockSize_));
    blockSize_ = 0;
  }

  FILE* file_;
  bool ok_ = true;
  uint64_t bits_ = 0;
  int bitCount_ = 0;
  uint8_t block_[255];
  int blockSize_ = 0;
};

// Later images are long transparent runs, so a string and its extensions by
// transparent pixels lie on a path a run crosses in one step; the codes are
// the plain algorithm's.
class LzwEncoder {
 public:
  LzwEncoder();
  void Begin(Stream& out);
  void Pixel(int pixel, Stream& out);
  void TransparentRun(size_t count, Stream& out);
  void End(Stream& out);

 private:
  void Miss(uint16_t& longer, int pixel, Stream& out);
  void Reset();

  std::vector<uint16_t> next_;              // (code, colour) -> code, 0: none
  std::vector<uint16_t> pathOf_, placeOn_;  // each code's path and place, kept across resets
  std::vector<std::vector<uint16_t>> paths_;
  size_t pathCount_ = 0;
  int prefix_ = -1;  // the string read so far; -1 before the first pixel
  int last_;         // the last code handed out
  int width_ = kTableBits + 1;
};

}  // namespace gif
