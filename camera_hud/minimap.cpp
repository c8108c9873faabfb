#include "camera_hud/minimap.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "camera_hud/yaw.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/coroutines.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Every marker created and not yet destroyed, in lookup order (objects as
// created, then components as on each object). That order never changes
// between two live components, so a marker is put in its place once.
struct MarkerList : engine::EngineSystem {
  std::vector<MiniMapComponent*> markers;
};
std::vector<MiniMapComponent*>& markersOf(engine::Engine& e) {
  if (auto* list = e.system<MarkerList>()) return list->markers;
  auto made = std::make_unique<MarkerList>();
  MarkerList& list = *made;
  e.addSystem(std::move(made));
  return list.markers;
}

bool lookupLess(const MiniMapComponent* a, const MiniMapComponent* b) {
  return engine::Engine::lookupOrderLess(*a, *b);
}

// An icon queued for destruction already counts as gone.
engine::UiRect* liveIcon(const MiniMapComponent& marker) {
  engine::UiRect* icon = marker.pointer.get();
  return icon && !icon->isDestroyed() && !icon->object().isDestroyed() ? icon : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- marker

MiniMapComponent::MiniMapComponent(const MiniMapComponent& other)
    : engine::Component(other), pointerIndex(other.pointerIndex), isPlayer(other.isPlayer) {}

void MiniMapComponent::onCreate() {
  engine::Component::onCreate();
  std::vector<MiniMapComponent*>& list = markersOf(engine());
  list.insert(std::upper_bound(list.begin(), list.end(), this, lookupLess), this);
}

void MiniMapComponent::onDestroy() {
  std::vector<MiniMapComponent*>& list = markersOf(engine());
  const auto at = std::lower_bound(list.begin(), list.end(), this, lookupLess);
  if (at != list.end() && *at == this)
    list.erase(at);
  else
    std::erase(list, this);
}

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
  // What a search of the scene for markers finds: those on active objects,
  // enabled or not, none on the way out. Unless a marker was added, switched
  // or queued for destruction since the last scan, that is what it found.
  const uint64_t revision = engine().activityRevision<MiniMapComponent>();
  if (!state_.scanned || revision != state_.markersRevision) {
    targets.clear();
    for (MiniMapComponent* marker : markersOf(engine())) {
      const engine::SceneObject& o = marker->object();
      if (!o.activeInHierarchy() || o.isDestroyed() || marker->isDestroyed()) continue;
      targets.emplace_back(marker);
    }
    state_.markersRevision = revision;
  }
  state_.scanned = true;

  // By index: making an icon adds objects, never markers to this list.
  for (size_t i = 0; i < targets.size(); ++i) {
    MiniMapComponent* marker = targets[i].get();
    if (!marker || liveIcon(*marker)) continue;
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
  // Nothing but the picture reads the map camera or the icons: without one
  // both stay as they are, and the first frame with one puts them right.
  if (!engine::Camera::pictureShown(engine())) return;
  // `targets` is not changed during the pass: only a scan writes it.
  state_.viewTaken = false;
  for (const engine::Ref<MiniMapComponent>& ref : targets) {
    MiniMapComponent* marker = ref.get();
    if (!marker || marker->isDestroyed()) continue;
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
      const engine::Quaternion turn = player->rotation();
      // A frame without a physics step leaves the ship where it was: the same
      // writes again, to a camera nobody else has moved, would change nothing.
      State::Placed now{transform().revision(), at.x, at.z, Hieght, 0, turn};
      if (!transform().parent() && state_.placedOnce &&
          std::memcmp(&now, &state_.placed, sizeof now) == 0)
        return;
      transform().setPosition({at.x, Hieght, at.z});
      // Straight down, rolled so that the player's heading points up.
      transform().setRotation(camera_hud::lookingDownRolled(-camera_hud::yawOf(turn)));
      state_.viewTaken = false;
      now.map = transform().revision();
      state_.placed = now;
      state_.placedOnce = true;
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
