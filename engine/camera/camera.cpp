#include "engine/camera/camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {

// Which cameras are enabled, and which one draws right now.
class CameraRegistry : public EngineSystem {
 public:
  explicit CameraRegistry(Engine& e) : owner(&e) {}
  ~CameraRegistry() override {
    if (last == this) last = nullptr;
  }
  std::vector<Ref<Camera>> cameras;
  Ref<Camera> drawing;
  Engine* owner;
  bool pictureShown = true;
  // The last answer of Camera::main(), kept until a camera is enabled or
  // disabled or changes where it draws. No notice comes when a tag changes
  // or a destruction is queued, so each ask checks those: whether each
  // listed camera is tagged as it was, and whether the answer is still whole.
  uint64_t mainEpoch = 0;  // `epoch` when worked out; 0: never
  Camera* main = nullptr;
  std::vector<Camera*> listed;  // `cameras` as the answer was worked out
  std::vector<char> tagged;     // per entry of `listed`: tagged "MainCamera"
  // Grows with every such change to any camera of any engine.
  static inline uint64_t epoch = 1;
  // The one asked for last: the main camera is asked for by every bar every
  // frame, and an engine owns its registry until the engine itself goes.
  static inline CameraRegistry* last = nullptr;
};

CameraRegistry* registry(Engine& e, bool make) {
  if (CameraRegistry::last && CameraRegistry::last->owner == &e) return CameraRegistry::last;
  if (auto* r = e.system<CameraRegistry>()) return CameraRegistry::last = r;
  if (!make) return nullptr;
  auto made = std::make_unique<CameraRegistry>(e);
  CameraRegistry* r = made.get();
  e.addSystem(std::move(made));
  return CameraRegistry::last = r;
}

// Equality alone, which the compiler does without a call: asked for each
// camera at every ask for the main one.
bool taggedMain(const Camera& c) {
  constexpr std::string_view kMain = "MainCamera";
  const std::string& tag = c.object().tag();
  return tag.size() == kMain.size() && std::memcmp(tag.data(), kMain.data(), kMain.size()) == 0;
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
  ++CameraRegistry::epoch;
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

CameraView Camera::view() const {
  CameraView v;
  v.position = transform().position();
  v.inverseRotation = transform().rotation().inverse();
  v.tanHalf = tanHalfFov();
  v.aspect = aspect();
  v.pixelWidth = static_cast<float>(pixelWidth_);
  v.pixelHeight = static_cast<float>(pixelHeight_);
  return v;
}

Vector3 Camera::worldToViewportPoint(Vector3 world) const {
  return view().worldToViewportPoint(world);
}

Vector3 Camera::worldToScreenPoint(Vector3 world) const { return view().worldToScreenPoint(world); }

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
  if (auto* r = registry(engine(), true)) {
    r->cameras.emplace_back(this);
    ++CameraRegistry::epoch;
  }
}

void Camera::onDisable() {
  if (auto* r = registry(engine(), false)) {
    std::erase_if(r->cameras, [&](const Ref<Camera>& c) { return !c || c.get() == this; });
    ++CameraRegistry::epoch;
  }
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
  // frame, so remembered.
  CameraRegistry* r = registry(false);
  if (!r) return nullptr;
  if (r->mainEpoch == CameraRegistry::epoch) {
    bool same = !r->main || (r->main->isActiveAndEnabled() && !r->main->isDestroyed());
    for (size_t i = 0; same && i < r->listed.size(); ++i)
      same = taggedMain(*r->listed[i]) == r->tagged[i];
    if (same) return r->main;
  }
  Camera* tagged = nullptr;
  Camera* oldest = nullptr;
  r->listed.clear();
  r->tagged.clear();
  for (const Ref<Camera>& ref : r->cameras) {
    Camera* c = ref.get();
    if (!c) continue;
    const bool isMain = taggedMain(*c);
    r->listed.push_back(c);
    r->tagged.push_back(isMain);
    if (!c->isActiveAndEnabled() || c->isDestroyed()) continue;
    if (!c->target_ && (!oldest || c->serial() < oldest->serial())) oldest = c;
    if (isMain && (!tagged || c->serial() < tagged->serial())) tagged = c;
  }
  r->main = tagged ? tagged : oldest;
  r->mainEpoch = CameraRegistry::epoch;
  return r->main;
}

bool Camera::pictureShown(Engine& engine) {
  // Asked by every firing turret every frame: the last registry asked for is
  // nearly always this engine's, and an engine's answer that it has none is
  // remembered until a system is added.
  const CameraRegistry* r = CameraRegistry::last;
  if (!r || r->owner != &engine) r = registry(engine, false);
  return !r || r->pictureShown;
}

void Camera::setPictureShown(Engine& engine, bool shown) {
  registry(engine, true)->pictureShown = shown;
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
