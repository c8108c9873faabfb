// The game's own scenes in the real window: the minimap's round picture, the
// ad placeholders at their placements, rich-text colours, the level
// selection's scrollbar and the loading panel, checked by their pixels.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "camera_hud/minimap.h"
#include "desktop_fixture.h"
#include "engine/camera/target_image.h"
#include "engine/core/scenes.h"
#include "engine/store/memory_store.h"
#include "engine/ui/scrollbar.h"
#include "gameflow/content.h"
#include "gameflow/game_controller.h"
#include "gameflow/level_selection.h"
#include "menus/menu_manager.h"
#include "platform/ads/ad_mediation.h"
#include "platform/render/ui_painter.h"
#include "scenes/common.h"
#include "scenes/game_scenes.h"

namespace {

using desktop_test::meanColor;
using desktop_test::Rgb;

// The game on an in-memory store, started as the consent scene leaves it.
struct Game {
  engine::Engine engine;
  std::unique_ptr<desktop::Frontend> frontend;

  Game() {
    platform::AdMediation::reset();
    engine::installStandardSystems(engine);
    engine.setStore(std::make_unique<engine::MemoryStore>());
    scenes::registerGameScenes(engine,
                               std::make_shared<const gameflow::GameContent>(
                                   gameflow::loadContent(gameflow::defaultContentDirectory())));
    auto& sdk = platform::AdMediation::instance();
    EXPECT_FALSE(sdk.loadConfig(gameflow::defaultContentDirectory() / "ads.json").has_value());
    sdk.initialise(true);
    engine.scenes().load(scenes::kConsentScene);
    desktop::Options options;
    options.noAudio = true;
    frontend = std::make_unique<desktop::Frontend>(engine, options);
    EXPECT_TRUE(frontend->open());
  }
  ~Game() {
    frontend.reset();
    platform::AdMediation::reset();
  }

  const desktop::Picture& frame() { return desktop_test::frameAndCapture(*frontend); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      frontend->pumpEvents();
      frontend->advance(1.0f / 60);
    }
  }
  void load(const char* scene) {
    engine.scenes().load(scene);
    frames(3);
  }
  void save(const desktop::Picture& p, const char* name) {
    if (const char* dir = std::getenv("BROADSIDE_TEST_PNG_DIR"))
      desktop::savePng(p, std::filesystem::path(dir) / name);
  }
};

// Pixels of a region (from the top left) that match a test.
template <class Test>
int countPixels(const desktop::Picture& p, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (test(p.at(x, y))) ++n;
  return n;
}

void expectNear(const Rgb& c, engine::Color want, double tolerance) {
  EXPECT_NEAR(c.r, want.r * 255, tolerance);
  EXPECT_NEAR(c.g, want.g * 255, tolerance);
  EXPECT_NEAR(c.b, want.b * 255, tolerance);
}

// The banner placeholder's body colour (platform/render/ui_painter.cpp).
constexpr engine::Color kBannerBody{0.12f, 0.13f, 0.16f, 1};

void pushMotion(desktop::Frontend& frontend, float x, float y) {
  const engine::Vector2 w = frontend.windowSize(), p = frontend.pixelSize();
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(frontend.window());
  e.motion.state = SDL_BUTTON_LMASK;
  e.motion.x = static_cast<int>(x * w.x / p.x);
  e.motion.y = static_cast<int>(y * w.y / p.y);
  SDL_PushEvent(&e);
}

void startLevel(Game& game) {
  game.engine.store().setInt("CurrentLevel", 1);
  game.load(scenes::kGamePlayScene);
  ASSERT_NE(GameController::Instance(), nullptr);
  GameController::Instance()->OnClickOK();
  game.frames(30);
}

