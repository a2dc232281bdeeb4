// Build-time tool: turns an 8 x 8 PSF1 console font (gzip-compressed, with a
// Unicode table) into the C initialiser of printable ASCII glyphs that the
// surface's text uses. Usage: psf_to_font FONT.psf.gz OUT.inc
#include <zlib.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: psf_to_font FONT.psf.gz OUT.inc\n");
    return 2;
  }
  gzFile in = gzopen(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "psf_to_font: cannot open %s\n", argv[1]);
    return 1;
  }
  std::vector<unsigned char> data;
  unsigned char buffer[4096];
  int got;
  while ((got = gzread(in, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + got);
  gzclose(in);

  if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04 || data[3] != 8) {
    std::fprintf(stderr, "psf_to_font: %s is not an 8 x 8 PSF1 font\n", argv[1]);
    return 1;
  }
  const int glyphs = (data[2] & 1) ? 512 : 256;
  const bool hasTable = data[2] & 2;
  const size_t tableStart = 4 + static_cast<size_t>(glyphs) * 8;
  if (data.size() < tableStart) {
    std::fprintf(stderr, "psf_to_font: %s is truncated\n", argv[1]);
    return 1;
  }
  // Which glyph shows each ASCII code: from the Unicode table when present.
  int glyphFor[128];
  for (int c = 0; c < 128; ++c) glyphFor[c] = hasTable ? -1 : c;
  if (hasTable) {
    int glyph = 0;
    bool inSequence = false;
    for (size_t i = tableStart; i + 1 < data.size() && glyph < glyphs; i += 2) {
      unsigned code = data[i] | (data[i + 1] << 8);
      if (code == 0xFFFF) {
        ++glyph;
        inSequence = false;
      } else if (code == 0xFFFE) {
        inSequence = true;
      } else if (!inSequence && code < 128 && glyphFor[code] < 0) {
        glyphFor[code] = glyph;
      }
    }
  }
  FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::fprintf(stderr, "psf_to_font: cannot write %s\n", argv[2]);
    return 1;
  }
  std::fprintf(out, "// Generated from %s; do not edit.\n", argv[1]);
  for (int c = 32; c <= 126; ++c) {
    if (glyphFor[c] < 0) {
      std::fprintf(stderr, "psf_to_font: no glyph for character %d\n", c);
      std::fclose(out);
      std::remove(argv[2]);
      return 1;
    }
    const unsigned char* rows = &data[4 + static_cast<size_t>(glyphFor[c]) * 8];
    std::fprintf(out, "{");
    for (int r = 0; r < 8; ++r) std::fprintf(out, "0x%02X%s", rows[r], r < 7 ? "," : "");
    std::fprintf(out, "},  // '%c'\n", c);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
