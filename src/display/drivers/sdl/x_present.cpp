#include "display/drivers/sdl/x_present.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>

#include "display/drivers/sdl/x_window_watch.h"

#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

struct XPresenterShm {
  XShmSegmentInfo info = {};
  bool attached = false;  // the server holds it too
};

namespace {

// Set by the handler that stands in while the presenter is made: a server
// that cannot share memory with the program (another machine, another
// namespace) refuses the segment, and then SDL's presenter takes over.
bool openFailed = false;
// Over a cut connection Xlib's side of a GC cannot be freed without a
// request: it stays, as the connection's own memory does, until the
// process ends.
void* volatile abandonedGc = nullptr;

int NoteOpenFailure(Display*, XErrorEvent*) {
  openFailed = true;
  return 0;
}

// A colour component (0-255) placed under one of the visual's masks.
uint32_t Component(unsigned value, unsigned long mask) {
  if (!mask) return 0;
  int shift = __builtin_ctzl(mask), bits = __builtin_popcountl(mask);
  uint32_t scaled = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
  return static_cast<uint32_t>(scaled << shift) & static_cast<uint32_t>(mask);
}

bool HostIsLittleEndian() {
  const uint16_t one = 1;
  uint8_t first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

}  // namespace

bool XPresenter::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  window_ = window;
  display_ = info.info.x11.display;
  shm_ = new XPresenterShm;
  if (Create(info.info.x11.window)) {
    Refit();
    return true;
  }
  Release(true);
  return false;
}

// Everything made and checked in one exchange with the server, under a
// handler of its own: an error here only means SDL's presenter is used.
bool XPresenter::Create(unsigned long window) {
  Display* d = display_;
  xWindow_ = window;
  int major = 0, minor = 0, event = 0, error = 0;
  Bool sharedPixmaps = False;
  // Asked first without a word: Xlib's own query complains on standard
  // error about an extension that is missing.
  if (!XQueryExtension(d, "MIT-SHM", &major, &event, &error) ||
      !XQueryExtension(d, "RENDER", &major, &event, &error))
    return false;
  if (!XShmQueryVersion(d, &major, &minor, &sharedPixmaps) || !XRenderQueryExtension(d, &event, &error))
    return false;
  // Picture transforms and filters came with RENDER 0.6.
  if (!XRenderQueryVersion(d, &major, &minor) || (major == 0 && minor < 6)) return false;
  // SDL picks a DirectColor visual where there is one (for its gamma
  // ramps) and gives it a colour map that passes each component through:
  // its pixels are written as a TrueColor visual's.
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, window, &attributes) ||
      (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor))
    return false;
  Visual* visual = attributes.visual;
  XRenderPictFormat* format = XRenderFindVisualFormat(d, visual);
  if (!format) return false;
  image_ = XShmCreateImage(d, visual, attributes.depth, ZPixmap, nullptr, &shm_->info, kScreenWidth,
                           kScreenHeight);
  if (!image_ || image_->bits_per_pixel != 32 || image_->bytes_per_line % 4 != 0 ||
      image_->byte_order != (HostIsLittleEndian() ? LSBFirst : MSBFirst))
    return false;
  shm_->info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * kScreenHeight,
                            IPC_CREAT | 0600);
  if (shm_->info.shmid < 0) return false;
  void* memory = shmat(shm_->info.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(shm_->info.shmid, IPC_RMID, nullptr);
    return false;
  }
  shm_->info.shmaddr = image_->data = static_cast<char*>(memory);
  shm_->info.readOnly = False;
  pixels_ = reinterpret_cast<uint32_t*>(memory);
  pitch_ = image_->bytes_per_line / 4;
  redMask_ = static_cast<uint32_t>(visual->red_mask);
  greenMask_ = static_cast<uint32_t>(visual->green_mask);
  blueMask_ = static_cast<uint32_t>(visual->blue_mask);
  // A visual with alpha: the picture is opaque.
  alphaBits_ = attributes.depth == 32 ? ~(redMask_ | greenMask_ | blueMask_) : 0;

  XSync(d, False);
  openFailed = false;
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(NoteOpenFailure);
  shm_->attached = XShmAttach(d, &shm_->info);
  // Where the server can take the shared memory itself as a pixmap, the
  // picture is scaled into the window straight from it: nothing is copied
  // in between.
  sharedPixmap_ = sharedPixmaps && XShmPixmapFormat(d) == ZPixmap &&
                  image_->bytes_per_line == kScreenWidth * 4;
  if (sharedPixmap_)
    pixmap_ = XShmCreatePixmap(d, window, image_->data, &shm_->info, kScreenWidth, kScreenHeight,
                               attributes.depth);
  else
    pixmap_ = XCreatePixmap(d, window, kScreenWidth, kScreenHeight, attributes.depth);
  if (!sharedPixmap_) {  // what copies the image into the pixmap
    XGCValues values = {};
    values.graphics_exposures = False;
    gc_ = XCreateGC(d, pixmap_, GCGraphicsExposures, &values);
  }
  pixmapPicture_ = XRenderCreatePicture(d, pixmap_, format, 0, nullptr);
  windowPicture_ = XRenderCreatePicture(d, window, format, 0, nullptr);
  XRenderSetPictureFilter(d, pixmapPicture_, FilterNearest, nullptr, 0);
  XSync(d, False);
  XSetErrorHandler(previous);
  // Freed once both sides have let go of it, however the program ends.
  shmctl(shm_->info.shmid, IPC_RMID, nullptr);
  if (openFailed) shm_->attached = false;
  if (!shm_->attached) return false;
  WatchXResource(windowPicture_);
  return true;
}

