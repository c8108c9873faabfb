/*
 * Plays the real scenes with random input drawn from one seeded generator and checks the game's
 * rules around every frame. The run is a loop of sessions, each a new engine on the same data
 * directory, and each session is a loop of steps. A step picks one kind of input, feeds it to the
 * engine and advances frames; a breach comes back as false through every helper up to the loop,
 * which prints the report. Repeating a run needs the same seed, the same options and the same
 * starting data directory.
 */
#include "app/monkey.h"

#include <fmt/core.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "app/play_invariants.h"
#include "engine/app/application.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"
#include "gameflow/game_controller.h"

namespace app {

namespace {

constexpr float kFrame = 1.0f / 60;
namespace fs = std::filesystem;

// The button a tap on `hit` presses, as the UI finds it.
engine::Button* buttonAbove(engine::SceneObject* hit) {
  // Climbs from the object hit to the root and stops at the first active button, even one that is
  // not interactable, so such a button hides any further up.
  for (engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    for (engine::Button* b : t->object().getComponents<engine::Button>())
      if (b->isActiveAndEnabled()) return b;
  return nullptr;
}

// Names from the root down, joined by slashes. tapSomething compares the result with a fixed path,
// so renaming those scene objects changes its behaviour.
std::string pathOf(const engine::SceneObject& object) {
  std::string path = object.name();
  for (const engine::Transform* t = object.transform().parent(); t; t = t->parent())
    path = t->object().name() + "/" + path;
  return path;
}

// One whole run. The generator, counters and recent notes last across sessions, while the engine,
// setup and checker are rebuilt for each one.
class Monkey {
 public:
  Monkey(const Options& options, fs::path dataDir)
      : options_(options), dataDir_(std::move(dataDir)), random_(options.seed) {}

  int run() {
    engine::log::setMuted(true);
    while (step_ < options_.steps) {
      if (!startSession()) return 1;
      while (step_ < options_.steps && !engine::application(*engine_).quitRequested()) {
        // A step is counted only after it succeeds, so on a breach step_ is still the zero-based
        // number of the failing step.
        if (!act()) return report();
        ++step_;
      }
      // A record holds one start of the game: the run ends with the game.
      if (!options_.record.empty() && step_ < options_.steps) {
        fmt::print("monkey: the player left the game at step {}; the record ends there\n", step_);
        break;
      }
    }
    // Adds the last session's counts; startSession has already added those of the earlier ones.
    levelsEnded_ += invariants_->levelsEnded();
    timeOuts_ += invariants_->timeOuts();
    // The engine's end writes the record's closing part.
    invariants_.reset();
    engine_.reset();
    fmt::print(
        "monkey: seed {}: no breach in {} steps ({} frames, {} starts of the game, {} levels "
        "ended, {} timers ran out)\n",
        options_.seed, step_, frames_, sessions_, levelsEnded_, timeOuts_);
    return 0;
  }

 private:
  bool startSession() {
    // Null only on the first start. The old checker's counts are saved before it is destroyed.
    if (invariants_) {
      levelsEnded_ += invariants_->levelsEnded();
      timeOuts_ += invariants_->timeOuts();
    }
    // The checker was built on a reference to the engine, so it goes first.
    invariants_.reset();
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    setup_ = GameSetup{};
    Options options = options_;
    options.dataDir = dataDir_;
    // Each start of the game meets another video fill, unless one was asked
    // for: offers that cannot be watched are a road too.
    if (options.ads == Options{}.ads) {
      static const char* const fills[] = {"always", "never", "after-load", "fill:0.5"};
      // This draw happens only when no fill was asked for, so giving --ads also shifts every later
      // draw of the same seed.
      options.ads = fills[below(4)];
    }
    if (auto error = setUpGame(*engine_, options, setup_)) {
      fmt::print(stderr, "Broadside cannot start: {}\n", *error);
      return false;
    }
    engine::Camera::setPictureShown(*engine_, false);  // it taps, but nothing draws
    invariants_ = std::make_unique<PlayInvariants>(*engine_, *setup_.content);
    ++sessions_;
    return true;
  }

  // Gives 0 to n - 1; n must be above 0, as it is the divisor. The plain remainder is used because
  // std::uniform_int_distribution may give different numbers with another standard library.
  // Adding, removing or reordering a draw changes the rest of the run for every seed.
  int below(int n) { return static_cast<int>(random_() % static_cast<uint64_t>(n)); }
  // chance(15) holds for draws 0 to 14.
  bool chance(int percent) { return below(100) < percent; }

  engine::Input& input() { return engine::input(*engine_); }

  // One frame, checked; false on a breach.
  bool frame() {
    // Both checker calls must bracket exactly one advance, so everything that moves the game goes
    // through here.
    invariants_->beforeFrame();
    engine_->advanceFrame(kFrame);
    ++frames_;
    if (auto breach = invariants_->afterFrame()) {
      breach_ = *breach;
      return false;
    }
    return true;
  }
  bool frames(int n) {
    // Stops at the first breach, so breach_ keeps that message and the game state is not moved
    // past it.
    for (int i = 0; i < n; ++i)
      if (!frame()) return false;
    return true;
  }

  // Called before the input is played, so the step that breaches is in the report. One step may
  // leave two notes, so the 12 kept can cover fewer than 12 steps.
  void note(std::string what) {
    recent_.push_back(
        fmt::format("step {:5} {:8} {}", step_, engine_->scenes().activeName(), std::move(what)));
    if (recent_.size() > 12) recent_.pop_front();
  }

  std::vector<engine::Button*> buttons() const {
    std::vector<engine::Button*> out;
    // The UiRect is required because centreOf uses it without a check.
    for (engine::Button* b : engine_->findObjectsOfType<engine::Button>())
      if (b->isActiveAndEnabled() && b->interactable && b->object().getComponent<engine::UiRect>())
        out.push_back(b);
    return out;
  }

  engine::Vector2 centreOf(const engine::Button& b) const {
    const engine::UiEvents& ui = engine::uiEvents(*engine_);
    return b.object().getComponent<engine::UiRect>()->screenRect(ui.screenSize()).center();
  }

  bool tapAt(engine::Vector2 at) {
    // Press and release fall within the same frame, unlike key(), which gives each its own.
    input().pressPointer(at);
    input().releasePointer(at);
    return frame();
  }

  // A visible button that a tap reaches; now and then one that is covered,
  // or anywhere at all, as a player's stray finger.
  bool tapSomething() {
    const engine::UiEvents& ui = engine::uiEvents(*engine_);
    std::vector<engine::Button*> all = buttons();
    std::vector<engine::Button*> reachable;
    // Keeps a button only if a hit test at its centre leads back to it; one under an open panel
    // leads elsewhere and is left out.
    for (engine::Button* b : all)
      if (buttonAbove(ui.hitTest(centreOf(*b))) == b) reachable.push_back(b);
    // With reachable buttons present, 15% of calls tap the centre of any button, covered or not,
    // 8.5% (10% of the other 85%) tap a random point, and 76.5% choose a reachable button.
    if (!all.empty() && chance(15)) {
      engine::Button* b = all[static_cast<size_t>(below(static_cast<int>(all.size())))];
      note("tap where " + pathOf(b->object()) + " is");
      return tapAt(centreOf(*b));
    }
    if (reachable.empty() || chance(10)) {
      const engine::Vector2 size = ui.screenSize();
      engine::Vector2 at{static_cast<float>(below(static_cast<int>(size.x))),
                         static_cast<float>(below(static_cast<int>(size.y)))};
      note(fmt::format("tap at {:.0f}, {:.0f}", at.x, at.y));
      return tapAt(at);
    }
    engine::Button* b = reachable[static_cast<size_t>(below(static_cast<int>(reachable.size())))];
    // Leaving the game ends a session; a player seldom does it, and a run
    // that mostly restarts plays little.
    if (pathOf(b->object()) == "Canvas/QuitPanel/Box/Yes" && !chance(20)) {
      note("no tap on the quit dialog's yes");
      // The skipped tap still plays a frame, so the step moves the game on.
      return frame();
    }
    note("tap " + pathOf(b->object()));
    return tapAt(centreOf(*b));
  }

  bool key(engine::Key k, const char* name) {
    note(std::string("key ") + name);
    input().pressKey(k);
    if (!frame()) return false;
    input().releaseKey(k);
    return frame();
  }

  // The button is down for frameCount frames, and one more frame follows the release.
  bool hold(const char* button, int frameCount) {
    note(fmt::format("hold {} for {} frames", button, frameCount));
    input().setButton(button, true);
    if (!frames(frameCount)) return false;
    input().setButton(button, false);
    return frame();
  }

  // Without release the axis keeps its value into later steps, until another call sets it, as when
  // a player holds a turn while doing something else.
  bool axis(const char* name, float value, int frameCount, bool release) {
    note(fmt::format("{} {} for {} frames", name, value, frameCount));
    input().setAxis(name, value);
    if (!frames(frameCount)) return false;
    if (release) input().setAxis(name, 0);
    return frame();
  }

  // A throttle key as the window feeds it: the key, and the axis while held.
  bool throttleKey(engine::Key k, float value, int frameCount) {
    note(fmt::format("throttle key {} for {} frames", value > 0 ? "W" : "S", frameCount));
    input().pressKey(k);
    input().setAxis("Vertical", value);
    if (!frames(frameCount)) return false;
    input().releaseKey(k);
    input().setAxis("Vertical", 0);
    return frame();
  }

  bool drag() {
    const engine::Vector2 size = engine::uiEvents(*engine_).screenSize();
    engine::Vector2 from{static_cast<float>(below(static_cast<int>(size.x))),
                         static_cast<float>(below(static_cast<int>(size.y)))};
    // Each part runs from -150 to 150, so a drag may end outside the screen.
    engine::Vector2 by{static_cast<float>(below(301) - 150), static_cast<float>(below(301) - 150)};
    const int steps = 2 + below(20);
    note(fmt::format("drag from {:.0f}, {:.0f} by {:.0f}, {:.0f}", from.x, from.y, by.x, by.y));
    input().pressPointer(from);
    if (!frame()) return false;
    for (int i = 1; i <= steps; ++i) {
      // Moves in equal parts of the way; at i == steps the factor is 1, so the pointer is already
      // at the end point when it is released there.
      input().setPointer(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
      if (!frame()) return false;
    }
    input().releasePointer(from + by);
    return frame();
  }

  bool act() {
    if (engine_->scenes().activeName() == "GamePlay" && engine_->time().timeScale() > 0 &&
        chance(2)) {
      // The phone left on the table: play goes on until time stops (the
      // level ends, or its timer runs out) or three minutes have passed.
      note("idle");
      // 180 * 60 = 10800 frames of 1/60 s. The whole idle spell counts as one step.
      for (int i = 0; i < 180 * 60; ++i) {
        if (!frame()) return false;
        if (engine_->time().timeScale() == 0) break;
      }
      return true;
    }
    // Each limit below is cumulative, so a kind's share is its limit minus the one before: Escape
    // gets 38 - 30 = 8%. The final wait takes what is left, 24%. Changing one limit also changes
    // the share of the next kind.
    const int roll = below(100);
    if (roll < 30) return tapSomething();
    if (roll < 38) return key(engine::Key::Escape, "Escape");
    if (roll < 42) {
      note("focus lost");
      // The focus loss is fed as a held button, for 1 to 30 frames.
      input().setButton(GameController::kFocusPauseButton, true);
      if (!frames(1 + below(30))) return false;
      note("focus back");
      input().setButton(GameController::kFocusPauseButton, false);
      return frame();
    }
    if (roll < 52) {
      const float turn = static_cast<float>(below(3) - 1);
      return axis("Horizontal", turn, 1 + below(90), chance(50));
    }
    if (roll < 60) {
      if (chance(30)) {
        // A gamepad's triggers.
        const float to = static_cast<float>(below(9) - 4) * 0.25f;
        // The value lies between -1 and 1 in quarter steps: a draw of 7 gives (7 - 4) * 0.25 =
        // 0.75.
        return axis("Vertical", to, 1 + below(40), chance(50));
      }
      const bool ahead = chance(60);
      return throttleKey(ahead ? engine::Key::W : engine::Key::S, ahead ? 1.0f : -1.0f,
                         1 + below(40));
    }
    if (roll < 63)
      return axis("Horizontal1", static_cast<float>(below(3) - 1), 1 + below(60), true);
    if (roll < 65) return key(engine::Key::C, "C");
    if (roll < 68) {
      // Keyboard navigation of the buttons.
      static const std::pair<engine::Key, const char*> keys[] = {
          {engine::Key::Tab, "Tab"},    {engine::Key::Left, "Left"}, {engine::Key::Right, "Right"},
          {engine::Key::Up, "Up"},      {engine::Key::Down, "Down"}, {engine::Key::Enter, "Enter"},
          {engine::Key::Space, "Space"}};
      // The 7 must match the number of entries in keys.
      const auto& [k, name] = keys[below(7)];
      return key(k, name);
    }
    if (roll < 71) return hold("Fire1", 1 + below(120));
    if (roll < 73) return hold("Fire2", 1);
    if (roll < 76) return drag();
    // Four waits in five last 1 to 60 frames, at most a second; the others last 60 to 1259, up to
    // about 21 seconds.
    const int wait = chance(80) ? 1 + below(60) : 60 + below(1200);
    note(fmt::format("wait {} frames", wait));
    return frames(wait);
  }

  int report() {
    fmt::print("monkey: BREACH at seed {} step {} (frame {}, scene \"{}\"): {}\n", options_.seed,
               step_, frames_, engine_->scenes().activeName(), breach_);
    fmt::print("the last steps:\n");
    for (const auto& line : recent_) fmt::print("  {}\n", line);
    // step_ counts from zero, so a breach at step 41 needs --steps 42 to be reached again.
    fmt::print("replay: broadside --monkey --seed {} --steps {}{}\n", options_.seed, step_ + 1,
               options_.dataDir.empty()
                   ? ""
                   : " --data-dir " + options_.dataDir.string() + " (as it was before this run)");
    return 1;
  }

  // A reference: the options passed to the constructor must outlive this object.
  const Options& options_;
  fs::path dataDir_;
  std::mt19937_64 random_;
  // Members are destroyed in reverse order, so the checker declared below goes before the engine
  // when a breach ends the run early.
  std::unique_ptr<engine::Engine> engine_;
  GameSetup setup_;
  std::unique_ptr<PlayInvariants> invariants_;
  int step_ = 0;
  int64_t frames_ = 0;
  int sessions_ = 0;
  int levelsEnded_ = 0;
  int timeOuts_ = 0;
  std::string breach_;
  std::deque<std::string> recent_;
};

}  // namespace

int runMonkey(const Options& options) {
  // A fresh data directory unless one is given, so a seed plays the same way.
  fs::path dir = options.dataDir;
  bool temporary = false;
  if (dir.empty()) {
    dir = fs::temp_directory_path() /
          fmt::format("broadside-monkey-{}-{}", options.seed, static_cast<long>(getpid()));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    // Set only for the folder named here, so one given with --data-dir is never deleted.
    temporary = true;
  }
  int status = 1;
  {
    // After a breach the engine is still alive when run returns; the inner block destroys it
    // before the folder is removed.
    Monkey monkey(options, dir);
    status = monkey.run();
  }
  if (temporary) {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  return status;
}

}  // namespace app
