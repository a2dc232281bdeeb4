// Control's input: the driver's events and the script's in one queue, the
// frame tick, and the window's close and Ctrl+Break decided here.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "common/process.h"
#include "control/control.h"
#include "display/console.h"
#include "display/graphics.h"
#include "display/keys.h"

RunModes modes;

namespace {

// The keyboard buffer holds 32 bytes; a key without a character takes two.
constexpr size_t kKeyBufferBytes = 32;

struct Scripted {
  int frame;
  Event event;
};
std::vector<Scripted> script;  // from `scriptAt` on still to come
size_t scriptAt = 0;
bool scriptHeld = false;  // a scripted drag goes on
int frames = 0;  // the script's clock

// In place, so that nothing is made before main.
Event queued[64];
size_t queuedCount = 0;

size_t KeyBytes(const Event& event) {
  if (event.kind != Event::Kind::kKey) return 0;
  return event.character != 0 ? 1 : 2;
}

// A key goes in whole or, with the buffer full, not at all; a move after a
// move replaces it, as only where the pointer went matters.
void Push(const Event& event) {
  Event* last = queuedCount > 0 ? &queued[queuedCount - 1] : nullptr;
  if (last && last->kind == Event::Kind::kMove && event.kind == Event::Kind::kMove) {
    *last = event;
    return;
  }
  size_t bytes = KeyBytes(event);
  for (size_t i = 0; i < queuedCount; ++i) bytes += KeyBytes(queued[i]);
  if (bytes <= kKeyBufferBytes && queuedCount < std::size(queued)) queued[queuedCount++] = event;
}

// The script's events that are due, one at a time as the queue empties.
void FeedScript() {
  if (queuedCount > 0 || scriptAt == script.size() || script[scriptAt].frame > frames) return;
  queued[queuedCount++] = script[scriptAt++].event;
}

// An asked-for export not written yet makes the close a failure.
[[noreturn]] void EndByClose() {
  std::string unwritten = UnwrittenExport();
  CloseGraph();
  RestoreTextScreen(true);
  if (unwritten.empty()) EndProcess(kNormalEndStatus);
  std::fprintf(stderr,
               "ellipse-envelope: %s was not written: the window was closed before "
               "the final picture\n",
               unwritten.c_str());
  EndProcess(kExportFailedStatus);
}

void Receive(const Event& event) {
  switch (event.kind) {
    case Event::Kind::kClose:
      EndByClose();
    case Event::Kind::kBreak:
      RaiseBreak();  // acted on as the console's Ctrl+Break is
      return;
    case Event::Kind::kNoUser:
      // Nobody can end the wait: the script's time passes, then Esc.
      if (scriptAt == script.size()) script.push_back({frames, {.character = kEsc}});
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
  if (queuedCount > 0 || waitMs == 0) return queuedCount > 0;
  if (SurfacePollEvent(event, waitMs)) Receive(event);
  FeedScript();
  return queuedCount > 0;
}

const Event* ConsoleKey(bool wait) { return WaitingKey(wait ? kWaitForever : 0); }

const bool consoleKeys = (UseKeyEvents({ConsoleKey, PopEvent}), true);

}  // namespace

void ScriptEvent(int frame, const Event& event) { script.push_back({frame, event}); }

void ScriptKey(int frame, int character, bool shifted) {
  ScriptEvent(frame, {.character = static_cast<uint8_t>(character), .shifted = shifted});
}

void ScriptDrag(int frame, int x, int y, bool held) {
  ScriptEvent(frame, {.kind = scriptHeld ? Event::Kind::kMove : Event::Kind::kPress, .x = x, .y = y});
  scriptHeld = held;
  if (!held) ScriptEvent(frame, {.kind = Event::Kind::kRelease, .x = x, .y = y});
}

void ClearInput() {
  script.clear();
  scriptAt = 0;
  queuedCount = 0;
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

const Event* WaitingEvent(double waitMs) { return Gather(waitMs) ? &queued[0] : nullptr; }

const Event* WaitingKey(double waitMs) {
  for (;;) {
    while (queuedCount > 0 && queued[0].kind != Event::Kind::kKey) PopEvent();
    if (queuedCount > 0) return &queued[0];
    if (!Gather(waitMs)) return nullptr;
  }
}

void PopEvent() {
  if (queuedCount == 0) return;
  std::copy(queued + 1, queued + queuedCount, queued);
  --queuedCount;
}
