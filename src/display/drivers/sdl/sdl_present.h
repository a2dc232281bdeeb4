// Showing the raster in the SDL window, pixel-exact at a whole scale and
// letterboxed in black, at the cost of what changed: each shown frame
// colours in only the pixels the surface found changed and hands the
// display only the tiles around them. Asked to fill the window, it
// scales the picture smoothly to the window's height or width instead.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "display/drivers/sdl/smooth_scale.h"
#include "display/graphics.h"
#include "display/surface/frame_diff.h"

class SdlPresenter {
 public:
  SdlPresenter() = default;
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;
  ~SdlPresenter() { Close(); }

  // False (SDL's error set) when nothing can be shown in the window. Trying
  // a renderer may replace the window underneath: show it only after this.
  bool Open(SDL_Window* window);
  void Close();
  // Lets go of everything without a word to the display, whose connection is gone.
  void Forget();

  // Shows `raster` in two steps: its changes written, then handed to the
  // display; only the pixels at `changes` and inside `area` can differ
  // from the last picture written.
  void Write(const Raster& raster, const std::vector<Change>& changes, const PixelBox& area);
  void Hand();
  // The window's size changed, or its picture was lost: the last one painted anew.
  void Refit();
  void Repaint();  // the window was uncovered
  // A position that SDL gives the pointer in, in picture pixels.
  void ToPicture(int& x, int& y) const;
  // Whether the picture fills the window's height or width, aspect kept,
  // scaled smoothly where no whole factor fills it; shown again at once.
  void SetFill(bool fill);

 private:
  bool OpenRenderer();
  bool OpenSurface();
  void Fit();
  void PaintAll(const Raster& raster);
  void HandSmoothTiles(const std::vector<PixelBox>& runs);

  SDL_Window* window_ = nullptr;
  // With a graphics card: a renderer scales a 640 x 480 streaming texture.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // Otherwise the window's own surface, written at the scale directly.
  SDL_Surface* surface_ = nullptr;
  SDL_PixelFormat* format_ = nullptr;  // of what is written
  // On the surface: the picture's place, and its whole factor (0: none,
  // shrunk to the nearest pixels or scaled smoothly).
  int scale_ = 1, left_ = 0, top_ = 0, shownW_ = kScreenWidth, shownH_ = kScreenHeight;
  bool fill_ = false;       // the picture fills the window's height or width
  bool smooth_ = false;     // ... and no whole factor does: scaled from argb_
  SmoothScale smoothScale_;
  bool whole_ = true;                   // everything to be painted next time
  bool paintedAll_ = false;             // written whole, to be handed over whole
  uint8_t background_ = 0;
  std::array<uint32_t, 16> colours_ = {};
  const Raster* last_ = nullptr;  // the raster last shown, for repaints
  std::vector<uint32_t> argb_;    // the texture's copy, 640 x 480 (or what is scaled smoothly)
  std::vector<SDL_Rect> rects_;   // the window's parts to update
  // Each run of tiles is a request of its own to the display: large tiles.
  ChangedTiles<16> tiles_;
};
