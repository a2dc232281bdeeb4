// The surface on the page: the raster shown on the canvas at every delay
// and key read, keys from the page's queue. Every wait sleeps through
// Asyncify, so the page keeps running while the program's loop blocks.
#pragma once

#include "display/graphics.h"

class WebBackend : public GraphicsBackend {
 public:
  // `framesLimit` > 0: a key (space) arrives once that many frames are
  // complete, as the headless run's --frames does.
  explicit WebBackend(int framesLimit) : framesLimit_(framesLimit) {}

  bool Open(int16_t& driver, int16_t& mode) override;
  void Close() override;
  void Delay(const Raster& raster, int units) override;
  bool KeyPressed() override;
  int ReadKey(const Raster& raster) override;

 private:
  bool ScriptedKeyDue() const { return framesLimit_ > 0 && !scriptedKeyTaken_ && delays_ >= framesLimit_; }

  int framesLimit_;
  int delays_ = 0;
  bool scriptedKeyTaken_ = false;
  int pendingScanCode_ = -1;
};
