// Pieces the desktop build gets from its system libraries.

// The font rasteriser: Debian's stb package ships it as headers only here.
#define STB_TRUETYPE_IMPLEMENTATION
#include <spawn.h>
#include <stb_truetype.h>

#include <cerrno>

// The page starts no programs: addresses open in a new tab instead (the
// application stays headless, so nothing calls this), but the engine's
// opener code is linked all the same.
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*,
                            const posix_spawnattr_t*, char* const[], char* const[]) {
  return ENOSYS;
}
