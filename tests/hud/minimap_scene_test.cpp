// The minimap in the gameplay scene as scenes/ builds it: its camera draws
// into the round panel's texture, and the player, the enemies and the moving
// props of the loaded level carry markers whose icons sit where the map sees
// them, or on the rim.

#include <gtest/gtest.h>

#include <cmath>

#include "camera_hud/minimap.h"
#include "combat/damage_manager.h"
#include "combat/level_props.h"
#include "combat/ship_controller.h"
#include "engine/camera/camera.h"
#include "engine/camera/target_image.h"
#include "engine/ui/ui_rect.h"
#include "gameflow/game_controller.h"
#include "hud/scene_fixture.h"
#include "scenes/level_content.h"

namespace {

using engine::Vector2;
using engine::Vector3;

class MiniMapInGamePlay : public hud_test::GameScenes {
 protected:
  void play(int level) {
    engine.store().setInt("CurrentLevel", level);
    engine.store().setInt("UnlockLevel", 10);
    load(scenes::kGamePlayScene);
    ASSERT_NE(GameController::Instance(), nullptr);
    GameController::Instance()->OnClickOK();
    // Past the first scan and the centre-setting check.
    seconds(0.5);
  }

  MiniMap* map() const { return MiniMap::Instance(); }
};

TEST_F(MiniMapInGamePlay, ItsCameraDrawsIntoTheRoundPanelsTexture) {
  play(1);
  ASSERT_NE(map(), nullptr);
  auto* camera = map()->object().getComponent<engine::Camera>();
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(camera->targetTexture().has_value());
  // The view is not the main one: the chase camera still is.
  EXPECT_NE(engine::Camera::main(), camera);
  EXPECT_FLOAT_EQ(camera->aspect(), 1);

  std::vector<engine::TargetImage*> pictures = engine.findObjectsOfType<engine::TargetImage>();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0]->texture, camera->targetTexture()->name);
  EXPECT_TRUE(pictures[0]->round);
  // The picture is part of the gameplay screen, shown while playing.
  EXPECT_TRUE(pictures[0]->object().activeInHierarchy());
  EXPECT_TRUE(pictures[0]->object().transform().isChildOf(
      GameController::Instance()->GamePlayPanel->transform()));

  // Straight above the ship, turned with its heading.
  ShipController* ship = GameController::Instance()->levelController.player.get();
  ASSERT_NE(ship, nullptr);
  seconds(1);
  const Vector3 at = ship->transform().position();
  EXPECT_NEAR(map()->transform().position().x, at.x, 1e-3);
  EXPECT_NEAR(map()->transform().position().z, at.z, 1e-3);
  EXPECT_FLOAT_EQ(map()->transform().position().y, map()->Hieght);
  EXPECT_EQ(map()->followed(), &ship->transform());

  // Paused, the map stands still.
  GameController::Instance()->OnClickPause();
  EXPECT_FALSE(pictures[0]->object().activeInHierarchy());
}

