#include "combat/automatic_weapons.h"

#include <gtest/gtest.h>

#include "combat/damage_manager.h"
#include "combat_fixture.h"
#include "engine/camera/camera.h"
#include "engine/debug/debug_draw.h"

namespace {

using combat_test::MessageCounter;
using engine::SceneObject;
using engine::Vector3;

struct TurretScene : combat_test::Scene {
  SceneObject* round = prefab("Round");
  SceneObject* ship = prefab("Ship");  // wired in full before it comes to life
  AutomaticWeapons* weapons = ship->addComponent<AutomaticWeapons>();
  SceneObject* turretObject = e.createObject("Turret", &ship->transform());
  AutomaticShooter* turret = turretObject->addComponent<AutomaticShooter>();
  WeaponLauncher* launcher = turretObject->addComponent<WeaponLauncher>();
  SceneObject* barrel = e.createObject("Barrel", &turretObject->transform());
  MessageCounter* signals = turretObject->addComponent<MessageCounter>();

  // `withTurret` false: the controller alone.
  explicit TurretScene(bool withTurret = true) {
    weapons->range = 100;
    weapons->tagsToIgnore = {"Player"};
    if (withTurret) weapons->Weapons.emplace_back(turret);
    turret->isRotate = true;
    turret->shootingPoint = &barrel->transform();
    launcher->Missile = round;
    launcher->InfinityAmmo = true;
    ship->setActive(true);
  }
  int shots() const {
    int n = 0;
    for (SceneObject* o : e.allObjects()) n += o->name() == "Round" && o != round ? 1 : 0;
    return n;
  }
};

TEST(AutomaticWeapons, WiresItsTurretsAndTheirLaunchersTags) {
  TurretScene s;
  EXPECT_EQ(s.turret->autoWeaponManager.get(), s.weapons);
  EXPECT_EQ(s.launcher->TargetTag, std::vector<std::string>{"Enemy"});
  EXPECT_EQ(s.launcher->IgnoreTag, std::vector<std::string>{"Player"});
}

TEST(AutomaticWeapons, ShowGizmosDrawsTheScanSphereEveryFrameItIsOn) {
  TurretScene s(false);
  engine::DebugDraw& draw = engine::debugDraw(s.e);
  s.frames();
  EXPECT_TRUE(draw.lines().empty());
  s.weapons->ShowGizmos = true;
  s.frames(2);
  ASSERT_EQ(draw.lines().size(), 72u);  // three circles of 24 segments, this frame's only
  for (const engine::DebugLine& line : draw.lines())
    EXPECT_NEAR(Vector3::distance(line.from, s.weapons->scanCentre()), 100, 1e-3);
  s.weapons->ShowGizmos = false;
  s.frames();
  EXPECT_TRUE(draw.lines().empty());
}

TEST(AutomaticWeapons, TakesTheFirstQualifyingColliderWhateverTheDistance) {
  TurretScene s(false);
  auto* far = s.target("Far", {0, 0, 80});
  s.target("Near", {0, 0, 20});
  s.target("Friend", {0, 0, 10}, 100, "Player");
  s.frames();  // the first pass runs before the first target step
  EXPECT_EQ(s.weapons->target.get(), &far->transform());
  EXPECT_TRUE(s.weapons->hasTarget);
  EXPECT_EQ(s.weapons->visibleTargets().size(), 1u);
}

TEST(AutomaticWeapons, SkipsTheDeadAndThoseWithoutReceiverOrOutOfRange) {
  TurretScene s(false);
  s.target("Wreck", {0, 0, 30}, 0);  // exactly 0 is not alive
  SceneObject* rock = s.e.createObject("Rock");
  rock->setTag("Enemy");
  rock->addComponent<engine::BoxCollider>();
  s.target("Beyond", {0, 0, 130});
  auto* live = s.target("Live", {0, 0, 60});
  s.frames();
  EXPECT_EQ(s.weapons->target.get(), &live->transform());
}

TEST(AutomaticWeapons, ADeadTargetIsStillFiredAtUntilTheNextPass) {
  TurretScene s;
  auto* boat = s.target("Boat", {0, 0, 50});
  s.run(0.5);
  const int before = s.shots();
  EXPECT_GT(before, 0);
  boat->HP = 0;
  s.run(0.4);
  EXPECT_FALSE(s.weapons->hasTarget);
  EXPECT_EQ(s.weapons->target.get(), &boat->transform());
  EXPECT_GT(s.shots(), before);
  s.run(0.2);  // the pass at 1 s of real time finds nothing
  EXPECT_EQ(s.weapons->target.get(), nullptr);
  const int after = s.shots();
  s.run(0.5);
  EXPECT_EQ(s.shots(), after);
  EXPECT_EQ(s.signals->last, "StoppedFire");
}

TEST(AutomaticWeapons, WithoutAutoTargetHoldsNoTargetWhileItGoesOnScanning) {
  TurretScene s;
  s.weapons->AutoTarget = false;
  s.target("Boat", {0, 0, 50});
  s.run(0.5);
  EXPECT_EQ(s.weapons->target.get(), nullptr);
  EXPECT_EQ(s.weapons->visibleTargets().size(), 1u);
  EXPECT_EQ(s.shots(), 0);
}

// Headless, a controller with nothing to confirm leaves the frame walk: what
// it finds later, and being woken with something already found, still reach
// its turrets.
TEST(AutomaticWeapons, WithoutAPictureAnIdleControllerTakesWhatALaterScanFindsAndWakes) {
  TurretScene s;
  engine::Camera::setPictureShown(s.e, false);
  s.run(0.5);
  auto* boat = s.target("Boat", {0, 0, 50});
  s.run(0.4);
  EXPECT_EQ(s.weapons->target.get(), nullptr);
  s.run(0.2);  // the scan at 1 s
  EXPECT_EQ(s.weapons->target.get(), &boat->transform());
  EXPECT_GT(s.shots(), 0);

  TurretScene held;
  engine::Camera::setPictureShown(held.e, false);
  held.weapons->AutoTarget = false;
  auto* ship = held.target("Boat", {0, 0, 50});
  held.run(1.5);
  ASSERT_EQ(held.weapons->visibleTargets().size(), 1u);
  EXPECT_EQ(held.weapons->target.get(), nullptr);
  held.weapons->wake();
  held.frames();
  EXPECT_EQ(held.weapons->target.get(), &ship->transform());
  EXPECT_TRUE(held.weapons->AutoTarget);
}

TEST(AutomaticWeapons, ScansEverySecondOfRealTimeWhileTimeIsFrozen) {
  TurretScene s(false);
  s.frames();
  s.e.time().setTimeScale(0);
  auto* boat = s.target("Boat", {0, 0, 50});
  s.run(0.9);
  EXPECT_EQ(s.weapons->target.get(), nullptr);
  s.run(0.2);
  EXPECT_EQ(s.weapons->target.get(), &boat->transform());
}

TEST(AutomaticWeapons, StopWeaponsSwitchesTheTurretsOff) {
  TurretScene s;
  s.ship->sendMessage("StopWeapons");
  EXPECT_FALSE(s.turret->enabled());
}

// ---------------------------------------------------------------- turret

TEST(AutomaticShooter, TurnsOnlyAboutTheVerticalAndAimsTenUnitsAboveTheTarget) {
  TurretScene s;
  s.ship->transform().setEulerAngles({0, 30, 0});
  auto* boat = s.target("Boat", {40, -5, 40});
  s.frames();
  const Vector3 forward = s.turretObject->transform().forward();
  EXPECT_NEAR(forward.y, 0, 1e-5f);
  EXPECT_NEAR(engine::Vector3::angle(forward, Vector3{1, 0, 1}), 0, 0.05f);
  const Vector3 toAim =
      boat->transform().position() + Vector3{0, 10, 0} - s.barrel->transform().position();
  EXPECT_NEAR(engine::Vector3::angle(s.barrel->transform().forward(), toAim), 0, 0.05f);
  EXPECT_EQ(s.signals->count, 0);  // already counted as shooting from the start
}

TEST(AutomaticShooter, ATargetBehindIsNeverTrackedNorFiredAt) {
  TurretScene s;
  s.target("Boat", {0, 0, -50});
  s.run(1);
  EXPECT_TRUE(s.weapons->hasTarget);
  EXPECT_EQ(s.shots(), 0);
  EXPECT_NEAR(s.turretObject->transform().forward().z, 1, 1e-6f);
}

TEST(AutomaticShooter, ANonRotatingTurretFiresInAnyDirection) {
  TurretScene s;
  s.turret->isRotate = false;
  s.target("Boat", {0, 0, -50});
  s.run(0.5);
  EXPECT_GT(s.shots(), 0);
}

TEST(AutomaticShooter, SaysStoppedFireOnceWithoutTargetAndStartedFireWhenOneComes) {
  TurretScene s;
  s.turretObject->transform().setLocalEulerAngles({0, 45, 0});
  s.frames(3);
  EXPECT_EQ(s.signals->count, 1);
  EXPECT_EQ(s.signals->last, "StoppedFire");
  EXPECT_NEAR(s.turretObject->transform().localEulerAngles().y, 0, 1e-4f);
  s.target("Boat", {0, 0, 50});
  s.run(1.1);
  EXPECT_EQ(s.signals->count, 2);
  EXPECT_EQ(s.signals->last, "StartedFire");
}

TEST(AutomaticShooter, AnIdleTurretSwitchedOffAndOnStillTakesTheNextTarget) {
  TurretScene s;
  s.frames(3);  // idle: "StoppedFire" said, nothing to follow
  s.ship->sendMessage("StopWeapons");
  s.frames();
  s.turret->setEnabled(true);
  s.target("Boat", {0, 0, 50});
  s.run(1.1);
  EXPECT_EQ(s.signals->last, "StartedFire");
  EXPECT_GT(s.shots(), 0);
}

TEST(AutomaticShooter, ATurretThatRunsDryReloadsAndFiresAgain) {
  TurretScene s;
  s.launcher->InfinityAmmo = false;
  s.launcher->Ammo = s.launcher->AmmoMax = 2;
  s.launcher->ReloadTime = 0.5f;
  s.launcher->OnActive = true;  // reloads run only while active
  s.run(0.5);                   // idle and loaded
  s.target("Boat", {0, 0, 50});
  s.run(1);
  EXPECT_EQ(s.shots(), 2);
  EXPECT_TRUE(s.launcher->Reloading);
  s.run(1);
  EXPECT_GT(s.shots(), 2);
}

TEST(AutomaticShooter, AReloadEndsInTheFirstFrameItsTimeHasCome) {
  // The launcher waits out a turret's reload out of the frame walk; it must
  // still end it in the very frame the reload's time is reached, every time.
  TurretScene s;
  s.launcher->InfinityAmmo = false;
  s.launcher->Ammo = s.launcher->AmmoMax = 1;
  s.launcher->ReloadTime = 0.35f;
  s.launcher->OnActive = true;
  s.target("Boat", {0, 0, 50});
  float start = -1;
  int reloads = 0;
  for (int frame = 0; frame < 600; ++frame) {
    const bool was = s.launcher->Reloading;
    s.frames();
    const auto now = static_cast<float>(s.e.time().time());
    if (!was && s.launcher->Reloading) {
      start = now;  // begun in the frame of the shot that emptied it
    } else if (was) {
      const bool due = now >= start + s.launcher->ReloadTime;
      ASSERT_EQ(s.launcher->Reloading, !due) << "frame " << frame << " at " << now;
      if (due) ++reloads;
    }
  }
  EXPECT_GE(reloads, 10);
}

// A turret does not ask its launcher for a shot while the gate is known to
// be shut; it must still fire in exactly the frames a launcher asked every
// frame does, through reloads, and again when its launcher is replaced.
class EveryFrameTrigger : public engine::Component {
 public:
  WeaponLauncher* launcher = nullptr;