TEST(GameWindow, TheMinimapsRoundPanelShowsTheSeaAndTheShipFromAbove) {
  REQUIRE_DISPLAY();
  Game game;
  startLevel(game);
  // The panel's centre and radius on a 1280 x 720 window.
  const int cx = 130, cy = 240, r = 100;
  const desktop::Picture with = game.frame();
  game.save(with, "minimap.png");
  ASSERT_EQ(with.width, 1280);

  // Sea from above inside the circle: blue, darker than the sky beside it.
  const Rgb sea = meanColor(with, cx - 60, cy + 30, cx - 30, cy + 60);
  EXPECT_GT(sea.b, sea.r + 25);
  EXPECT_LT(sea.r + sea.g, 200);

  // The player's ship at the centre, seen without the icons over it.
  for (auto* m : game.engine.findObjectsOfType<MiniMapComponent>())
    if (m->pointer) m->pointer->object().setActive(false);
  const desktop::Picture bare = game.frame();
  game.save(bare, "minimap-noicons.png");
  const double seaLight = sea.r + sea.g + sea.b;
  const int hull = countPixels(bare, cx - 15, cy - 15, cx + 16, cy + 16, [&](const uint8_t* p) {
    return p[0] + p[1] + p[2] > seaLight + 120;
  });
  EXPECT_GT(hull, 20);

  // Without the picture, the circle shows the chase view; the corners of the
  // panel's square, outside the circle, never showed the picture.
  auto* picture = game.engine.findObjectOfType<engine::TargetImage>();
  ASSERT_NE(picture, nullptr);
  picture->setEnabled(false);
  const desktop::Picture without = game.frame();
  EXPECT_GT(desktop_test::changedPixels(bare, without, cx - 60, cy - 60, cx + 60, cy + 60, 30),
            8000);
  EXPECT_LT(desktop_test::changedPixels(bare, without, cx - r, cy - r, cx - r + 15, cy - r + 15),
            10);
}

TEST(GameWindow, PauseAndTheEndScreensShowARectangleBannerBesideTheirBox) {
  REQUIRE_DISPLAY();
  Game game;
  startLevel(game);
  const desktop::Picture playing = game.frame();
  // Bottom right, where the pause banner goes, is sea while playing.
  const Rgb before = meanColor(playing, 1000, 690, 1030, 712);
  EXPECT_GT(std::abs(before.b - kBannerBody.b * 255), 20);

  desktop_test::pushKey(true, SDLK_ESCAPE);
  game.frames(1);
  desktop_test::pushKey(false, SDLK_ESCAPE);
  const desktop::Picture paused = game.frame();
  game.save(paused, "pause.png");
  expectNear(meanColor(paused, 1000, 690, 1030, 712), kBannerBody, 6);
  // Its gold top edge, 250 pixels up.
  const Rgb edge = meanColor(paused, 1000, 470, 1100, 472);
  EXPECT_GT(edge.r, 200);
  EXPECT_LT(edge.b, 110);
  // The pause box beside it shows as before: the banner covers none of it.
  EXPECT_LT(std::abs(meanColor(paused, 900, 520, 950, 560).b - kBannerBody.b * 255) +
                std::abs(meanColor(paused, 900, 520, 950, 560).r - kBannerBody.r * 255),
            300);

  // Level complete: the interstitial first, then the banner at the bottom left.
  GameController::Instance()->OnClickResume();
  game.frames(2);
  GameController::Instance()->ShowlevelComplete();
  game.frames(2);
  platform::AdMediation::instance().closeInterstitial();
  const desktop::Picture complete = game.frame();
  game.save(complete, "complete.png");
  expectNear(meanColor(complete, 250, 690, 280, 712), kBannerBody, 6);
  const desktop::Picture none = game.frame();
  EXPECT_EQ(desktop_test::changedPixels(complete, none, 980, 480, 1270, 710), 0);
}

