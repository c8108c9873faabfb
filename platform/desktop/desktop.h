#pragma once
// The desktop front end: an SDL2 window with OpenGL drawing, OpenAL sound and
// keyboard, mouse, touch and gamepad input, around an engine whose scenes are
// registered and whose first scene is loaded.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace desktop {

struct Options {
  // The window's size when the store remembers none, shrunk to fit the
  // screen; the game's picture keeps 16:9 inside it, with bars beside.
  int width = 1280, height = 720;
  bool fullscreen = false;
  // Size and full screen come from and go to the engine's store.
  bool rememberWindow = true;
  bool noAudio = false;
  // Plays from the start for `screenshotAfterSeconds` of game time (default:
  // the first frame), saves that frame as PNG there and returns.
  std::optional<std::filesystem::path> screenshot;
  std::optional<double> screenshotAfterSeconds;
  // Where F12 saves its screenshots; empty: the default data directory, or
  // the working directory when that cannot be made.
  std::filesystem::path dataDir;
  // Waits for the display's refresh between frames (off for measurements);
  // where the swap does not wait, frames are spaced at the display's rate.
  bool vsync = true;
  // Scenes of menus: once nothing has happened for `idleAfterSeconds`, they
  // draw `idleFrameRate` frames a second until the next input.
  std::vector<std::string> menuScenes;
  double idleAfterSeconds = 2;
  int idleFrameRate = 15;
};

// An X or Wayland display can be opened by SDL. SDL's offscreen and dummy
// drivers count only when SDL_VIDEODRIVER names them: SDL falls back to them
// on a machine without a display, where the headless walk is wanted instead.
bool displayAvailable();
// Whether the video driver SDL picked counts as a display, given the value of
// SDL_VIDEODRIVER (null when unset).
bool virtualDriverAllowed(const char* driver, const char* asked);

// Runs the game until the window is closed or the application asks to quit;
// returns the exit status.
int run(engine::Engine& engine, const Options& options);

}  // namespace desktop