void XPresenter::Close() { Release(true); }
void XPresenter::Forget() { Release(false); }

void XPresenter::Release(bool tellServer) {
  if (!shm_) return;
  Display* d = display_;
  if (tellServer && d && !XConnectionLost()) {
    // The window's picture went with the window, if another client
    // destroyed it.
    if (windowPicture_ && !XWindowGone()) XRenderFreePicture(d, windowPicture_);
    if (pixmapPicture_) XRenderFreePicture(d, pixmapPicture_);
    if (pixmap_) XFreePixmap(d, pixmap_);
    if (gc_) XFreeGC(d, static_cast<GC>(gc_));
    if (shm_->attached) XShmDetach(d, &shm_->info);
    FlushXConnection();
  } else if (gc_) {
    abandonedGc = gc_;
  }
  if (image_) {
    image_->data = nullptr;  // the segment's, not the heap's
    XDestroyImage(image_);
  }
  if (shm_->info.shmaddr) shmdt(shm_->info.shmaddr);
  delete shm_;
  shm_ = nullptr;
  image_ = nullptr;
  pixels_ = nullptr;
  stores_.clear();
  gc_ = nullptr;
  display_ = nullptr;
  window_ = nullptr;
  xWindow_ = pixmap_ = pixmapPicture_ = windowPicture_ = 0;
  whole_ = true;
  sharedPixmap_ = false;
  transformScale_ = 1;
}

// Once the window or the connection is gone, nothing more is asked of the
// server: the driver reports the loss and the program closes the surface.
bool XPresenter::Usable() const { return display_ && !XConnectionLost() && !XWindowGone(); }

void XPresenter::ToPicture(int& x, int& y) const {
  if (scale_ <= 0) return;
  x = (x - left_) / scale_;
  y = (y - top_) / scale_;
}

// A whole factor keeps the pixels square and sharp: the server samples the
// pixmap at 1/scale, nearest pixel (at 1/3 the 16.16 fraction is short by
// 1/196608, which moves no window pixel of a 640-pixel row off its block).
void XPresenter::Refit() {
  if (!Usable()) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  scale_ = std::min(w / kScreenWidth, h / kScreenHeight);
  if (scale_ <= 0) return;  // shrunk: SDL's presenter shows it
  left_ = (w - kScreenWidth * scale_) / 2;
  top_ = (h - kScreenHeight * scale_) / 2;
  if (scale_ != transformScale_) {
    XFixed one = XDoubleToFixed(1), part = XDoubleToFixed(1.0 / scale_);
    XTransform transform = {{{part, 0, 0}, {0, part, 0}, {0, 0, one}}};
    XRenderSetPictureTransform(display_, pixmapPicture_, &transform);
    transformScale_ = scale_;
  }
  Repaint();
}

void XPresenter::Repaint() {
  if (!Usable() || whole_ || scale_ <= 0) return;
  Display* d = display_;
  XRenderPictureAttributes unclipped = {};
  unclipped.clip_mask = None;
  XRenderChangePicture(d, windowPicture_, CPClipMask, &unclipped);
  const int shownW = kScreenWidth * scale_, shownH = kScreenHeight * scale_;
  XRenderComposite(d, PictOpSrc, pixmapPicture_, None, windowPicture_, 0, 0, 0, 0, left_, top_,
                   shownW, shownH);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const XRectangle bands[] = {
      {0, 0, static_cast<unsigned short>(w), static_cast<unsigned short>(top_)},
      {0, static_cast<short>(top_ + shownH), static_cast<unsigned short>(w),
       static_cast<unsigned short>(std::max(0, h - top_ - shownH))},
      {0, static_cast<short>(top_), static_cast<unsigned short>(left_),
       static_cast<unsigned short>(shownH)},
      {static_cast<short>(left_ + shownW), static_cast<short>(top_),
       static_cast<unsigned short>(std::max(0, w - left_ - shownW)),
       static_cast<unsigned short>(shownH)},
  };
  XRectangle letterbox[4];
  int count = 0;
  for (const XRectangle& band : bands)
    if (band.width > 0 && band.height > 0) letterbox[count++] = band;
  const XRenderColor black = {0, 0, 0, 0xFFFF};
  if (count) XRenderFillRectangles(d, PictOpSrc, windowPicture_, &black, letterbox, count);
  FlushXConnection();
}

