// The checkpoint levels of the real gameplay scene: the course is built from
// levels.json, the HUD counts the checkpoints, and sailing the ship through
// the markers wins the level.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "combat/damage_manager.h"
#include "combat/gameplay_scene_fixture.h"
#include "engine/physics/collider.h"
#include "engine/ui/text.h"
#include "gameflow/checkpoint_objective.h"
#include "scenes/level_content.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

// The label that holds the level's objective text, while counter() below reads the one with the
// checkpoint count.
std::string orders(const gameplay_test::GamePlayScene& s) {
  return s.game->levelController.levelDiscriptionText->text;
}
std::string counter(const gameplay_test::GamePlayScene& s) {
  return s.game->levelController.levelDiscriptionText2->text;
}

// A player at the helm: full ahead, rudder toward the armed marker.
void steerToward(gameplay_test::GamePlayScene& s, Vector3 target) {
  engine::Transform& ship = s.ship()->transform();
  Vector3 to = target - ship.position();
  // Only the heading matters, so a difference in height must not enter the angle.
  to.y = 0;
  const float angle = Vector3::signedAngle(ship.forward(), to, Vector3::up());
  // The rudder is proportional up to 20 degrees off course and full beyond: 5 degrees gives 0.25,
  // 40 degrees gives 1. Easing off near the heading avoids swinging from side to side.
  s.input().setAxis("Horizontal", std::clamp(angle / 20.0f, -1.0f, 1.0f));
}

class CheckpointLevel : public ::testing::TestWithParam<int> {};

TEST_P(CheckpointLevel, SailingThroughTheMarkersInOrderWinsTheLevel) {
  const int number = GetParam();
  gameplay_test::GamePlayScene s(number, 0);
  // Level numbers start at 1, the content array at 0.
  const gameflow::LevelContent& level = s.content->levels[static_cast<size_t>(number - 1)];
  ASSERT_FALSE(level.checkpoints.empty());
  CheckPoints* course = s.game->levelController.currentCourse.get();
  ASSERT_NE(course, nullptr);
  EXPECT_EQ(course->LastCheckPoint(), static_cast<int>(level.checkpoints.size()));
  EXPECT_EQ(orders(s), level.objective);
  // Pads the total to two digits as the HUD does: 6 becomes "06", while 10 gets no extra zero.
  std::string total(level.checkpoints.size() < 10 ? 1 : 0, '0');
  total += std::to_string(level.checkpoints.size());
  EXPECT_EQ(counter(s), "CHECKPOINTS 00 / " + total);

  SceneObject* marker = s.e.find(scenes::kCheckPointTrigger);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker, &course->Checker->object());
  EXPECT_LT(Vector3::distance(marker->transform().position(), level.checkpoints[0]), 0.01f);

  auto* hull = s.ship()->object().getComponent<DamageManagerPlayer>();
  s.game->VerticalValue(1);
  double sailed = 0;
  // Ends on a win, on a loss, or when the level's own time limit is used up, so a ship that misses
  // a marker cannot loop for ever.
  while (!s.shown("Canvas/LevelCompletePanel") && !s.shown("Canvas/LevelFailedPanel") &&
         sailed < level.timeLimit) {
    // The position is read afresh each frame, because one marker object is followed through the
    // whole course.
    steerToward(s, marker->transform().position());
    s.frames(1);
    sailed += gameplay_test::kFrame;
  }
  EXPECT_TRUE(s.shown("Canvas/LevelCompletePanel"))
      << "after " << sailed << " s, checkpoint " << course->currentCheckPointIndex();
  EXPECT_EQ(counter(s), "CHECKPOINTS " + total + " / " + total);
  // The hull must arrive with hit points left, not merely reach the last marker.
  EXPECT_GT(hull->HP, 0);
  RecordProperty("seconds", std::to_string(sailed));
  RecordProperty("hp", std::to_string(hull->HP));
}

INSTANTIATE_TEST_SUITE_P(Levels, CheckpointLevel, ::testing::Values(3, 7));

TEST(CheckpointLevelKills, SinkingEnemiesOnACourseDoesNotWinIt) {
  gameplay_test::GamePlayScene s(3, 0);
  for (SceneObject* enemy : s.e.findObjectsWithTag("Enemy"))
    enemy->sendMessage("ApplyDamage", 100000);
  // Gives the sinkings time to take effect before the absence of a win is checked.
  s.run(3);
  EXPECT_FALSE(s.shown("Canvas/LevelCompletePanel"));
  // The level's task counter must not move for sunk enemies, as only checkpoints count on a
  // course.
  EXPECT_EQ(s.game->levelController.currnetLevel->tasks.AttemptCounter, 6);
}

}  // namespace
