/*
 * Checks the arithmetic that turns anchors, pivot, position and size into rectangles, with the
 * origin at the bottom left. It goes from one rectangle in a given parent, over the canvas scale
 * for a screen size, to whole parent chains in pixels. The last test also compares the draw list
 * with the rectangles computed one by one, so that drawing and layout cannot drift apart.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui_fixture.h"

using engine::Rect;
using engine::UiRect;
using engine::Vector2;

namespace {
void expectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f);
  EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f);
  EXPECT_NEAR(actual.size.x, expected.size.x, 1e-3f);
  EXPECT_NEAR(actual.size.y, expected.size.y, 1e-3f);
}
}  // namespace

using Layout = ui_test::UiScene;

TEST_F(Layout, AnchorsPivotAndPositionPlaceTheRectangle) {
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;
  };
  // Size is added to the span between the anchors, and the pivot is the point of the rectangle
  // that the position places. Centred: the anchor is at (500, 250), less half of 100 by 50 gives
  // (450, 225). Stretched with margin: the span 1000 by 500 less 20 gives 980 by 480, starting at
  // 500 - 490 = 10.
  const Case cases[] = {
      {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {{450, 225}, {100, 50}}},
      {"bottom left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {{10, 20}, {100, 50}}},
      {"top right inset", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {{890, 440}, {100, 50}}},
      {"stretched with margin",
       {0, 0},
       {1, 1},
       {.5f, .5f},
       {0, 0},
       {-20, -20},
       {{10, 10}, {980, 480}}},
      {"stretched across, bottom pivot",
       {0, .5f},
       {1, .5f},
       {.5f, 0},
       {0, 5},
       {0, 40},
       {{0, 255}, {1000, 40}}},
  };
  const Rect parent{{0, 0}, {1000, 500}};
  for (const Case& c : cases) {
    // Names the case in a failure, which would otherwise point only into expectRect.
    SCOPED_TRACE(c.what);
    UiRect* r = engine.createObject(c.what)->addComponent<UiRect>();
    r->anchorMin = c.anchorMin;
    r->anchorMax = c.anchorMax;
    r->pivot = c.pivot;
    r->anchoredPosition = c.position;
    r->size = c.size;
    expectRect(r->layoutIn(parent), c.expected);
  }
}

TEST_F(Layout, CanvasScaleBlendsWidthAndHeight) {
  struct Case {
    Vector2 screen;
    float match, scale;
  };
  // A match of 0 takes the width ratio 2560 / 1280 = 2, and 1 takes the height ratio 720 / 720 =
  // 1. Halfway is the geometric mean, sqrt(2 * 1), not 1.5.
  const Case cases[] = {{{1280, 720}, .5f, 1},
                        {{2560, 1440}, .5f, 2},
                        {{2560, 720}, 0, 2},
                        {{2560, 720}, 1, 1},
                        {{2560, 720}, .5f, std::sqrt(2.0f)}};
  auto* canvas = engine.createObject("canvas")->addComponent<engine::Canvas>();
  for (const Case& c : cases) {
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(c.screen), c.scale, 1e-4f) << c.screen << " match " << c.match;
  }
}

TEST_F(Layout, ScreenRectWalksParentsAndScalesToPixels) {
  engine::SceneObject* root = canvas();
  engine::SceneObject* p = panel("panel", root, {10, 10}, {200, 100});
  engine::SceneObject* c = engine.createObject("child", &p->transform());
  auto* child = c->addComponent<UiRect>();
  // Pins the child's top right corner to the panel's, at (210, 110). Its lower corner is then
  // (160, 60), which the scale of 2 turns into (320, 120).
  child->anchorMin = child->anchorMax = child->pivot = {1, 1};
  child->size = {50, 50};
  // An object without a rectangle passes its parent's area through.
  engine::SceneObject* holder = engine.createObject("holder", &p->transform());
  engine::SceneObject* inner = panel("inner", holder, {0, 0}, {20, 20});

  const Vector2 screen{2560, 1440};  // twice the reference resolution
  expectRect(p->getComponent<UiRect>()->screenRect(screen), {{20, 20}, {400, 200}});
  expectRect(child->screenRect(screen), {{320, 120}, {100, 100}});
  expectRect(inner->getComponent<UiRect>()->screenRect(screen), {{20, 20}, {40, 40}});

  // The draw list lays out the same rectangles.
  events().setScreenSize(screen);
  // The list is laid out for the screen size set just before, so both sides must use the same one.
  // Items without a UiRect have nothing to compare.
  for (const auto& item : events().drawList())
    if (auto* r = item.object->getComponent<UiRect>()) expectRect(item.rect, r->screenRect(screen));
}
