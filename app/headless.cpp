// The headless run: the real scenes under the simulated clock, played by a
// scripted player that answers the consent, claims the daily reward, buys a
// ship, plays a level and reports everything that happens along the way.

#include "app/headless.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/game_setup.h"
#include "app/reporting_store.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/store/data_dir.h"
#include "engine/ui/button.h"
#include "framework/saved_keys.h"
#include "combat/ship_controller.h"
#include "gameflow/game_controller.h"
#include "gameflow/level_data.h"
#include "menus/store_manager.h"
#include "platform/ads/ad_mediation.h"
#include "platform/analytics/analytics.h"

namespace app {

namespace {
constexpr float kFrame = 1.0f / 60;
using engine::SceneObject;
namespace Keys = Orvik::SavedKeys;

}  // namespace

// Acts before each frame, after the input has been renewed, and reports what
// the frame changed at its end; the same in the window and headless.
class ScriptedPlayer : public engine::EngineSystem {
 public:
  ScriptedPlayer(engine::Engine& engine, const Options& options, const gameflow::GameContent& content)
      : engine_(engine), options_(options), content_(content) {}

  int order() const override { return -50; }

  void beforeFrame() override {
    if (engine_.scenes().activeName() != scene_) {
      scene_ = engine_.scenes().activeName();
      say("scene   \"{}\"", scene_);
      sceneFrames_ = 0;
    }
    if (!outcome_) act(scene_);
  }

  void endOfFrame() override {
    ++sceneFrames_;
    report();
    if (outcome_ && !announced_) {
      announced_ = true;
      say("outcome {}", *outcome_);
      say("wallet  TotalCash = {}", engine_.store().getInt(Keys::kTotalCash, 0));
    }
  }

  bool finished() const { return announced_; }

 private:
  template <class... Args>
  void say(fmt::format_string<Args...> format, Args&&... args) {
    fmt::print("[{:7.2f}s] {}\n", engine_.time().realTime(),
               fmt::format(format, std::forward<Args>(args)...));
  }

  SceneObject* shown(std::string_view path) const {
    SceneObject* o = engine_.find(path);
    return o && o->activeInHierarchy() ? o : nullptr;
  }

  bool press(std::string_view path) {
    SceneObject* o = shown(path);
    auto* button = o ? o->getComponent<engine::Button>() : nullptr;
    if (!button || !button->interactable) return false;
    say("press   {}", path);
    button->press();
    return true;
  }

  void act(const std::string& scene) {
    if (sceneFrames_ < 2) return;  // let the scene's first frame run
    if (scene == "Consent") {
      if (shown("Canvas/TermsPanel"))
        press(options_.consent == "no" ? "Canvas/TermsPanel/No" : "Canvas/TermsPanel/Yes");
    } else if (scene == "Menu") {
      actInMenu();
    } else if (scene == "GamePlay") {
      actInLevel();
    }
  }

  void actInMenu() {
    if (engine_.time().realTime() < waitUntil_) return;
    if (shown("Canvas/DailyRewardPanel")) {
      press("Canvas/DailyRewardPanel/Box/Claim");
      return pause(0.5);
    }
    // A kill after "next" leaves the menu opening on the level selection.
    if (step_.empty() && shown("Canvas/LevelSelectionPanel")) {
      say("start   on the level selection");
      step_ = "levels";
    }
    if (shown("Canvas/MenuPanel") && step_.empty()) {
      step_ = "store";
      press("Canvas/MenuPanel/Store");
      return pause(1.0);
    }
    auto* store = Orvik::StoreManager::Instance();
    if (step_ == "store" && shown("Canvas/StorePanel") && store) {
      int wanted = chooseShip();
      if (store->Index != wanted) {
        press("Canvas/StorePanel/Next");
        return pause(0.3);
      }
      bool owned = engine_.store().getInt(Keys::PlayerLock(wanted), 0) == 1;
      say("choose  ship {} \"{}\" ({})", wanted, content_.ships[wanted].name,
          owned ? "owned" : "buying");
      press("Canvas/StorePanel/Buy");
      if (!owned) return pause(1.0);  // bought; the next press takes it into play
      step_ = "levels";
      return pause(1.0);
    }
    if (step_ == "levels" && shown("Canvas/LevelSelectionPanel")) {
      int level = std::clamp(options_.level, 1, 10);
      int unlocked = std::max(1, engine_.store().getInt(Keys::kUnlockLevel, 1));
      if (level > unlocked) {
        say("level {} is locked; playing level {}", level, unlocked);
        level = unlocked;
      }
      press(fmt::format("Canvas/LevelSelectionPanel/Level{}", level));
      press("Canvas/LevelSelectionPanel/Play");
      step_ = "loading";
      return pause(0.5);
    }
  }

