// The player's settings as the window applies them: key bindings, inverted
// steering, the mouse's orbit drag, the remembered window, the 16:9 picture.

#include <SDL.h>

#include "desktop_fixture.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/store/key_value_store.h"
#include "platform/player_settings.h"

namespace {

using namespace desktop_test;
namespace keys = platform::settings_keys;

// Queues a right press at (600, 300) and a motion from there by (dx, dy). Both wait in SDL's queue
// until the caller runs a frame. No release follows, so the button stays down and a later frame
// without motion shows a drag at rest. The offset goes in twice, as the new position and as the
// relative motion, and the two must agree.
void pushRightDrag(desktop::Frontend& frontend, int dx, int dy) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.windowID = SDL_GetWindowID(frontend.window());
  down.button.button = SDL_BUTTON_RIGHT;
  down.button.state = SDL_PRESSED;
  down.button.x = 600;
  down.button.y = 300;
  SDL_PushEvent(&down);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = down.button.windowID;
  motion.motion.state = SDL_BUTTON_RMASK;
  motion.motion.x = 600 + dx;
  motion.motion.y = 300 + dy;
  motion.motion.xrel = dx;
  motion.motion.yrel = dy;
  SDL_PushEvent(&motion);
}

TEST(Settings, BoundKeysAndInvertedSteeringReachTheAxes) {
  REQUIRE_DISPLAY();
  TestScene scene;
  auto& store = scene.engine.store();
  // The binding and the inversion go into the store first, and reloadSettings() then has the
  // frontend take them up.
  store.setString("KeySteerLeft", "J");
  store.setInt(std::string(keys::kInvertSteering), 1);
  auto frontend = openFrontend(scene);
  frontend->reloadSettings();
  auto& in = engine::input(scene.engine);

  pushKey(true, SDLK_j);
  frameAndCapture(*frontend);
  // J steers left, and inverted that is right.
  EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1);
  pushKey(false, SDLK_j);
  frameAndCapture(*frontend);
  // The release must bring the axis back to 0 before the next key is tried, or a stuck J would
  // hide what A does.
  EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);
  // A no longer steers; the arrows always do.
  pushKey(true, SDLK_a);
  frameAndCapture(*frontend);
  EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);
  pushKey(false, SDLK_a);
  pushKey(true, SDLK_LEFT);
  frameAndCapture(*frontend);
  // Left alone would give -1. The inversion applies to the arrows as well as to the bound key, so
  // it reads 1.
  EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1);
  pushKey(false, SDLK_LEFT);
  frameAndCapture(*frontend);
}

TEST(Settings, ARightDragTurnsTheOrbitBySensitivity) {
  REQUIRE_DISPLAY();
  float turned[2] = {0, 0};
  // The same drag runs in two fresh scenes that differ only in the stored sensitivity, 100 and
  // then 200, so the ratio of the two turns comes from the setting alone.
  for (int i = 0; i < 2; ++i) {
    TestScene scene;
    scene.engine.store().setInt(std::string(keys::kCameraSensitivity), i == 0 ? 100 : 200);
    auto frontend = openFrontend(scene);
    frontend->reloadSettings();
    pushRightDrag(*frontend, 20, 10);
    frameAndCapture(*frontend);
    auto& in = engine::input(scene.engine);
    // The value is kept now because the axis falls back to 0 in the next frame.
    turned[i] = in.axis("Horizontal1");
    EXPECT_GT(in.axis("Horizontal1"), 0);
    // Dragging down looks further down: the orbit's pitch grows.
    EXPECT_LT(in.axis("Vertical1"), 0);
    frameAndCapture(*frontend);
    EXPECT_FLOAT_EQ(in.axis("Horizontal1"), 0) << "the drag lasts its frame";
  }
  // Twice the sensitivity gives twice the turn. The small tolerance is for float rounding only.
  EXPECT_NEAR(turned[1], 2 * turned[0], 1e-4f);
}

TEST(Settings, TheWindowRemembersItsSizeAndFullScreen) {
  REQUIRE_DISPLAY();
  TestScene scene;
  {
    // This frontend lives only to the end of the block while the scene and its store live on, so
    // the second one can learn the size only from what was stored.
    auto frontend = openFrontend(scene);
    SDL_SetWindowSize(frontend->window(), 960, 540);
    // Two frames run before the store is read, so a size event that arrives only in the second
    // pump still counts.
    frameAndCapture(*frontend);
    frameAndCapture(*frontend);
    EXPECT_EQ(scene.engine.store().getInt(std::string(keys::kWindowWidth)), 960);
    EXPECT_EQ(scene.engine.store().getInt(std::string(keys::kWindowHeight)), 540);
    // The flag is stored by the toggle itself: no frame runs before it is read. Toggling back
    // leaves the stored state windowed for the reopening below.
    frontend->toggleFullscreen();
    EXPECT_EQ(scene.engine.store().getInt(std::string(keys::kFullScreen)), 1);
    frontend->toggleFullscreen();
    EXPECT_EQ(scene.engine.store().getInt(std::string(keys::kFullScreen)), 0);
  }
  auto again = openFrontend(scene);
  int w = 0, h = 0;
  SDL_GetWindowSize(again->window(), &w, &h);
  // The window's size also has to survive the trip through full screen, which must not replace 960
  // × 540 by the screen's size.
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 540);
}

