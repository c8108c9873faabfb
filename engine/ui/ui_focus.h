#pragma once
// Keyboard and gamepad navigation of the UI: one focused button among those a
// tap could reach, moved by the arrow keys (or Tab) toward the nearest button
// in that direction, pressed by Enter or Space. The focus shows only once a
// key has moved it, and a pointer press hides it again; the front end draws
// it around `focusedRect()`.

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class UiFocus : public EngineSystem {
 public:
  explicit UiFocus(Engine& engine) : engine_(engine) {}
  // After the pointer's delivery (UiEvents, -50), before the components.
  int order() const override { return -45; }
  void beforeFrame() override;

  // Scenes that use the arrows for something else while playing turn
  // navigation off for that time; it is on by default.
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  Button* focused() const { return focused_.get(); }
  // The focused button's screen rectangle while the focus is shown and the
  // button can still be reached; nothing otherwise.
  std::optional<Rect> focusedRect() const;

 private:
  enum class Move { None, Left, Right, Up, Down, Next, Previous };
  void move(Move direction);
  // Buttons a tap at their centre would press, back to front, with rects.
  std::vector<std::pair<Button*, Rect>> reachable() const;

  Engine& engine_;
  bool enabled_ = true;
  bool shown_ = false;
  Ref<Button> focused_;
};

// The engine's UI focus, made on first use (before the first frame).
namespace detail {
UiFocus& addUiFocus(Engine& engine);
}  // namespace detail
inline UiFocus& uiFocus(Engine& engine = Engine::current()) {
  if (UiFocus* existing = engine.system<UiFocus>()) return *existing;
  return detail::addUiFocus(engine);
}

}  // namespace engine
