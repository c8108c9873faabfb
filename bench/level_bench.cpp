// A whole level headless: the real gameplay scene (every system, the HUD, the
// sound controller, the enemies' turrets and the player's) on the simulated
// clock at 60 frames a second, the player's ship steered at the nearest enemy
// the way the headless walk's scripted player steers it, until the level is
// complete or failed. As in every headless run, no picture is shown, so what
// only feeds the picture (health bars, minimap icons, muzzle flashes, sparks,
// spent cases, debris) is skipped. The figure is wall time per simulated
// second; the goal is at most 0.5 ms, so that CI can play levels by the
// thousand.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "combat/ship_controller.h"
#include "combat/templates.h"
#include "engine/app/standard_systems.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "framework/saved_keys.h"
#include "framework/tools/random.h"
#include "gameflow/content.h"
#include "gameflow/game_controller.h"
#include "scenes/game_scenes.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr double kMaxSeconds = 240;
namespace Keys = Orvik::SavedKeys;
using Clock = std::chrono::steady_clock;

struct LevelRun {
  engine::Engine e;
  engine::Ref<GameController> game;
  float throttle = 0;
  std::vector<engine::SceneObject*> enemies;

  explicit LevelRun(int level) {
    Orvik::Random::seed(11);
    engine::installStandardSystems(e);
    engine::Camera::setPictureShown(e, false);  // headless: nothing draws
    static const auto content = std::make_shared<const gameflow::GameContent>(
        gameflow::loadContent(gameflow::defaultContentDirectory()));
    combat::enemyContent();
    e.store().setInt(Keys::kCurrentLevel, level);
    e.store().setInt(Keys::kUnlockLevel, level);
    scenes::registerGameScenes(e, content);
    e.scenes().load("GamePlay");
    e.advanceFrame(kFrame);
    game = e.findObjectOfType<GameController>();
    if (game) game->OnClickOK();
  }

  bool over() const {
    const GameController* g = game.get();
    if (!g) return true;
    auto shown = [](const engine::Ref<engine::SceneObject>& panel) {
      return panel && panel->activeInHierarchy();
    };
    return shown(g->levelCompletePanel) || shown(g->levelFailedPanel);
  }

  // As the headless walk steers: at the nearest enemy, circling once close.
  void steer() {
    GameController* g = game.get();
    if (!g || !g->levelController.player) return;
    engine::Transform& ship = g->levelController.player->transform();
    engine::SceneObject* nearest = nullptr;
    float best = 1e30f;
    e.findObjectsWithTag("Enemy", enemies);
    for (engine::SceneObject* enemy : enemies) {
      float d = engine::Vector3::distance(enemy->transform().position(), ship.position());
      if (d < best) best = d, nearest = enemy;
    }
    float turn = 0, wanted = 1;
    if (nearest) {
      engine::Vector3 to = nearest->transform().position() - ship.position();
      to.y = 0;
      float angle = engine::Vector3::signedAngle(ship.forward(), to, engine::Vector3::up());
      turn = std::clamp(angle / 30.0f, -1.0f, 1.0f);
      if (best < 60) wanted = 0.4f, turn = std::clamp(turn + 0.6f, -1.0f, 1.0f);
    }
    engine::input(e).setAxis("Horizontal", turn);
    if (wanted != throttle) {
      throttle = wanted;
      g->VerticalValue(wanted);
    }
  }
};

// Argument: the level. One iteration plays the level through.
void BM_HeadlessLevel(benchmark::State& state) {
  double wall = 0, simulated = 0;
  bool completed = false;
  std::unique_ptr<LevelRun> run;
  for (auto _ : state) {
    state.PauseTiming();  // building the scene is not playing it
    run.reset();
    run = std::make_unique<LevelRun>(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    const double start = run->e.time().realTime();
    const auto a = Clock::now();
    while (!run->over() && run->e.time().realTime() - start < kMaxSeconds) {
      run->steer();
      run->e.advanceFrame(kFrame);
    }
    wall += std::chrono::duration<double>(Clock::now() - a).count();
    simulated += run->e.time().realTime() - start;
    completed = run->game && run->game->levelCompletePanel &&
                run->game->levelCompletePanel->activeInHierarchy();
  }
  run.reset();
  state.counters["ms_per_sim_s"] = simulated > 0 ? wall * 1e3 / simulated : 0;
  state.counters["sim_s"] = simulated / static_cast<double>(state.iterations());
  state.counters["completed"] = completed ? 1 : 0;
}
BENCHMARK(BM_HeadlessLevel)
    ->ArgName("level")
    ->DenseRange(1, 10)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
