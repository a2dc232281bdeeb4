/*
 * Decodes a GIF through giflib into plain structs and replays it on a canvas of palette indexes.
 * ReadGif fills the Gif that Compose then walks image by image, and LastPicture keeps the final
 * canvas Compose shows.
 */
#include "support/gif_reader.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>

bool ReadGif(const std::string& path, Gif& gif) {
  int error = 0;
  GifFileType* file = DGifOpenFileName(path.c_str(), &error);
  if (!file) return false;
  if (DGifSlurp(file) != GIF_OK || !file->SColorMap) {
    DGifCloseFile(file, &error);
    return false;
  }
  gif.width = file->SWidth;
  gif.height = file->SHeight;
  // Colours and images are appended to what `gif` already holds, so callers pass a fresh one.
  for (int i = 0; i < file->SColorMap->ColorCount; ++i) {
    const GifColorType& c = file->SColorMap->Colors[i];
    gif.palette.push_back({c.Red, c.Green, c.Blue});
  }
  for (int i = 0; i < file->ImageCount; ++i) {
    const SavedImage& saved = file->SavedImages[i];
    GifImage image;
    image.left = saved.ImageDesc.Left;
    image.top = saved.ImageDesc.Top;
    image.width = saved.ImageDesc.Width;
    image.height = saved.ImageDesc.Height;
    EXPECT_EQ(saved.ImageDesc.ColorMap, nullptr) << "one palette for the whole run";
    // The pixels are copied because DGifCloseFile frees giflib's own.
    image.bits.assign(saved.RasterBits,
                      saved.RasterBits + static_cast<size_t>(image.width) * image.height);
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(file, i, &control) == GIF_OK) {
      image.delay = control.DelayTime;
      image.transparent = control.TransparentColor;
      EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    }
    // The loop extension is a pair of neighbouring blocks, the name and then its data. Data 1, 0,
    // 0 is the sub-block number followed by a 16-bit loop count of 0, which means forever.
    for (int e = 0; e + 1 < saved.ExtensionBlockCount; ++e) {
      const ExtensionBlock& name = saved.ExtensionBlocks[e];
      const ExtensionBlock& data = saved.ExtensionBlocks[e + 1];
      if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
          std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 &&
          data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0)
        gif.loopsForever = true;
    }
    gif.images.push_back(std::move(image));
  }
  DGifCloseFile(file, &error);
  return true;
}

void Compose(const Gif& gif,
             const std::function<void(size_t, const std::vector<uint8_t>&)>& visit) {
  std::vector<uint8_t> canvas(static_cast<size_t>(gif.width) * gif.height, 0);
  for (size_t i = 0; i < gif.images.size(); ++i) {
    const GifImage& image = gif.images[i];
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        uint8_t pixel = image.bits[static_cast<size_t>(y) * image.width + x];
        // The comparison is made as int, so a `transparent` of -1 matches no pixel and the whole
        // image is drawn.
        if (pixel != image.transparent)
          canvas[static_cast<size_t>(image.top + y) * gif.width + image.left + x] = pixel;
      }
    visit(i, canvas);
  }
}

// Empty when the GIF has no images, since Compose then makes no visit.
std::vector<uint8_t> LastPicture(const Gif& gif) {
  std::vector<uint8_t> last;
  Compose(gif, [&](size_t, const std::vector<uint8_t>& canvas) { last = canvas; });
  return last;
}

