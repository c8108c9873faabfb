#pragma once
// Small helpers the scene builders use to lay out panels, labels, pictures and
// buttons, and to bind buttons to operations without holding dangling
// pointers.

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace scenes {

// The game's palette, so every screen looks of one piece.
namespace palette {
inline constexpr engine::Color kBackdrop{0.02f, 0.07f, 0.14f, 0.82f};
// Opaque, so a dialog's box hides what lies beneath it.
inline constexpr engine::Color kPanel{0.05f, 0.16f, 0.28f, 1};
inline constexpr engine::Color kButton{0.95f, 0.62f, 0.12f, 1};
inline constexpr engine::Color kButtonQuiet{0.22f, 0.42f, 0.62f, 1};
inline constexpr engine::Color kText{1, 1, 1, 1};
inline constexpr engine::Color kTextDark{0.06f, 0.08f, 0.12f, 1};
inline constexpr engine::Color kAccent{0.99f, 0.84f, 0.3f, 1};
inline constexpr engine::Color kGood{0.3f, 0.85f, 0.4f, 1};
inline constexpr engine::Color kBad{0.9f, 0.3f, 0.25f, 1};
}  // namespace palette

// Where an element sits in its parent: anchors, pivot, offset and size, in
// canvas units (1280 x 720 reference).
struct Place {
  engine::Vector2 anchor{0.5f, 0.5f};
  engine::Vector2 position{};
  engine::Vector2 size{200, 60};
  engine::Vector2 pivot{0.5f, 0.5f};

  static Place centre(engine::Vector2 position, engine::Vector2 size) {
    return {{0.5f, 0.5f}, position, size, {0.5f, 0.5f}};
  }
  static Place at(engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size) {
    return {anchor, position, size, anchor};
  }
};

class UiKit {
 public:
  explicit UiKit(engine::Engine& engine) : engine_(engine) {}

  engine::SceneObject* canvas(const std::string& name, int sortOrder = 0);
  // Stretches over its whole parent.
  engine::SceneObject* fullPanel(engine::SceneObject* parent, const std::string& name,
                                 engine::Color color = palette::kBackdrop);
  engine::SceneObject* panel(engine::SceneObject* parent, const std::string& name,
                             const Place& place, engine::Color color = palette::kPanel);
  engine::Text* label(engine::SceneObject* parent, const std::string& name, const std::string& text,
                      const Place& place, int fontSize = 28, engine::Color color = palette::kText,
                      engine::TextAlignment alignment = engine::TextAlignment::MiddleCentre);
  engine::Image* image(engine::SceneObject* parent, const std::string& name,
                       const std::string& sprite, const Place& place,
                       engine::Color color = engine::Color::white());
  engine::Button* button(engine::SceneObject* parent, const std::string& name,
                         const std::string& caption, const Place& place,
                         engine::Color color = palette::kButton, int fontSize = 26);

 private:
  engine::SceneObject* element(engine::SceneObject* parent, const std::string& name,
                               const Place& place);
  engine::Engine& engine_;
};

// A call of `method` on `target` that does nothing once the target is gone.
template <class T, class... Params, class... Args>
std::function<void()> call(T* target, void (T::*method)(Params...), Args... args) {
  engine::Ref<T> ref = target;
  return [ref, method, args...] {
    if (T* t = ref.get()) (t->*method)(args...);
  };
}

// Adds the calls to the button's listeners, in order.
template <class... Calls>
void onClick(engine::Button* button, Calls&&... calls) {
  (button->onClick().add(std::forward<Calls>(calls)), ...);
}

}  // namespace scenes
