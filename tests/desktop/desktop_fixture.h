#pragma once
// A private display for the window tests, and a small scene to look at: a
// camera over the sea, a player ship and two enemies as box colliders, and a
// canvas with a panel, a label and a button.

#include <gtest/gtest.h>

#include <memory>

#include "engine/app/standard_systems.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "platform/desktop/frontend.h"
#include "platform/desktop/virtual_display.h"

namespace desktop_test {

// One display for the whole test program, made on first use.
desktop::VirtualDisplay& display();

#define REQUIRE_DISPLAY()                                      \
  do {                                                         \
    if (!::desktop_test::display().usable())                   \
      GTEST_SKIP() << "no display for the window tests: "      \
                   << ::desktop_test::display().description(); \
  } while (0)

// Panel, button and label as they are laid out on a 1280 × 720 window.
inline constexpr float kPanelLeft = 20, kPanelTop = 20, kPanelWidth = 300, kPanelHeight = 160;
inline constexpr float kButtonRight = 40, kButtonBottom = 40, kButtonWidth = 200,
                       kButtonHeight = 80;
inline constexpr engine::Color kPanelColor{0.85f, 0.15f, 0.75f, 1};
inline constexpr engine::Color kButtonColor{0.2f, 0.8f, 0.3f, 1};

struct TestScene {
  engine::Engine engine;
  engine::Camera* camera = nullptr;
  engine::SceneObject* player = nullptr;
  engine::SceneObject* enemies[2] = {nullptr, nullptr};
  engine::Image* panel = nullptr;
  engine::Text* label = nullptr;
  engine::Button* button = nullptr;
  int clicks = 0;

  TestScene();
};

// Mean colour of a window region given from the top left, in 0..255.
struct Rgb {
  double r = 0, g = 0, b = 0;
};
Rgb meanColor(const desktop::Picture& p, int x0, int y0, int x1, int y1);
// Pixels of a region that differ between two pictures by more than `tolerance`
// in some channel.
int changedPixels(const desktop::Picture& a, const desktop::Picture& b, int x0, int y0, int x1,
                  int y1, int tolerance = 24);

// Synthetic SDL events, as the window system would deliver them; positions
// in pixels from the window's top left.
void pushMouseButton(desktop::Frontend& frontend, bool down, float x, float y);
void pushKey(bool down, int keycode);
void pushWindowEvent(desktop::Frontend& frontend, int windowEvent);

// Opens a front end on the scene; fails the test when it cannot.
std::unique_ptr<desktop::Frontend> openFrontend(TestScene& scene, desktop::Options options = {});
// Runs one frame of 1/60 s, reading the picture back.
const desktop::Picture& frameAndCapture(desktop::Frontend& frontend);

}  // namespace desktop_test
