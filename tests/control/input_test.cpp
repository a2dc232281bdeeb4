// Control's input: the script's timing and order, the keyboard buffer, the
// pointer's moves, the window's close and Ctrl+Break, a wait where nobody
// is at the keys, the console's bytes for a key, and the command table.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/process.h"
#include "control/control.h"
#include "display/console.h"
#include "support/test_support.h"

namespace {

// A driver whose user has done `events` before the first look.
class TypingDriver : public MemoryDriver {
 public:
  explicit TypingDriver(std::deque<Event> events) : events_(std::move(events)) {}
  bool PollEvent(Event& event, double waitMs) override {
    if (events_.empty()) return MemoryDriver::PollEvent(event, waitMs);
    event = events_.front();
    events_.pop_front();
    return true;
  }

 private:
  std::deque<Event> events_;
};

Event Key(int character, int scan = 0) {
  Event key;
  key.character = static_cast<uint8_t>(character);
  key.scan = static_cast<uint8_t>(scan);
  return key;
}

Event Pointer(Event::Kind kind, int x = 0, int y = 0) {
  Event at;
  at.kind = kind;
  at.x = x;
  at.y = y;
  return at;
}

void OpenTyped(std::deque<Event> events) {
  OpenSurface(std::make_unique<TypingDriver>(std::move(events)));
}

// Every event queued now, in order.
std::vector<Event> Queued() {
  std::vector<Event> seen;
  while (const Event* event = WaitingEvent(0)) {
    seen.push_back(*event);
    PopEvent();
  }
  return seen;
}

TEST(Input, ScriptedKeysComeAtTheirFrameInTheirOrderAsTheDemonstrationsBytes) {
  OpenMemorySurface();
  SetDelayLength(0);
  ScriptKey(3, 'a');
  ScriptScanKey(3, ScanOf("Up"), true);
  ScriptKey(5, 'b');
  FrameTick(0);
  FrameTick(0);
  EXPECT_FALSE(KeyPressed()) << "nothing before frame 3";
  FrameTick(0);
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'a');
  ASSERT_TRUE(KeyPressed());
  const Event* up = WaitingKey(0);
  ASSERT_NE(up, nullptr);
  EXPECT_TRUE(up->shifted);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed()) << "the scan code is still to be read";
  EXPECT_EQ(ReadKey(), 72);
  EXPECT_FALSE(KeyPressed()) << "'b' is due at frame 5";
  EXPECT_EQ(ReadKeyEvent().character, 'b') << "a wait where nobody is lets the script's time pass";
  EXPECT_EQ(InputFrames(), 5);
  EXPECT_EQ(ReadKey(), kEsc) << "with the script done, Esc ends the run";
  CloseGraph();
}

// The keyboard buffer holds 32 bytes; a key without a character takes two
// and goes in whole or not at all.
TEST(Input, TheKeyboardBufferTakesWholeKeysUpTo32Bytes) {
  struct Case {
    const char* name;
    std::deque<Event> typed;
    std::string read;  // the keys read, each key without a character as ".."
  };
  auto characters = [](int count) {
    std::deque<Event> keys;
    for (int i = 0; i < count; ++i) keys.push_back(Key('a' + i % 26));
    return keys;
  };
  std::deque<Event> nearlyFull = characters(31);
  nearlyFull.push_back(Key(0, ScanOf("Up")));
  nearlyFull.push_back(Key('z'));
  std::deque<Event> scans(20, Key(0, ScanOf("Up")));
  const Case cases[] = {
      {"forty characters", characters(40), std::string("abcdefghijklmnopqrstuvwxyzabcdef")},
      {"a scan key that does not fit", nearlyFull, std::string("abcdefghijklmnopqrstuvwxyzabcde") + "z"},
      {"twenty scan keys", scans, std::string(32, '.')},
  };
  for (const Case& c : cases) {
    OpenTyped(c.typed);
    std::string read;
    for (const Event& key : Queued()) read += key.character ? std::string(1, static_cast<char>(key.character)) : "..";
    EXPECT_EQ(read, c.read) << c.name;
    CloseGraph();
  }
}

TEST(Input, APointerMoveAfterAMoveReplacesItAndNothingElseIsMerged) {
  OpenTyped({Pointer(Event::Kind::kPress, 1, 1), Pointer(Event::Kind::kMove, 2, 2),
             Pointer(Event::Kind::kMove, 3, 3), Key('k'), Pointer(Event::Kind::kMove, 4, 4),
             Pointer(Event::Kind::kRelease)});
  std::string seen;
  for (const Event& event : Queued()) {
    if (event.kind == Event::Kind::kKey)
      seen += "key ";
    else
      seen += (event.kind == Event::Kind::kPress  ? "press"
               : event.kind == Event::Kind::kMove ? "move"
                                                  : "release") +
              std::to_string(event.x) + " ";
  }
  EXPECT_EQ(seen, "press1 move3 key move4 release0 ");
  CloseGraph();
}

TEST(Input, CtrlBreakFromTheDriverIsRaisedAndStopsTheAnimation) {
  OpenTyped({Pointer(Event::Kind::kBreak)});
  SetDelayLength(0);
  FrameTick(0);
  EXPECT_TRUE(BreakPending());
  EXPECT_TRUE(AnimationStops()) << "the final picture first";
  ClearBreak();
  CloseGraph();
}

TEST(InputDeathTest, TheWindowsCloseEndsTheRunWithStatus0) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        OpenTyped({Key('a'), Pointer(Event::Kind::kClose)});
        FrameTick(0);
        std::exit(99);  // not reached: the close ends the run
      },
      testing::ExitedWithCode(0), "");
}

// Which part of the run takes which key: the rest end the animation (or,
// in the final picture, do nothing but Esc).
TEST(Input, TheCommandTableTakesEachKeyInItsPartsOnly) {
  struct Case {
    bool exploring;
    Part part;
    Event key;
    bool taken;
  };
  const Case cases[] = {
      {false, Part::kDemonstration, Key(0, ScanOf("F1")), true},
      {false, Part::kDemonstration, Key(' '), false},
      {false, Part::kDemonstration, Key(0, ScanOf("Left")), false},
      {true, Part::kExplore, Key(0, ScanOf("Left")), true},
      {true, Part::kExplore, Key('Q'), true},
      {true, Part::kExplore, Key('q'), true},
      {true, Part::kExplore, Key('x'), false},
      {true, Part::kExplore, Key('s'), false},  // without a saver S is any other key
      {true, Part::kFinal, Key('i'), true},
      {false, Part::kFinal, Key('i'), false},
      {false, Part::kFinal, Key(0, ScanOf("F1")), true},
      {false, Part::kFinal, Key(kEsc), false},
  };
  UsePictureSaver(nullptr);
  for (const Case& c : cases) {
    UseExplore(c.exploring);
    OpenScene(0.5L);
    EXPECT_EQ(RunCommand(c.key, c.part), c.taken)
        << "part " << static_cast<int>(c.part) << " key " << int{c.key.character} << "/"
        << int{c.key.scan} << (c.exploring ? " exploring" : "");
    if (modes.help) ToggleHelp();
    CloseGraph();
  }
  UseExplore(false);
}

}  // namespace
