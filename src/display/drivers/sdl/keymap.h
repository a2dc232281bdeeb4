// SDL's keys as the PC keyboard's bytes; characters come from text input,
// so the layout decides them.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <string>

// Empty for keys whose character comes as text.
std::string KeyPressBytes(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers);

// One Latin-1 byte per character; others and control characters give none.
std::string TextBytes(const char* utf8);

// Ctrl+Break: Ctrl+Pause, or Ctrl+C.
bool IsBreakKey(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers);
