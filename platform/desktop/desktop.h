#pragma once
// The desktop front end: an SDL2 window with OpenGL drawing, OpenAL sound and
// keyboard, mouse, touch and gamepad input, around an engine whose scenes are
// registered and whose first scene is loaded.

#include <filesystem>
#include <optional>

namespace engine {
class Engine;
}

namespace desktop {

struct Options {
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool noAudio = false;
  // Plays from the start for `screenshotAfterSeconds` of game time (default:
  // the first frame), saves that frame as PNG there and returns.
  std::optional<std::filesystem::path> screenshot;
  std::optional<double> screenshotAfterSeconds;
  // Where F12 saves its screenshots; empty: the default data directory, or
  // the working directory when that cannot be made.
  std::filesystem::path dataDir;
  // Waits for the display's refresh between frames (off for measurements).
  bool vsync = true;
};

// An X or Wayland display (or SDL's offscreen driver) can be opened by SDL.
bool displayAvailable();

// Runs the game until the window is closed or the application asks to quit;
// returns the exit status.
int run(engine::Engine& engine, const Options& options);

}  // namespace desktop
