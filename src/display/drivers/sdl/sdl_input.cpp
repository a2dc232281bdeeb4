#include "display/drivers/sdl/sdl_input.h"

namespace {

// A key without a character comes as 0 and its scan code; the rest as one
// key for each byte.
void AddKey(const std::string& bytes, bool shifted, uint32_t shown, std::deque<Event>& events) {
  Event key{.shifted = shifted, .shown = shown};
  if (!bytes.empty() && bytes[0] == '\0') {
    key.scan = static_cast<uint8_t>(bytes[1]);
    events.push_back(key);
    return;
  }
  for (char c : bytes) {
    key.character = static_cast<uint8_t>(c);
    events.push_back(key);
  }
}

}  // namespace

void AddInput(const SDL_Event& event, uint32_t shown, std::deque<Event>& events) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (IsBreakKey(key.scancode, key.sym, key.mod))
        events.push_back({.kind = Event::Kind::kBreak});
      else
        AddKey(KeyPressBytes(key.scancode, key.sym, key.mod), (key.mod & KMOD_SHIFT) != 0, shown,
               events);
      break;
    }
    case SDL_TEXTINPUT:
      for (char c : TextBytes(event.text.text)) AddKey(std::string(1, c), false, shown, events);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) events.push_back({.kind = Event::Kind::kRelease});
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT)
        events.push_back({.kind = Event::Kind::kPress, .x = event.button.x, .y = event.button.y});
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.state & SDL_BUTTON_LMASK)
        events.push_back({.kind = Event::Kind::kMove, .x = event.motion.x, .y = event.motion.y});
      break;
  }
}
