// Built only with the desktop front end (app/CMakeLists.txt).
#ifdef BROADSIDE_HAS_DESKTOP
#include "app/desktop_module.h"

#include <dlfcn.h>
#include <fmt/core.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace app {

namespace {

// A variable set to the empty string counts as not set.
bool set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The link names the running executable, so the folder does not depend on the working directory.
// Empty when the link cannot be read.
fs::path programFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

}  // namespace

bool displayMayBeAvailable() {
  if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER")) return true;
  std::error_code error;
  // Wayland clients try wayland-0 when no display is named.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime && *runtime && fs::exists(fs::path(runtime) / "wayland-0", error))
    return true;
  // With an error code, a missing /dev/dri gives an empty range instead of an exception. The match
  // is at the start of the name only: card0 counts, renderD128 does not.
  for (const auto& entry : fs::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().rfind("card", 0) == 0) return true;
  return false;
}

const BroadsideDesktopModule* loadDesktopModule() {
  const fs::path folder = programFolder();
  // Order matters: the first existing file is taken. Normalizing folds any ".." in the installed
  // path, so the message below shows a plain one.
  const std::vector<fs::path> places = {
      folder / BROADSIDE_DESKTOP_MODULE_FILE,
      (folder / BROADSIDE_DESKTOP_MODULE_DIR / BROADSIDE_DESKTOP_MODULE_FILE).lexically_normal()};
  std::error_code error;
  const fs::path* found = nullptr;
  for (const fs::path& place : places)
    if (fs::exists(place, error)) {
      // Points into places, which must therefore outlive found.
      found = &place;
      break;
    }
  if (!found) {
    fmt::print(stderr, "Broadside: the window's front end is missing (neither {} nor {} exists)\n",
               places[0].string(), places[1].string());
    return nullptr;
  }
  // Never closed: the front end's threads and atexit handlers outlive run().
  void* handle = dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    fmt::print(stderr, "Broadside: the window's front end {} cannot be loaded: {}\n",
               found->string(), dlerror());
    return nullptr;
  }
  using Entry = const BroadsideDesktopModule* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, BROADSIDE_DESKTOP_MODULE_ENTRY));
  const BroadsideDesktopModule* module = entry ? entry() : nullptr;
  // The version is compared before the module is handed out, so callers only ever see a table laid
  // out as this program expects.
  if (!module || module->version != BROADSIDE_DESKTOP_MODULE_VERSION) {
    // dlerror explains a failed dlsym only. When the entry point exists but returns null, the
    // message reports version 0 instead.
    const char* reason = entry ? nullptr : dlerror();
    fmt::print(stderr, "Broadside: the window's front end {} {}\n", found->string(),
               reason
                   ? fmt::format("has no entry point: {}", reason)
                   : fmt::format("is of another build (version {}, this program wants {})",
                                 module ? module->version : 0, BROADSIDE_DESKTOP_MODULE_VERSION));
    return nullptr;
  }
  return module;
}

}  // namespace app

#endif  // BROADSIDE_HAS_DESKTOP
