// Control's input: the driver's events and the script's in one queue, the
// frame tick, and the window's close and Ctrl+Break decided here.
#include <vector>

#include "common/process.h"
#include "control/control.h"
#include "display/console.h"
#include "display/graphics.h"
#include "display/keys.h"

namespace {

// The keyboard buffer holds 15 keys; a key without a character takes two bytes.
constexpr size_t kKeyBufferBytes = 32;

struct Scripted {
  int frame;
  Event event;
};
std::vector<Scripted> script;  // from `scriptAt` on still to come
size_t scriptAt = 0;
bool scriptHeld = false;  // a scripted drag goes on
int frames = 0;  // the script's clock

// The queue, in place (nothing is made before main): the keys, and the
// pointer's few events between two looks.
class EventQueue {
 public:
  bool empty() const { return size_ == 0; }
  Event& front() { return at_[first_]; }
  Event& back() { return at_[(first_ + size_ - 1) % kRoom]; }
  void pop_front() {
    first_ = (first_ + 1) % kRoom;
    --size_;
  }
  void push_back(const Event& event) {
    if (size_ == kRoom) return;
    at_[(first_ + size_++) % kRoom] = event;
  }
  void clear() { first_ = size_ = 0; }
  size_t KeyBytes() const {
    size_t bytes = 0;
    for (size_t i = 0; i < size_; ++i) bytes += BytesOf(at_[(first_ + i) % kRoom]);
    return bytes;
  }
  static size_t BytesOf(const Event& event) {
    if (event.kind != Event::Kind::kKey) return 0;
    return event.character != 0 ? 1 : 2;
  }

 private:
  static constexpr size_t kRoom = 64;
  Event at_[kRoom];
  size_t first_ = 0, size_ = 0;
};
EventQueue queue;

}  // namespace

RunModes modes;

namespace {

// A key goes in whole or, with the buffer full, not at all; a move after a
// move replaces it, as only where the pointer went matters.
void Push(const Event& event) {
  if (event.kind == Event::Kind::kMove && !queue.empty() &&
      queue.back().kind == Event::Kind::kMove) {
    queue.back() = event;
    return;
  }
  if (queue.KeyBytes() + EventQueue::BytesOf(event) > kKeyBufferBytes) return;
  queue.push_back(event);
}

// The script's events that are due, one at a time as the queue empties.
void FeedScript() {
  if (!queue.empty() || scriptAt == script.size() || script[scriptAt].frame > frames) return;
  queue.push_back(script[scriptAt++].event);
}

void Receive(const Event& event) {
  switch (event.kind) {
    case Event::Kind::kClose:
      EndByWindowClose();
    case Event::Kind::kBreak:
      RaiseBreak();  // acted on as the console's Ctrl+Break is
      return;
    case Event::Kind::kNoUser:
      // Nobody can end the wait: the script's time passes at once, and with
      // nothing left to come Esc ends the run.
      if (scriptAt == script.size()) {
        Event esc;
        esc.character = kEsc;
        script.push_back({frames, esc});
      }
      if (script[scriptAt].frame > frames) frames = script[scriptAt].frame;
      return;
    default:
      Push(event);
  }
}

// What has come is queued; with nothing queued, a wait of at most `waitMs`.
bool Gather(double waitMs) {
  Event event;
  while (SurfacePollEvent(event, 0)) Receive(event);
  FeedScript();
  if (!queue.empty() || waitMs == 0) return !queue.empty();
  if (SurfacePollEvent(event, waitMs)) Receive(event);
  FeedScript();
  return !queue.empty();
}

const Event* ConsoleKey(bool wait) { return WaitingKey(wait ? kWaitForever : 0); }

const bool consoleKeys = (UseKeyEvents({ConsoleKey, PopEvent}), true);

}  // namespace

void ScriptEvent(int frame, const Event& event) { script.push_back({frame, event}); }

void ScriptKey(int frame, int character, bool shifted) {
  Event key;
  key.character = static_cast<uint8_t>(character);
  key.shifted = shifted;
  ScriptEvent(frame, key);
}

void ScriptScanKey(int frame, int scan, bool shifted) {
  Event key;
  key.scan = static_cast<uint8_t>(scan);
  key.shifted = shifted;
  ScriptEvent(frame, key);
}

void ScriptDrag(int frame, int x, int y, bool held) {
  Event at;
  at.kind = scriptHeld ? Event::Kind::kMove : Event::Kind::kPress;
  at.x = x;
  at.y = y;
  ScriptEvent(frame, at);
  scriptHeld = held;
  if (held) return;
  at.kind = Event::Kind::kRelease;
  ScriptEvent(frame, at);
}

void ClearInput() {
  script.clear();
  scriptAt = 0;
  queue.clear();
  scriptHeld = false;
  frames = 0;
}

int InputFrames() { return frames; }

void FrameTick(int units) {
  CheckEndingSignal();
  SurfaceDelay(DelayMilliseconds(units));
  ++frames;
  CheckEndingSignal();
  Gather(0);
}

const Event* WaitingEvent(double waitMs) { return Gather(waitMs) ? &queue.front() : nullptr; }

const Event* WaitingKey(double waitMs) {
  for (;;) {
    while (!queue.empty() && queue.front().kind != Event::Kind::kKey) queue.pop_front();
    if (!queue.empty()) return &queue.front();
    if (!Gather(waitMs)) return nullptr;
  }
}

void PopEvent() {
  if (!queue.empty()) queue.pop_front();
}
