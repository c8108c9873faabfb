// What the menus tell the player, in the real menu scene: the wallet, the
// store's badges and greyed BUY, the unlock-by-video button on locked ships
// only, the store opening on the sailed ship, switch states, and the notes
// that confirm an unlock.

#include "scenes/menu_feedback.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/app/standard_systems.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/store/memory_store.h"
#include "framework/saved_keys.h"
#include "gameflow/content.h"
#include "menus/menu_manager.h"
#include "menus/store_manager.h"
#include "scenes/game_scenes.h"

namespace {

namespace keys = Orvik::SavedKeys;
constexpr float kFrame = 1.0f / 60.0f;

class MenuFeedback : public ::testing::Test {
 protected:
  // The systems and the store are in place before a scene is loaded. The store lives in memory, so
  // a test starts without saved values and leaves none behind.
  MenuFeedback() {
    engine::installStandardSystems(engine);
    engine.setStore(std::make_unique<engine::MemoryStore>());
    scenes::registerGameScenes(engine,
                               std::make_shared<const gameflow::GameContent>(
                                   gameflow::loadContent(gameflow::defaultContentDirectory())));
  }

  // Saved values that the menu should start from must be set before this call. The frames let the
  // scene start and its labels fill in.
  void loadMenu() {
    engine.scenes().load("Menu");
    engine.advanceFrames(3, kFrame);
  }
  // Needs loadMenu() first, because the menu manager it calls comes with that scene.
  void openStore() {
    MenuManager::Instance()->OnclickStore();
    engine.advanceFrames(2, kFrame);
  }
  // Gives null for an object that is not on show at the moment, which the tests use to check that
  // something is hidden.
  engine::SceneObject* find(const char* path) { return engine.find(path); }
  // Dereferences without a check: a hidden path, or one without a Text, crashes instead of
  // failing, so test find() first where that is in doubt.
  std::string text(const char* path) { return find(path)->getComponent<engine::Text>()->text; }
  Orvik::StoreManager* store() { return Orvik::StoreManager::Instance(); }

