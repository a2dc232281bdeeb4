#include "export/gif_lzw.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using gif::kTransparent;

// The textbook GIF LZW with a map for the dictionary, the same code widths,
// the same clear when the table is full: what the encoder's shortcuts must
// not change.
std::vector<uint8_t> TextbookLzw(const std::vector<uint8_t>& pixels) {
  constexpr int kClear = 32, kEnd = 33, kMax = 4095;
  std::vector<uint8_t> bytes;
  uint64_t bits = 0;
  int count = 0;
  auto code = [&](int value, int width) {
    bits |= static_cast<uint64_t>(value) << count;
    count += width;
    while (count >= 8) {
      bytes.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  };
  std::map<std::pair<int, int>, int> dictionary;
  int last = kEnd, width = 6;
  code(kClear, width);
  int prefix = pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    auto found = dictionary.find({prefix, pixels[i]});
    if (found != dictionary.end()) {
      prefix = found->second;
      continue;
    }
    code(prefix, width);
    dictionary[{prefix, pixels[i]}] = ++last;
    if (last >= (1 << width) && width < 12) ++width;
    if (last == kMax) {
      code(kClear, width);
      dictionary.clear();
      last = kEnd;
      width = 6;
    }
    prefix = pixels[i];
  }
  code(prefix, width);
  ++last;
  if (last >= (1 << width) && width < 12) ++width;
  code(kEnd, width);
  if (count > 0) bytes.push_back(static_cast<uint8_t>(bits));
  return bytes;
}

// The encoder's sub-blocks, unpacked: the code bytes alone.
std::vector<uint8_t> EncoderLzw(const std::vector<uint8_t>& pixels, bool byRuns) {
  FILE* memory = std::tmpfile();
  if (!memory) {
    ADD_FAILURE() << "no temporary file";
    return {};
  }
  {
    gif::Stream stream(memory);
    gif::LzwEncoder lzw;
    lzw.Begin(stream);
    for (size_t i = 0; i < pixels.size();) {
      size_t run = 0;
      while (byRuns && i + run < pixels.size() && pixels[i + run] == kTransparent) ++run;
      if (run > 0) {
        lzw.TransparentRun(run, stream);
        i += run;
      } else {
        lzw.Pixel(pixels[i++], stream);
      }
    }
    lzw.End(stream);
    EXPECT_TRUE(stream.Ok());
  }
  std::vector<uint8_t> blocks, codes;
  std::rewind(memory);
  for (int c; (c = std::fgetc(memory)) != EOF;) blocks.push_back(static_cast<uint8_t>(c));
  std::fclose(memory);
  for (size_t at = 0; at < blocks.size() && blocks[at] != 0; at += 1 + blocks[at])
    codes.insert(codes.end(), blocks.begin() + at + 1, blocks.begin() + at + 1 + blocks[at]);
  return codes;
}

// Images like the animation's: rows of mostly transparent pixels crossed by
// a few lines, long enough to fill the dictionary several times; a run as
// long as a whole image; colours alone; and random runs of every length.
TEST(GifLzw, WritesTheTextbookCodes) {
  std::mt19937 random(7);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
  std::vector<uint8_t> lines;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      lines.push_back(x == y / 2 || x == 399 - y || x == 200 ? static_cast<uint8_t>(15 * (y & 1))
                                                             : kTransparent);
  cases.push_back({"lines across transparent rows", lines});
  cases.push_back({"one long run", std::vector<uint8_t>(300000, kTransparent)});
  cases.push_back({"a single pixel", {kTransparent}});
  std::vector<uint8_t> colours, runs;
  for (int i = 0; i < 100000; ++i) colours.push_back(static_cast<uint8_t>(random() % 16));
  cases.push_back({"colours only", colours});
  while (runs.size() < 200000) {
    runs.insert(runs.end(), random() % 300, kTransparent);
    runs.push_back(static_cast<uint8_t>(random() % 17));
  }
  cases.push_back({"random runs", runs});
  for (const auto& [what, pixels] : cases) {
    SCOPED_TRACE(what);
    std::vector<uint8_t> expected = TextbookLzw(pixels);
    EXPECT_EQ(EncoderLzw(pixels, true), expected);
    EXPECT_EQ(EncoderLzw(pixels, false), expected);
  }
}

}  // namespace
