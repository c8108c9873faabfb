#pragma once

#include "app/options.h"

namespace app {

// Runs without a window under the simulated clock and prints what happens.
int runHeadless(const Options& options);

}  // namespace app
