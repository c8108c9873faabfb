#pragma once
// A scrollbar: a handle of relative `size` sliding along the UI rectangle of
// its object; `value` 0 puts it at the start of `direction`, 1 at the end.

#include "engine/core/component.h"
#include "engine/events/event.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"
#include "engine/ui/pointer.h"

namespace engine {

enum class ScrollDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Scrollbar : public Component, public PointerHandler {
 public:
  ScrollDirection direction = ScrollDirection::LeftToRight;
  bool interactable = true;

  float value() const { return value_; }
  // Clamped to [0, 1]; listeners hear of a change only.
  void setValue(float value);
  void setValueWithoutNotify(float value) { value_ = math::clamp01(value); }
  float size() const { return size_; }
  void setSize(float size) { size_ = math::clamp01(size); }
  Event<float>& onValueChanged() { return valueChanged_; }

  // The value that puts the handle's centre under a screen point.
  float valueAt(Vector2 screenPoint, Vector2 screenSize) const;

  void onPointerDown(const PointerEvent& event) override;
  void onPointerDrag(const PointerEvent& event) override;

 private:
  void follow(Vector2 screenPoint);
  float value_ = 0;
  float size_ = 0.2f;
  Event<float> valueChanged_;
};

}  // namespace engine
