/*
 * Turns one SDL event into queued events: a key press becomes a break or its bytes, text becomes
 * one key per Latin-1 character, and the left button gives press, move and release.
 */
#include "display/drivers/sdl/sdl_input.h"

namespace {

// One event for the bytes of KeyPressBytes or one byte of text.
void AddKey(const std::string& bytes, bool shifted, uint32_t shown, std::deque<Event>& events) {
  // A plain letter ends here on its key press and is queued once, from its text input.
  if (bytes.empty()) return;
  Event key{.character = static_cast<uint8_t>(bytes[0]), .shifted = shifted, .shown = shown};
  // A zero character means a second byte follows; TextBytes drops control characters, so text
  // never gets here.
  if (key.character == 0) key.scan = static_cast<uint8_t>(bytes[1]);
  events.push_back(key);
}

}  // namespace

void AddInput(const SDL_Event& event, uint32_t shown, std::deque<Event>& events) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      // Tested first, since KeyPressBytes would turn Ctrl+C into character 3.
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
