#pragma once
// The pieces of the desktop front end put together: an SDL window with an
// OpenGL 3.3 core context, the 3D and UI renderers, the input mapping and
// the OpenAL device. `run` drives it with the real clock; tests drive it
// frame by frame with a simulated one.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/vector.h"
#include "platform/desktop/desktop.h"
#include "platform/player_settings.h"

namespace desktop {

class OpenAlDevice;

// A frame read back from the window: RGB, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  bool empty() const { return rgb.empty(); }
  // Origin top left, as image viewers count.
  const uint8_t* at(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
  }
};

bool savePng(const Picture& picture, const std::filesystem::path& file);

// Where the game's picture goes in the window's drawable, in pixels from the
// bottom left.
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
};
// The largest 16:9 area centred in a drawable of `width` × `height`.
Viewport letterbox(int width, int height);
// A window size that fits a screen area of `screenW` × `screenH`: `wantW` ×
// `wantH` when it fits, else the largest 16:9 size inside nine tenths of it.
void fitWindow(int screenW, int screenH, int& wantW, int& wantH);

class Frontend {
 public:
  Frontend(engine::Engine& engine, const Options& options);
  ~Frontend();
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;

  // Opens the window and the sound device; false, with a log line, when no
  // window or OpenGL 3.3 context can be made.
  bool open();

  // Handles the waiting window events; false once the window was closed.
  bool pumpEvents();
  // One engine frame of `dt` seconds; the picture is drawn during the
  // engine's drawing phase.
  void advance(float dt);
  // Shows the drawn frame.
  void present();
  // Waits until OpenGL has done everything asked of it (for measurements).
  void finishDrawing();
  // The OpenGL renderer's name ("llvmpipe (LLVM 15.0.6, 256 bits)").
  std::string rendererName() const;

  // The next drawn frame is read back and kept.
  void requestCapture() { captureRequested_ = true; }
  // Reads back the frame drawn last (before it is shown).
  void readBack();
  // The last frame read back; empty when none was.
  const Picture& capture() const { return capture_; }

  // The front end's own F12 and F11 handling.
  void toggleFullscreen();
  std::filesystem::path screenshotFolder() const;

  SDL_Window* window() const { return window_; }
  // The game's picture in pixels (the letterboxed area of the drawable).
  engine::Vector2 pixelSize() const;
  Viewport viewport() const;
  engine::Vector2 drawableSize() const;
  engine::Vector2 windowSize() const;
  // Frames drawn so far.
  int64_t framesDrawn() const { return framesDrawn_; }
  // Frames that showed exactly what the one before showed, and so were
  // neither drawn nor shown again.
  int64_t stillFrames() const { return stillFrames_; }
  // The sound device in use, when it is OpenAL's.
  const OpenAlDevice* audioDevice() const;
  bool wantsScreenshotSaved() const { return saveRequested_; }
  void screenshotSaved() { saveRequested_ = false; }

  // The player's settings as the front end applies them; read again from the
  // store every second and by `reloadSettings`.
  const platform::PlayerSettings& settings() const { return settings_; }
  void reloadSettings();
  // The work of the last frame, without waiting; shown when the player asks,
  // and measured on the first level to choose the graphics quality.
  void noteFrameTime(double milliseconds);
  double frameTime() const { return frameTimeMs_; }
  // The short note over the picture (a saved screenshot), empty once gone.
  std::string notice() const;
  // An input event arrived in the last `pumpEvents`.
  bool hadInput() const { return hadInput_; }
  // Something is held or moving: a key, the pointer, a stick.
  bool inputActive() const;

  // Called from the engine's drawing phase.
  void render();
  // Called at the start of each engine frame: taps on text links.
  void deliverTaps();

 private:
  struct Impl;
  engine::Engine& engine_;
  Options options_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<Impl> impl_;
  bool sdlStarted_ = false;
  bool captureRequested_ = false;
  bool saveRequested_ = false;
  Picture capture_;
  std::optional<engine::Vector2> pointerDownAt_;
  std::vector<engine::Vector2> taps_;
  int64_t framesDrawn_ = 0;
  int64_t stillFrames_ = 0;
  bool stillFrame_ = false;
  bool redrawNeeded_ = true;
  platform::PlayerSettings settings_;
  int64_t settingsReadAt_ = -1000;
  double frameTimeMs_ = 0;
  std::string notice_;
  double noticeUntil_ = 0;  // engine real time
  std::vector<float> qualitySamples_;
  bool hadInput_ = false;
  std::vector<uint8_t> readBuffer_;

  void applySettings();
  void rememberWindow(bool size);
  engine::Vector2 toGame(float x, float y) const;
};

}  // namespace desktop
