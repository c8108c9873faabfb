#include "combat/world_bar.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace {

// The bars that left the late moment while no picture was shown: one look
// per frame, instead of one per bar, tells when to call them back.
class ResumedWithThePicture : public engine::EngineSystem {
 public:
  explicit ResumedWithThePicture(engine::Engine& engine) : engine_(engine) {}
  void beforeFrame() override {
    if (bars.empty() || !engine::Camera::pictureShown(engine_)) return;
    for (const auto& ref : bars)
      if (WorldBar* bar = ref.get()) bar->wake();
    bars.clear();
  }
  void add(WorldBar& bar) {
    bars.emplace_back(&bar);
    // Bars destroyed while asleep (sunk vessels) are dropped now and then.
    if (bars.size() >= pruneAt_) {
      std::erase_if(bars, [](const engine::Ref<WorldBar>& ref) { return !ref; });
      pruneAt_ = std::max<size_t>(64, bars.size() * 2);
    }
  }
  std::vector<engine::Ref<WorldBar>> bars;

 private:
  engine::Engine& engine_;
  size_t pruneAt_ = 64;
};

}  // namespace

engine::UiRect* WorldBar::ownRect() {
  engine::UiRect* rect = state_.rect.get();
  // A rect that is still there is still the object's first one: later ones
  // are added after it.
  if (rect && !rect->isDestroyed()) return rect;
  rect = object().getComponent<engine::UiRect>();
  state_.rect = rect;
  return rect;
}

engine::Canvas* WorldBar::enclosingCanvas() {
  engine::Transform* parent = transform().parent();
  if (engine::Canvas* canvas = state_.canvas.get();
      canvas && !canvas->isDestroyed() && parent == state_.canvasHolder)
    return canvas;
  state_.canvas = nullptr;
  state_.canvasHolder = nullptr;
  for (engine::Transform* up = parent; up; up = up->parent())
    if (auto* canvas = up->object().getComponent<engine::Canvas>()) {
      // Only a canvas on the parent itself is kept: no object in between can
      // gain one unseen.
      if (up == parent) {
        state_.canvas = canvas;
        state_.canvasHolder = parent;
      }
      return canvas;
    }
  return nullptr;
}

void WorldBar::onLateFrame() {
  // Where the bar sits only matters to the picture (it is nothing to tap).
  if (!engine::Camera::pictureShown(engine())) {
    auto* sleeping = engine().system<ResumedWithThePicture>();
    if (!sleeping) {
      auto made = std::make_unique<ResumedWithThePicture>(engine());
      sleeping = made.get();
      engine().addSystem(std::move(made));
    }
    sleeping->add(*this);
    skipMoment(Moment::kLateFrame);
    return;
  }
  engine::UiRect* rect = ownRect();
  engine::Transform* followed = target.get();
  engine::Camera* camera = engine::Camera::main();
  if (!rect || !followed || !camera) return;
  const engine::CameraView view = camera->view();
  const engine::Vector3 screen = view.worldToScreenPoint(followed->position() + offset);
  if (screen.z <= 0) {
    rect->anchoredPosition = {-10000, -10000};  // behind the camera: off screen
    return;
  }
  float scale = 1;
  if (engine::Canvas* canvas = enclosingCanvas())
    scale = canvas->scaleFactor({view.pixelWidth, view.pixelHeight});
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