  engine::LogCapture log;
  engine::Engine engine;
};

// The second half changes the saved cash under a running menu; the label has to follow within one
// frame, without a reload.
TEST_F(MenuFeedback, TheMainMenuShowsTheWallet) {
  engine.store().setInt(keys::kTotalCash, 250);
  loadMenu();
  EXPECT_EQ(text("Canvas/MenuPanel/Wallet/Cash"), "CASH 250");
  engine.store().setInt(keys::kTotalCash, 350);
  engine.advanceFrame(kFrame);
  EXPECT_EQ(text("Canvas/MenuPanel/Wallet/Cash"), "CASH 350");
}

TEST_F(MenuFeedback, StoreBadgesBuyLookAndTheVideoButtonFollowOwnership) {
  loadMenu();
  openStore();
  ASSERT_EQ(store()->Index, 0);
  // Ship 0 is owned and sailed from the first start.
  EXPECT_EQ(text("Canvas/StorePanel/Info/Status"), "SELECTED");
  EXPECT_FALSE(find("Canvas/StorePanel/Info/Price"));
  EXPECT_FALSE(find("Canvas/StorePanel/UnlockByVideo"));
  EXPECT_EQ(text("Canvas/StorePanel/Weapons"), "Turrets and Torpedoes");

  store()->Next();  // locked, dearer than the starting wallet
  engine.advanceFrame(kFrame);
  EXPECT_FALSE(find("Canvas/StorePanel/Info/Status"));
  EXPECT_TRUE(find("Canvas/StorePanel/Info/Price"));
  EXPECT_TRUE(find("Canvas/StorePanel/UnlockByVideo"));
  auto* buy = find("Canvas/StorePanel/Buy")->getComponent<engine::Image>();
  // A copy, not a reference: the same image is recoloured later and has to be compared with its
  // earlier look.
  const engine::Color shortOfCash = buy->color;

  engine.store().setInt(keys::kTotalCash, 1000000);
  // The store manager holds a total of its own beside the saved one. Both are raised, so that the
  // look of BUY and the purchase itself see the same amount.
  store()->_TotalCash = 1000000;
  engine.advanceFrame(kFrame);
  EXPECT_NE(buy->color.g, shortOfCash.g);
  // The bought ship reads OWNED and not SELECTED: buying does not make it the sailed one.
  store()->Buy();
  engine.advanceFrame(kFrame);
  EXPECT_EQ(text("Canvas/StorePanel/Info/Status"), "OWNED");
  EXPECT_FALSE(find("Canvas/StorePanel/UnlockByVideo"));
  // A purchase says "Purchased!" itself; no second note.
  EXPECT_FALSE(find("Canvas/Toast"));
}

TEST_F(MenuFeedback, AShipUnlockedByVideoIsConfirmed) {
  loadMenu();
  openStore();
  store()->Next();
  // Lets the menu see the ship while it is still locked, since the note confirms a change from
  // locked to unlocked.
  engine.advanceFrame(kFrame);
  // What the video's success action does.
  engine.store().setInt(keys::PlayerLock(1), 1);
  // The video itself is not played; writing the key is enough, because the note is triggered by
  // the saved value.
  engine.advanceFrame(kFrame);
  ASSERT_TRUE(find("Canvas/Toast"));
  EXPECT_EQ(text("Canvas/Toast/Text"), "Ship unlocked!");
  // The extra 0.1 s is six frames at 60 a second, enough to be past the end of the note's time.
  engine.advanceSeconds(scenes::Toast::kSeconds + 0.1, kFrame);
  EXPECT_FALSE(find("Canvas/Toast"));
}

// A PlayerLock value of 1 means unlocked, despite the name. The keys are written before the menu
// loads, as the first opening picks its ship from them: index 2 instead of 0.
TEST_F(MenuFeedback, TheStoreFirstOpensOnTheSailedShip) {
  engine.store().setInt(keys::PlayerLock(0), 1);
  engine.store().setInt(keys::PlayerLock(2), 1);
  engine.store().setInt(keys::kSelectedPlayer, 2);
  loadMenu();
  openStore();
  EXPECT_EQ(store()->Index, 2);
  EXPECT_EQ(text("Canvas/StorePanel/Info/Status"), "SELECTED");
}

// The labels are refreshed by a frame, not by the click, so one is advanced before each check.
// Without a saved setting the music starts as ON, and one click turns it off.
TEST_F(MenuFeedback, SwitchesShowTheirStateAndTheLevelSelectionNamesAnUnlockedLevel) {
  loadMenu();
  MenuManager::Instance()->OnClickSetting();
  engine.advanceFrame(kFrame);
  EXPECT_EQ(text("Canvas/SettingPanel/Box/MusicSwitch/State"), "ON");
  MenuManager::Instance()->OnClickMusic();
  engine.advanceFrame(kFrame);
  EXPECT_EQ(text("Canvas/SettingPanel/Box/MusicSwitch/State"), "OFF");

  MenuManager::Instance()->ShowLevelSelection();
  engine.advanceFrame(kFrame);
  // The chosen level stands out from the others.
  auto colour = [&](const char* path) { return find(path)->getComponent<engine::Image>()->color; };
  // Comparing one channel is enough to show that the chosen level is tinted differently, without
  // fixing the exact colours.
  EXPECT_NE(colour("Canvas/LevelSelectionPanel/Level1").b,
            colour("Canvas/LevelSelectionPanel/Level2").b);
  // What the unlock video's reward does.
  engine.store().setInt(keys::kUnlockLevel, 2);
  // The saved value is the number of the level itself: 2 leads to the note for level 2.
  engine.advanceFrame(kFrame);
  ASSERT_TRUE(find("Canvas/Toast"));
  EXPECT_EQ(text("Canvas/Toast/Text"), "Level 2 unlocked!");
}

}  // namespace