void XPresenter::MapColours(const Raster& raster) {
  background_ = raster.background;
  for (int i = 0; i < 16; ++i) {
    Rgb c = raster.Shown(i);
    colours_[i] = Component(c.r, redMask_) | Component(c.g, greenMask_) |
                  Component(c.b, blueMask_) | alphaBits_;
  }
}

// The changed pixels found and their stores into the image listed, with
// nothing stored or sent yet: a frame that is to be shown after a pause
// does this at once, while what was just drawn is still in the caches, and
// the image (which the window is painted from when uncovered) changes only
// when the frame's time comes.
void XPresenter::Prepare(const Raster& raster, const PixelBox& changed) {
  if (!Usable() || whole_ || raster.background != background_) return;  // Send shows it whole
  lines_.ForEachChange(raster, shown_, changed, [&](int x, int y, uint8_t index) {
    stores_.push_back({static_cast<uint32_t>(y * pitch_ + x), colours_[index]});
    tiles_.Mark(x, y);
  });
}

// What Prepare put in the image to the window, or the whole picture when
// the window is new or the palette's colour 0 changed.
void XPresenter::Send(const Raster& raster, bool finished) {
  if (!Usable()) return;
  if (whole_ || raster.background != background_) {
    whole_ = false;
    MapColours(raster);
    std::memcpy(shown_.pixels, raster.pixels, sizeof shown_.pixels);
    lines_.Forget();
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        pixels_[static_cast<size_t>(y) * pitch_ + x] = colours_[raster.pixels[y][x]];
    tiles_.TakeRuns();  // all of them are sent
    stores_.clear();
    if (!sharedPixmap_) {
      XSetClipMask(display_, static_cast<GC>(gc_), None);
      XShmPutImage(display_, pixmap_, static_cast<GC>(gc_), image_, 0, 0, 0, 0, kScreenWidth,
                   kScreenHeight, False);
    }
    Repaint();
  } else {
    // The server has just read these lines on another processor: each
    // store waits for its line to come back. Asked for all at once, the
    // lines come back together.
    for (const PixelStore& store : stores_) __builtin_prefetch(pixels_ + store.at, 1);
    for (const PixelStore& store : stores_) pixels_[store.at] = store.colour;
    stores_.clear();
    SendTiles();
  }
  if (finished) {
    XSync(display_, False);
    NoteXConnectionUsed();
  } else {
    FlushXConnection();
  }
}

// The changed tiles, as a clip list, to the pixmap and from there, scaled,
// to the window: four requests however many tiles there are, each over the
// box round them, and the server touches only the tiles.
void XPresenter::SendTiles() {
  const std::vector<TileRun>& runs = tiles_.TakeRuns();
  if (runs.empty()) return;
  static XRectangle rects[decltype(tiles_)::kMostRuns];
  const int count = std::min<int>(static_cast<int>(runs.size()), std::size(rects));
  int left = kScreenWidth, top = kScreenHeight, right = 0, bottom = 0;
  for (int i = 0; i < count; ++i) {
    const TileRun& run = runs[i];
    rects[i] = {static_cast<short>(run.x), static_cast<short>(run.y),
                static_cast<unsigned short>(run.width), static_cast<unsigned short>(run.height)};
    left = std::min(left, run.x);
    top = std::min(top, run.y);
    right = std::max(right, run.x + run.width);
    bottom = std::max(bottom, run.y + run.height);
  }
  Display* d = display_;
  if (!sharedPixmap_) {
    GC gc = static_cast<GC>(gc_);
    XSetClipRectangles(d, gc, 0, 0, rects, count, YXBanded);
    XShmPutImage(d, pixmap_, gc, image_, left, top, left, top, right - left, bottom - top, False);
  }
  if (scale_ <= 0) return;
  const int k = scale_;
  for (int i = 0; i < count; ++i)
    rects[i] = {static_cast<short>(left_ + rects[i].x * k), static_cast<short>(top_ + rects[i].y * k),
                static_cast<unsigned short>(rects[i].width * k),
                static_cast<unsigned short>(rects[i].height * k)};
  XRenderSetPictureClipRectangles(d, windowPicture_, 0, 0, rects, count);
  XRenderComposite(d, PictOpSrc, pixmapPicture_, None, windowPicture_, left * k, top * k, 0, 0,
                   left_ + left * k, top_ + top * k, (right - left) * k, (bottom - top) * k);
}

#else  // not built for X: SDL's presenter shows everything

struct XPresenterShm {};
bool XPresenter::Open(SDL_Window*) { return false; }
void XPresenter::Close() {}
void XPresenter::Forget() {}
void XPresenter::Prepare(const Raster&, const PixelBox&) {}
void XPresenter::Send(const Raster&, bool) {}
void XPresenter::Refit() {}
void XPresenter::Repaint() {}
void XPresenter::ToPicture(int&, int&) const {}

#endif
