// The open surface's keys, which control hands on as events (UseKeyEvents):
// whole, or as the demonstration reads them, 0 and then the scan code for a
// key without a character. Each console's ReadKey and KeyPressed use these.
#pragma once

#include "display/keys.h"

bool KeyEventWaiting();
// False, or -1, when the wait was cut short (a signal).
bool NextKeyEvent(Event& key);
int NextKeyByte();
