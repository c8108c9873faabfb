#pragma once
// A picture on a UI rectangle, optionally drawn only in part (a fill bar).

#include <string>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/scalar.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Component {
 public:
  // Sprites are known by name; the front end resolves them. Empty: a plain
  // rectangle of `color`.
  std::string sprite;
  Color color = Color::white();
  FillMethod fillMethod = FillMethod::None;
  bool preserveAspect = false;
  // Takes part in pointer hit-testing.
  bool raycastTarget = true;

  float fillAmount() const { return fillAmount_; }
  // Clamped to [0, 1]; game code relies on writing values outside.
  void setFillAmount(float amount) { fillAmount_ = math::clamp01(amount); }

 private:
  float fillAmount_ = 1;
};

}  // namespace engine
