// The real scenes in the window, as a player meets them: every screen at the
// window sizes players use, where no two texts or buttons that can be seen at
// once cover each other (measured on the rectangles and laid-out text the
// painter draws); the settings screen; the orbit camera.

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "camera_hud/camera_controller.h"
#include "desktop_fixture.h"
#include "engine/app/standard_systems.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/store/memory_store.h"
#include "engine/ui/ui_events.h"
#include "gameflow/content.h"
#include "platform/ads/ad_mediation.h"
#include "platform/render/font.h"
#include "scenes/game_scenes.h"

namespace {

using engine::Rect;
using engine::SceneObject;

// One thing the player can see: a button's rectangle or the ink of a text, in screen pixels. The
// name is for the failure message, and the owner lets related() leave out nested pairs.
struct Box {
  Rect rect;
  std::string name;
  const SceneObject* owner;
};

// Walks from the object up to its root, putting each parent's name in front. The result has the
// same form as the paths given to engine.find, such as "Canvas/MenuPanel/Play".
std::string pathOf(const SceneObject& o) {
  std::string path = o.name();
  for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
    path = t->object().name() + "/" + path;
  return path;
}

// True when one object is the other or lies above it in the tree, whichever way round they are
// passed. Siblings are not related, so two buttons in one panel are still compared.
bool related(const SceneObject* a, const SceneObject* b) {
  for (const engine::Transform* t = &a->transform(); t; t = t->parent())
    if (&t->object() == b) return true;
  for (const engine::Transform* t = &b->transform(); t; t = t->parent())
    if (&t->object() == a) return true;
  return false;
}

// The search starts at the object itself and passes over disabled buttons. A caption in an enabled
// button needs no box of its own because the button's rectangle stands for it; in a disabled one
// the text is measured by itself.
bool inButton(const SceneObject& o) {
  for (const engine::Transform* t = &o.transform(); t; t = t->parent())
    if (const auto* b = t->object().getComponent<engine::Button>(); b && b->enabled()) return true;
  return false;
}

// Half a pixel of slack on each side keeps rounding from making a panel of the same size count as
// too small.
bool contains(const Rect& outer, const Rect& inner) {
  return inner.min.x >= outer.min.x - 0.5f && inner.min.y >= outer.min.y - 0.5f &&
         inner.max().x <= outer.max().x + 0.5f && inner.max().y <= outer.max().y + 0.5f;
}

bool overlap(const Rect& a, const Rect& b) {
  // A pixel's touch is not an overlap.
  const float w = std::min(a.max().x, b.max().x) - std::max(a.min.x, b.min.x);
  // Either measure is negative when the two lie apart. Spans 0 to 100 and 99 to 200 share exactly
  // 1 and pass; 0 to 100 and 98 to 200 share 2 and count, if the other direction does too.
  const float h = std::min(a.max().y, b.max().y) - std::max(a.min.y, b.min.y);
  return w > 1 && h > 1;
}

// The texts (by their ink) and buttons the player sees, minus those under an
// opaque panel drawn later; returns "a / b" for each pair that overlaps where
// both can be seen.
std::vector<std::string> overlaps(const engine::Engine& engine, const desktop::Font& font,
                                  engine::Vector2 screen) {
  // The list is in drawing order, so an item's index doubles as its depth: a higher index is drawn
  // on top. Boxes and covers both keep it for that reason.
  const auto items = engine.system<engine::UiEvents>()->drawList();
  std::vector<std::pair<size_t, Box>> boxes;
  std::vector<std::pair<size_t, Rect>> covers;
  for (size_t i = 0; i < items.size(); ++i) {
    const SceneObject& o = *items[i].object;
    const Rect& r = items[i].rect;
    if (const auto* b = o.getComponent<engine::Button>(); b && b->enabled())
      boxes.push_back({i, {r, pathOf(o), &o}});
    // Nearly solid images count as opaque. A fainter one, such as a dimming layer, hides nothing,
    // so what shows through it is still checked.
    for (const auto* image : o.getComponents<engine::Image>())
      if (image->enabled() && image->color.a >= 0.95f) covers.push_back({i, r});
    for (const auto* text : o.getComponents<engine::Text>()) {
      const std::string shown = text->shownText();
      if (!text->enabled() || shown.empty() || text->color.a <= 0 || inButton(o)) continue;
      const auto* canvas = o.getComponentInParent<engine::Canvas>();
      // Font sizes are in the canvas's own units and must be scaled to pixels, as the item's
      // rectangle already is. Without the scale the ink would be measured wrongly at other window
      // sizes.
      const float scale = canvas ? canvas->scaleFactor(screen) : 1;
      const auto layout =
          font.layout(shown, static_cast<float>(text->fontSize) * scale, r, text->alignment);
      // A text that produced no glyphs has no ink, and quads[0] below would not exist.
      if (layout.quads.empty()) continue;
      // Starts as a point at the first glyph and grows to take in all of them. The upper right
      // corner is tracked apart, since the size can only be worked out once the lowest corner is
      // known.
      Rect ink{{layout.quads[0].x0, layout.quads[0].y0}, {0, 0}};
      engine::Vector2 top = ink.min;
      for (const auto& q : layout.quads) {
        ink.min.x = std::min(ink.min.x, q.x0);
        ink.min.y = std::min(ink.min.y, q.y0);
        top.x = std::max(top.x, q.x1);
        top.y = std::max(top.y, q.y1);
      }
      ink.size = top - ink.min;
      boxes.push_back({i, {ink, pathOf(o) + " \"" + shown + "\"", &o}});
    }
  }
  // One single cover must hold the whole rectangle; two panels that each hide half of it do not
  // count. The strict comparison keeps an item's own image from hiding its own box.
  const auto hidden = [&](size_t index, const Rect& r) {
    for (const auto& [at, cover] : covers)
      if (at > index && contains(cover, r)) return true;
    return false;
  };
  std::vector<std::string> found;
  for (size_t a = 0; a < boxes.size(); ++a) {
    if (hidden(boxes[a].first, boxes[a].second.rect)) continue;
    for (size_t b = a + 1; b < boxes.size(); ++b) {
      const Box& x = boxes[a].second;
      const Box& y = boxes[b].second;
      if (hidden(boxes[b].first, y.rect) || related(x.owner, y.owner)) continue;
      if (!overlap(x.rect, y.rect)) continue;
      // An opaque panel drawn over the earlier one where they meet (a note's
      // own box over a title) leaves nothing of it to clash with.
      const size_t earlier = std::min(boxes[a].first, boxes[b].first);
      // The part the two share. For x spans 0 to 100 and 60 to 200 it starts at 60 and is 100 - 60
      // = 40 wide. overlap() has already passed, so neither side can be negative.
      const Rect meet{
          {std::max(x.rect.min.x, y.rect.min.x), std::max(x.rect.min.y, y.rect.min.y)},
          {std::min(x.rect.max().x, y.rect.max().x) - std::max(x.rect.min.x, y.rect.min.x),
           std::min(x.rect.max().y, y.rect.max().y) - std::max(x.rect.min.y, y.rect.min.y)}};
      // Measured from the lower of the two, so an opaque image on the upper item itself counts as
      // a cover here.
      if (hidden(earlier, meet)) continue;
      found.push_back(x.name + "  /  " + y.name);
    }
  }
  return found;
}

struct Size {
  int width, height;
};
// Wide, 4:3, large and upright windows, since the canvas scale and the line breaks differ between
// them.
constexpr Size kSizes[] = {{1280, 720}, {800, 600}, {1920, 1080}, {560, 900}};

class RealScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    engine::installStandardSystems(engine);
    // Each test gets an empty store in memory, so it starts as a first run does and leaves nothing
    // behind for the next.
    engine.setStore(std::make_unique<engine::MemoryStore>());
    auto content = std::make_shared<const gameflow::GameContent>(
        gameflow::loadContent(gameflow::defaultContentDirectory()));
    auto& ads = platform::AdMediation::instance();
    ASSERT_FALSE(ads.loadConfig(gameflow::defaultContentDirectory() / "ads.json"));
    scenes::registerGameScenes(engine, content);
    ASSERT_TRUE(font.load(desktop::kFontFile));
    desktop::Options options;
    options.noAudio = true;
    options.rememberWindow = false;
    frontend = std::make_unique<desktop::Frontend>(engine, options);
    ASSERT_TRUE(frontend->open());
  }

  // Events are pumped before the engine advances, so a key pushed by a test is seen in the very
  // next frame. The step is fixed, so frames(60) is one second whatever the machine's speed.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      frontend->pumpEvents();
      frontend->advance(1.0f / 60.0f);
    }
  }
  // Presses the button directly, not through the pointer, so it works even where something covers
  // it. The path must name an object with a Button. A failed assertion leaves only this helper,
  // and the calling test goes on.
  void press(const std::string& path) {
    SceneObject* o = engine.find(path);
    ASSERT_NE(o, nullptr) << path;
    o->getComponent<engine::Button>()->press();
    frames(3);
  }

  // The screen as it stands, at every size.
  void check(const std::string& screen) {
    for (const Size& size : kSizes) {
      SDL_SetWindowSize(frontend->window(), size.width, size.height);
      // The new size has to reach the canvas before anything is measured.
      frames(2);
      const auto found = overlaps(engine, font, frontend->pixelSize());
      for (const std::string& pair : found)
        ADD_FAILURE() << screen << " at " << size.width << "x" << size.height << ": " << pair;
    }
    // Later steps of a test can then count on the usual window again.
    SDL_SetWindowSize(frontend->window(), 1280, 720);
    frames(1);
  }

  engine::Engine engine;
  desktop::Font font;
  std::unique_ptr<desktop::Frontend> frontend;
};

