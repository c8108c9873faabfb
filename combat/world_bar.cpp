#include "combat/world_bar.h"

#include "engine/camera/camera.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

void WorldBar::onLateFrame() {
  auto* rect = object().getComponent<engine::UiRect>();
  engine::Transform* followed = target.get();
  engine::Camera* camera = engine::Camera::main();
  if (!rect || !followed || !camera) return;
  const engine::Vector3 screen = camera->worldToScreenPoint(followed->position() + offset);
  if (screen.z <= 0) {
    rect->anchoredPosition = {-10000, -10000};  // behind the camera: off screen
    return;
  }
  float scale = 1;
  for (engine::Transform* up = transform().parent(); up; up = up->parent())
    if (auto* canvas = up->object().getComponent<engine::Canvas>()) {
      scale = canvas->scaleFactor(
          {static_cast<float>(camera->pixelWidth()), static_cast<float>(camera->pixelHeight())});
      break;
    }
  if (scale <= 0) scale = 1;
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->anchoredPosition = {screen.x / scale, screen.y / scale};
}

bool EnemyDeathRelay::receiveMessage(std::string_view message, const engine::MessageArg& arg) {
  if (message != "OnDead") return engine::Component::receiveMessage(message, arg);
  if (!reported_) {
    reported_ = true;
    if (onDead) onDead();
  }
  return true;
}
