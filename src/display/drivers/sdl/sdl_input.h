// The window's input as events: each key whole (the bytes the keymap
// gives), with its Shift and the number of the picture on the screen when
// it came, and the left button's press, moves and release.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>

#include "display/keys.h"

class SdlInput {
 public:
  // Takes a key, text or pointer event (false for any other event); the
  // pointer's positions come already in picture pixels.
  bool Handle(const SDL_Event& event);
  bool Next(Event& event);  // the oldest not handed on yet
  bool Pending(Event::Kind kind) const;  // one of that kind not handed on yet
  // The number of the picture on the screen (counted by the driver).
  void SetShownPicture(uint32_t number) { shownPicture_ = number; }
  void Clear() { pending_.clear(); }

 private:
  void AddKey(const std::string& bytes, bool shifted);
  void Add(Event::Kind kind, int x = 0, int y = 0);

  std::deque<Event> pending_;
  uint32_t shownPicture_ = 0;
};
