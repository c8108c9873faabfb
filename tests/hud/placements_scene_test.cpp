// The small UI behaviours and the ad placements where scenes/ puts them: a
// player who opens the menus and plays meets each of them doing its job.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "camera_hud/small_ui.h"
#include "engine/app/application.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"
#include "gameflow/game_controller.h"
#include "hud/scene_fixture.h"
#include "menus/menu_manager.h"
#include "services/ad_placements.h"
#include "services/icon_ads.h"

namespace {

using platform::AdKind;
using platform::AdMediation;

// The base constructor has already installed the engine's systems, started the ads and loaded the
// consent scene. Tests then move between panels through the managers' own methods or simulated
// touches, and read the mediation's screen state to see which ads are up.
class PlacementsInScenes : public hud_test::GameScenes {
 protected:
  PlacementsInScenes() { engine::application(engine).setHeadless(true); }

  // The banners and ad elements on the phone's screen now.
  static std::vector<int> banners() {
    // Tests compare this whole list, so an unexpected extra banner fails them just as a missing
    // one does.
    std::vector<int> out;
    for (const auto& b : AdMediation::instance().screen().banners) out.push_back(b.index);
    return out;
  }
  static bool elementShown(AdKind kind, int index) {
    // Kept in a local so that begin() and end() below come from the same list.
    const auto elements = AdMediation::instance().screen().elements;
    return std::any_of(elements.begin(), elements.end(),
                       [&](const auto& e) { return e.kind == kind && e.index == index; });
  }

  // A press (and, unless `hold`, a release) at the centre of an element.
  void press(const std::string& path, bool hold = false) {
    // A failed assertion returns from this helper only. The calling test carries on, with the
    // failure recorded.
    engine::SceneObject* o = find(path);
    ASSERT_NE(o, nullptr) << path;
    // The point is worked out from the current layout and screen size, so tests name an element by
    // its path and need no coordinates.
    const engine::Vector2 at = o->getComponent<engine::UiRect>()
                                   ->screenRect(engine::uiEvents(engine).screenSize())
                                   .center();
    // The press and the release each get a frame of their own, so the UI has handled the change by
    // the time the caller checks it.
    engine::input(engine).pressPointer(at);
    frames(1);
    // With `hold` the pointer is still down on return, and stays down until release() is called.
    if (hold) return;
    engine::input(engine).releasePointer(at);
    frames(1);
  }
  void release() {
    // Lets go at the pointer's present position, so the release brings no movement with it.
    engine::input(engine).releasePointer(engine::input(engine).pointerPosition());
    frames(1);
  }

  // A child by name, found also while hidden (engine find sees active ones).
  engine::SceneObject* childOf(const std::string& path, const std::string& name) const {
    // The parent itself must be active for find to see it. Only direct children are compared, and
    // a missing parent or name gives null.
    engine::SceneObject* parent = find(path);
    if (!parent) return nullptr;
    for (engine::Transform* child : parent->transform().children())
      if (child->object().name() == name) return &child->object();
    return nullptr;
  }

