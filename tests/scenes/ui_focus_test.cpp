// Keyboard navigation through the real menus: the focus appears on the first
// key, moves toward the nearest button in the arrow's direction, presses with
// Enter, never reaches a button under an open panel, and stays out of play.

#include "engine/ui/ui_focus.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/app/standard_systems.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/store/memory_store.h"
#include "gameflow/content.h"
#include "gameflow/game_controller.h"
#include "menus/menu_manager.h"
#include "scenes/game_scenes.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class UiFocusInMenus : public ::testing::Test {
 protected:
  UiFocusInMenus() {
    engine::installStandardSystems(engine);
    engine.setStore(std::make_unique<engine::MemoryStore>());
    scenes::registerGameScenes(engine,
                               std::make_shared<const gameflow::GameContent>(
                                   gameflow::loadContent(gameflow::defaultContentDirectory())));
    engine.scenes().load("Menu");
    engine.advanceFrames(3, kFrame);
    // The daily reward of a first start is up; take it out of the way.
    if (auto* reward = engine.find("Canvas/DailyRewardPanel")) reward->setActive(false);
    engine.advanceFrame(kFrame);
  }
  void key(engine::Key k) {
    engine::input(engine).pressKey(k);
    engine.advanceFrame(kFrame);
    engine::input(engine).releaseKey(k);
    engine.advanceFrame(kFrame);
  }
  std::string focusedName() {
    engine::Button* b = engine::uiFocus(engine).focused();
    return b ? b->object().name() : "";
  }

  engine::LogCapture log;
  engine::Engine engine;
};

TEST_F(UiFocusInMenus, ArrowsShowThenMoveTheFocusAndEnterPresses) {
  EXPECT_FALSE(engine::uiFocus(engine).focusedRect());
  key(engine::Key::Down);
  ASSERT_TRUE(engine::uiFocus(engine).focusedRect());
  const std::string first = focusedName();
  EXPECT_FALSE(first.empty());

  // From PLAY, down reaches STORE, which lies under it.
  while (focusedName() != "Play") key(engine::Key::Tab);
  key(engine::Key::Down);
  EXPECT_EQ(focusedName(), "Store");
  key(engine::Key::Enter);
  EXPECT_TRUE(engine.find("Canvas/StorePanel"));
  EXPECT_FALSE(engine.find("Canvas/MenuPanel"));
}

TEST_F(UiFocusInMenus, APointerPressHidesTheFocus) {
  key(engine::Key::Down);
  ASSERT_TRUE(engine::uiFocus(engine).focusedRect());
  engine::input(engine).pressPointer({5, 5});
  engine.advanceFrame(kFrame);
  EXPECT_FALSE(engine::uiFocus(engine).focusedRect());
}

TEST_F(UiFocusInMenus, ButtonsUnderAnOpenDialogAreOutOfReach) {
  MenuManager::Instance()->ShowQuit();
  engine.advanceFrame(kFrame);
  for (int i = 0; i < 12; ++i) {
    key(engine::Key::Tab);
    const std::string name = focusedName();
    EXPECT_TRUE(name == "Yes" || name == "No") << name;
  }
}

TEST_F(UiFocusInMenus, PlayKeepsTheArrowsForSteeringUntilAPanelFreezesTime) {
  engine.scenes().load("GamePlay");
  engine.advanceFrames(3, kFrame);
  GameController::Instance()->OnClickOK();
  engine.advanceFrames(2, kFrame);
  key(engine::Key::Down);
  EXPECT_FALSE(engine::uiFocus(engine).focusedRect());

  GameController::Instance()->ShowPause();
  engine.advanceFrame(kFrame);
  key(engine::Key::Down);
  ASSERT_TRUE(engine::uiFocus(engine).focusedRect());
  EXPECT_EQ(engine::uiFocus(engine).focused()->object().transform().parent()->object().name(),
            "Box");
}

}  // namespace
