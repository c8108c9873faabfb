#pragma once
// The minimap: a camera hung straight above the player's ship, turning with
// it so that the heading is always up, and one icon per marked object on the
// circular map panel. Icons of objects outside the circle sit on its rim; the
// player's own icon stays at the centre.
//
// The scene scan runs about ten times a second of real time, also while the
// game is paused; the per-frame placement only reads what the last scan found.
// The scan reads a list the markers keep of themselves (every marker created
// and not yet destroyed, in lookup order) instead of searching the scene.
// While no picture is shown (a headless run) neither the map camera nor the
// icons are placed; the first frame with a picture places both.

#include <cstdint>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/ui/ui_rect.h"
#include "framework/singleton.h"
#include "framework/tools/vesk_tools.h"

// Put on anything that should appear on the minimap.
class MiniMapComponent final : public engine::Component {
 public:
  MiniMapComponent() = default;
  // A copy gets an icon of its own at the next scan instead of sharing the
  // original's.
  MiniMapComponent(const MiniMapComponent& other);

  // Index into MiniMap::pointers: which icon template this marker shows.
  int32_t pointerIndex = 0;
  // The icon made for this marker by the minimap; empty until then.
  engine::Ref<engine::UiRect> pointer;
  // Marks the player's ship: the map follows it and its icon stays centred.
  bool isPlayer = false;

 protected:
  void onCreate() override;
  void onDisable() override;
  void onDestroy() override;
};

// Must sit on an object that also carries the map camera.
class MiniMap : public Orvik::SingletonScene<MiniMap> {
 public:
  MiniMap();
  MiniMap(const MiniMap& other);

 private:
  std::vector<engine::Ref<MiniMapComponent>> targets;

 public:
  // Parent of the icons; its anchored position is the circle's centre.
  engine::Ref<engine::UiRect> MapPanel;
  // The rectangle onto which the map camera's view is mapped.
  engine::Ref<engine::UiRect> m_Canvas;
  // Icon templates, chosen by a marker's pointerIndex.
  std::vector<engine::Ref<engine::UiRect>> pointers;
  // Height of the map camera above the water plane.
  float Hieght = 300;

 private:
  engine::Ref<engine::Camera> cam;
  CircleBoundary boundary;
  engine::Ref<engine::Transform> target;

 public:
  // Scene setting: the circle's radius (its centre is set at run time).
  void setBoundaryRadius(float radius) { boundary.radius = radius; }
  const CircleBoundary& boundarySetting() const { return boundary; }

  const std::vector<engine::Ref<MiniMapComponent>>& foundTargets() const { return targets; }
  engine::Transform* followed() const { return target.get(); }
  bool scanned() const { return state_.scanned; }

 protected:
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void ChechingComponents();
  static engine::Vector2 WorldToCanvasPosition(const engine::UiRect& canvas,
                                               const engine::Camera& camera,
                                               engine::Vector3 position);
  static engine::Vector2 WorldToCanvasPosition(const engine::UiRect& canvas,
                                               const engine::CameraView& view,
                                               engine::Vector3 position);
  void place(MiniMapComponent& marker);

  // Run-time state, not a setting: a copy starts unscanned.
  struct State {
    bool scanned = false;
    // The map camera as the placement pass last took it; stale once the
    // camera is moved (by the player's marker) or a new pass begins.
    engine::CameraView view;
    bool viewTaken = false;
    // What the map camera was last placed from (compared bit for bit), and
    // the revision of its own pose after that.
    struct Placed {  // no padding: compared with memcmp
      uint64_t map;
      float x, z, height, unused;
      engine::Quaternion turn;
    } placed{};
    bool placedOnce = false;
    // The markers' activity revision at the last scan (the engine's number
    // for their class): while it stands, a search would find the same.
    uint64_t markersRevision = 0;
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };
  State state_;
};
