#include "display/drivers/sdl/sdl_input.h"

#include "display/drivers/sdl/keymap.h"

void SdlInput::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (IsBreakKey(key.scancode, key.sym, key.mod))
        Add(Event::Kind::kBreak);
      else
        AddKey(KeyPressBytes(key.scancode, key.sym, key.mod), (key.mod & KMOD_SHIFT) != 0);
      break;
    }
    case SDL_TEXTINPUT:
      for (char c : TextBytes(event.text.text)) AddKey(std::string(1, c), false);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) Add(Event::Kind::kRelease);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT)
        Add(Event::Kind::kPress, event.button.x, event.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.state & SDL_BUTTON_LMASK)
        Add(Event::Kind::kMove, event.motion.x, event.motion.y);
      break;
  }
}

bool SdlInput::Next(Event& event) {
  if (pending_.empty()) return false;
  event = pending_.front();
  pending_.pop_front();
  return true;
}

// A key without a character comes as 0 and its scan code; the rest as one
// key for each byte.
void SdlInput::AddKey(const std::string& bytes, bool shifted) {
  Event key;
  key.shifted = shifted;
  key.shown = shownPicture_;
  if (!bytes.empty() && bytes[0] == '\0') {
    key.scan = static_cast<uint8_t>(bytes[1]);
    pending_.push_back(key);
    return;
  }
  for (char c : bytes) {
    key.character = static_cast<uint8_t>(c);
    pending_.push_back(key);
  }
}

void SdlInput::Add(Event::Kind kind, int x, int y) { pending_.push_back({.kind = kind, .x = x, .y = y}); }
