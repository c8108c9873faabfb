// The yaw alone must be exactly the y of the full Euler angles: the chase
// view and the minimap turn by it, and the game replays the same either way.

#include "camera_hud/yaw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

TEST(YawOf, IsExactlyTheEulerYawOfAnyRotation) {
  std::vector<Quaternion> rotations = {
      Quaternion::identity(),
      Quaternion::euler(90, 0, 0),     // straight down: roll folds into the yaw
      Quaternion::euler(-90, 30, 0),   // straight up
      Quaternion::euler(90, 0, -217),  // the minimap's own pose
      Quaternion::lookRotation({0, 0, -1}, Vector3::up()),
      Quaternion::lookRotation({-3, -1, 0.001f}, Vector3::up()),
      {0.1f, 0.7f, -0.2f, 0.6f},  // not quite unit
  };
  for (float pitch = -89; pitch <= 89; pitch += 17.3f)
    for (float yaw = -540; yaw <= 540; yaw += 23.7f)
      for (float roll : {0.0f, 11.0f, -170.0f})
        rotations.push_back(Quaternion::euler(pitch, yaw, roll));
  for (const Quaternion& q : rotations)
    EXPECT_EQ(camera_hud::yawOf(q), q.eulerAngles().y)
        << q.x << " " << q.y << " " << q.z << " " << q.w;
}

TEST(LookingDownRolled, IsExactlyTheEulerRotationBitForBit) {
  std::vector<float> rolls = {0.0f, -0.0f, 180, -180, 360, -360, 1e-30f, -1e-30f, 720.5f};
  for (float roll = -400; roll <= 400; roll += 0.37f) rolls.push_back(roll);
  for (float roll : rolls) {
    const Quaternion fast = camera_hud::lookingDownRolled(roll);
    const Quaternion full = Quaternion::euler(90, 0, roll);
    EXPECT_EQ(std::memcmp(&fast, &full, sizeof fast), 0) << roll;
  }
}

}  // namespace
