#pragma once
// The desktop front end as a module of its own (broadside-desktop.so), which
// the program loads only when it is about to open a window: a run without
// one then never maps SDL, OpenGL, OpenAL and their dozens of libraries.
// The module takes the engine from the program that loads it; its one entry
// point hands out the front end's functions.

namespace engine {
class Engine;
}

namespace desktop {
struct Options;
}

extern "C" {

// Raised whenever a field or a type passed through it changes.
#define BROADSIDE_DESKTOP_MODULE_VERSION 1
#define BROADSIDE_DESKTOP_MODULE_ENTRY "broadside_desktop_module"

struct BroadsideDesktopModule {
  int version;
  // desktop::displayAvailable and desktop::run (platform/desktop/desktop.h).
  bool (*displayAvailable)();
  int (*run)(engine::Engine& engine, const desktop::Options& options);
};

const BroadsideDesktopModule* broadside_desktop_module(void);
}
