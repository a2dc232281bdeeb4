/*
 * Turns delay units into milliseconds: at 200 per 5000, 100 units give 4.
 */
#include "display/console.h"

namespace {

double delayMsPer5000 = 0;

}  // namespace

void SetDelayLength(double millisecondsPer5000) { delayMsPer5000 = millisecondsPer5000; }

double DelayMilliseconds(int units) { return units * delayMsPer5000 / 5000.0; }