TEST_F(MiniMapInGamePlay, EveryVesselOfTheLevelHasAnIconAndFarOnesSitOnTheRim) {
  play(1);
  ASSERT_NE(map(), nullptr);
  ShipController* ship = GameController::Instance()->levelController.player.get();
  ASSERT_NE(ship, nullptr);
  auto* own = ship->object().getComponent<MiniMapComponent>();
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->isPlayer);
  ASSERT_TRUE(own->pointer);
  EXPECT_EQ(own->pointer->anchoredPosition, Vector2::zero());

  // One enemy sails close by; the others of level 1 are beyond the map's view.
  std::vector<DamageManagerEnemy*> all = engine.findObjectsOfType<DamageManagerEnemy>();
  ASSERT_FALSE(all.empty());
  all.front()->transform().setPosition(ship->transform().position() + Vector3{15, 0, 25});
  // Turned away from north, so the map turns too.
  ship->transform().setEulerAngles({0, 70, 0});
  frames(2);
  // Looking straight down with the ship's heading at the top of the picture.
  EXPECT_NEAR(map()->transform().forward().y, -1, 1e-4);
  EXPECT_NEAR(Vector3::distance(map()->transform().up(), ship->transform().forward()), 0, 1e-3);

  const float radius = map()->boundarySetting().radius;
  const Vector2 centre = map()->boundarySetting().center;
  ASSERT_GT(radius, 0);
  int enemies = 0, onRim = 0, inside = 0;
  for (DamageManagerEnemy* enemy : engine.findObjectsOfType<DamageManagerEnemy>()) {
    auto* marker = enemy->object().getComponent<MiniMapComponent>();
    ASSERT_NE(marker, nullptr) << enemy->object().name();
    ASSERT_TRUE(marker->pointer) << enemy->object().name();
    EXPECT_TRUE(marker->pointer->object().activeInHierarchy());
    EXPECT_TRUE(marker->pointer->object().transform().isChildOf(map()->MapPanel->transform()));
    ++enemies;
    const float d = Vector2::distance(marker->pointer->anchoredPosition, centre);
    EXPECT_LE(d, radius + 1e-3f);
    // On the map's picture, or pinned to the rim in the enemy's direction.
    const Vector3 offset = enemy->transform().position() - ship->transform().position();
    const float ground = std::hypot(offset.x, offset.z);
    // Seen from the map's height, half its view spans half the picture.
    const float halfView = map()->Hieght * std::tan(30 * engine::math::kDeg2Rad);
    const float onPicture = ground * (map()->m_Canvas->size.x * 0.5f) / halfView;
    // Heading up: the enemy's bearing from the bow is the icon's angle from
    // the top of the map, clockwise.
    const float yaw = ship->transform().eulerAngles().y * engine::math::kDeg2Rad;
    const float bearing = std::atan2(offset.x, offset.z) - yaw;
    const Vector2 icon = marker->pointer->anchoredPosition - centre;
    const float iconAngle = std::atan2(icon.x, icon.y);
    const float turn = std::remainder(iconAngle - bearing, 2 * engine::math::kPi);
    if (onPicture > radius * 1.1f) {
      EXPECT_NEAR(d, radius, 1e-2) << enemy->object().name() << " at " << ground;
      EXPECT_NEAR(turn, 0, 0.05) << enemy->object().name();
      ++onRim;
    } else if (onPicture < radius * 0.9f) {
      EXPECT_NEAR(d, onPicture, 2) << enemy->object().name() << " at " << ground;
      ++inside;
    }
  }
  EXPECT_GE(enemies, 3);
  EXPECT_GE(onRim, 1);
  EXPECT_GE(inside, 1);

  // The icons of the enemies of other levels are not made: those are inactive.
  EXPECT_EQ(static_cast<int>(map()->foundTargets().size()),
            enemies + 1 + static_cast<int>(engine.findObjectsOfType<WaypointRider>().size()));
}

TEST_F(MiniMapInGamePlay, ASunkEnemyLosesItsIconAtOnce) {
  play(1);
  std::vector<DamageManagerEnemy*> enemies = engine.findObjectsOfType<DamageManagerEnemy>();
  ASSERT_FALSE(enemies.empty());
  DamageManagerEnemy* victim = enemies.front();
  auto* marker = victim->object().getComponent<MiniMapComponent>();
  ASSERT_TRUE(marker && marker->pointer);
  engine::SceneObject* icon = &marker->pointer->object();
  victim->ApplyDamage(victim->HP + 1);
  EXPECT_FALSE(icon->activeSelf());
  frames(1);
  EXPECT_FALSE(marker->pointer);
}

TEST_F(MiniMapInGamePlay, MovingPropsOfEveryLevelCarryMarkers) {
  // Props on paths may be in any level; each carries a marker, active or not.
  engine.store().setInt("CurrentLevel", 1);
  load(scenes::kGamePlayScene);
  int props = 0;
  for (engine::SceneObject* object : engine.allObjects()) {
    if (!object->getComponent<WaypointRider>()) continue;
    ++props;
    auto* marker = object->getComponent<MiniMapComponent>();
    ASSERT_NE(marker, nullptr) << object->name();
    EXPECT_FALSE(marker->isPlayer);
  }
  if (props == 0) GTEST_SKIP() << "no level has props on paths";
}

TEST_F(MiniMapInGamePlay, TheArmedCheckpointShowsOnTheMap) {
  play(3);
  engine::SceneObject* marker = find(scenes::kCheckPointTrigger);
  ASSERT_NE(marker, nullptr);
  auto* icon = marker->getComponent<MiniMapComponent>();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->pointerIndex, scenes::kCheckPointIcon);
  seconds(1.5);
  EXPECT_TRUE(icon->pointer);
}

}  // namespace
