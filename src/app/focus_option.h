// A focus given beforehand (--focus, the page's ?focus=): X or X,Y.
#pragma once

#include "common/extended.h"

// What such a value needs, for the refusal.
extern const char kFocusNeeds[];

// False when `text` is not X or X,Y with F2 on the screen; y is 0 for X alone.
bool ParseFocus(const char* text, Extended& x, Extended& y);
