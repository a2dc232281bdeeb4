// The open surface's keys from control's queue, whole or as the
// demonstration's bytes; both consoles read keys through these.
#pragma once

#include "display/keys.h"

bool KeyEventWaiting();
// False, or -1, when the wait was cut short (a signal).
bool NextKeyEvent(Event& key);
int NextKeyByte();