  // The ship asked for when owned or affordable, else the dearest one the
  // wallet or ownership allows.
  int chooseShip() {
    int count = static_cast<int>(content_.ships.size());
    int cash = engine_.store().getInt(Keys::kTotalCash, 0);
    if (options_.ship >= 0 && options_.ship < count) {
      const auto& asked = content_.ships[options_.ship];
      if (engine_.store().getInt(Keys::PlayerLock(options_.ship), 0) == 1 || asked.price <= cash)
        return options_.ship;
      if (!shipRefused_) {
        shipRefused_ = true;
        say("ship {} \"{}\" costs {} and the wallet holds {}; taking the dearest one affordable",
            options_.ship, asked.name, asked.price, cash);
      }
    }
    int best = 0;
    for (int i = 0; i < count; ++i) {
      bool owned = engine_.store().getInt(Keys::PlayerLock(i), 0) == 1;
      if ((owned || content_.ships[i].price <= cash) &&
          content_.ships[i].price >= content_.ships[best].price)
        best = i;
    }
    return best;
  }

  void actInLevel() {
    auto& input = engine::input(engine_);
    if (shown("Canvas/VideoPanel")) {
      input.setAxis("Horizontal", 0);
      // One press; the panel stays up while the video plays.
      if (engine_.time().realTime() >= waitUntil_ && press("Canvas/VideoPanel/WatchVideo"))
        pause(10);
      return;
    }
    if (shown("Canvas/LevelDescriptionPanel")) {
      if (engine_.time().realTime() >= waitUntil_) {
        press("Canvas/LevelDescriptionPanel/Box/OK");
        pause(0.5);
      }
      return;
    }
    if (shown("Canvas/LevelCompletePanel")) {
      outcome_ = fmt::format("level {} complete, reward {}", engine_.store().getInt(Keys::kCurrentLevel, 0),
                             rewardText());
      return;
    }
    if (shown("Canvas/LevelFailedPanel")) {
      outcome_ = fmt::format("level {} failed", engine_.store().getInt(Keys::kCurrentLevel, 0));
      return;
    }
    steer();
  }

  std::string rewardText() const {
    SceneObject* o = shown("Canvas/LevelCompletePanel/Box/Reward");
    auto* text = o ? o->getComponent<engine::Text>() : nullptr;
    return text ? text->text : "?";
  }

  // Heads for the nearest enemy at full throttle.
  void steer() {
    GameController* game = engine_.findObjectOfType<GameController>();
    if (!game || !game->levelController.player) return;
    engine::Transform& ship = game->levelController.player->transform();
    SceneObject* nearest = nullptr;
    float best = 1e30f;
    for (SceneObject* enemy : engine_.findObjectsWithTag("Enemy")) {
      float d = engine::Vector3::distance(enemy->transform().position(), ship.position());
      if (d < best) best = d, nearest = enemy;
    }
    float turn = 0, throttle = 1;
    if (nearest) {
      engine::Vector3 to = nearest->transform().position() - ship.position();
      to.y = 0;
      float angle = engine::Vector3::signedAngle(ship.forward(), to, engine::Vector3::up());
      turn = std::clamp(angle / 30.0f, -1.0f, 1.0f);
      // Close in, then circle so the turrets keep their arcs.
      if (best < 60) throttle = 0.4f, turn = std::clamp(turn + 0.6f, -1.0f, 1.0f);
    }
    engine::input(engine_).setAxis("Horizontal", turn);
    if (throttle != throttle_) {
      throttle_ = throttle;
      game->VerticalValue(throttle);
    }
  }

