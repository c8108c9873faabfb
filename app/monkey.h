#pragma once
// The random-play tester: the real scenes headless, played with a player's
// inputs chosen from a seed (taps on whatever button is there, the back key,
// focus loss and return, steering, throttle, camera, fire, weapon switch and
// time passing), with the invariants of PlayInvariants checked after every
// frame. The first breach stops the run with its seed and step and a command
// that plays the same run again.

#include "app/options.h"

namespace app {

// 0 when no rule broke in `options.steps` steps; 1 on a breach or when the
// game cannot start.
int runMonkey(const Options& options);

}  // namespace app
