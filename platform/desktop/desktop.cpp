/*
 * Checks whether SDL can open a display worth using and runs the game loop on it. Each turn
 * handles events and advances the engine by one frame, then either saves the screenshot that is
 * due or presents the frame and sleeps out the rest of its period. Normal play follows the real
 * clock, while a screenshot run uses fixed steps, never presents and never sleeps. The display
 * check undoes its own start of SDL, so the front end starts it afresh.
 */
#include "platform/desktop/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "platform/desktop/frontend.h"

namespace desktop {

bool virtualDriverAllowed(const char* driver, const char* asked) {
  if (!driver) return false;
  const std::string_view name = driver;
  if (name != "offscreen" && name != "dummy") return true;
  // SDL falls back to these when nothing real opens; they count only when
  // asked for by name (SDL_VIDEODRIVER may list several, comma-separated).
  std::string_view list = asked ? asked : "";
  // With the list "x11,dummy" and the driver dummy, the first pass compares x11 and cuts it off
  // with its comma; the second pass matches.
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (list.substr(0, comma) == name) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

bool displayAvailable() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const bool any = SDL_GetNumVideoDisplays() > 0 &&
                   virtualDriverAllowed(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"));
  // The driver's name and the display count exist only while video is up, so both are read before
  // this. SDL as a whole goes down only when no other subsystem is running.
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
  const auto seconds = [frequency](Uint64 from, Uint64 to) {
    return static_cast<double>(to - from) / frequency;
  };
  // Frames are spaced at the display's rate even where the swap does not wait
  // for it (a virtual display, a driver without vsync).
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(frontend.window());
  const int refresh =
      SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0
          ? mode.refresh_rate
          : 60;
  Uint64 last = SDL_GetPerformanceCounter();
  Uint64 lastInput = last;
  bool first = true;
  while (frontend.pumpEvents()) {
    const Uint64 start = SDL_GetPerformanceCounter();
    // Screenshot runs keep this step throughout, so the frame they save does not depend on how
    // fast the machine draws.
    float dt = 1.0f / 60.0f;
    if (!screenshot) {
      // After a stall of 2 s the game moves on by just 0.1 s.
      if (!first) dt = static_cast<float>(std::min(0.1, seconds(last, start)));
      last = start;
    }
    first = false;
    frontend.advance(dt);
    if (screenshot) {
      const auto& time = engine.time();
      played += time.deltaTime() > 0 ? time.deltaTime() : time.unscaledDeltaTime();
      // The margin absorbs rounding in the sum: at normal game speed, 0.5 s is reached after 30
      // steps.
      if (played + 1e-6 >= shotAfter) {
        // Only the frame that is saved is read back.
        frontend.readBack();
        if (savePng(frontend.capture(), *options.screenshot)) {
          engine::log::info("desktop: screenshot saved to " + options.screenshot->string());
          return 0;
        }
        engine::log::error("desktop: cannot write the screenshot " + options.screenshot->string());
        return 1;
      }
    } else {
      frontend.present();
      const Uint64 done = SDL_GetPerformanceCounter();
      frontend.noteFrameTime(seconds(start, done) * 1000.0);
      if (frontend.hadInput() || frontend.inputActive()) lastInput = done;
      const std::string& scene = engine.scenes().activeName();
      const bool menu = std::find(options.menuScenes.begin(), options.menuScenes.end(), scene) !=
                        options.menuScenes.end();
      const bool idle = menu && seconds(lastInput, done) >= options.idleAfterSeconds;
      // At 60 Hz, a frame that took 5 ms leaves 11.67 ms and sleeps for 11, as the cast drops the
      // fraction.
      const double period = 1.0 / (idle ? std::max(1, options.idleFrameRate) : refresh);
      const double left = period - seconds(start, done);
      if (left > 0.0005) SDL_Delay(static_cast<Uint32>(left * 1000.0));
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