  void pause(double seconds) { waitUntil_ = engine_.time().realTime() + seconds; }

  void report() {
    // Screens: the canvas's panels that came on or went off.
    std::set<std::string> now;
    if (SceneObject* canvas = engine_.find("Canvas"))
      for (engine::Transform* child : canvas->transform().children())
        if (child->object().activeSelf()) now.insert(child->object().name());
    for (const auto& name : now)
      if (!screens_.count(name)) say("screen  {} on", name);
    for (const auto& name : screens_)
      if (!now.count(name)) say("screen  {} off", name);
    screens_ = std::move(now);

    const auto& calls = platform::AdMediation::instance().calls();
    for (; adCalls_ < calls.size(); ++adCalls_) {
      const auto& call = calls[adCalls_];
      say("ad      {} {}{}", platform::toString(call.kind), call.index,
          call.detail.empty() ? "" : " " + call.detail);
    }
    const auto& events = platform::Analytics::instance().events();
    for (; events_ < events.size(); ++events_) say("event   {}", events[events_].id);

    // Never through Instance(): outside the gameplay scene it would make one.
    if (GameController* game = engine_.findObjectOfType<GameController>()) {
      if (MultiTask* task = game->levelController.currnetLevel.get()) {
        if (task->tasks.AttemptCounter != kills_) {
          kills_ = task->tasks.AttemptCounter;
          say("kill    {} of {}", kills_, task->tasks.requireNoOfAttempt);
        }
      }
    }
  }

  engine::Engine& engine_;
  const Options& options_;
  const gameflow::GameContent& content_;
  int sceneFrames_ = 0;
  std::string step_;
  double waitUntil_ = 0;
  float throttle_ = 0;
  int kills_ = 0;
  std::set<std::string> screens_;
  size_t adCalls_ = 0, events_ = 0;
  std::optional<std::string> outcome_;
  std::string scene_;
  bool announced_ = false;
  bool shipRefused_ = false;
};

ScriptedPlayer& addScriptedPlayer(engine::Engine& engine, const Options& options,
                                  const gameflow::GameContent& content) {
  auto player = std::make_unique<ScriptedPlayer>(engine, options, content);
  ScriptedPlayer& ref = *player;
  engine.addSystem(std::move(player));
  return ref;
}

int runHeadless(const Options& options) {
  fmt::print(
      "Broadside, headless: a scripted player walks the real scenes on the simulated clock,\n"
      "answering the consent, claiming the daily reward, buying a ship and playing a level.\n");
  engine::Engine engine;
  GameSetup setup;
  setup.reportSaves = true;
  if (auto error = setUpGame(engine, options, setup)) {
    fmt::print(stderr, "Broadside cannot start: {}\n", *error);
    return 1;
  }
  if (setup.progressFile.empty())
    fmt::print("Saved progress: none; this run's changes are kept in memory only\n");
  else if (setup.progressReadOnly)
    fmt::print("Saved progress: {} (read-only; this run's changes are not saved)\n",
               setup.progressFile.string());
  else
    fmt::print("Saved progress: {}\n", setup.progressFile.string());
  ScriptedPlayer& player = addScriptedPlayer(engine, options, *setup.content);
  while (!player.finished() && engine.time().realTime() < options.maxSeconds)
    engine.advanceFrame(kFrame);
  if (!player.finished()) {
    fmt::print("gave up after {:.0f} s without an outcome\n", engine.time().realTime());
    return 1;
  }
  return 0;
}

}  // namespace app
