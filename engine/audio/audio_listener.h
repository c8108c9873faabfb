#pragma once
// The ears of the scene: the first active and enabled listener's pose is
// what placed (3D) sounds are heard from.

#include "engine/audio/audio_device.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class AudioListener : public Component {
 public:
  ListenerPose pose() const {
    const Transform& t = transform();
    return {t.position(), t.forward(), t.up()};
  }

 protected:
  // The audio system keeps the enabled listeners instead of searching for
  // them every frame.
  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
