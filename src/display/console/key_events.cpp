/*
 * Hands out queued keys whole or as bytes, popping an event only once it is fully read.
 */
#include "display/console/key_events.h"

#include "display/console.h"

namespace {

KeyEvents events{};
bool scanNext = false;  // the key waiting gave its 0: its scan code comes next

}  // namespace

void UseKeyEvents(KeyEvents next) { events = next; }

bool KeyEventWaiting() { return scanNext || (events.waiting && events.waiting(false)); }

bool NextKeyEvent(Event& key) {
  const Event* waiting = events.waiting ? events.waiting(true) : nullptr;
  if (!waiting) return false;
  key = *waiting;
  // Without this, a 0 already given would make the next key skip its own.
  scanNext = false;
  events.pop();
  return true;
}

int NextKeyByte() {
  const Event* waiting = events.waiting ? events.waiting(true) : nullptr;
  if (!waiting) return -1;
  // Character 0 with scan 72 gives 0 and stays queued; the next call gives 72 and pops it.
  if (waiting->character == 0 && !scanNext) {
    scanNext = true;
    return 0;
  }
  scanNext = false;
  const int byte = waiting->character != 0 ? waiting->character : waiting->scan;
  events.pop();
  return byte;
}