TEST_F(RealScenes, MenuScreensHaveNoOverlaps) {
  engine.scenes().load("Consent");
  frames(3);
  check("consent");
  engine.scenes().load("Menu");
  frames(5);
  // The panel may or may not be showing. If it is, it has to be claimed away before the menu
  // behind it is checked.
  if (engine.find("Canvas/DailyRewardPanel")) {
    check("daily reward");
    press("Canvas/DailyRewardPanel/Box/Claim");
  }
  check("main menu");
  press("Canvas/MenuPanel/Settings");
  check("settings");
  press("Canvas/SettingPanel/Box/Back");
  press("Canvas/MenuPanel/Store");
  check("store");
  // The dearest ship is out of reach on a first start.
  for (int i = 0; i < 6; ++i) press("Canvas/StorePanel/Next");
  // Pressing Buy without enough coins brings up the refusal, which is the state to be measured.
  press("Canvas/StorePanel/Buy");
  check("store, too dear");
  press("Canvas/StorePanel/Back");
  press("Canvas/MenuPanel/Play");
  check("level selection");
  press("Canvas/LevelSelectionPanel/Back");
  press("Canvas/MenuPanel/Exit");
  check("quit dialog");
}

TEST_F(RealScenes, TheSettingsScreenChangesWhatTheWindowApplies) {
  engine.scenes().load("Menu");
  frames(5);
  if (engine.find("Canvas/DailyRewardPanel")) press("Canvas/DailyRewardPanel/Box/Claim");
  press("Canvas/MenuPanel/Settings");
  const std::string box = "Canvas/SettingPanel/ControlsBox/";
  // Looks the label up afresh on each call and returns a copy, so it gives the text as it stands
  // after the last press.
  const auto caption = [&](const std::string& button) {
    return engine.find(box + button + "/Label")->getComponent<engine::Text>()->text;
  };
  EXPECT_EQ(caption("Quality"), "AUTO");
  press(box + "Quality");
  EXPECT_EQ(caption("Quality"), "LOW");
  press(box + "InvertSteering");
  press(box + "SensitivityUp");
  EXPECT_EQ(engine.find(box + "Sensitivity")->getComponent<engine::Text>()->text, "125%");
  // The steer-left key: click, then the key.
  press(box + "Key0");
  EXPECT_EQ(caption("Key0"), "press a key");
  desktop_test::pushKey(true, SDLK_j);
  desktop_test::pushKey(false, SDLK_j);
  frames(3);
  EXPECT_EQ(caption("Key0"), "J");
  // Taking steer right's key swaps the two.
  press(box + "Key0");
  // D belongs to steer right, so Key0 takes it and Key1 gets the J that Key0 gives up. No two
  // actions end up on one key.
  desktop_test::pushKey(true, SDLK_d);
  desktop_test::pushKey(false, SDLK_d);
  frames(3);
  EXPECT_EQ(caption("Key0"), "D");
  EXPECT_EQ(caption("Key1"), "J");

  // The screen writes to the store, and the window reads its settings from there, so the two sides
  // are checked in turn.
  auto& store = engine.store();
  EXPECT_EQ(store.getInt("GraphicsQuality"), 1);
  EXPECT_EQ(store.getInt("InvertSteering"), 1);
  EXPECT_EQ(store.getInt("CameraSensitivity"), 125);
  EXPECT_EQ(store.getString("KeySteerLeft"), "D");
  EXPECT_EQ(store.getString("KeySteerRight"), "J");
  // The window picks them up within a second.
  frames(61);
  // 61 frames of 1/60 second are just over the second allowed for the window to notice.
  EXPECT_EQ(frontend->settings().quality, platform::GraphicsQuality::Low);
  EXPECT_TRUE(frontend->settings().invertSteering);
  EXPECT_EQ(frontend->settings().key(platform::KeyAction::SteerRight), engine::Key::J);
}

