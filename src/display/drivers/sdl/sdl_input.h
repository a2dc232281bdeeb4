// The window's keys and left button as events. SDL's keys become the PC
// keyboard's bytes; characters come from text input, so the layout decides them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>

#include "display/keys.h"

// The input that `event` brings (positions in picture pixels) onto `events`,
// keys stamped with the picture `shown`; an event that is not input is let be.
void AddInput(const SDL_Event& event, uint32_t shown, std::deque<Event>& events);

// One character, or 0 and the scan code; empty for keys whose character comes as text.
std::string KeyPressBytes(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers);

// One Latin-1 byte per character; others and control characters give none.
std::string TextBytes(const char* utf8);

// Ctrl+Break: Ctrl+Pause, or Ctrl+C.
bool IsBreakKey(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers);
