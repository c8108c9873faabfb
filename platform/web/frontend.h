#pragma once
// The browser front end: a WebGL 2 context on the page's canvas, the shared
// 3D and UI renderers, the browser's input and Emscripten's OpenAL (Web
// Audio), around an engine whose scenes are registered. The page's animation
// frames drive it (`run`); `frame` is one of them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/vector.h"

namespace web {

struct Options {
  bool noAudio = false;
  // Steady 1/60 s frames instead of the real clock (the tests' autoplay).
  bool fixedStep = false;
  // Engine frames per animation frame: the autoplay goes faster than real time.
  int framesPerTick = 1;
  // Waits for WebGL after each frame and keeps its duration (frame times).
  bool measure = false;
};

class BrowserInput;

class Frontend {
 public:
  Frontend(engine::Engine& engine, const Options& options);
  ~Frontend();
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;

  // Makes the WebGL 2 context and the renderers; false, with a log line and
  // a message on the page, when the browser offers no WebGL 2.
  bool open();
  // One animation frame of `dt` seconds of real time.
  void frame(double dt);
  // Runs on the page's animation frames; returns at once.
  void run();

  // Called from the engine's phases.
  void render();
  void beforeFrame();

  engine::Vector2 pixelSize() const { return pixels_; }
  int64_t framesDrawn() const { return framesDrawn_; }
  // Milliseconds of each measured frame, including the wait for WebGL.
  const std::vector<double>& frameTimes() const { return frameTimes_; }
  BrowserInput& input() { return *input_; }
  engine::Engine& engine() { return engine_; }

 private:
  struct Impl;
  void resize();
  void handleAdPresses();
  void openNewAddresses();

  engine::Engine& engine_;
  Options options_;
  std::unique_ptr<BrowserInput> input_;
  std::unique_ptr<Impl> impl_;
  intptr_t context_ = 0;
  engine::Vector2 pixels_{1280, 720};
  int64_t framesDrawn_ = 0;
  size_t addressesOpened_ = 0;
  bool ended_ = false;
  bool drawThisFrame_ = true;
  std::vector<double> frameTimes_;
};

}  // namespace web
