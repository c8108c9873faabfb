#pragma once
// Placement of UI elements: rectangles anchored in their parent's rectangle,
// and the canvas at the root of each UI hierarchy.
//
// Positions are in canvas units with the origin at the bottom left; a canvas
// maps its units to screen pixels by one scale factor (see Canvas).

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {

struct Rect {
  Vector2 min;
  Vector2 size;

  Vector2 max() const { return min + size; }
  Vector2 center() const { return min + size * 0.5f; }
  // Edges included.
  bool contains(Vector2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  bool operator==(const Rect&) const = default;
};

class UiRect : public Component {
 public:
  // Pivot offset from the anchor reference point (the anchors' span at `pivot`).
  Vector2 anchoredPosition{};
  // Added to the anchors' span; the plain size when both anchors are equal.
  Vector2 size{100, 100};
  // Fractions of the own rectangle: the point placed at `anchoredPosition`.
  Vector2 pivot{0.5f, 0.5f};
  // Fractions of the parent's rectangle.
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};

  // This rectangle laid out in `parent` (both in the same units).
  Rect layoutIn(const Rect& parent) const;
  // This rectangle in screen pixels, laid out through the UI rectangles of its
  // ancestors up to the nearest canvas. Without a canvas above, the screen
  // at scale 1 stands in for it.
  Rect screenRect(Vector2 screenSize) const;
};

// The root of a UI hierarchy; the front end draws canvases by `sortOrder`
// (higher on top). A canvas covers the whole screen, whatever UiRect its
// object carries.
class Canvas : public Component {
 public:
  // Layout size the UI was designed for; zero components disable scaling.
  Vector2 referenceResolution{1280, 720};
  // 0 scales with the width, 1 with the height, between: a geometric blend.
  float matchWidthOrHeight = 0.5f;
  int sortOrder = 0;

  // Screen pixels per canvas unit.
  float scaleFactor(Vector2 screenSize) const;
  // The canvas's own rectangle in canvas units.
  Rect rect(Vector2 screenSize) const;

 protected:
  void onCreate() override;

 private:
  // The last scale worked out and what from: every bar and every painted
  // rectangle asks for it, mostly with the same inputs.
  struct ScaleMemo {
    bool valid = false;
    Vector2 screen, reference;
    float match = 0;
    float scale = 1;
  };
  mutable ScaleMemo scaleMemo_;
};

}  // namespace engine
