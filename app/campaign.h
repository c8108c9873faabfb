#pragma once

#include "app/options.h"

namespace app {

// --campaign: the scripted player plays levels 1 to 10 in order through the
// menus on a fresh data directory, buying ships with its winnings; one line
// per level. 0 only when all ten are won.
int runCampaign(const Options& options);

}  // namespace app
