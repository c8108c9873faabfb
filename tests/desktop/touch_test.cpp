// Two fingers at once on a touch screen: one steers with the on-screen stick
// while the other holds the throttle.

#include <SDL.h>

#include "desktop_fixture.h"
#include "engine/input/input.h"
#include "platform/virtual_input.h"

namespace {

using namespace desktop_test;

// As SDL delivers a finger: the finger event, and for the first finger down
// (while none touches) the mouse events it makes of it.
void pushFinger(desktop::Frontend& frontend, Uint32 type, SDL_FingerID finger, float x, float y,
                bool asMouse) {
  const engine::Vector2 w = frontend.windowSize();
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x / w.x;
  e.tfinger.y = y / w.y;
  e.tfinger.windowID = SDL_GetWindowID(frontend.window());
  SDL_PushEvent(&e);
  if (!asMouse) return;
  SDL_Event m{};
  if (type == SDL_FINGERMOTION) {
    m.type = SDL_MOUSEMOTION;
    m.motion.which = SDL_TOUCH_MOUSEID;
    m.motion.windowID = e.tfinger.windowID;
    m.motion.x = static_cast<int>(x);
    m.motion.y = static_cast<int>(y);
  } else {
    m.type = type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.windowID = e.tfinger.windowID;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.state = type == SDL_FINGERDOWN ? SDL_PRESSED : SDL_RELEASED;
    m.button.x = static_cast<int>(x);
    m.button.y = static_cast<int>(y);
  }
  SDL_PushEvent(&m);
}

engine::SceneObject* control(TestScene& scene, const char* name, engine::Vector2 anchor,
                             engine::Vector2 size) {
  engine::SceneObject* canvas = scene.engine.find("Canvas");
  engine::SceneObject* o = scene.engine.createObject(name, &canvas->transform());
  auto* r = o->addComponent<engine::UiRect>();
  r->anchorMin = r->anchorMax = r->pivot = anchor;
  r->anchoredPosition = {anchor.x == 0 ? 20.0f : -20.0f, 20};
  r->size = size;
  o->addComponent<engine::Image>()->color = {1, 1, 1, 0.2f};
  return o;
}

TEST(Touch, TwoFingersSteerAndHoldTheThrottleAtOnce) {
  REQUIRE_DISPLAY();
  TestScene scene;
  auto* stick =
      control(scene, "Joystick", {0, 0}, {300, 300})->addComponent<platform::VirtualJoystick>();
  stick->verticalAxis = "";
  stick->radius = 100;
  auto* throttle =
      control(scene, "Throttle", {1, 0}, {100, 300})->addComponent<platform::VirtualThrottle>();
  throttle->minValue = -1;
  throttle->maxValue = 1;
  auto frontend = openFrontend(scene);
  frameAndCapture(*frontend);

  // Finger 1 on the stick (from the top left: x 170, y 720 - 170), finger 2
  // low on the throttle, then finger 1 moves right and finger 2 up.
  pushFinger(*frontend, SDL_FINGERDOWN, 1, 170, 550, true);
  frameAndCapture(*frontend);
  pushFinger(*frontend, SDL_FINGERDOWN, 2, 1210, 640, false);
  frameAndCapture(*frontend);
  pushFinger(*frontend, SDL_FINGERMOTION, 1, 260, 550, true);
  pushFinger(*frontend, SDL_FINGERMOTION, 2, 1210, 420, false);
  frameAndCapture(*frontend);

  EXPECT_TRUE(stick->held());
  EXPECT_GT(stick->value().x, 0.5f);
  EXPECT_GT(engine::input(scene.engine).axis("Horizontal"), 0.5f);
  EXPECT_GT(throttle->value(), 0.2f) << "the second finger holds the throttle";

  // Lifting the second finger leaves the stick held by the first.
  pushFinger(*frontend, SDL_FINGERUP, 2, 1210, 420, false);
  frameAndCapture(*frontend);
  EXPECT_TRUE(stick->held());
  pushFinger(*frontend, SDL_FINGERUP, 1, 260, 550, true);
  frameAndCapture(*frontend);
  EXPECT_FALSE(stick->held());
  EXPECT_FLOAT_EQ(engine::input(scene.engine).axis("Horizontal"), 0);
}

}  // namespace
