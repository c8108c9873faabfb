#include "platform/desktop/desktop.h"

#include <SDL.h>

#include <algorithm>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/desktop/frontend.h"

namespace desktop {

bool displayAvailable() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const bool any = SDL_GetNumVideoDisplays() > 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  return any;
}

int run(engine::Engine& engine, const Options& options) {
  engine::application(engine).setHeadless(false);
  Frontend frontend(engine, options);
  if (!frontend.open()) return 1;

  const bool screenshot = options.screenshot.has_value();
  const double shotAfter =
      screenshot ? std::max(0.0, options.screenshotAfterSeconds.value_or(0.0)) : 0.0;
  // Game time played, counting real time while the game stands still, so a
  // paused start still ends.
  double played = 0;
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  bool first = true;
  while (frontend.pumpEvents()) {
    float dt = 1.0f / 60.0f;
    if (!screenshot) {
      const Uint64 now = SDL_GetPerformanceCounter();
      if (!first)
        dt = static_cast<float>(std::min(0.1, static_cast<double>(now - last) / frequency));
      last = now;
    }
    first = false;
    if (screenshot) frontend.requestCapture();
    frontend.advance(dt);
    if (screenshot) {
      const auto& time = engine.time();
      played += time.deltaTime() > 0 ? time.deltaTime() : time.unscaledDeltaTime();
      if (played + 1e-6 >= shotAfter) {
        if (savePng(frontend.capture(), *options.screenshot)) {
          engine::log::info("desktop: screenshot saved to " + options.screenshot->string());
          return 0;
        }
        engine::log::error("desktop: cannot write the screenshot " + options.screenshot->string());
        return 1;
      }
    } else {
      frontend.present();
    }
    if (engine::application(engine).quitRequested()) break;
  }
  if (screenshot) {
    engine::log::error("desktop: the game ended before its screenshot was due");
    return 1;
  }
  return 0;
}

}  // namespace desktop
