#include "display/drivers/sdl/sdl_input.h"

#include <algorithm>
#include <bit>

namespace {

std::string ScanCodeBytes(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

}  // namespace

std::string KeyPressBytes(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers) {
  if (scancode == SDL_SCANCODE_ESCAPE) return "\x1b";
  if (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) return "\r";
  if (scancode == SDL_SCANCODE_BACKSPACE) return "\b";
  if (scancode == SDL_SCANCODE_TAB)
    return (modifiers & KMOD_SHIFT) ? ScanCodeBytes(kShiftTabScan) : "\t";
  // Keys without a character go by position (the layout does not move
  // them); the keypad with Num Lock off doubles as the cursor block, with
  // it on its digits arrive as text.
  for (const ScanKey& entry : kScanKeys) {
    if (SDL_GetScancodeFromName(entry.window) == scancode) return ScanCodeBytes(entry.scan);
    if (!(modifiers & KMOD_NUM) && *entry.keypad && SDL_GetScancodeFromName(entry.keypad) == scancode)
      return ScanCodeBytes(entry.scan);
  }
  // Ctrl with a letter is its control character; text input gives nothing
  // for it. The letter is the layout's, so Ctrl+A is 1 wherever A is.
  if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && key >= SDLK_a && key <= SDLK_z)
    return std::string(1, static_cast<char>(key - SDLK_a + 1));
  return "";
}

std::string TextBytes(const char* utf8) {
  std::string bytes;
  const auto* at = reinterpret_cast<const unsigned char*>(utf8);
  while (*at) {
    const int ones = std::countl_one(*at);  // 0: ASCII, 2 to 4: a sequence's length
    if (ones == 1 || ones > 4) {
      ++at;  // a stray continuation byte
      continue;
    }
    const int length = std::max(ones, 1);
    unsigned codepoint = *at & (0x7F >> ones);
    int i = 1;
    for (; i < length && (at[i] & 0xC0) == 0x80; ++i) codepoint = codepoint << 6 | (at[i] & 0x3F);
    at += i;
    if (i < length) continue;  // cut short
    bool control = codepoint < 0x20 || (codepoint >= 0x7F && codepoint < 0xA0);
    if (!control && codepoint < 0x100) bytes += static_cast<char>(codepoint);
  }
  return bytes;
}

bool IsBreakKey(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers) {
  if (!(modifiers & KMOD_CTRL)) return false;
  return scancode == SDL_SCANCODE_PAUSE || key == SDLK_c;
}
