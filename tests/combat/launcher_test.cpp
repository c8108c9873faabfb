/*
 * Fires weapon launchers under the simulated clock and checks their timing, muzzle order, aiming,
 * target lock and HUD marks. The round is an inactive template with a logging component; each copy
 * the launcher makes writes its time and position to a record shared with the test when it is
 * enabled. Tests fire either through a component that calls the launcher each frame or by calling
 * it directly after waiting out the fire interval.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "combat/projectiles.h"
#include "combat/weapon_launcher.h"
#include "combat_fixture.h"

namespace {

using combat_test::kFrame;
using engine::SceneObject;
using engine::Vector3;

struct ShotRecord {
  std::vector<double> times;
  std::vector<Vector3> positions;
};

// On a projectile template: notes when and where each copy comes out.
class ShotLog : public engine::Component {
 public:
  // Shared ownership lets the copies made from the template all write to the record the test
  // reads.
  std::shared_ptr<ShotRecord> record;

 protected:
  // The template is inactive when this component is added, so it logs nothing itself; activated
  // copies do.
  void onEnable() override {
    record->times.push_back(engine().time().time());
    record->positions.push_back(transform().position());
  }
};

// Pulls the trigger every frame, as a turret does.
class Trigger : public engine::Component {
 public:
  engine::Ref<WeaponLauncher> launcher;

 protected:
  void onFrame() override {
    if (launcher) launcher->Shoot();
  }
};

// The gun hangs under a separate ship object, so tests can turn or move the parent and can tell
// the owner of a shot from the gun that fired it.
struct LauncherScene : combat_test::Scene {
  std::shared_ptr<ShotRecord> shots = std::make_shared<ShotRecord>();
  SceneObject* round = prefab("Round");
  SceneObject* ship = e.createObject("Ship");
  SceneObject* gun = e.createObject("Gun", &ship->transform());
  WeaponLauncher* launcher = gun->addComponent<WeaponLauncher>();

  LauncherScene() {
    round->addComponent<ShotLog>()->record = shots;
    launcher->Missile = round;
  }
  void triggerEveryFrame() {
    e.createObject("Finger")->addComponent<Trigger>()->launcher = launcher;
  }
  // Adds a muzzle point under the gun. The order of the calls is the order in which the points
  // fire.
  SceneObject* point(const std::string& name, Vector3 at) {
    SceneObject* p = e.createObject(name, &gun->transform());
    p->transform().setLocalPosition(at);
    launcher->MissileOuter.emplace_back(&p->transform());
    return p;
  }
};

TEST(WeaponLauncher, DefaultsAtSixtyFramesFireTenShotsReloadForASecondAndFireTenMore) {
  LauncherScene s;
  s.launcher->OnActive = true;  // the reload runs only while active
  s.triggerEveryFrame();
  // Long enough for the 21st shot: 18 gaps of at most 0.217 s and two reloads of about 1.05 s come
  // to roughly 6 s.
  s.run(6.5);
  const auto& t = s.shots->times;
  ASSERT_GE(t.size(), 21u);
  for (size_t i = 1; i < 20; ++i) {
    const double gap = t[i] - t[i - 1];
    // Index 10 is the eleventh shot, so this gap spans the reload after a magazine of ten. The
    // loop stops before index 20, whose gap is the second reload and is checked below.
    if (i == 10) {
      EXPECT_GE(gap, 1.0) << "reload before shot " << i;
      EXPECT_LE(gap, 1.0 + 3 * kFrame + 1e-4);
    } else {
      // More than twice FireRate apart: 0.2 s, rounded up to whole frames.
      EXPECT_GE(gap, 0.2 - 1e-4) << "shot " << i;
      EXPECT_LE(gap, 0.2 + kFrame + 1e-4) << "shot " << i;
    }
  }
  EXPECT_GE(t[20] - t[19], 1.0);
}

TEST(WeaponLauncher, InfiniteAmmunitionNeverStopsFiring) {
  LauncherScene s;
  s.launcher->OnActive = true;
  s.launcher->InfinityAmmo = true;
  s.triggerEveryFrame();
  s.run(5);
  // One shot per 0.2 s plus at most a frame, with no reload pauses.
  EXPECT_GE(s.shots->times.size(), 23u);
  // Gaps of exactly 0.2 s give 25 shots in 5 s, plus one for the start. Gaps a frame longer, about
  // 0.217 s, give the lower bound of 23.
  EXPECT_LE(s.shots->times.size(), 26u);
}

TEST(WeaponLauncher, TwoMuzzlePointsFireInTurnAndTheFlashSitsOnTheNextPoint) {
  LauncherScene s;
  SceneObject* left = s.point("Left", {-1, 0, 0});
  SceneObject* right = s.point("Right", {1, 0, 0});
  SceneObject* flash = s.prefab("Flash");
  s.launcher->Muzzle = flash;
  for (int i = 0; i < 4; ++i) {
    // A quarter second exceeds the 0.2 s between shots, so none of the four calls is refused and
    // the points alternate without a gap.
    s.run(0.25);
    s.launcher->Shoot();
  }
  const auto& at = s.shots->positions;
  ASSERT_EQ(at.size(), 4u);
  for (size_t i = 0; i < at.size(); ++i) EXPECT_FLOAT_EQ(at[i].x, i % 2 == 0 ? -1 : 1) << i;

  std::vector<SceneObject*> flashes;
  for (SceneObject* o : s.e.allObjects())
    if (o->name() == "Flash" && o != flash) flashes.push_back(o);
  ASSERT_EQ(flashes.size(), 4u);
  // After firing, the launcher has already moved on to the next point, and the flash is attached
  // there: the left shot's flash hangs under the right point, though it appears where the shot
  // left.
  EXPECT_EQ(flashes[0]->transform().parent(), &right->transform());
  EXPECT_EQ(flashes[1]->transform().parent(), &left->transform());
  EXPECT_FLOAT_EQ(flashes[0]->transform().position().x, -1);  // where the shot left
}

TEST(WeaponLauncher, CrosshairAimingDoesNotFireBeforeTheTurnTowardTheAim) {
  LauncherScene s;
  s.launcher->OnCrosshairAiming = true;
  // Waiting past the fire interval rules out the rate limit, so the missing turn toward the aim is
  // what holds the shot back. A refused shot costs no ammunition either.
  s.run(0.5);
  s.launcher->Shoot();
  s.frames();
  EXPECT_TRUE(s.shots->times.empty());
  EXPECT_EQ(s.launcher->Ammo, 10);
}

TEST(WeaponLauncher, TurningTowardTheAimIsYawOnlyAndAllowsShots) {
  LauncherScene s;
  s.point("Muzzle", {0, 0, 1});
  s.launcher->OnActive = true;
  s.launcher->OnScreenAiming = true;  // without a camera the aim point stays where it is put
  s.launcher->rotateTowardsAim = true;
  // The aim lies as far up as it does sideways, yet the height is dropped: (10, 0, 10) normalized
  // gives 0.70711 on x and z and nothing on y.
  s.launcher->AimPoint = {10, 10, 10};
  s.frames();
  const Vector3 forward = s.gun->transform().forward();
  EXPECT_NEAR(forward.x, 0.70711f, 1e-4f);
  EXPECT_NEAR(forward.y, 0, 1e-5f);
  EXPECT_NEAR(forward.z, 0.70711f, 1e-4f);
  EXPECT_TRUE(s.launcher->canShoot);
}

TEST(WeaponLauncher, AStraightAheadAimFollowsTheGunWhileActiveAndStandsStillOnceInactive) {
  LauncherScene s;
  s.launcher->OnActive = true;
  s.launcher->MaxAimRange = 100;
  s.ship->transform().setPosition({5, 0, 0});
  s.frames(3);
  // The aim point is the gun's position plus its forward direction times the range: (5, 0, 0) plus
  // 100 along z. After the quarter turn forward is +x, which gives 5 + 100 = 105.
  EXPECT_LT(Vector3::distance(s.launcher->aimPoint(), {5, 0, 100}), 1e-3f);
  s.ship->transform().setEulerAngles({0, 90, 0});  // the parent turns, the gun with it
  s.frames(3);
  EXPECT_LT(Vector3::distance(s.launcher->aimPoint(), {105, 0, 0}), 1e-3f);
  s.launcher->OnActive = false;
  s.frames();
  // Turning the ship back would move the aim to (5, 0, 100) if the launcher still followed it, so
  // the unchanged point shows that it stopped.
  s.ship->transform().setEulerAngles({0, 0, 0});
  s.frames(3);
  EXPECT_LT(Vector3::distance(s.launcher->aimPoint(), {105, 0, 0}), 1e-3f);
}

TEST(WeaponLauncher, ProjectilesCarryTheOwnerTagsAndLockedTarget) {
  LauncherScene s;
  auto* damage = s.round->addComponent<Damage>();
  s.round->addComponent<MoverBullet>();
  s.launcher->TargetTag = {"Enemy", "Boss"};
  s.launcher->IgnoreTag = {"Player"};
  s.run(0.3);  // the first frame sets the owner; the gate opens after FireRate
  s.launcher->Shoot();
  // Picks the copy, not the template of the same name, which carries the same components but not
  // the values given at firing.
  SceneObject* shot = nullptr;
  for (SceneObject* o : s.e.allObjects())
    if (o->name() == "Round" && o != s.round) shot = o;
  ASSERT_NE(shot, nullptr);
  ASSERT_NE(damage, shot->getComponent<Damage>());
  // The owner is the ship at the root, not the gun object that holds the launcher.
  EXPECT_EQ(shot->getComponent<Damage>()->Owner.get(), s.ship);
  EXPECT_EQ(shot->getComponent<Damage>()->IgnoreTag, std::vector<std::string>{"Player"});
  EXPECT_EQ(shot->getComponent<MoverBullet>()->TargetTag,
            (std::vector<std::string>{"Enemy", "Boss"}));
}

TEST(WeaponLauncher, LocksOnOnlyTwoSecondsAfterTheLastDropAndLosesTheLockWhenTurnedAway) {
  LauncherScene s;
  s.launcher->OnActive = true;
  s.launcher->Seeker = true;
  SceneObject* boat = s.e.createObject("Boat");
  boat->setTag("Enemy");
  boat->transform().setPosition({0, 0, 100});
  s.run(1.9);
  EXPECT_EQ(s.launcher->lockedTarget(), nullptr);
  s.run(0.2);
  EXPECT_EQ(s.launcher->lockedTarget(), boat);

  // At a quarter turn the boat is far off the gun's forward axis and the lock drops within a
  // frame. Turning back does not restore it: the two seconds start again, so 1.9 s is still too
  // short.
  s.gun->transform().setEulerAngles({0, 90, 0});
  s.frames();
  EXPECT_EQ(s.launcher->lockedTarget(), nullptr);
  s.gun->transform().setEulerAngles({0, 0, 0});
  s.run(1.9);
  EXPECT_EQ(s.launcher->lockedTarget(), nullptr);
  s.run(0.2);
  EXPECT_EQ(s.launcher->lockedTarget(), boat);
}

TEST(WeaponLauncher, ALockedTargetIsMarkedForTheHud) {
  LauncherScene s;
  auto* camera = s.e.createObject("Camera")->addComponent<engine::Camera>();
  camera->transform().setPosition({0, 0, -10});
  s.launcher->OnActive = true;
  s.launcher->Seeker = true;
  s.launcher->TargetLockedTexture = {"locked", {40, 40}};
  SceneObject* boat = s.e.createObject("Boat");
  boat->setTag("Enemy");
  boat->transform().setPosition({0, 0, 50});
  s.run(2.1);
  ASSERT_EQ(s.launcher->lockedTarget(), boat);
  const auto& marks = s.launcher->hudMarks();
  ASSERT_EQ(marks.size(), 2u);  // locked, and a candidate
  EXPECT_EQ(marks[0].kind, HudMark::Kind::Locked);
  // The distance is measured from the gun at the origin; from the camera, 10 behind it, it would
  // be 60.
  EXPECT_EQ(marks[0].label, "Boat 50m.");
  // The boat lies on the camera's axis, so its mark is centred on the middle of the screen.
  EXPECT_NEAR(marks[0].rect.center().x, 640, 0.5f);
  EXPECT_NEAR(marks[0].rect.center().y, 360, 0.5f);
  EXPECT_EQ(marks[1].kind, HudMark::Kind::Candidate);
}

TEST(WeaponLauncher, AGunMadeASeekerAfterItsFirstFramesStillMarksItsTargets) {
  LauncherScene s;
  auto* camera = s.e.createObject("Camera")->addComponent<engine::Camera>();
  camera->transform().setPosition({0, 0, -10});
  s.launcher->OnActive = true;
  SceneObject* boat = s.e.createObject("Boat");
  boat->setTag("Enemy");
  boat->transform().setPosition({0, 0, 50});
  s.run(0.5);
  // Empty because the launcher is not a seeker yet, although a tagged target has stood ahead of it
  // from the beginning. Switching it on later must need no other setup, and switching it off must
  // clear the marks by the next frame.
  EXPECT_TRUE(s.launcher->hudMarks().empty());
  s.launcher->Seeker = true;
  s.run(2.1);
  ASSERT_EQ(s.launcher->lockedTarget(), boat);
  ASSERT_EQ(s.launcher->hudMarks().size(), 2u);
  EXPECT_EQ(s.launcher->hudMarks()[0].kind, HudMark::Kind::Locked);
  s.launcher->Seeker = false;
  s.frames();
  EXPECT_TRUE(s.launcher->hudMarks().empty());
}

}  // namespace
