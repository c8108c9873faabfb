#include "app/scripted_player.h"

#include <algorithm>
#include <cmath>

#include "app/record.h"
#include "combat/automatic_weapons.h"
#include "combat/ship_controller.h"
#include "combat/weapon_pack_controller.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"
#include "framework/saved_keys.h"
#include "gameflow/checkpoint_objective.h"
#include "gameflow/game_controller.h"
#include "gameflow/level_data.h"
#include "menus/store_manager.h"
#include "platform/ads/ad_mediation.h"
#include "platform/analytics/analytics.h"

namespace app {

namespace {
using engine::SceneObject;
using engine::Vector3;
namespace Keys = Orvik::SavedKeys;

constexpr int kLastLevel = 10;
// Tries of one level before a campaign gives up.
constexpr int kAttempts = 3;
}  // namespace

ScriptedPlayer::ScriptedPlayer(engine::Engine& engine, const Options& options,
                               const gameflow::GameContent& content)
    : engine_(engine), options_(options), content_(content), watcher_(levelWatcher(engine)) {}

template <class... Args>
void ScriptedPlayer::say(fmt::format_string<Args...> format, Args&&... args) {
  if (options_.campaign) return;  // a campaign prints one line per level
  fmt::print("[{:7.2f}s] {}\n", engine_.time().realTime(),
             fmt::format(format, std::forward<Args>(args)...));
}

void ScriptedPlayer::beforeFrame() {
  if (engine_.scenes().activeHandle() != sceneHandle_) {
    sceneHandle_ = engine_.scenes().activeHandle();
    scene_ = engine_.scenes().activeName();
    say("scene   \"{}\"", scene_);
    sceneFrames_ = 0;
    objects_.clear();
    game_ = {};
    canvas_ = {};
    ship_ = {};
    levelEnded_ = false;
    videoPressed_ = false;
  }
  if (!outcome_) act(scene_);
}

void ScriptedPlayer::endOfFrame() {
  ++sceneFrames_;
  report();
  const auto& results = watcher_.results();
  for (; levelsSeen_ < results.size(); ++levelsSeen_)
    if (options_.campaign) fmt::print("{}\n", describe(results[levelsSeen_]));
  if (outcome_ && !announced_) {
    announced_ = true;
    say("outcome {}", *outcome_);
    say("wallet  TotalCash = {}", engine_.store().getInt(Keys::kTotalCash, 0));
  }
}

// ---------------------------------------------------------------- seeing and tapping

SceneObject* ScriptedPlayer::object(std::string_view path) {
  auto it = objects_.find(path);
  if (it != objects_.end() && it->second) return it->second.get();
  // Down the hierarchy by name, so objects switched off are found too.
  size_t slash = path.find('/');
  SceneObject* o = engine_.find(path.substr(0, slash));
  while (o && slash != std::string_view::npos) {
    size_t next = path.find('/', slash + 1);
    std::string_view name = path.substr(slash + 1, next - slash - 1);
    SceneObject* child = nullptr;
    for (engine::Transform* t : o->transform().children())
      if (t->object().name() == name) {
        child = &t->object();
        break;
      }
    o = child;
    slash = next;
  }
  if (o) objects_[std::string(path)] = o;
  return o;
}

SceneObject* ScriptedPlayer::shown(std::string_view path) {
  SceneObject* o = object(path);
  return o && o->activeInHierarchy() && !o->isDestroyed() ? o : nullptr;
}

bool ScriptedPlayer::press(std::string_view path) {
  SceneObject* o = shown(path);
  auto* button = o ? o->getComponent<engine::Button>() : nullptr;
  auto* rect = o ? o->getComponent<engine::UiRect>() : nullptr;
  if (!button || !button->interactable || !rect) return false;
  auto* events = engine_.system<engine::UiEvents>();  // made by the scene's canvas
  if (!events) return false;
  engine::UiEvents& ui = *events;
  engine::Vector2 at = rect->screenRect(ui.screenSize()).center();
  if (!engine::Rect{{0, 0}, ui.screenSize()}.contains(at)) return false;  // scrolled away
  // One tap a frame: the input keeps one pointer position per frame.
  if (tappedFrame_ == engine_.time().frameCount()) return false;
  // Only what a finger would reach: the button itself, not a panel over it.
  for (SceneObject* hit = ui.hitTest(at); hit != o; hit = &hit->transform().parent()->object())
    if (!hit || !hit->transform().parent()) return false;
  say("press   {}", path);
  tappedFrame_ = engine_.time().frameCount();
  auto& input = engine::input(engine_);
  input.pressPointer(at);
  input.releasePointer(at);
  return true;
}

void ScriptedPlayer::pause(double seconds) { waitUntil_ = engine_.time().realTime() + seconds; }

// ---------------------------------------------------------------- menus

void ScriptedPlayer::act(const std::string& scene) {
  if (sceneFrames_ < 2) return;  // let the scene's first frame run
  if (scene == "Consent") {
    if (shown("Canvas/TermsPanel") && engine_.time().realTime() >= waitUntil_ &&
        press(options_.consent == "no" ? "Canvas/TermsPanel/No" : "Canvas/TermsPanel/Yes"))
      pause(0.5);
  } else if (scene == "Menu") {
    actInMenu();
  } else if (scene == "GamePlay") {
    actInLevel();
  }
}

void ScriptedPlayer::actInMenu() {
  if (engine_.time().realTime() < waitUntil_) return;
  if (shown("Canvas/DailyRewardPanel")) {
    press("Canvas/DailyRewardPanel/Box/Claim");
    return pause(0.5);
  }
  if (shown("Canvas/QuitPanel")) {
    press("Canvas/QuitPanel/Box/No");
    return pause(0.5);
  }
  if (shown("Canvas/MenuPanel")) {
    step_ = "store";
    press("Canvas/MenuPanel/Store");
    return pause(1.0);
  }
  if (shown("Canvas/StorePanel")) {
    if (step_ != "store") {
      press("Canvas/StorePanel/Back");
      return pause(1.0);
    }
    auto* store = Orvik::StoreManager::Instance();
    if (!store) return;
    int wanted = chooseShip();
    if (store->Index != wanted) {
      press("Canvas/StorePanel/Next");
      return pause(0.3);
    }
    bool owned = engine_.store().getInt(Keys::PlayerLock(wanted), 0) == 1;
    say("choose  ship {} \"{}\" ({})", wanted, content_.ships[wanted].name,
        owned ? "owned" : "buying");
    if (!press("Canvas/StorePanel/Buy")) return pause(0.3);
    if (!owned) return pause(1.0);  // bought; the next press takes it into play
    step_ = "levels";
    return pause(1.0);
  }
  if (shown("Canvas/LevelSelectionPanel")) {
    if (step_ != "levels") {
      press("Canvas/LevelSelectionPanel/Back");
      return pause(1.0);
    }
    int level = levelToPlay();
    int unlocked = std::max(1, engine_.store().getInt(Keys::kUnlockLevel, 1));
    if (level > unlocked) {
      say("level {} is locked; playing level {}", level, unlocked);
      level = unlocked;
    }
    if (engine_.store().getInt(Keys::kCurrentLevel, 0) == level) {
      if (press("Canvas/LevelSelectionPanel/Play")) step_ = "loading";
      return pause(0.5);
    }
    if (!press(fmt::format("Canvas/LevelSelectionPanel/Level{}", level))) {
      // Off the visible part of the row: tap the scrollbar where that level is.
      SceneObject* bar = shown("Canvas/LevelSelectionPanel/Scrollbar");
      auto* rect = bar ? bar->getComponent<engine::UiRect>() : nullptr;
      auto* ui = engine_.system<engine::UiEvents>();
      if (rect && ui) {
        engine::Rect r = rect->screenRect(ui->screenSize());
        float along = static_cast<float>(level - 1) / (kLastLevel - 1);
        engine::Vector2 at{r.min.x + r.size.x * along, r.center().y};
        say("scroll  to level {}", level);
        engine::input(engine_).pressPointer(at);
        engine::input(engine_).releasePointer(at);
      }
      return pause(0.5);
    }
    return pause(0.3);
  }
}

// The ship asked for when owned or affordable, else the dearest one the
// wallet or ownership allows.
int ScriptedPlayer::chooseShip() {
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

int ScriptedPlayer::levelToPlay() const {
  if (options_.campaign) return std::min(levelsWon_ + 1, kLastLevel);
  return std::clamp(options_.level, 1, kLastLevel);
}

// ---------------------------------------------------------------- the level

void ScriptedPlayer::actInLevel() {
  // Never through Instance(): outside the gameplay scene it would make one.
  if (!game_) game_ = engine_.findObjectOfType<GameController>();
  auto& input = engine::input(engine_);
  auto idle = [&] {
    input.setAxis("Horizontal", 0);
    input.setButton("Fire1", false);
    input.setButton("Fire2", false);
  };
  if (shown("Canvas/VideoPanel")) {
    idle();
    // One press; the panel stays up while the video plays.
    if (!videoPressed_ && engine_.time().realTime() >= waitUntil_ &&
        press("Canvas/VideoPanel/WatchVideo")) {
      videoPressed_ = true;
      pause(10);
    }
    return;
  }
  if (shown("Canvas/LevelDescriptionPanel")) {
    idle();
    if (engine_.time().realTime() >= waitUntil_ && press("Canvas/LevelDescriptionPanel/Box/OK"))
      pause(0.5);
    return;
  }
  if (shown("Canvas/LevelCompletePanel")) return endLevel(true);
  if (shown("Canvas/LevelFailedPanel")) return endLevel(false);
  if (shown("Canvas/PausePanel")) {
    idle();
    if (engine_.time().realTime() >= waitUntil_ && press("Canvas/PausePanel/Box/Resume"))
      pause(0.5);
    return;
  }
  sail();
}

void ScriptedPlayer::endLevel(bool won) {
  auto& input = engine::input(engine_);
  input.setAxis("Horizontal", 0);
  input.setAxis("Vertical", 0);
  input.setButton("Fire1", false);
  int level = engine_.store().getInt(Keys::kCurrentLevel, 0);
  if (!options_.campaign) {
    outcome_ = won ? fmt::format("level {} complete, reward {}", level, rewardText())
                   : fmt::format("level {} failed", level);
    return;
  }
  if (!levelEnded_) {
    levelEnded_ = true;
    if (won) {
      levelsWon_ = std::max(levelsWon_, level);
      attempts_ = 0;
    } else {
      ++attempts_;
    }
    pause(1.0);
  }
  if (engine_.time().realTime() < waitUntil_) return;
  if (won && levelsWon_ >= kLastLevel) {
    campaignWon_ = true;
    outcome_ = "campaign won";
    return;
  }
  if (!won && attempts_ >= kAttempts) {
    outcome_ = fmt::format("campaign lost at level {}", level);
    return;
  }
  // Back to the menu: the store may have a better ship by now.
  if (press(won ? "Canvas/LevelCompletePanel/Box/Home" : "Canvas/LevelFailedPanel/Box/Restart"))
    pause(5.0);
}

std::string ScriptedPlayer::rewardText() {
  SceneObject* o = shown("Canvas/LevelCompletePanel/Box/Reward");
  auto* text = o ? o->getComponent<engine::Text>() : nullptr;
  return text ? text->text : "?";
}

// Sails a checkpoint course marker by marker; otherwise stands off the
// nearest enemy just inside its own turrets' reach and outside the enemy's,
// bow on, backing off when too close (touching an enemy sinks the ship).
// Holds "Fire1" while an enemy is ahead and in reach.
void ScriptedPlayer::sail() {
  GameController* game = game_.get();
  ShipController* player = game ? game->levelController.player.get() : nullptr;
  if (!player) return;
  // Looked up once per level (or once a second for the enemies): a search
  // of the whole scene every frame would cost more than the rest of the
  // player's work.
  if (player != ship_.get()) {
    ship_ = player;
    guns_ = player->object().getComponent<AutomaticWeapons>();
    packs_ = player->object().getComponent<WeaponPackController>();
    course_ = engine_.findObjectOfType<CheckPoints>();
    enemiesAt_ = -1;
    closest_ = 1e30f;
    closerAt_ = engine_.time().time();
    runOutUntil_ = -1;
  }
  if (enemiesAt_ < 0 || engine_.time().time() - enemiesAt_ >= 1) {
    enemiesAt_ = engine_.time().time();
    enemies_.clear();
    for (SceneObject* enemy : engine_.findObjectsWithTag("Enemy")) enemies_.emplace_back(enemy);
  }
  engine::Transform& ship = player->transform();
  Vector3 here = ship.position();
  AutomaticWeapons* guns = guns_.get();
  float reach = guns ? guns->range : 100;

  SceneObject* nearest = nullptr;
  float best = 1e30f, enemyReach = 0;
  for (const auto& ref : enemies_) {
    SceneObject* enemy = ref.get();
    if (!enemy || !enemy->activeInHierarchy() || !enemy->compareTag("Enemy")) continue;
    float d = Vector3::distance(enemy->transform().position(), here);
    if (d < best) {
      best = d, nearest = enemy;
      auto* theirs = enemy->getComponent<AutomaticWeapons>();
      enemyReach = theirs ? theirs->range : 0;
    }
  }

  std::optional<Vector3> checkpoint;
  if (CheckPoints* course = course_.get()) {
    int index = course->currentCheckPointIndex();
    if (course->object().activeInHierarchy() && index >= 0 && index < course->LastCheckPoint())
      if (engine::Transform* mark = course->checkPoints[index].get()) checkpoint = mark->position();
  }

  auto bearing = [&](Vector3 target) {
    Vector3 to = target - here;
    to.y = 0;
    return Vector3::signedAngle(ship.forward(), to, Vector3::up());
  };
  float turn = 0, throttle = 0;
  if (checkpoint) {
    float angle = bearing(*checkpoint);
    turn = std::clamp(angle / 20.0f, -1.0f, 1.0f);
    throttle = std::abs(angle) > 90 ? 0.6f : 1.0f;
  } else if (nearest) {
    // Bow on to what the turrets have chosen, else the nearest enemy.
    Vector3 aim = nearest->transform().position();
    float aimDistance = best;
    if (engine::Transform* target = guns && guns->hasTarget ? guns->target.get() : nullptr) {
      aim = target->position();
      aimDistance = Vector3::distance(aim, here);
    }
    float angle = bearing(aim);
    turn = std::clamp(angle / 20.0f, -1.0f, 1.0f);
    // Reach is measured to the nearest point of a hull: the enemy's sees the
    // player's bow or stern some 10 units before its centre.
    float far = reach;
    float near = std::min(far - 6, std::max(enemyReach + 16, 40.0f));
    double now = engine_.time().time();
    // A ship turns on a circle of one radius at any speed, so a target
    // inside that circle is never reached by turning: when the distance has
    // not shrunk for a while, run straight out first, then come about.
    if (aimDistance < closest_ - 10 || (guns && guns->hasTarget))
      closest_ = aimDistance, closerAt_ = now;
    if (now - closerAt_ > 15 && runOutUntil_ < now) runOutUntil_ = now + 6;
    if (runOutUntil_ > now) {
      turn = 0, throttle = 1;
      closest_ = aimDistance, closerAt_ = now;
    } else if (best < near) {
      throttle = -0.5f;
    } else if (aimDistance > far) {
      throttle = std::abs(angle) > 60 ? 0.5f : 1.0f;
    } else if (std::abs(angle) > 8) {
      // A ship at rest cannot turn: creep on or back, keeping to one while
      // inside the band so the two do not cancel out.
      if (best < near + 5) creep_ = -0.5f;
      if (best > near + 15) creep_ = 0.4f;
      throttle = creep_;
    }
  }

  bool fire = nearest && best < reach && std::abs(bearing(nearest->transform().position())) < 15;
  auto& input = engine::input(engine_);
  input.setAxis("Horizontal", turn);
  input.setAxis("Vertical", throttle);
  WeaponPackController* packs = packs_.get();
  input.setButton("Fire1", fire && packs);
  // Every few seconds without a target ahead, try the next pack.
  bool switchNow = packs && !fire && engine_.time().time() >= fireSwitchAt_;
  input.setButton("Fire2", switchNow);
  if (switchNow) fireSwitchAt_ = engine_.time().time() + 8;
}

// ---------------------------------------------------------------- reporting

void ScriptedPlayer::report() {
  if (options_.campaign) return;
  // Screens: the canvas's panels that came on or went off.
  std::set<std::string> now;
  if (!canvas_) canvas_ = engine_.find("Canvas");
  if (SceneObject* canvas = canvas_.get())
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

  if (GameController* game = game_.get()) {
    if (MultiTask* task = game->levelController.currnetLevel.get()) {
      if (task->tasks.AttemptCounter != kills_) {
        kills_ = task->tasks.AttemptCounter;
        say("kill    {} of {}", kills_, task->tasks.requireNoOfAttempt);
      }
    }
  }
}

ScriptedPlayer& addScriptedPlayer(engine::Engine& engine, const Options& options,
                                  const gameflow::GameContent& content) {
  auto player = std::make_unique<ScriptedPlayer>(engine, options, content);
  ScriptedPlayer& ref = *player;
  engine.addSystem(std::move(player));
  return ref;
}

}  // namespace app
