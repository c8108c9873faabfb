/*
 * Works out where UI rectangles lie. A canvas turns the window size into a scale and an area in
 * its own units, UiRects are laid out inside one another in those units, and screenRect multiplies
 * only the final result up to pixels.
 */
#include "engine/ui/ui_rect.h"

#include <cmath>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/ui_events.h"

namespace engine {

namespace {
Vector2 scaled(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

// In an 800 x 600 parent at the origin, anchors of 0 and 1 with size (-20, -20), a centred pivot
// and no offset give 780 x 580 at (10, 10): a margin of 10 all round.
Rect UiRect::layoutIn(const Rect& parent) const {
  Vector2 lo = parent.min + scaled(parent.size, anchorMin);
  Vector2 hi = parent.min + scaled(parent.size, anchorMax);
  Vector2 own = hi - lo + size;
  Vector2 pivotPoint = lo + scaled(hi - lo, pivot) + anchoredPosition;
  return {pivotPoint - scaled(own, pivot), own};
}

Rect UiRect::screenRect(Vector2 screenSize) const {
  const Canvas* canvas = object().getComponent<Canvas>();
  if (canvas) {
    float s = canvas->scaleFactor(screenSize);
    Rect r = canvas->rect(screenSize);
    return {r.min * s, r.size * s};
  }
  std::vector<const UiRect*> chain{this};
  for (const Transform* t = transform().parent(); t; t = t->parent()) {
    canvas = t->object().getComponent<Canvas>();
    if (canvas) break;
    if (const UiRect* r = t->object().getComponent<UiRect>()) chain.push_back(r);
  }
  float scale = canvas ? canvas->scaleFactor(screenSize) : 1.0f;
  Rect area = canvas ? canvas->rect(screenSize) : Rect{{0, 0}, screenSize};
  // The chain was gathered from the inside out, so it is walked backwards: each rectangle needs
  // its parent's finished area.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) area = (*it)->layoutIn(area);
  return {area.min * scale, area.size * scale};
}

float Canvas::scaleFactor(Vector2 screenSize) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 ||
      screenSize.y <= 0)
    return 1.0f;
  ScaleMemo& m = scaleMemo_;
  // The inputs are public fields that can change without notice, so they are compared on each
  // call.
  if (m.valid && m.screen == screenSize && m.reference == referenceResolution &&
      m.match == matchWidthOrHeight)
    return m.scale;
  // Blending logarithms makes doubling and halving cancel out. A 2560 x 720 window against 1280 x
  // 720 gives w = 1 and h = 0; a match of 0.5 then yields 2^0.5, about 1.41.
  float w = std::log2(screenSize.x / referenceResolution.x);
  float h = std::log2(screenSize.y / referenceResolution.y);
  m = {true, screenSize, referenceResolution, matchWidthOrHeight,
       std::exp2(w + (h - w) * math::clamp01(matchWidthOrHeight))};
  return m.scale;
}

Rect Canvas::rect(Vector2 screenSize) const {
  return {{0, 0}, screenSize / scaleFactor(screenSize)};
}

void Canvas::onCreate() { uiEvents(engine()); }

}  // namespace engine
