// Showing the raster through X itself, where SDL's window is an X window
// and the server shares memory with the program and renders (MIT-SHM and
// RENDER). The picture is kept at 640 x 480 in memory the server reads, so
// that a changed pixel costs one store at any scale; the server scales the
// changed tiles from there into the window (through a pixmap of its own
// where it cannot take the memory as a pixmap), by whole factors
// (pixel-exact) and letterboxed in black.
// Nothing is waited for while the animation runs: a frame written while the
// server still copies the last can only show newer pixels early, and the
// tiles are sent again with it. A window shrunk below the picture is left to
// SDL's presenter (Fits() is false); the pixmap is kept up to date meanwhile.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "display/drivers/sdl/picture_changes.h"
#include "display/graphics.h"

struct _XDisplay;
struct _XImage;
struct XPresenterShm;

class XPresenter {
 public:
  XPresenter() = default;
  XPresenter(const XPresenter&) = delete;
  XPresenter& operator=(const XPresenter&) = delete;
  ~XPresenter() { Close(); }

  // Takes the window over for showing; false, with nothing kept, where it is
  // not on X or the server lacks what is needed.
  bool Open(SDL_Window* window);
  bool IsOpen() const { return display_ != nullptr; }
  void Close();
  // The connection is gone: let go of the program's side only.
  void Forget();

  // Shows `raster` in two steps: made ready, then sent; only pixels inside
  // `changed` can differ from the last picture made ready. Pixels made
  // ready go with the next Send, whenever it comes. `finished`: the
  // picture is the one the user is to look at, so the call returns only
  // once the server has shown it.
  void Prepare(const Raster& raster, const PixelBox& changed);
  void Send(const Raster& raster, bool finished);
  // The window's size changed: the picture placed anew and shown again.
  void Refit();
  // The window was uncovered: everything again, from the server's pixmap.
  void Repaint();
  // Whether the window holds the picture at a whole factor.
  bool Fits() const { return scale_ > 0; }
  // A window position in picture pixels.
  void ToPicture(int& x, int& y) const;

 private:
  bool Create(unsigned long window);
  bool Usable() const;
  void MapColours(const Raster& raster);
  void SendTiles();
  void Release(bool tellServer);

  SDL_Window* window_ = nullptr;
  _XDisplay* display_ = nullptr;
  unsigned long xWindow_ = 0, pixmap_ = 0, pixmapPicture_ = 0, windowPicture_ = 0;
  void* gc_ = nullptr;
  _XImage* image_ = nullptr;  // 640 x 480, in the shared memory
  XPresenterShm* shm_ = nullptr;
  uint32_t* pixels_ = nullptr;  // the image's words
  int pitch_ = 0;               // words a row
  uint32_t redMask_ = 0, greenMask_ = 0, blueMask_ = 0, alphaBits_ = 0;
  int scale_ = 1, left_ = 0, top_ = 0;  // the picture's place in the window
  int transformScale_ = 1;              // what the pixmap's picture scales by
  bool whole_ = true;                   // everything to be sent next time
  bool sharedPixmap_ = false;           // the pixmap is the shared memory itself
  uint8_t background_ = 0;
  uint32_t colours_[16] = {};
  Raster shown_;  // what the image holds
  ShownLines lines_;  // the lines standing on it
  struct PixelStore {
    uint32_t at;  // in the image's words
    uint32_t colour;
  };
  std::vector<PixelStore> stores_;  // a frame's changed pixels, stored together
  // Handed over as one clip list, however many: small tiles, so that the
  // server scales little more than the lines that moved.
  ChangedTiles<8> tiles_;
};
