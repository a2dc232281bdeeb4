#include "display/drivers/sdl/sdl_input.h"

#include "common/process.h"
#include "display/drivers/sdl/keymap.h"

namespace {

// The BIOS buffer holds 15 keys; a key without a character takes two bytes.
constexpr size_t kKeyBufferBytes = 32;

}  // namespace

bool SdlInput::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (IsBreakKey(key.scancode, key.sym, key.mod))
        RaiseBreak();
      else
        Buffer(KeyPressBytes(key.scancode, key.sym, key.mod), (key.mod & KMOD_SHIFT) != 0);
      return true;
    }
    case SDL_TEXTINPUT:
      for (char c : TextBytes(event.text.text)) Buffer(std::string(1, c), false);
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) buttonDown_ = false;
      return true;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) return true;
      buttonDown_ = true;
      pressX_ = event.button.x;
      pressY_ = event.button.y;
      pressWaiting_ = true;  // reported on its own: where a drag starts matters
      dragMoved_ = false;
      return true;
    case SDL_MOUSEMOTION:
      if (!(event.motion.state & SDL_BUTTON_LMASK)) return true;
      dragX_ = event.motion.x;
      dragY_ = event.motion.y;
      dragMoved_ = true;
      return true;
    default:
      return false;
  }
}

int SdlInput::TakeKey() {
  int key = keys_.front().byte;
  lastShifted_ = keys_.front().shifted;
  lastShownPicture_ = keys_.front().shownPicture;
  keys_.pop_front();
  return key;
}

bool SdlInput::TakeDrag(int& x, int& y) {
  if (pressWaiting_) {
    pressWaiting_ = false;
    x = pressX_;
    y = pressY_;
    return true;
  }
  if (!dragMoved_) return false;
  dragMoved_ = false;
  x = dragX_;
  y = dragY_;
  return true;
}

void SdlInput::Clear() {
  keys_.clear();
  dragMoved_ = buttonDown_ = pressWaiting_ = false;
}

// A key's bytes go in whole or, with the buffer full, not at all.
void SdlInput::Buffer(const std::string& bytes, bool shifted) {
  if (bytes.empty() || keys_.size() + bytes.size() > kKeyBufferBytes) return;
  for (char c : bytes) keys_.push_back({static_cast<unsigned char>(c), shifted, shownPicture_});
}