  void hideDailyReward() {
    // A panel that is absent or already hidden is not found, and then nothing happens.
    if (engine::SceneObject* reward = find("Canvas/DailyRewardPanel")) reward->setActive(false);
  }
};

// Walks from panel to panel and checks at each stop both what appeared and what went away. Every
// change of panel is followed by one frame before the ads are read.
TEST_F(PlacementsInScenes, TheMenuShowsItsIconTheStoreItsNativeAdAndPanelsTheirBanners) {
  load(scenes::kMenuScene);
  hideDailyReward();
  EXPECT_TRUE(elementShown(AdKind::Icon, 0));
  EXPECT_FALSE(elementShown(AdKind::Native, 0));
  EXPECT_TRUE(banners().empty());
  // Panels the player has not seen asked for nothing.
  EXPECT_TRUE(AdMediation::instance().calls(platform::AdCallKind::ShowBanner).empty());
  // The recorded calls are checked besides the screen, because an ad shown and hidden again during
  // loading would leave the screen looking right.
  EXPECT_TRUE(AdMediation::instance().calls(platform::AdCallKind::ShowNative).empty());
  ASSERT_NE(IconAdManager::instance.get(), nullptr);
  EXPECT_EQ(IconAdManager::instance->objs.size(), 2u);

  MenuManager::Instance()->OnclickStore();
  frames(1);
  EXPECT_TRUE(elementShown(AdKind::Native, 0));
  EXPECT_FALSE(elementShown(AdKind::Icon, 0));

  // Settings: the rectangle banner at the top left while it is open.
  MenuManager::Instance()->OnClickSetting();
  frames(1);
  // A list of exactly one entry: the settings banner is up and no other banner is.
  EXPECT_EQ(banners(), std::vector<int>{2});
  EXPECT_FALSE(elementShown(AdKind::Native, 0));
  MenuManager::Instance()->ShowMenu();
  frames(1);
  EXPECT_TRUE(banners().empty());

  // Level selection: the second banner channel at the bottom.
  MenuManager::Instance()->ShowLevelSelection();
  frames(1);
  EXPECT_EQ(banners(), std::vector<int>{1});
  MenuManager::Instance()->ShowMenu();
  frames(1);
  EXPECT_TRUE(banners().empty());
}

// Each overlay must bring its own banner and take it away again: index 3 belongs to pause, and
// index 4 serves both the failed and the complete screen.
TEST_F(PlacementsInScenes, PauseAndTheEndScreensShowRectangleBannersThatGoWithThem) {
  // The level is stored before the load, because loading also runs the scene's first two frames.
  engine.store().setInt("CurrentLevel", 1);
  load(scenes::kGamePlayScene);
  auto* game = GameController::Instance();
  ASSERT_NE(game, nullptr);
  game->OnClickOK();
  frames(2);
  EXPECT_TRUE(banners().empty());
  EXPECT_TRUE(elementShown(AdKind::Icon, 1));

  game->ShowPause();
  frames(1);
  EXPECT_EQ(banners(), std::vector<int>{3});
  EXPECT_FALSE(elementShown(AdKind::Icon, 1));
  game->ShowGameplay();
  frames(1);
  EXPECT_TRUE(banners().empty());

  game->ShowLevelFailed();
  frames(1);
  EXPECT_EQ(banners(), std::vector<int>{4});
  // Leaving hides it: the loading screen stands alone.
  game->OnClickRestart();
  // Read without running a frame, so the banner has to be gone by the time OnClickRestart returns.
  EXPECT_TRUE(banners().empty());
  // Gives the restart time to bring the level back. The controller is then asked for anew, since
  // `game` was obtained before the restart.
  frames(3);
  GameController::Instance()->OnClickOK();
  GameController::Instance()->ShowlevelComplete();
  frames(1);
  EXPECT_EQ(banners(), std::vector<int>{4});
}

TEST_F(PlacementsInScenes, HoldingTheHelpButtonShowsTheControlsOnlyWhileHeld) {
  engine.store().setInt("CurrentLevel", 1);
  load(scenes::kGamePlayScene);
  GameController::Instance()->OnClickOK();
  frames(2);
  const std::string button = "Canvas/GamePlayPanel/HoldForHelp";
  // The card starts hidden, so an ordinary find would miss it. The pointer is reused to the end of
  // the test, which loads no other scene.
  engine::SceneObject* card = childOf(button, "HelpCard");
  ASSERT_NE(card, nullptr);
  ASSERT_NE(find(button)->getComponent<ButtonPress>(), nullptr);
  EXPECT_FALSE(card->activeSelf());
  press(button, true);
  EXPECT_TRUE(card->activeSelf());
  // Ten more frames with the pointer down show that the card stays for as long as the hold lasts,
  // not just for the frame of the press.
  frames(10);
  EXPECT_TRUE(card->activeSelf());
  release();
  EXPECT_FALSE(card->activeSelf());

  // Held through a pause, it starts hidden when play comes back.
  press(button, true);
  GameController::Instance()->ShowPause();
  GameController::Instance()->ShowGameplay();
  // No release and no frame came between, so it is the trip through pause itself that hides the
  // card, while the pointer is still down.
  EXPECT_FALSE(card->activeSelf());
}

TEST_F(PlacementsInScenes, TheViewButtonsPictureFollowsTheView) {
  engine.store().setInt("CurrentLevel", 1);
  load(scenes::kGamePlayScene);
  GameController::Instance()->OnClickOK();
  frames(2);
  const std::string button = "Canvas/GamePlayPanel/SwitchView";
  auto* cycle = find(button)->getComponent<SwitchImage>();
  ASSERT_NE(cycle, nullptr);
  ASSERT_TRUE(cycle->baseImage);
  // The picture the scene starts with is the reference: the first press must leave it for index 1,
  // and the second must come back to it.
  const std::string chase = cycle->baseImage->sprite;
  press(button);
  EXPECT_NE(cycle->baseImage->sprite, chase);
  EXPECT_EQ(cycle->shownIndex(), 1);
  press(button);
  EXPECT_EQ(cycle->baseImage->sprite, chase);
}

TEST_F(PlacementsInScenes, TheMenusLinksOpenTheirAddressesAndTheStoreHoldsAnInfoCard) {
  load(scenes::kMenuScene);
  hideDailyReward();
  engine::SceneObject* links = find("Canvas/MenuPanel/Links");
  ASSERT_NE(links, nullptr);
  auto* text = links->getComponent<engine::Text>();
  ASSERT_NE(links->getComponent<HrefManager>(), nullptr);
  // The expected addresses are taken from the menu itself, so the test holds whatever the content
  // sets them to.
  const auto& menu = *MenuManager::Instance();
  ASSERT_FALSE(menu.privacyPolicyUrl.empty());
  EXPECT_TRUE(text->tapLink("privacy"));
  EXPECT_TRUE(text->tapLink("developer"));
  // The full list in tap order, so a link that opened twice or opened the other's address would
  // fail here.
  EXPECT_EQ(engine::application(engine).openedUrls(),
            (std::vector<std::string>{menu.privacyPolicyUrl, menu.developerPageUrl}));
  // The shown text has no tags left.
  EXPECT_EQ(text->shownText().find('<'), std::string::npos);

  // The ensign picture cycles at a tap.
  auto* ensign = find("Canvas/MenuPanel/Ensign")->getComponent<SwitchImage>();
  ASSERT_NE(ensign, nullptr);
  press("Canvas/MenuPanel/Ensign");
  // The first tap shows entry 1, not entry 0, because the cycle moves on before it shows a
  // picture.
  EXPECT_EQ(ensign->baseImage->sprite, ensign->spritesOptions[1]);

  MenuManager::Instance()->OnclickStore();
  frames(1);
  engine::SceneObject* card = childOf("Canvas/StorePanel/HoldForInfo", "InfoCard");
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->activeSelf());
  press("Canvas/StorePanel/HoldForInfo", true);
  EXPECT_TRUE(card->activeSelf());
  release();
  EXPECT_FALSE(card->activeSelf());
}

