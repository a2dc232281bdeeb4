#include "display/drivers/sdl/keymap.h"

namespace {

struct ScanKey {
  SDL_Scancode scancode;
  uint8_t scan;  // PC scan code, delivered after a 0
};

// Keys without a character, by position (the layout does not move them).
constexpr ScanKey kExtendedKeys[] = {
    {SDL_SCANCODE_F1, 59},       {SDL_SCANCODE_F2, 60},     {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},       {SDL_SCANCODE_F5, 63},     {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},       {SDL_SCANCODE_F8, 66},     {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},      {SDL_SCANCODE_F11, 133},   {SDL_SCANCODE_F12, 134},
    {SDL_SCANCODE_HOME, 71},     {SDL_SCANCODE_UP, 72},     {SDL_SCANCODE_PAGEUP, 73},
    {SDL_SCANCODE_LEFT, 75},     {SDL_SCANCODE_RIGHT, 77},  {SDL_SCANCODE_END, 79},
    {SDL_SCANCODE_DOWN, 80},     {SDL_SCANCODE_PAGEDOWN, 81}, {SDL_SCANCODE_INSERT, 82},
    {SDL_SCANCODE_DELETE, 83},
};

// The keypad with Num Lock off doubles as the cursor block; with it on, its
// digits arrive as text.
constexpr ScanKey kKeypadKeys[] = {
    {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_4, 75}, {SDL_SCANCODE_KP_6, 77}, {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_3, 81}, {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
};

constexpr uint8_t kShiftTabScan = 15;

std::string ScanCodeBytes(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

}  // namespace

std::string KeyPressBytes(SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers) {
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return "\x1b";
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return "\r";
    case SDL_SCANCODE_BACKSPACE:
      return "\b";
    case SDL_SCANCODE_TAB:
      return (modifiers & KMOD_SHIFT) ? ScanCodeBytes(kShiftTabScan) : "\t";
    default:
      break;
  }
  for (const ScanKey& entry : kExtendedKeys)
    if (entry.scancode == scancode) return ScanCodeBytes(entry.scan);
  if (!(modifiers & KMOD_NUM))
    for (const ScanKey& entry : kKeypadKeys)
      if (entry.scancode == scancode) return ScanCodeBytes(entry.scan);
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
    unsigned codepoint;
    int length;
    if (*at < 0x80) {
      codepoint = *at, length = 1;
    } else if ((*at & 0xE0) == 0xC0) {
      codepoint = *at & 0x1F, length = 2;
    } else if ((*at & 0xF0) == 0xE0) {
      codepoint = *at & 0x0F, length = 3;
    } else if ((*at & 0xF8) == 0xF0) {
      codepoint = *at & 0x07, length = 4;
    } else {
      ++at;  // a stray continuation byte
      continue;
    }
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