TEST(Settings, ThePictureKeepsSixteenToNineWithBarsBeside) {
  struct Case {
    int w, h;
    desktop::Viewport expected;
  };
  // The limiting side fills the window and the other follows from 16:9. For 800 × 600 the height
  // is 800 * 9 / 16 = 450, and the spare 150 splits into bars of 75. For 560 × 900 it is 315, and
  // half of the spare 585 is 292.5, cut to 292.
  const Case cases[] = {
      {1280, 720, {0, 0, 1280, 720}},   {800, 600, {0, 75, 800, 450}},
      {1920, 1080, {0, 0, 1920, 1080}}, {2000, 720, {0, 0, 1280, 720}},
      {560, 900, {0, 292, 560, 315}},
  };
  for (const Case& c : cases) {
    const desktop::Viewport v = desktop::letterbox(c.w, c.h);
    // Here the height limits: 720 * 16 / 9 = 1280 wide, and the spare 720 columns split into 360
    // on either side.
    if (c.w == 2000) {
      EXPECT_EQ(v.x, 360);
      EXPECT_EQ(v.width, 1280);
      EXPECT_EQ(v.height, 720);
      continue;
    }
    EXPECT_EQ(v.x, c.expected.x) << c.w << "x" << c.h;
    EXPECT_EQ(v.y, c.expected.y) << c.w << "x" << c.h;
    EXPECT_EQ(v.width, c.expected.width) << c.w << "x" << c.h;
    EXPECT_EQ(v.height, c.expected.height) << c.w << "x" << c.h;
  }
  // A window that does not fit the screen opens at a 16:9 size inside it.
  int w = 1280, h = 720;
  // w and h go in as the wanted size and come out as the fitted one. On an 800 × 600 screen the
  // width becomes 720, nine tenths of 800, and the height 720 * 9 / 16 = 405.
  desktop::fitWindow(800, 600, w, h);
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 405);
  // The first call overwrote both, so they are set again. 1280 × 720 fits well inside 1920 × 1080
  // and stays as it is.
  w = 1280, h = 720;
  desktop::fitWindow(1920, 1080, w, h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
}

TEST(Settings, ClicksFindTheButtonInsideTheBars) {
  REQUIRE_DISPLAY();
  TestScene scene;
  auto frontend = openFrontend(scene);
  // 800 × 600: the picture is 800 × 450 with bars of 75 above and below.
  SDL_SetWindowSize(frontend->window(), 800, 600);
  frameAndCapture(*frontend);
  // pixelSize() is the picture without its bars, not the window. The scale and the click positions
  // below are built on it, so a wrong size ends the test here.
  ASSERT_EQ(frontend->pixelSize().x, 800);
  ASSERT_EQ(frontend->pixelSize().y, 450);
  // The press and the release each get a frame of their own, so the button sees them one after the
  // other as it would from a real mouse.
  const auto click = [&](int x, int y) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = SDL_GetWindowID(frontend->window());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
      SDL_PushEvent(&e);
      frameAndCapture(*frontend);
    }
  };
  // The button's centre, scaled by 450 / 720 from the picture's bottom
  // right, in window units from the window's top left.
  const float scale = 450.0f / 720.0f;
  const int x = static_cast<int>(800 - (kButtonRight + kButtonWidth / 2) * scale);
  // Counted up from the window's bottom edge: 600, less the lower bar of 75, less the button's
  // scaled distance from the picture's bottom.
  const int y = static_cast<int>(600 - 75 - (kButtonBottom + kButtonHeight / 2) * scale);
  click(x, y + 75);  // where it would be without the bar: in the bar
  EXPECT_EQ(scene.clicks, 0);
  click(x, y);
  EXPECT_EQ(scene.clicks, 1);
}

TEST(Settings, TheFrameTimeShowsInTheTopLeftCornerWhenAsked) {
  REQUIRE_DISPLAY();
  TestScene scene;
  auto frontend = openFrontend(scene);
  // The time is noted before both pictures, so the setting is the only thing that changes between
  // them.
  frontend->noteFrameTime(12.5);
  // Held by value, because it is compared after another frame has been captured.
  const desktop::Picture plain = frameAndCapture(*frontend);
  scene.engine.store().setInt(std::string(keys::kShowFrameTime), 1);
  frontend->reloadSettings();
  const desktop::Picture shown = frameAndCapture(*frontend);
  EXPECT_GT(changedPixels(plain, shown, 0, 0, 140, 40), 200);
  // Elsewhere only the waves move a little between the two frames.
  EXPECT_LT(changedPixels(plain, shown, 300, 300, 900, 600), 500);
}

