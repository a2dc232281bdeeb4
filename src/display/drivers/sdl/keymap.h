// The PC keyboard as the console reads it, from SDL's key events: the bytes
// each key puts in the keyboard buffer. Printable characters come from text
// input (so the layout and Shift decide them); keys without a character are
// 0 followed by their PC scan code.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <string>

// The bytes a key press gives outside text input (Esc, Enter, cursor and
// function keys, Ctrl+letter); empty for keys whose character comes as text.
std::string KeyPressBytes(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers);

// Typed text (UTF-8) as keyboard bytes: one byte per character, in Latin-1;
// characters beyond it and control characters give nothing.
std::string TextBytes(const char* utf8);

// Ctrl+Break: Ctrl+Pause, or Ctrl+C.
bool IsBreakKey(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers);
