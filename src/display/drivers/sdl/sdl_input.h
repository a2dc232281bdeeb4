// The window's keys and left button as events, stamped with the picture shown.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>

#include "display/keys.h"

class SdlInput {
 public:
  // Positions are in picture pixels; an event that is not input is let be.
  void Handle(const SDL_Event& event);
  bool Next(Event& event);  // the oldest not handed on yet
  bool Pending(Event::Kind kind) const {  // one of that kind not handed on yet
    return std::ranges::find(pending_, kind, &Event::kind) != pending_.end();
  }
  void SetShownPicture(uint32_t number) { shownPicture_ = number; }
  void Clear() { pending_.clear(); }

 private:
  void AddKey(const std::string& bytes, bool shifted);
  void Add(Event::Kind kind, int x = 0, int y = 0);

  std::deque<Event> pending_;
  uint32_t shownPicture_ = 0;
};