// Uses the positions of levels 1 and 10 to tell which end of the row is in view: at value 0 level
// 10 lies past the right edge, and at value 1 level 1 lies past the left edge.
TEST_F(PlacementsInScenes, TheLevelRowScrollsWithItsScrollbarAndKeepsItsButtonsPaths) {
  load(scenes::kMenuScene);
  hideDailyReward();
  MenuManager::Instance()->ShowLevelSelection();
  frames(2);
  auto* bar = engine.findObjectOfType<engine::Scrollbar>();
  ASSERT_NE(bar, nullptr);
  const engine::Vector2 screen = engine::uiEvents(engine).screenSize();
  // Looks the button up by its full path on each call, which checks the path and gives the
  // rectangle after the latest scroll. A missing button is recorded as a failure and yields an
  // empty rectangle instead of a null access.
  auto rectOf = [&](int level) {
    engine::SceneObject* button = find("Canvas/LevelSelectionPanel/Level" + std::to_string(level));
    EXPECT_NE(button, nullptr) << level;
    return button ? button->getComponent<engine::UiRect>()->screenRect(screen) : engine::Rect{};
  };
  // The scroll step after the refresh shows level 1 (the only one unlocked).
  seconds(0.2);
  EXPECT_FLOAT_EQ(bar->value(), 0);
  EXPECT_GT(rectOf(1).min.x, 0);
  EXPECT_GT(rectOf(10).min.x, screen.x);
  bar->setValue(1);
  // No frame is run after setValue, so the row has to move within that call.
  EXPECT_LT(rectOf(10).max().x, screen.x);
  EXPECT_LT(rectOf(1).max().x, 0);
  // A tap on the track moves the handle there, as a drag does.
  const engine::Rect track = find("Canvas/LevelSelectionPanel/Scrollbar")
                                 ->getComponent<engine::UiRect>()
                                 ->screenRect(screen);
  // Two units in from the track's left end, at half its height. The bar stands at 1 here, so the
  // tap has to carry it the whole way back.
  engine::input(engine).pressPointer(track.min + engine::Vector2{2, track.size.y * 0.5f});
  frames(1);
  engine::input(engine).releasePointer(engine::input(engine).pointerPosition());
  frames(1);
  // The tap was slightly inside the track, yet the value is exactly 0: a point this close to the
  // end counts as the end.
  EXPECT_FLOAT_EQ(bar->value(), 0);
}

}  // namespace
