#pragma once

#include "app/options.h"
#include "engine/core/engine.h"
#include "gameflow/content.h"

namespace app {

// Runs without a window under the simulated clock and prints what happens.
int runHeadless(const Options& options);

}  // namespace app
