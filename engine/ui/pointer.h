#pragma once
// Pointer events delivered by UiEvents to components that implement
// PointerHandler (next to engine::Component, as a second base).

#include "engine/math/vector.h"

namespace engine {

struct PointerEvent {
  Vector2 position;  // screen pixels, origin bottom left
  int pointerId = 0;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerEvent& event) {}
  // Goes to the handlers that received the down, wherever the pointer is now.
  virtual void onPointerUp(const PointerEvent& event) {}
  // While held, to the handlers that received the down, when the pointer moved.
  virtual void onPointerDrag(const PointerEvent& event) {}

 protected:
  PointerHandler() = default;
  PointerHandler(const PointerHandler&) = default;
  PointerHandler& operator=(const PointerHandler&) = default;
};

}  // namespace engine
