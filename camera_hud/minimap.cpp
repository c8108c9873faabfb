#include "camera_hud/minimap.h"

#include "camera_hud/yaw.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/coroutines.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// An icon queued for destruction already counts as gone.
engine::UiRect* liveIcon(const MiniMapComponent& marker) {
  engine::UiRect* icon = marker.pointer.get();
  return icon && !icon->isDestroyed() && !icon->object().isDestroyed() ? icon : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- marker

MiniMapComponent::MiniMapComponent(const MiniMapComponent& other)
    : engine::Component(other), pointerIndex(other.pointerIndex), isPlayer(other.isPlayer) {}

void MiniMapComponent::onDisable() {
  engine::UiRect* icon = liveIcon(*this);
  if (!icon) return;
  engine::SceneObject& iconObject = icon->object();
  // Hidden now; the destruction itself waits for the end of the frame.
  iconObject.setActive(false);
  engine().destroy(&iconObject);
}

// ---------------------------------------------------------------- minimap

MiniMap::MiniMap() = default;

MiniMap::MiniMap(const MiniMap& other)
    : Orvik::SingletonScene<MiniMap>(other),
      MapPanel(other.MapPanel),
      m_Canvas(other.m_Canvas),
      pointers(other.pointers),
      Hieght(other.Hieght),
      boundary(other.boundary) {}

void MiniMap::onFirstFrame() {
  cam = object().getComponent<engine::Camera>();
  if (!cam) engine::log::warning("MiniMap needs a camera on its own object", &object());

  Orvik::CoroutineStatic::AfterWait(
      *this,
      [this] {
        boundary.center = Vector2::zero();
        if (MapPanel) boundary.center = MapPanel->anchoredPosition;
      },
      [] { return true; });

  ChechingComponents();

  Orvik::CoroutineStatic::WaitLoop(
      *this, [this] { ChechingComponents(); }, [] { return false; }, 0.1f, true);
}

void MiniMap::ChechingComponents() {
  std::vector<MiniMapComponent*> found = engine().findObjectsOfType<MiniMapComponent>();
  targets.assign(found.begin(), found.end());
  state_.scanned = true;

  for (MiniMapComponent* marker : found) {
    if (liveIcon(*marker)) continue;
    // A disabled marker has given its icon up; it gets a new one once enabled.
    if (!marker->enabled()) continue;
    const int32_t index = marker->pointerIndex;
    if (index < 0 || index >= static_cast<int32_t>(pointers.size())) continue;
    engine::UiRect* templ = pointers[index].get();
    if (!templ || !MapPanel) continue;
    engine::SceneObject* icon = engine().copyObject(templ->object(), &MapPanel->transform());
    // Templates are often kept hidden in the scene; an icon is meant to show.
    if (!icon->activeSelf()) icon->setActive(true);
    marker->pointer = icon->getComponent<engine::UiRect>();
  }
}

Vector2 MiniMap::WorldToCanvasPosition(const engine::UiRect& canvas, const engine::Camera& camera,
                                       Vector3 position) {
  return WorldToCanvasPosition(canvas, camera.view(), position);
}

Vector2 MiniMap::WorldToCanvasPosition(const engine::UiRect& canvas, const engine::CameraView& view,
                                       Vector3 position) {
  const Vector3 v = view.worldToViewportPoint(position);
  const Vector2 s = canvas.size;
  const Vector2 p = canvas.pivot;
  return {v.x * s.x - s.x * p.x, v.y * s.y - s.y * p.y};
}

void MiniMap::onFrame() {
  if (engine().time().timeScale() == 0 || !state_.scanned) return;
  // `targets` is not changed during the pass: only a scan writes it.
  state_.viewTaken = false;
  // The icons only matter to the picture; the map camera still follows.
  const bool shown = engine::Camera::pictureShown(engine());
  for (const engine::Ref<MiniMapComponent>& ref : targets) {
    MiniMapComponent* marker = ref.get();
    if (!marker || marker->isDestroyed() || (!shown && !marker->isPlayer)) continue;
    place(*marker);
  }
}

void MiniMap::place(MiniMapComponent& marker) {
  engine::UiRect* icon = liveIcon(marker);
  if (marker.isPlayer) {
    target = &marker.transform();
    if (icon) icon->anchoredPosition = Vector2::zero();
    if (engine::Transform* player = target.get()) {
      const Vector3 at = player->position();
      transform().setPosition({at.x, Hieght, at.z});
      // Straight down, rolled so that the player's heading points up.
      transform().setEulerAngles({90, 0, -camera_hud::yawOf(player->rotation())});
      state_.viewTaken = false;
    }
    return;
  }
  if (!icon || !cam || !m_Canvas) return;
  // Nothing else moves the map camera during the pass: one look at it serves
  // every icon placed until the player's marker moves it.
  if (!state_.viewTaken) {
    state_.view = cam->view();
    state_.viewTaken = true;
  }
  icon->anchoredPosition =
      boundary.Inside(WorldToCanvasPosition(*m_Canvas, state_.view, marker.transform().position()));
}
