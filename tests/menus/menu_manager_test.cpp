/*
 * Drives the menu controller through its click methods and the back key, then checks which panel
 * shows, which keys were saved, which ads were requested and whether game time runs. The fixture
 * starts with nothing loaded, so a test that needs saved keys writes them first and then loads the
 * scene, whose creation steps and first frame react to them.
 */
#include "menus/menu_manager.h"

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "framework/saved_keys.h"
#include "menus/menu_fixture.h"

namespace keys = Orvik::SavedKeys;
using menus_test::kFrame;
using platform::AdCallKind;

class Menu : public menus_test::MenuScene {
 protected:
  // Only `panel` of the six is showing.
  void expectOnly(engine::SceneObject* panel) {
    // An argument outside the six, null included, makes this expect all six to be hidden.
    for (engine::SceneObject* p : {menuPanel.get(), levelSelectionPanel.get(), quitPanel.get(),
                                   loadingPanel.get(), storePanel.get(), settingPanel.get()})
      EXPECT_EQ(p->activeSelf(), p == panel) << p->name();
  }
};

TEST_F(Menu, FirstStartWritesBothSwitchesOnAtCreation) {
  engine.scenes().load("Menu");  // creation only, no frame yet
  EXPECT_EQ(keys().getInt(keys::kIsMusicAuio), 1);
  EXPECT_EQ(keys().getInt(keys::kIsSoundAuio), 1);
  EXPECT_EQ(keys().getInt(keys::kIsLevelSelection), 0);
  EXPECT_EQ(musicButton->sprite, "music-on");
  EXPECT_EQ(soundButton->sprite, "sound-on");
  engine.advanceFrame(kFrame);
  expectOnly(menuPanel);
  EXPECT_FALSE(shown(storeDisplay));
}

// Only 1 counts as on: the saved 2 is brought to 0 on opening, and so the press gives 1.
TEST_F(Menu, AStrayMusicValueShowsOffIsRewrittenAsZeroAndTheNextPressTurnsItOn) {
  keys().setInt(keys::kIsMusicAuio, 2);
  keys().setInt(keys::kIsSoundAuio, 1);
  open();
  EXPECT_EQ(musicButton->sprite, "music-off");
  EXPECT_EQ(keys().getInt(keys::kIsMusicAuio), 0);
  EXPECT_EQ(soundButton->sprite, "sound-on");
  clicked();
  menu->OnClickMusic();
  EXPECT_TRUE(clicked());
  EXPECT_EQ(keys().getInt(keys::kIsMusicAuio), 1);
  EXPECT_EQ(musicButton->sprite, "music-on");
  menu->OnClickMusic();
  EXPECT_EQ(keys().getInt(keys::kIsMusicAuio), 0);
}

// One saved switch is enough to stop the defaults: creation leaves the other key absent, and the
// first frame writes it as 0.
TEST_F(Menu, WithOnlyOneSwitchSavedNoDefaultIsWrittenAndTheMissingOneShowsOff) {
  keys().setInt(keys::kIsMusicAuio, 1);
  engine.scenes().load("Menu");
  EXPECT_FALSE(keys().hasKey(keys::kIsSoundAuio));
  engine.advanceFrame(kFrame);
  EXPECT_EQ(keys().getInt(keys::kIsSoundAuio), 0);
  EXPECT_EQ(soundButton->sprite, "sound-off");
  EXPECT_EQ(musicButton->sprite, "music-on");
  menu->OnClickSound();
  EXPECT_EQ(keys().getInt(keys::kIsSoundAuio), 1);
  EXPECT_EQ(soundButton->sprite, "sound-on");
}

TEST_F(Menu, APendingLevelSelectionRequestIsUsedOnce) {
  keys().setInt(keys::kIsLevelSelection, 1);
  open();
  expectOnly(levelSelectionPanel);
  EXPECT_EQ(keys().getInt(keys::kIsLevelSelection), 0);
  // The same store serves the second load, so only the cleared key brings the main panel back.
  open();
  expectOnly(menuPanel);
}

TEST_F(Menu, TheBackKeyAsksOnceForTheInterstitialAndTheQuitDialog) {
  open();
  pressBack();
  expectOnly(quitPanel);
  EXPECT_EQ(engine.time().timeScale(), 0);
  // These presses find the quit dialog already up and must request no second ad, although frames
  // still run with the time scale at 0.
  pressBack();
  pressBack();
  ASSERT_EQ(calls(AdCallKind::ShowInterstitial), 1);
  EXPECT_EQ(sdk().calls(AdCallKind::ShowInterstitial)[0].index, 0);
  expectOnly(quitPanel);

  menu->OnClickNO();
  expectOnly(menuPanel);
  EXPECT_EQ(engine.time().timeScale(), 1);
}

TEST_F(Menu, TheBackKeyDoesNothingOffTheMainMenu) {
  open();
  menu->OnClickSetting();
  pressBack();
  expectOnly(settingPanel);
  EXPECT_EQ(calls(AdCallKind::ShowInterstitial), 0);
}

TEST_F(Menu, YesQuitsTheApplication) {
  open();
  pressBack();
  menu->OnClickYES();
  EXPECT_TRUE(engine::application(engine).quitRequested());
}

TEST_F(Menu, PlayAsksForInterstitialOneThenShowsTheLevels) {
  open();
  clicked();
  menu->OnclickPlay();
  EXPECT_TRUE(clicked());
  ASSERT_EQ(calls(AdCallKind::ShowInterstitial), 1);
  EXPECT_EQ(sdk().calls(AdCallKind::ShowInterstitial)[0].index, 1);
  expectOnly(levelSelectionPanel);
}

TEST_F(Menu, TheStoreShowsItsDisplayAndBackHidesIt) {
  open();
  menu->OnclickStore();
  expectOnly(storePanel);
  EXPECT_TRUE(shown(storeDisplay));
  menu->ShowMenu();
  expectOnly(menuPanel);
  EXPECT_FALSE(shown(storeDisplay));
}

// With no cash the 300-coin ship is refused, which raises the message. No frame passes before the
// store reopens, so it is the reopening and not the timer that hides it.
TEST_F(Menu, OpeningTheStoreHidesAPurchaseMessageStillShowing) {
  keys().setInt(keys::kTotalCash, 0);
  open();
  menu->OnclickStore();
  store->Next();
  store->Buy();
  ASSERT_TRUE(shown(dialoguePanel));
  menu->ShowMenu();
  menu->OnclickStore();
  EXPECT_FALSE(shown(dialoguePanel));
}

TEST_F(Menu, LoadGamePlayShowsLoadingAndLoadsAfterOneSecondOfGameTime) {
  open();
  menu->OnclickPlay();
  menu->LoadGamePlay();
  EXPECT_TRUE(shown(loadingPanel));
  EXPECT_TRUE(shown(levelSelectionPanel));
  // 0.9 s falls short of the delay, and the further 0.2 s makes 1.1 s, just past it.
  engine.advanceSeconds(0.9, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "Menu");
  engine.advanceSeconds(0.2, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "GamePlay");
}

TEST_F(Menu, ShareAndMoreGamesOpenTheirPages) {
  open();
  menu->OnClickShare();
  menu->OnClickMoreGames();
  EXPECT_EQ(engine::application(engine).openedUrls(),
            (std::vector<std::string>{"https://broadside.example/privacy",
                                      "https://broadside.example/developer"}));
}
