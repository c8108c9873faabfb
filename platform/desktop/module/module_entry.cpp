// The one symbol the program looks up in broadside-desktop.so.

#include "platform/desktop/desktop.h"
#include "platform/desktop/module.h"

extern "C" __attribute__((visibility("default"))) const BroadsideDesktopModule*
broadside_desktop_module(void) {
  static const BroadsideDesktopModule module{BROADSIDE_DESKTOP_MODULE_VERSION,
                                             &desktop::displayAvailable, &desktop::run};
  return &module;
}
