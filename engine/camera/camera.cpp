#include "engine/camera/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {

// Which cameras are enabled, and which one draws right now.
class CameraRegistry : public EngineSystem {
 public:
  std::vector<Ref<Camera>> cameras;
  Ref<Camera> drawing;
};

CameraRegistry* registry(Engine& e, bool make) {
  if (auto* r = e.system<CameraRegistry>()) return r;
  if (!make) return nullptr;
  auto made = std::make_unique<CameraRegistry>();
  CameraRegistry* r = made.get();
  e.addSystem(std::move(made));
  return r;
}

CameraRegistry* registry(bool make) {
  return Engine::exists() ? registry(Engine::current(), make) : nullptr;
}

}  // namespace

float Camera::aspect() const {
  if (aspect_ > 0) return aspect_;
  return pixelHeight_ > 0 ? static_cast<float>(pixelWidth_) / pixelHeight_ : 1.0f;
}

void Camera::setAspect(float aspect) { aspect_ = aspect > 0 ? aspect : 0; }

void Camera::setTargetTexture(std::optional<RenderTarget> target) {
  target_ = std::move(target);
  if (target_) {
    target_->width = std::max(target_->width, 1);
    target_->height = std::max(target_->height, 1);
    pixelWidth_ = target_->width;
    pixelHeight_ = target_->height;
  }
}

void Camera::setPixelSize(int width, int height) {
  // A target keeps its own size whatever the window is.
  if (target_) return;
  pixelWidth_ = std::max(width, 1);
  pixelHeight_ = std::max(height, 1);
}

float Camera::tanHalfFov() const {
  if (tanFor_ != fieldOfView) {
    tanFor_ = fieldOfView;
    tanHalf_ = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
  }
  return tanHalf_;
}

Vector3 Camera::worldToViewportPoint(Vector3 world) const {
  Vector3 p = transform().inverseTransformDirection(world - transform().position());
  float tanHalf = tanHalfFov();
  float z = p.z;
  // On the camera plane the projection is undefined; keep it finite.
  float safeZ = std::fabs(z) < 1e-6f ? (z < 0 ? -1e-6f : 1e-6f) : z;
  float x = p.x / (safeZ * tanHalf * aspect());
  float y = p.y / (safeZ * tanHalf);
  return {(x + 1) * 0.5f, (y + 1) * 0.5f, z};
}

Vector3 Camera::worldToScreenPoint(Vector3 world) const {
  return viewportToScreenPoint(worldToViewportPoint(world));
}

Vector3 Camera::viewportToWorldPoint(Vector3 viewport) const {
  float tanHalf = tanHalfFov();
  float z = viewport.z;
  Vector3 local{(viewport.x * 2 - 1) * tanHalf * aspect() * z, (viewport.y * 2 - 1) * tanHalf * z,
                z};
  return transform().position() + transform().transformDirection(local);
}

Vector3 Camera::screenToWorldPoint(Vector3 screen) const {
  return viewportToWorldPoint(screenToViewportPoint(screen));
}

Vector3 Camera::screenToViewportPoint(Vector3 screen) const {
  return {screen.x / pixelWidth_, screen.y / pixelHeight_, screen.z};
}

Vector3 Camera::viewportToScreenPoint(Vector3 viewport) const {
  return {viewport.x * pixelWidth_, viewport.y * pixelHeight_, viewport.z};
}

Ray Camera::viewportPointToRay(Vector3 viewport) const {
  Vector3 onNear = viewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  Vector3 origin = transform().position();
  return {onNear, (onNear - origin).normalized()};
}

Ray Camera::screenPointToRay(Vector3 screen) const {
  return viewportPointToRay(screenToViewportPoint(screen));
}

void Camera::onEnable() {
  if (auto* r = registry(engine(), true)) r->cameras.emplace_back(this);
}

void Camera::onDisable() {
  if (auto* r = registry(engine(), false))
    std::erase_if(r->cameras, [&](const Ref<Camera>& c) { return !c || c.get() == this; });
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  if (auto* r = registry(false))
    for (const Ref<Camera>& c : r->cameras)
      if (c && c->isActiveAndEnabled() && !c->isDestroyed()) out.push_back(c.get());
  std::sort(out.begin(), out.end(),
            [](const Camera* a, const Camera* b) { return a->serial() < b->serial(); });
  return out;
}

std::vector<Camera*> Camera::targetCameras() {
  std::vector<Camera*> out = allCameras();
  std::erase_if(out, [](const Camera* c) { return !c->target_; });
  return out;
}

Camera* Camera::main() {
  // The oldest enabled camera tagged "MainCamera", else the oldest enabled
  // one that draws to the screen: asked for by every world-space bar every
  // frame, so without a list.
  Camera* tagged = nullptr;
  Camera* oldest = nullptr;
  if (auto* r = registry(false))
    for (const Ref<Camera>& ref : r->cameras) {
      Camera* c = ref.get();
      if (!c || !c->isActiveAndEnabled() || c->isDestroyed()) continue;
      if (!c->target_ && (!oldest || c->serial() < oldest->serial())) oldest = c;
      if (c->object().compareTag("MainCamera") && (!tagged || c->serial() < tagged->serial()))
        tagged = c;
    }
  return tagged ? tagged : oldest;
}

Camera* Camera::current() {
  if (auto* r = registry(false))
    if (Camera* c = r->drawing.get()) return c;
  return main();
}

void Camera::setCurrent(Camera* camera) {
  if (auto* r = registry(camera != nullptr)) r->drawing = camera;
}

}  // namespace engine
