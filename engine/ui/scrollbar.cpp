/*
 * Turns a pointer position into a value and announces changes. Press and drag both run follow,
 * which takes the screen size from UiEvents, asks valueAt for the value and hands it to setValue.
 */
#include "engine/ui/scrollbar.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"

namespace engine {

void Scrollbar::setValue(float value) {
  float clamped = math::clamp01(value);
  if (clamped == value_) return;
  value_ = clamped;
  valueChanged_.invoke(value_);
}

float Scrollbar::valueAt(Vector2 screenPoint, Vector2 screenSize) const {
  const UiRect* own = object().getComponent<UiRect>();
  if (!own) return value_;
  Rect r = own->screenRect(screenSize);
  bool vertical =
      direction == ScrollDirection::BottomToTop || direction == ScrollDirection::TopToBottom;
  float length = vertical ? r.size.y : r.size.x;
  float along = vertical ? screenPoint.y - r.min.y : screenPoint.x - r.min.x;
  float handle = length * size_;
  float travel = length - handle;
  // A handle filling the track, or an empty track, leaves no travel to divide by, so the value
  // stays put.
  if (travel <= 0) return value_;
  // With length 100 and size 0.2 the centre travels from 10 to 90: a point at 30 gives 20 / 80 =
  // 0.25, or 0.75 when reversed.
  float t = math::clamp01((along - handle * 0.5f) / travel);
  bool reversed =
      direction == ScrollDirection::RightToLeft || direction == ScrollDirection::TopToBottom;
  return reversed ? 1 - t : t;
}

void Scrollbar::follow(Vector2 screenPoint) {
  if (!interactable) return;
  const UiEvents* events = engine().system<UiEvents>();
  if (!events) return;
  setValue(valueAt(screenPoint, events->screenSize()));
}

void Scrollbar::onPointerDown(const PointerEvent& event) { follow(event.position); }
void Scrollbar::onPointerDrag(const PointerEvent& event) { follow(event.position); }

}  // namespace engine
