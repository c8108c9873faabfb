#pragma once
// The scripted player: answers the consent, claims the daily reward, buys a
// ship, plays a level (or, in a campaign, all ten in order, buying better
// ships with its winnings) and reports everything that happens along the way.
// An engine system, so the headless run and the window (--autoplay) share it.
//
// It plays only through the engine's input, as a player does: taps on the
// buttons it sees, the "Horizontal" and "Vertical" axes for the rudder and
// the throttle, "Fire1" and "Fire2" for the weapon packs. It feeds the input
// before the frame renews it, so a recording of the input replays its run.

#include <fmt/core.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "gameflow/content.h"

class AutomaticWeapons;
class CheckPoints;
class GameController;
class ShipController;
class WeaponPackController;

namespace app {

class LevelWatcher;

class ScriptedPlayer : public engine::EngineSystem {
 public:
  ScriptedPlayer(engine::Engine& engine, const Options& options,
                 const gameflow::GameContent& content);

  // Before the input (-100) renews "went down this frame".
  int order() const override { return -150; }
  void beforeFrame() override;
  void endOfFrame() override;

  bool finished() const { return announced_; }
  // A campaign: every level won.
  bool campaignWon() const { return campaignWon_; }

 private:
  template <class... Args>
  void say(fmt::format_string<Args...> format, Args&&... args);

  // The object at `path` (names from a root object down), shown or not;
  // looked up once per scene.
  engine::SceneObject* object(std::string_view path);
  engine::SceneObject* shown(std::string_view path);
  // Taps the button at `path` when it is shown, interactable and on top.
  bool press(std::string_view path);
  void act(const std::string& scene);
  void actInMenu();
  int chooseShip();
  int levelToPlay() const;
  void actInLevel();
  void endLevel(bool won);
  std::string rewardText();
  void sail();
  void pause(double seconds);
  void report();

  engine::Engine& engine_;
  const Options& options_;
  const gameflow::GameContent& content_;
  LevelWatcher& watcher_;
  int sceneFrames_ = 0;
  std::string step_;
  double waitUntil_ = 0;
  int64_t tappedFrame_ = -1;
  int kills_ = 0;
  std::set<std::string> screens_;
  size_t adCalls_ = 0, events_ = 0;
  std::optional<std::string> outcome_;
  std::string scene_;
  int sceneHandle_ = -1;
  bool announced_ = false;
  bool shipRefused_ = false;  // said once that the asked-for ship is beyond the wallet

  // Looked up once per scene.
  std::map<std::string, engine::Ref<engine::SceneObject>, std::less<>> objects_;
  engine::Ref<GameController> game_;
  engine::Ref<engine::SceneObject> canvas_;
  engine::Ref<ShipController> ship_;
  engine::Ref<AutomaticWeapons> guns_;
  engine::Ref<WeaponPackController> packs_;
  engine::Ref<CheckPoints> course_;
  std::vector<engine::Ref<engine::SceneObject>> enemies_;
  double enemiesAt_ = -1;

  // The campaign.
  size_t levelsSeen_ = 0;
  int levelsWon_ = 0;
  int attempts_ = 0;  // of the current level
  bool campaignWon_ = false;
  bool levelEnded_ = false;
  bool videoPressed_ = false;
  double fireSwitchAt_ = 0;
  float creep_ = 0.4f;
  float closest_ = 1e30f;
  double closerAt_ = 0, runOutUntil_ = -1;
  float lastTurn_ = 0;
};

// Adds the scripted player as a system of `engine`.
ScriptedPlayer& addScriptedPlayer(engine::Engine& engine, const Options& options,
                                  const gameflow::GameContent& content);

}  // namespace app
