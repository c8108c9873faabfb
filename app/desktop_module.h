#pragma once
// Finding and loading the window's front end (platform/desktop/module.h).

#include "platform/desktop/module.h"

namespace app {

// Whether a window could open here at all, from the environment alone, so
// that a machine without any display never loads the front end: an X or
// Wayland display named or listening, SDL_VIDEODRIVER set, or a graphics
// card SDL's KMS/DRM driver could open. The front end's own
// `displayAvailable` decides when this is true.
bool displayMayBeAvailable();

// The front end from broadside-desktop.so beside the program (the build tree),
// else from the installed library folder (../lib/broadside); null, after a
// message naming the file and the loader's reason, when it cannot be loaded.
const BroadsideDesktopModule* loadDesktopModule();

}  // namespace app
