/*
 * Provides what the window tests share: a virtual display, a small scene with known positions and
 * colours, pixel measurements and synthetic input. A test builds a TestScene, opens a front end on
 * it, pushes SDL events and then calls frameAndCapture to have them handled and the result drawn.
 * Pushed events merely wait in SDL's queue until the front end pumps it. The pixel helpers then
 * compare regions of the captured pictures, with coordinates counted from the top left.
 */
#include "desktop_fixture.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/math/quaternion.h"

namespace desktop_test {

desktop::VirtualDisplay& display() {
  // The server stops with this static, at program exit.
  static std::unique_ptr<desktop::VirtualDisplay> made = [] {
    // Tests never reach the sound card.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // The size the panel and button constants are laid out for; another one would shift the
    // regions the tests measure.
    auto made = std::make_unique<desktop::VirtualDisplay>(1280, 720);
    std::fprintf(stderr, "window tests on: %s\n", made->description().c_str());
    return made;
  }();
  return *made;
}

// Installs the engine's systems before creating any object, then builds the world and the canvas.
// The pointers kept in the members refer to objects of this engine.
TestScene::TestScene() {
  engine::installStandardSystems(engine);

  engine::SceneObject* cam = engine.createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 6, -22});
  cam->transform().setRotation(engine::Quaternion::euler(8, 0, 0));
  camera = cam->addComponent<engine::Camera>();

  player = engine.createObject("Player Ship");
  player->setTag("Player");
  player->transform().setPosition({0, 1, 0});
  // Ship and enemies are placed at half their box height: 1 for a height of 2, and 1.5 for a
  // height of 3.
  player->addComponent<engine::BoxCollider>()->setSize({3, 2, 10});

  const engine::Vector3 at[2] = {{-10, 1.5f, 25}, {10, 1.5f, 25}};
  for (int i = 0; i < 2; ++i) {
    enemies[i] = engine.createObject("Enemy");
    enemies[i]->setTag("Enemy");
    enemies[i]->transform().setPosition(at[i]);
    enemies[i]->addComponent<engine::BoxCollider>()->setSize({3, 3, 3});
  }

  engine::SceneObject* canvasObject = engine.createObject("Canvas");
  canvasObject->addComponent<engine::Canvas>();

  engine::SceneObject* panelObject = engine.createObject("Panel", &canvasObject->transform());
  auto* panelRect = panelObject->addComponent<engine::UiRect>();
  // Anchor and pivot are both the top left corner and y points up, hence the negative top offset.
  // On a 1280 x 720 window the panel covers x 20 to 320 and y 20 to 180 from the top.
  panelRect->anchorMin = panelRect->anchorMax = {0, 1};
  panelRect->pivot = {0, 1};
  panelRect->anchoredPosition = {kPanelLeft, -kPanelTop};
  panelRect->size = {kPanelWidth, kPanelHeight};
  panel = panelObject->addComponent<engine::Image>();
  panel->sprite = "panel_background";
  panel->color = kPanelColor;

  engine::SceneObject* labelObject = engine.createObject("Label", &panelObject->transform());
  auto* labelRect = labelObject->addComponent<engine::UiRect>();
  // Stretched between the panel's corners, so size is added to the panel's own: 300 x 160 less 20
  // each way leaves 280 x 140.
  labelRect->anchorMin = {0, 0};
  labelRect->anchorMax = {1, 1};
  labelRect->size = {-20, -20};
  label = labelObject->addComponent<engine::Text>();
  label->text = "Hello";
  label->fontSize = 40;
  label->color = engine::Color::white();
  label->alignment = engine::TextAlignment::MiddleCentre;

  engine::SceneObject* buttonObject = engine.createObject("Button", &canvasObject->transform());
  auto* buttonRect = buttonObject->addComponent<engine::UiRect>();
  // Hung from the bottom right corner, so the right margin is negative. The button covers x 1040
  // to 1240 and y 600 to 680 from the top, on a 1280 x 720 window.
  buttonRect->anchorMin = buttonRect->anchorMax = {1, 0};
  buttonRect->pivot = {1, 0};
  buttonRect->anchoredPosition = {-kButtonRight, kButtonBottom};
  buttonRect->size = {kButtonWidth, kButtonHeight};
  auto* buttonImage = buttonObject->addComponent<engine::Image>();
  buttonImage->color = kButtonColor;
  button = buttonObject->addComponent<engine::Button>();
  button->pressedColor = {0.4f, 0.4f, 0.4f, 1};
  // The listener captures this, so a TestScene must stay where it was built and not be copied or
  // moved.
  button->onClick().add([this] { ++clicks; });
}

// Averages over a half-open region, x1 and y1 excluded, after clipping it to the picture. A region
// that is empty or wholly outside gives zero in all channels, since the division is skipped.
Rgb meanColor(const desktop::Picture& p, int x0, int y0, int x1, int y1) {
  Rgb sum;
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) {
      const uint8_t* px = p.at(x, y);
      sum.r += px[0];
      sum.g += px[1];
      sum.b += px[2];
      ++n;
    }
  if (n > 0) sum = {sum.r / n, sum.g / n, sum.b / n};
  return sum;
}

// The region is not clipped here, so it must lie inside both pictures.
int changedPixels(const desktop::Picture& a, const desktop::Picture& b, int x0, int y0, int x1,
                  int y1, int tolerance) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = a.at(x, y);
      const uint8_t* q = b.at(x, y);
      for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - q[c]) > tolerance) {
          // A pixel counts once however many channels differ. With a tolerance of 24, a difference
          // of 24 passes and 25 counts.
          ++n;
          break;
        }
    }
  return n;
}

void pushMouseButton(desktop::Frontend& frontend, bool down, float x, float y) {
  const engine::Vector2 w = frontend.windowSize(), p = frontend.pixelSize();
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(frontend.window());
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  // SDL reports the mouse in window units while callers give pixels. If 1280 units span 2560
  // pixels, x = 840 becomes 420; fractions are cut off.
  e.button.x = static_cast<int>(x * w.x / p.x);
  e.button.y = static_cast<int>(y * w.y / p.y);
  SDL_PushEvent(&e);
}

void pushKey(bool down, int keycode) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = keycode;
  // The scancode is looked up from the keycode in the current keyboard layout, so the event
  // carries both.
  e.key.keysym.scancode = SDL_GetScancodeFromKey(keycode);
  SDL_PushEvent(&e);
}

void pushWindowEvent(desktop::Frontend& frontend, int windowEvent) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(frontend.window());
  // Expects one of SDL's SDL_WINDOWEVENT_ codes, which fit the field's eight bits.
  e.window.event = static_cast<Uint8>(windowEvent);
  SDL_PushEvent(&e);
}

std::unique_ptr<desktop::Frontend> openFrontend(TestScene& scene, desktop::Options options) {
  auto frontend = std::make_unique<desktop::Frontend>(scene.engine, options);
  // A failure is recorded but does not stop the test, and the caller still receives a front end
  // object.
  EXPECT_TRUE(frontend->open());
  return frontend;
}

// Events are pumped first so that input pushed beforehand acts in this frame, and the capture is
// requested before advance so that this frame is the one read back. The result is a reference into
// the front end: copy it to compare it with a later frame.
const desktop::Picture& frameAndCapture(desktop::Frontend& frontend) {
  frontend.pumpEvents();
  frontend.requestCapture();
  frontend.advance(1.0f / 60.0f);
  return frontend.capture();
}

}  // namespace desktop_test