TEST(Settings, TheFirstLevelsFrameTimesChooseTheQualityOnce) {
  REQUIRE_DISPLAY();
  struct Case {
    double ms;
    platform::GraphicsQuality chosen;
  };
  for (const Case& c :
       {Case{22, platform::GraphicsQuality::Low}, Case{6, platform::GraphicsQuality::High}}) {
    TestScene scene;
    // Both scenes build nothing. What sets them apart is the name: "Menu" is listed in menuScenes
    // and "Level" is not.
    scene.engine.scenes().add("Level", [](engine::Engine&) {});
    scene.engine.scenes().add("Menu", [](engine::Engine&) {});
    desktop::Options options;
    options.menuScenes = {"Menu"};
    auto frontend = openFrontend(scene, options);
    auto& store = scene.engine.store();
    // Menus do not count.
    scene.engine.scenes().load("Menu");
    frameAndCapture(*frontend);
    for (int i = 0; i < 600; ++i) frontend->noteFrameTime(c.ms);
    // As many samples as the level gets below, so the missing key is due to the scene and not to
    // too few frames.
    EXPECT_FALSE(store.hasKey(std::string(keys::kGraphicsQuality)));
    scene.engine.scenes().load("Level");
    frameAndCapture(*frontend);
    for (int i = 0; i < 600; ++i) frontend->noteFrameTime(c.ms);
    EXPECT_EQ(store.getInt(std::string(keys::kGraphicsQuality)), static_cast<int>(c.chosen));
    // The choice has to reach the settings in use as well as the store.
    EXPECT_EQ(frontend->settings().quality, c.chosen);
    // Chosen once: slower frames later change nothing.
    for (int i = 0; i < 600; ++i) frontend->noteFrameTime(c.ms * 10);
    // For the 6 ms case these were 60 ms frames, slower than the 22 ms that choose Low, so High
    // stands only because a stored choice is not measured again.
    EXPECT_EQ(store.getInt(std::string(keys::kGraphicsQuality)), static_cast<int>(c.chosen));
  }
}

TEST(Window, AScreenThatCannotHaveChangedIsNotDrawnAgain) {
  REQUIRE_DISPLAY();
  TestScene scene;
  // An opaque backdrop over everything hides the moving sea.
  engine::SceneObject* canvas = scene.engine.find("Canvas");
  engine::SceneObject* back = scene.engine.createObject("Backdrop", &canvas->transform());
  auto* rect = back->addComponent<engine::UiRect>();
  // Anchors at opposite corners with a size of zero make the rectangle exactly as large as the
  // canvas.
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->size = {0, 0};
  back->addComponent<engine::Image>()->color = {0.1f, 0.2f, 0.3f, 1};
  // First among its siblings, the backdrop is drawn behind the panel and the label, so the label's
  // change below stays visible.
  back->transform().setSiblingIndex(0);
  auto frontend = openFrontend(scene);
  // Steps the frontend without reading the picture back, so the counts come from present() alone.
  const auto frame = [&] {
    frontend->pumpEvents();
    frontend->advance(1.0f / 60.0f);
    frontend->present();
  };
  frame();
  // The first frame has to be drawn, so counting starts after it.
  const int64_t drawn = frontend->framesDrawn();
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(frontend->framesDrawn(), drawn);
  EXPECT_EQ(frontend->stillFrames(), 10);
  // A change of the UI draws again.
  scene.label->text = "Changed";
  frame();
  EXPECT_EQ(frontend->framesDrawn(), drawn + 1);
  // Without the backdrop the sea moves: every frame is drawn.
  back->setActive(false);
  for (int i = 0; i < 5; ++i) frame();
  // One frame for the label and five for the sea make six.
  EXPECT_EQ(frontend->framesDrawn(), drawn + 6);
}

// Needs no window: the settings are read straight from the store.
TEST(Settings, StoredValuesOutOfRangeReadAsTheDefaults) {
  TestScene scene;
  auto& store = scene.engine.store();
  // 9000 becomes the default 100 and is not clamped to the nearest limit. In the same way the
  // quality 7 reads as Unset, as if none had been chosen.
  store.setInt(std::string(keys::kCameraSensitivity), 9000);
  store.setInt(std::string(keys::kGraphicsQuality), 7);
  store.setString("KeySteerLeft", "NoSuchKey");
  // Escape is a real key, unlike the name above it, yet it is refused for steering too, and the
  // action falls back to D.
  store.setString("KeySteerRight", "Escape");
  const auto s = platform::PlayerSettings::load(store);
  EXPECT_EQ(s.cameraSensitivity, 100);
  EXPECT_EQ(s.quality, platform::GraphicsQuality::Unset);
  EXPECT_EQ(s.key(platform::KeyAction::SteerLeft), engine::Key::A);
  EXPECT_EQ(s.key(platform::KeyAction::SteerRight), engine::Key::D);
}

}  // namespace
