// The window's input as the program reads it: the keyboard buffer, each
// byte with the Shift state of its key, and where the pointer was dragged.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>

class SdlInput {
 public:
  // Takes a key, text or pointer event (false for any other event); the
  // pointer's positions come already in picture pixels.
  bool Handle(const SDL_Event& event);

  bool KeyWaiting() const { return !keys_.empty(); }
  int TakeKey();  // only when KeyWaiting()
  bool LastKeyShifted() const { return lastShifted_; }
  // Keys are marked with the number of the picture on the screen when
  // they came (counted by the driver): the key last taken's.
  void SetShownPicture(uint32_t number) { shownPicture_ = number; }
  uint32_t LastKeyShownPicture() const { return lastShownPicture_; }
  // Where the pointer was dragged to since the last call, in picture pixels:
  // where the button went down first, then where it was moved to.
  bool TakeDrag(int& x, int& y);
  bool ButtonDown() const { return buttonDown_; }  // the drag goes on
  bool Waiting() const { return !keys_.empty() || dragMoved_ || pressWaiting_; }
  void Clear();
  // A key's bytes into the buffer, as a key press puts them (whole, or
  // not at all when the buffer is full).
  void Buffer(const std::string& bytes, bool shifted);

 private:

  struct KeyByte {
    uint8_t byte;
    bool shifted;  // Shift was held for the key it belongs to
    uint32_t shownPicture;
  };
  std::deque<KeyByte> keys_;
  bool lastShifted_ = false;
  uint32_t shownPicture_ = 0, lastShownPicture_ = 0;
  int dragX_ = 0, dragY_ = 0;
  bool dragMoved_ = false;
  bool buttonDown_ = false;
  int pressX_ = 0, pressY_ = 0;
  bool pressWaiting_ = false;
};
