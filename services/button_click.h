#pragma once

namespace services {

// The click sound every button plays before its own work.
void playClick();

}  // namespace services
