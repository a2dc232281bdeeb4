// make_icon PICTURE.png ICON.png SIZE: the program's icon, made from a picture
// the program drew (run at build time on its own export). libpng's simplified
// interface reads any PNG as RGB and writes the icon.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "square_scale.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_icon PICTURE.png ICON.png SIZE\n");
    return 2;
  }
  int size = std::atoi(argv[3]);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) {
    std::fprintf(stderr, "make_icon: %s: %s\n", argv[1], image.message);
    return 1;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: %s: %s\n", argv[1], image.message);
    return 1;
  }
  int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  if (size < 1 || size > width || size > height) {
    std::fprintf(stderr, "make_icon: the icon must be from 1 pixel to the picture's size\n");
    return 2;
  }
  std::vector<std::uint8_t> icon = ScaleCentredSquare(rgb, width, height, size);
  png_image out;
  std::memset(&out, 0, sizeof out);
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(size);
  out.height = static_cast<png_uint_32>(size);
  out.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&out, argv[2], 0, icon.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: %s: %s\n", argv[2], out.message);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
