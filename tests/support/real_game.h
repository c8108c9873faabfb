#pragma once
// The game's own three scenes, headless on the simulated clock, as a player
// meets them: taps go through the pointer and the UI's hit-testing, the back
// key and the throttle keys through the engine's input. Saved progress is
// kept in memory.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/app/standard_systems.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/modal.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"
#include "framework/saved_keys.h"
#include "gameflow/content.h"
#include "platform/ads/ad_mediation.h"
#include "platform/analytics/analytics.h"
#include "platform/notifications/local_notifications.h"
#include "scenes/game_scenes.h"
#include "support/temp_dir.h"

namespace test_support {

class RealGame {
 public:
  static constexpr float kFrame = 1.0f / 60;

  explicit RealGame(platform::VideoAvailability videos = platform::VideoAvailability::Always) {
    engine::installStandardSystems(engine);
    platform::AdMediation::reset();
    platform::Analytics::reset();
    platform::LocalNotifications::reset();
    auto& ads = platform::AdMediation::instance();
    auto error = ads.loadConfig(gameflow::defaultContentDirectory() / "ads.json");
    EXPECT_FALSE(error) << *error;
    platform::AdBehaviour behaviour = ads.config().behaviour;
    behaviour.videoAvailability = videos;
    ads.setBehaviour(behaviour);
    platform::Analytics::instance().configure(dir.path());
    platform::LocalNotifications::openInstance(dir.path());
    content = std::make_shared<const gameflow::GameContent>(
        gameflow::loadContent(gameflow::defaultContentDirectory()));
    scenes::registerGameScenes(engine, content);
    engine.scenes().load(0);
  }
  ~RealGame() {
    platform::AdMediation::reset();
    platform::Analytics::reset();
    platform::LocalNotifications::reset();
  }
  RealGame(const RealGame&) = delete;
  RealGame& operator=(const RealGame&) = delete;

  engine::KeyValueStore& keys() { return engine.store(); }
  engine::Input& input() { return engine::input(engine); }
  std::string scene() { return engine.scenes().activeName(); }
  float timeScale() { return engine.time().timeScale(); }

  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.advanceFrame(kFrame);
  }
  void seconds(double s) { engine.advanceSeconds(s, kFrame); }
  // Frames until `scene` is active and has run a few frames, at most `limit`
  // seconds.
  bool waitForScene(std::string_view name, double limit = 20) {
    for (double t = 0; t < limit; t += kFrame) {
      if (scene() == name) {
        frames(3);
        return true;
      }
      frames();
    }
    return false;
  }

  engine::SceneObject* shown(std::string_view path) const {
    engine::SceneObject* o = engine.find(path);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  std::string text(std::string_view path) const {
    engine::SceneObject* o = engine.find(path);
    auto* t = o ? o->getComponent<engine::Text>() : nullptr;
    return t ? t->text : "";
  }

  // A player's tap at the middle of the object at `path` (it need not be a
  // button, nor be on top); true when a button was pressed by it.
  bool tap(std::string_view path) {
    engine::SceneObject* o = engine.find(path);
    if (!o) {
      ADD_FAILURE() << "no object " << path;
      return false;
    }
    auto* rect = o->getComponent<engine::UiRect>();
    if (!rect) {
      ADD_FAILURE() << path << " has no UI rectangle";
      return false;
    }
    engine::UiEvents& ui = engine::uiEvents(engine);
    const engine::Vector2 at = rect->screenRect(ui.screenSize()).center();
    const int before = ui.pressCount();
    input().pressPointer(at);
    input().releasePointer(at);
    frames();
    return ui.pressCount() != before;
  }
  void back() {
    input().pressKey(engine::Key::Escape);
    frames();
    input().releaseKey(engine::Key::Escape);
    frames();
  }
  void loseFocus() {
    input().setButton("Pause", true);
    frames(2);
  }
  void regainFocus() {
    input().setButton("Pause", false);
    frames(2);
  }
  int modalsShown() const {
    int n = 0;
    for (engine::Modal* m : engine.findObjectsOfType<engine::Modal>())
      if (m->isActiveAndEnabled()) ++n;
    return n;
  }

  // From the consent question to the main menu, the daily reward claimed.
  void toMenu() {
    ASSERT_TRUE(waitForScene("Consent"));
    if (shown("Canvas/TermsPanel")) tap("Canvas/TermsPanel/Yes");
    ASSERT_TRUE(waitForScene("Menu"));
    frames(3);
  }
  // On to level `level` (unlocked beforehand), stopping on its orders.
  void toLevel(int level = 1) {
    toMenu();
    if (shown("Canvas/DailyRewardPanel")) tap("Canvas/DailyRewardPanel/Box/Claim");
    if (keys().getInt(Orvik::SavedKeys::kUnlockLevel, 1) < level)
      keys().setInt(Orvik::SavedKeys::kUnlockLevel, level);
    ASSERT_TRUE(tap("Canvas/MenuPanel/Play"));
    frames(2);
    ASSERT_TRUE(tap("Canvas/LevelSelectionPanel/Level" + std::to_string(level)));
    ASSERT_TRUE(tap("Canvas/LevelSelectionPanel/Play"));
    ASSERT_TRUE(waitForScene("GamePlay"));
    ASSERT_TRUE(shown("Canvas/LevelDescriptionPanel"));
  }

  TempDir dir{"broadside-real-game"};
  engine::Engine engine;
  std::shared_ptr<const gameflow::GameContent> content;
};

}  // namespace test_support
