// The health bars over the enemies and the minimap's icons, in the gameplay
// scene with the ship under way: each frame they sit where the cameras see
// their objects, and while no picture is shown they, the map camera and the
// chase camera are left alone and put right again in the first frame it is
// back.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera_hud/camera_controller.h"
#include "camera_hud/minimap.h"
#include "combat/ship_controller.h"
#include "combat/world_bar.h"
#include "engine/camera/camera.h"
#include "engine/input/input.h"
#include "engine/ui/ui_rect.h"
#include "gameflow/game_controller.h"
#include "hud/scene_fixture.h"
#include "scenes/level_content.h"

namespace {

using engine::Vector2;
using engine::Vector3;

class PicturePlacement : public hud_test::GameScenes {
 protected:
  void SetUp() override {
    engine.store().setInt("CurrentLevel", 3);
    engine.store().setInt("UnlockLevel", 10);
    load(scenes::kGamePlayScene);
    ASSERT_NE(GameController::Instance(), nullptr);
    GameController::Instance()->OnClickOK();
    // Full ahead in a turn: the chase camera and the map move every frame.
    GameController::Instance()->VerticalValue(1);
    engine::input(engine).setAxis("Horizontal", 0.5f);
    seconds(1);
    bars = engine.findObjectsOfType<WorldBar>();
    ASSERT_FALSE(bars.empty());
    ASSERT_NE(MiniMap::Instance(), nullptr);
  }

  // Where a bar belongs as the main camera sees its target now.
  static Vector2 barPlace(const WorldBar& bar) {
    const engine::Camera* camera = engine::Camera::main();
    const Vector3 screen = camera->worldToScreenPoint(bar.target->position() + bar.offset);
    if (screen.z <= 0) return {-10000, -10000};
    float scale = 1;
    if (auto* canvas = bar.transform().parent()->object().getComponent<engine::Canvas>())
      scale = canvas->scaleFactor(
          {static_cast<float>(camera->pixelWidth()), static_cast<float>(camera->pixelHeight())});
    return {screen.x / scale, screen.y / scale};
  }

  // Every bar and every icon placed after the map camera moved this frame is
  // where it belongs; returns how many were looked at.
  int expectAllInPlace() {
    int checked = 0;
    for (WorldBar* bar : bars) {
      if (!bar->isActiveAndEnabled() || !bar->target) continue;
      const Vector2 want = barPlace(*bar);
      const Vector2 got = bar->object().getComponent<engine::UiRect>()->anchoredPosition;
      EXPECT_NEAR(got.x, want.x, 1e-3f) << bar->object().name();
      EXPECT_NEAR(got.y, want.y, 1e-3f) << bar->object().name();
      ++checked;
    }
    MiniMap* map = MiniMap::Instance();
    const auto* camera = map->object().getComponent<engine::Camera>();
    const engine::UiRect& canvas = *map->m_Canvas;
    bool cameraPlaced = false;
    for (const auto& ref : map->foundTargets()) {
      MiniMapComponent* marker = ref.get();
      if (!marker || marker->isDestroyed()) continue;
      if (marker->isPlayer) {
        cameraPlaced = true;
        continue;
      }
      engine::UiRect* icon = marker->pointer.get();
      if (!cameraPlaced || !icon || icon->isDestroyed()) continue;
      const Vector3 v = camera->worldToViewportPoint(marker->transform().position());
      const Vector2 s = canvas.size, p = canvas.pivot;
      const Vector2 want =
          map->boundarySetting().Inside({v.x * s.x - s.x * p.x, v.y * s.y - s.y * p.y});
      EXPECT_NEAR(icon->anchoredPosition.x, want.x, 1e-3f) << marker->object().name();
      EXPECT_NEAR(icon->anchoredPosition.y, want.y, 1e-3f) << marker->object().name();
      ++checked;
    }
    return checked;
  }

  std::vector<Vector2> barPlaces() const {
    std::vector<Vector2> out;
    for (WorldBar* bar : bars)
      out.push_back(bar->object().getComponent<engine::UiRect>()->anchoredPosition);
    return out;
  }

  std::vector<WorldBar*> bars;
};

TEST_F(PicturePlacement, BarsAndIconsFollowTheCamerasEveryFrame) {
  const std::vector<Vector2> first = barPlaces();
  for (int i = 0; i < 30; ++i) {
    frames(1);
    EXPECT_GT(expectAllInPlace(), static_cast<int>(bars.size()) / 2);
  }
  EXPECT_NE(barPlaces(), first);  // the view has moved on
}

TEST_F(PicturePlacement, WithoutAPictureNothingOfItMovesUntilItIsBack) {
  const std::vector<Vector2> before = barPlaces();
  engine::Camera::setPictureShown(engine, false);
  const engine::Transform& map = MiniMap::Instance()->transform();
  CameraController* chase = engine.findObjectOfType<CameraController>();
  ASSERT_NE(chase, nullptr);
  const engine::Transform& camera = chase->transform();
  const Vector3 mapAt = map.position(), cameraAt = camera.position();
  const engine::Quaternion cameraTurn = camera.rotation();
  frames(20);
  EXPECT_EQ(barPlaces(), before);
  EXPECT_EQ(map.position(), mapAt);
  EXPECT_EQ(camera.position(), cameraAt);
  EXPECT_EQ(camera.rotation(), cameraTurn);

  engine::Camera::setPictureShown(engine, true);
  frames(1);
  EXPECT_GT(expectAllInPlace(), static_cast<int>(bars.size()) / 2);
  EXPECT_NE(barPlaces(), before);
  // The map hangs over the ship again, which has moved on ...
  const Vector3 ship = GameController::Instance()->levelController.player->transform().position();
  EXPECT_NE(map.position(), mapAt);
  EXPECT_NEAR(map.position().x, ship.x, 1e-3f);
  EXPECT_NEAR(map.position().z, ship.z, 1e-3f);
  // ... and the chase camera is straight where its chase settles: behind the
  // target's heading, at its height above it.
  const engine::Transform& followed = *chase->target;
  const CameraSmoothFollowSettings& follow = chase->smoothFollowSettings;
  const float heading = followed.eulerAngles().y * engine::math::kDeg2Rad;
  const Vector3 behind =
      followed.position() - Vector3(std::sin(heading), 0, std::cos(heading)) * follow.distance;
  EXPECT_NEAR(camera.position().x, behind.x, 1e-3f);
  EXPECT_NEAR(camera.position().z, behind.z, 1e-3f);
  EXPECT_NEAR(camera.position().y, followed.position().y + follow.height, 1e-3f);
}

}  // namespace
