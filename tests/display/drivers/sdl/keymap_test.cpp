#include "display/drivers/sdl/sdl_input.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using namespace std::string_literals;

struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode key;
  uint16_t modifiers;
  std::string bytes;
};

class KeyPress : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyPress, GivesThePcBytes) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(KeyPressBytes(c.scancode, c.key, c.modifiers), c.bytes) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPress,
    testing::Values(
        // Control keys with a character of their own.
        KeyCase{"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, "\x1b"},
        KeyCase{"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, "\r"},
        KeyCase{"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, "\r"},
        KeyCase{"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, "\b"},
        KeyCase{"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, "\t"},
        KeyCase{"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, "\0\x0f"s},
        // Keys without a character: 0, then the scan code.
        KeyCase{"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, "\0\x48"s},
        KeyCase{"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, "\0\x50"s},
        KeyCase{"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, "\0\x4b"s},
        KeyCase{"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, "\0\x4d"s},
        KeyCase{"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, "\0\x47"s},
        KeyCase{"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, "\0\x4f"s},
        KeyCase{"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, "\0\x49"s},
        KeyCase{"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, "\0\x51"s},
        KeyCase{"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, "\0\x52"s},
        KeyCase{"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, "\0\x53"s},
        KeyCase{"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, "\0\x3b"s},
        KeyCase{"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, "\0\x44"s},
        KeyCase{"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, "\0\x85"s},
        KeyCase{"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, "\0\x86"s},
        // A modifier does not turn a cursor key into a character.
        KeyCase{"Shift+Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LSHIFT, "\0\x47"s},
        // The keypad: cursor keys with Num Lock off, digits (as text) with it on.
        KeyCase{"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, "\0\x48"s},
        KeyCase{"keypad ., Num Lock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE,
                "\0\x53"s},
        KeyCase{"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, ""},
        // Printable keys come through text input, not here.
        KeyCase{"letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, ""},
        KeyCase{"shifted digit", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, ""},
        KeyCase{"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, ""},
        KeyCase{"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, ""},
        // Ctrl+letter follows the layout's letter (an AZERTY A sits on Q).
        KeyCase{"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, "\x01"},
        KeyCase{"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, "\x1a"},
        KeyCase{"Ctrl+A on AZERTY", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, "\x01"},
        KeyCase{"Ctrl+Alt+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LALT, ""}),
    [](const testing::TestParamInfo<KeyCase>& info) {
      std::string name;
      for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

TEST(TextBytes, KeepsPrintableCharactersAsTyped) {
  EXPECT_EQ(TextBytes("a"), "a");
  EXPECT_EQ(TextBytes("A"), "A");
  EXPECT_EQ(TextBytes("~"), "~");
  EXPECT_EQ(TextBytes("0.5"), "0.5");  // an input method may hand over several at once
}

TEST(TextBytes, GivesLatin1ForAccentedLettersAndDropsTheRest) {
  EXPECT_EQ(TextBytes("\xc3\xa9"), "\xe9");          // é
  EXPECT_EQ(TextBytes("\xc3\x9f" "x"), "\xdf" "x");  // ß, then x
  EXPECT_EQ(TextBytes("\xe2\x82\xac"), "");          // € lies beyond Latin-1
  EXPECT_EQ(TextBytes("\xf0\x9f\x98\x80" "b"), "b");  // so does an emoji
}

TEST(TextBytes, DropsControlCharactersAndBrokenSequences) {
  EXPECT_EQ(TextBytes("\x1b"), "");
  EXPECT_EQ(TextBytes("\x7f"), "");
  EXPECT_EQ(TextBytes("\xc2\x85"), "");   // a C1 control
  EXPECT_EQ(TextBytes("\xc3"), "");       // cut short at the end
  EXPECT_EQ(TextBytes("\xc3" "a"), "a");  // cut short by a new character
  EXPECT_EQ(TextBytes("\x80" "a"), "a");  // a stray continuation byte
}

TEST(BreakKey, IsCtrlPauseOrCtrlC) {
  EXPECT_TRUE(IsBreakKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL));
  EXPECT_TRUE(IsBreakKey(SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL));
  EXPECT_TRUE(IsBreakKey(SDL_SCANCODE_J, SDLK_c, KMOD_LCTRL));  // C where the layout has it
  EXPECT_FALSE(IsBreakKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE));
  EXPECT_FALSE(IsBreakKey(SDL_SCANCODE_C, SDLK_c, KMOD_NONE));
  EXPECT_FALSE(IsBreakKey(SDL_SCANCODE_C, SDLK_c, KMOD_LSHIFT));
  EXPECT_FALSE(IsBreakKey(SDL_SCANCODE_D, SDLK_d, KMOD_LCTRL));
}

}  // namespace
