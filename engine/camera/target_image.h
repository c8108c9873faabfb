#pragma once
// A UI element that shows the picture a camera draws into its render target
// (Camera::targetTexture), over the element's rectangle. With `round` set the
// picture is cut to the ellipse inside the rectangle, as a round map panel
// wants. It is drawn under the rest of the UI, so a frame or icons placed
// over it stay visible; nothing opaque should lie under it.

#include <string>

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace engine {

class TargetImage : public Component {
 public:
  // The render target's name; no camera drawing into it shows nothing.
  std::string texture;
  Color color = Color::white();
  bool round = false;
};

}  // namespace engine