TEST_F(RealScenes, LevelScreensHaveNoOverlaps) {
  engine.scenes().load("GamePlay");
  frames(5);
  check("orders");
  press("Canvas/LevelDescriptionPanel/Box/OK");
  frames(60);
  check("in the level");
  desktop_test::pushKey(true, SDLK_ESCAPE);
  desktop_test::pushKey(false, SDLK_ESCAPE);
  frames(3);
  // Without this, a pause that failed to open would let the next check measure the plain level
  // again and pass.
  ASSERT_NE(engine.find("Canvas/PausePanel"), nullptr);
  check("paused");
}

TEST_F(RealScenes, TheOrbitCameraStaysOutsideTheHullAndAboveTheSea) {
  engine.scenes().load("GamePlay");
  frames(5);
  press("Canvas/LevelDescriptionPanel/Box/OK");
  frames(30);
  SceneObject* ship = engine.findWithTag("Player");
  ASSERT_NE(ship, nullptr);
  const CameraController* orbit = nullptr;
  // Searched for by component because no path is needed; should there be several, the last one
  // found is used.
  for (SceneObject* o : engine.allObjects())
    if (const auto* c = o->getComponent<CameraController>()) orbit = c;
  ASSERT_NE(orbit, nullptr);
  // C changes the view until it is the orbit.
  for (int i = 0; i < 3 && orbit->mode != CameraController::Mode::MouseOrbit; ++i) {
    desktop_test::pushKey(true, SDLK_c);
    desktop_test::pushKey(false, SDLK_c);
    frames(2);
  }
  // Wheel all the way in, and drag down and around for a while.
  auto& in = engine::input(engine);
  for (int i = 0; i < 240; ++i) {
    // Goes straight to the engine's input, while the drag below is sent as SDL events through the
    // front end.
    in.scroll(3);
    SDL_Event drag{};
    drag.type = SDL_MOUSEBUTTONDOWN;
    drag.button.button = SDL_BUTTON_RIGHT;
    drag.button.windowID = SDL_GetWindowID(frontend->window());
    SDL_PushEvent(&drag);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = drag.button.windowID;
    // Over 240 frames this adds up to 3600 sideways and -4800 vertically, enough to push the
    // camera against its limits.
    motion.motion.xrel = 15;
    motion.motion.yrel = -20;
    SDL_PushEvent(&motion);
    frames(1);
  }
  ASSERT_EQ(orbit->mode, CameraController::Mode::MouseOrbit);
  // Exact equality holds only if zooming is clamped to the minimum and not merely brought near it.
  EXPECT_EQ(orbit->orbitSettings.distance, orbit->orbitSettings.minDistance) << "zoomed all in";
  const engine::Vector3 eye = orbit->transform().position();
  const engine::Vector3 centre = ship->transform().position();
  // The longest hull reaches 15 from its centre.
  EXPECT_GT((eye - centre).magnitude(), 18) << "inside the hull";
  EXPECT_GT(eye.y, 1.0f) << "under the sea";
}

}  // namespace
