// The input as control reads it: one kind of event from every driver, and
// the keyboard's keys without a character, by their PC scan codes.
#pragma once

#include <cstdint>
#include <string_view>

struct Event {
  // kNoUser: nobody is there to give input (in memory), so a wait passes at once.
  enum class Kind { kKey, kPress, kMove, kRelease, kClose, kBreak, kNoUser };
  Kind kind = Kind::kKey;
  uint8_t character = 0;  // a key's byte; 0 for a key without one, then `scan`
  uint8_t scan = 0;
  bool shifted = false;
  int x = 0, y = 0;     // the pointer, in picture pixels
  uint32_t shown = 0;   // the driver's number of the picture on the screen when it came
};

constexpr uint8_t kEsc = 27;
constexpr uint8_t kEnter = '\r';

// A key's names in the browser (empty: the browser keeps it), SDL and on
// the keypad without Num Lock, and its scan code.
struct ScanKey {
  const char* page;
  const char* window;
  const char* keypad;
  uint8_t scan;
};
inline constexpr ScanKey kScanKeys[] = {
    {"F1", "F1", "", 59},           {"F2", "F2", "", 60},
    {"F3", "F3", "", 61},           {"F4", "F4", "", 62},
    {"", "F5", "", 63},           {"F6", "F6", "", 64},
    {"F7", "F7", "", 65},           {"F8", "F8", "", 66},
    {"F9", "F9", "", 67},           {"F10", "F10", "", 68},
    {"", "F11", "", 133},          {"", "F12", "", 134},
    {"Home", "Home", "Keypad 7", 71}, {"ArrowUp", "Up", "Keypad 8", 72},
    {"PageUp", "PageUp", "Keypad 9", 73}, {"ArrowLeft", "Left", "Keypad 4", 75},
    {"ArrowRight", "Right", "Keypad 6", 77}, {"End", "End", "Keypad 1", 79},
    {"ArrowDown", "Down", "Keypad 2", 80}, {"PageDown", "PageDown", "Keypad 3", 81},
    {"Insert", "Insert", "Keypad 0", 82}, {"Delete", "Delete", "Keypad .", 83},
};
constexpr uint8_t kShiftTabScan = 15;

// The scan code of the key SDL names `window`.
constexpr uint8_t ScanOf(std::string_view window) {
  for (const ScanKey& key : kScanKeys)
    if (window == key.window) return key.scan;
  return 0;
}