TEST(GameWindow, TheMenusShowTheirAdsColouredLinksAScrollbarToDragAndTheLoadingPanel) {
  REQUIRE_DISPLAY();
  Game game;
  game.load(scenes::kMenuScene);
  if (engine::SceneObject* reward = game.engine.find("Canvas/DailyRewardPanel"))
    reward->setActive(false);
  const desktop::Picture menu = game.frame();
  game.save(menu, "menu.png");
  // The icon ad's card at the right edge.
  expectNear(meanColor(menu, 1165, 235, 1250, 265), {0.16f, 0.18f, 0.24f, 1}, 10);
  // The links under the title in their tag colours, the bar between in gold.
  const int blue = countPixels(menu, 260, 222, 1020, 262, [](const uint8_t* p) {
    return p[2] > 220 && p[0] > 110 && p[0] < 200 && p[1] > 170 && p[1] < 240;
  });
  const int gold = countPixels(menu, 540, 222, 640, 262, [](const uint8_t* p) {
    return p[0] > 180 && p[1] > 140 && p[2] < 140;
  });
  EXPECT_GT(blue, 150);
  EXPECT_GT(gold, 8);

  MenuManager::Instance()->ShowLevelSelection();
  game.frames(20);
  const desktop::Picture levels = game.frame();
  game.save(levels, "levels.png");
  // The second banner channel at the bottom.
  expectNear(meanColor(levels, 490, 706, 520, 716), kBannerBody, 6);

  // The scrollbar: its handle at the left; dragged to the right end, the row
  // of levels follows and level 10 comes into view.
  auto* bar = game.engine.findObjectOfType<engine::Scrollbar>();
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->value(), 0);
  auto handle = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
  EXPECT_GT(countPixels(levels, 290, 540, 340, 554, handle), 300);
  EXPECT_EQ(countPixels(levels, 940, 540, 990, 554, handle), 0);
  const float level1Before = game.engine.find("Canvas/LevelSelectionPanel/Level1")
                                 ->getComponent<engine::UiRect>()
                                 ->screenRect({1280, 720})
                                 .min.x;
  desktop_test::pushMouseButton(*game.frontend, true, 420, 547);
  game.frames(1);
  for (float x = 500; x <= 1100; x += 100) {
    pushMotion(*game.frontend, x, 547);
    game.frames(1);
  }
  desktop_test::pushMouseButton(*game.frontend, false, 1100, 547);
  game.frames(1);
  EXPECT_FLOAT_EQ(bar->value(), 1);
  const desktop::Picture scrolled = game.frame();
  game.save(scrolled, "levels-scrolled.png");
  EXPECT_GT(countPixels(scrolled, 940, 540, 990, 554, handle), 300);
  EXPECT_EQ(countPixels(scrolled, 290, 540, 340, 554, handle), 0);
  engine::UiRect* level10 =
      game.engine.find("Canvas/LevelSelectionPanel/Level10")->getComponent<engine::UiRect>();
  const engine::Rect shown = level10->screenRect({1280, 720});
  EXPECT_GT(shown.min.x, 0);
  EXPECT_LT(shown.max().x, 1280);
  EXPECT_LT(game.engine.find("Canvas/LevelSelectionPanel/Level1")
                ->getComponent<engine::UiRect>()
                ->screenRect({1280, 720})
                .min.x,
            level1Before - 500);

  // Play: the interstitial, and under it the loading panel until the level loads.
  desktop_test::pushMouseButton(*game.frontend, true, 1110, 638);
  game.frames(1);
  desktop_test::pushMouseButton(*game.frontend, false, 1110, 638);
  game.frames(1);
  ASSERT_TRUE(game.engine.find("Canvas/LoadingPanel")->activeSelf());
  platform::AdMediation::instance().closeInterstitial();
  const desktop::Picture loading = game.frame();
  game.save(loading, "loading.png");
  expectNear(meanColor(loading, 20, 300, 200, 420), {0.01f, 0.03f, 0.06f, 1}, 6);
  EXPECT_GT(countPixels(loading, 440, 320, 840, 400,
                        [](const uint8_t* p) { return p[0] > 200 && p[1] > 170 && p[2] < 120; }),
            200);
}

TEST(GameWindow, LeavingALevelShowsTheLoadingPanelUntilTheMenuIsThere) {
  REQUIRE_DISPLAY();
  Game game;
  startLevel(game);
  GameController::Instance()->OnClickHome();
  const desktop::Picture leaving = game.frame();
  game.save(leaving, "leaving.png");
  expectNear(meanColor(leaving, 20, 300, 200, 420), {0.01f, 0.03f, 0.06f, 1}, 6);
  game.frames(3);
  EXPECT_NE(game.engine.findObjectOfType<MenuManager>(), nullptr);
}

}  // namespace