 protected:
  void onFrame() override { launcher->Shoot(); }
};

TEST(AutomaticShooter, FiresInTheFramesALauncherAskedEveryFrameFires) {
  TurretScene s;
  auto setUp = [&](WeaponLauncher& l) {
    l.Missile = s.round;
    l.InfinityAmmo = false;
    l.Ammo = l.AmmoMax = 3;
    l.FireRate = 0.07f;
    l.ReloadTime = 0.4f;
    l.OnActive = true;
  };
  setUp(*s.launcher);
  // Asked before its own frame, as a turret asks the launcher beside it.
  SceneObject* asked = s.e.createObject("Asked");
  auto* trigger = asked->addComponent<EveryFrameTrigger>();
  auto* reference = asked->addComponent<WeaponLauncher>();
  setUp(*reference);
  trigger->launcher = reference;
  s.target("Boat", {0, 0, 50});
  s.frames(2);  // the controller's scan, then the turret's first aim
  int fired = 0;
  for (int frame = 0; frame < 300; ++frame) {
    if (frame == 150) {  // new launchers of the same settings, for both
      s.launcher->OnActive = reference->OnActive = false;
      s.launcher = s.turretObject->addComponent<WeaponLauncher>();
      setUp(*s.launcher);
      s.turret->weaponLauncher = s.launcher;
      reference = asked->addComponent<WeaponLauncher>();
      setUp(*reference);
      trigger->launcher = reference;
    }
    const int before = s.launcher->Ammo, referenceBefore = reference->Ammo;
    s.frames();
    const bool shot = s.launcher->Ammo < before, referenceShot = reference->Ammo < referenceBefore;
    ASSERT_EQ(shot, referenceShot) << "frame " << frame;
    fired += shot ? 1 : 0;
  }
  EXPECT_GE(fired, 20);
}

}  // namespace
