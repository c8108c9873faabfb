// A turret's gun group only shows its aim: with no picture it is left alone,
// the turret turns and fires just the same, and the first frame with a
// picture aims it.

#include <gtest/gtest.h>

#include "combat/automatic_weapons.h"
#include "combat_fixture.h"
#include "engine/camera/camera.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

// Builds a turret with a gun group under a ship that is still inactive, so its parts can be wired
// together before they come to life. The members follow the hierarchy, since each child needs its
// parent's transform when it is created.
struct GunScene : combat_test::Scene {
  SceneObject* round = prefab("Round");
  SceneObject* ship = prefab("Ship");
  SceneObject* turretObject = e.createObject("Turret", &ship->transform());
  SceneObject* guns = e.createObject("Guns", &turretObject->transform());
  DamageManager* boat = nullptr;

  explicit GunScene(bool picture) {
    engine::Camera::setPictureShown(e, picture);
    auto* weapons = ship->addComponent<AutomaticWeapons>();
    weapons->range = 100;
    auto* turret = turretObject->addComponent<AutomaticShooter>();
    auto* launcher = turretObject->addComponent<WeaponLauncher>();
    weapons->Weapons.emplace_back(turret);
    turret->isRotate = true;
    turret->shootingPoint = &guns->transform();
    guns->transform().setLocalPosition({0, 1, 0.6f});
    launcher->Missile = round;
    launcher->InfinityAmmo = true;
    ship->transform().setEulerAngles({0, 30, 0});
    // Activated last, once range, launcher, shooting point and picture setting are in place.
    ship->setActive(true);
    boat = target("Boat", {40, -5, 40});
  }
  int shots() const {
    int n = 0;
    // The template shares its name with the copies, so it is left out of the count.
    for (SceneObject* o : e.allObjects()) n += o->name() == "Round" && o != round ? 1 : 0;
    return n;
  }
  float gunsOffAim() const {
    // The turret aims 10 above the boat's position: for the boat at (40, -5, 40) that is (40, 5,
    // 40).
    const Vector3 aim =
        boat->transform().position() + Vector3{0, 10, 0} - guns->transform().position();
    return Vector3::angle(guns->transform().forward(), aim);
  }
};

TEST(GunGroup, WithoutAPictureTheTurretFightsAlikeAndItsGunsAreAimedOnceOneIsShown) {
  GunScene shown(true), hidden(false);
  for (GunScene* s : {&shown, &hidden}) {
    // Both scenes draw from one shared random generator, so without a new seed the second would
    // continue the first one's sequence and the shots could differ.
    Orvik::Random::seed(1234);  // each from the same draws
    s->run(0.5);
  }
  ASSERT_GT(shown.shots(), 0);
  EXPECT_EQ(hidden.shots(), shown.shots());
  EXPECT_EQ(hidden.turretObject->transform().rotation(),
            shown.turretObject->transform().rotation());
  EXPECT_NEAR(shown.gunsOffAim(), 0, 0.05f);
  // An untouched local rotation proves that the gun group was skipped, not merely aimed less
  // exactly.
  EXPECT_EQ(hidden.guns->transform().localRotation(), engine::Quaternion::identity());

  engine::Camera::setPictureShown(hidden.e, true);
  hidden.frames();
  EXPECT_NEAR(hidden.gunsOffAim(), 0, 0.05f);
}

}  // namespace
