// The combat pieces as a player meets them in the real gameplay scene: props
// riding a level's path, enemies that hold fire until they sight the player,
// and the ship's weapon packs fired and switched by "Fire1" and "Fire2".

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "camera_hud/small_ui.h"
#include "combat/automatic_weapons.h"
#include "combat/enemy_sight.h"
#include "combat/level_props.h"
#include "combat/projectiles.h"
#include "combat/templates.h"
#include "combat/weapon_pack_controller.h"
#include "engine/render/renderer_model.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_events.h"
#include "gameplay_scene_fixture.h"
#include "scenes/weapon_buttons.h"

namespace {

using engine::SceneObject;
using engine::Vector3;
using gameplay_test::GamePlayScene;

// Returns the first object with this name that still carries the "Enemy" tag, or null. Sinking an
// enemy removes the tag, so a test that sinks one has to keep the pointer it got beforehand.
SceneObject* enemyNamed(GamePlayScene& s, const std::string& name) {
  for (SceneObject* enemy : s.e.findObjectsWithTag("Enemy"))
    if (enemy->name() == name) return enemy;
  return nullptr;
}

// Requires a non-null object with an enemy damage receiver; neither is checked here.
int hpOf(SceneObject* enemy) { return enemy->getComponent<DamageManagerEnemy>()->HP; }

// Keeps the ship's own turrets quiet, so only what a test fires hits.
void silenceTurrets(GamePlayScene& s) {
  s.ship()->object().getComponent<AutomaticWeapons>()->AutoTarget = false;
}

// ---------------------------------------------------------------- props

TEST(LevelProps, TheConvoyOfLevelFourSailsItsPathWithHiddenMarkers) {
  GamePlayScene s(4, 0);
  silenceTurrets(s);  // a hit would alarm the convoy into a run
  SceneObject* path = s.e.find(WaypointRider::kPathName);
  ASSERT_NE(path, nullptr);
  // Levels are numbered from 1 for the scene but indexed from 0 in the content, so level 4 is
  // entry 3.
  const combat::LevelEnemies& level = combat::enemyContent().levels[3];
  // The path object has one marker for each point of each lap, so laps are laid out one after
  // another: a path of 4 points ridden for 3 laps would have 12 children.
  ASSERT_EQ(path->transform().childCount(), static_cast<int>(level.path.size()) * level.laps);
  auto* manager = path->getComponent<WaypointManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->Waypoints.size(), static_cast<size_t>(path->transform().childCount()));
  for (const auto& marker : manager->Waypoints)
    EXPECT_FALSE(marker->object().getComponent<engine::MeshRenderer>()->enabled());

  std::vector<WaypointRider*> riders = s.e.findObjectsOfType<WaypointRider>();
  ASSERT_EQ(riders.size(), 5u);  // three tankers, two barges
  std::set<std::string> kinds;
  for (WaypointRider* rider : riders) kinds.insert(rider->object().tag());
  // The set folds five riders into two tags: some can be fought as enemies, while others are mere
  // props that a search for enemies skips.
  EXPECT_EQ(kinds, (std::set<std::string>{"Enemy", "Untagged"}));

  // The head of the convoy leaves the first waypoint for the second.
  SceneObject* head = &riders.front()->object();
  const Vector3 from = head->transform().position();
  s.run(10);
  const Vector3 to = head->transform().position();
  EXPECT_EQ(riders.front()->path(), &path->transform());
  // Ten seconds at a speed of 4 cover 40 units toward negative x, hence start minus end. The
  // tolerance of 2 units allows for half a second of riding.
  EXPECT_NEAR(from.x - to.x, 10 * 4, 2.0f);  // along -x at its speed
  EXPECT_NEAR(to.z, from.z, 0.5f);
  EXPECT_LT(head->transform().forward().x, -0.9f);  // heading west
}

TEST(LevelProps, SeveralLevelsHaveAPathWithProps) {
  int withProps = 0;
  // Having a path is what counts here; the props on it are not looked at.
  for (const combat::LevelEnemies& level : combat::enemyContent().levels)
    withProps += !level.path.empty() ? 1 : 0;
  EXPECT_GE(withProps, 3);
}

// ---------------------------------------------------------------- sight

TEST(EnemySightInTheScene, AnEnemyHoldsFireTillItSightsThePlayerThenTurnsToIt) {
  GamePlayScene s(1, 0);
  silenceTurrets(s);
  SceneObject* enemy = enemyNamed(s, "Crusier 1");
  ASSERT_NE(enemy, nullptr);
  auto* sight = enemy->getComponent<EnemySight>();
  auto* alert = enemy->getComponent<EnemyAlert>();
  auto* guns = enemy->getComponent<AutomaticWeapons>();
  ASSERT_TRUE(sight && alert && guns);
  const float distance = combat::enemyContent().kinds[1].sight;
  EXPECT_EQ(sight->sightParam->DetectingDistance, distance);
  // Compares the pointers, not the values: enemies of one kind share a single parameter object, so
  // changing it through one of them changes the others too.
  EXPECT_EQ(sight->sightParam, enemyNamed(s, "Crusier 2")->getComponent<EnemySight>()->sightParam);
  SceneObject* light = alert->alarmLight.get();
  ASSERT_NE(light, nullptr);

  // Inside the guns' range but beyond sight: no alarm, no target.
  const Vector3 at = enemy->transform().position();
  // Five units beyond the sight distance. Three seconds are given so that a late alarm would show
  // as well.
  s.place(at + Vector3{distance + 5, 0, 0}, at);
  s.run(3);
  EXPECT_FALSE(alert->alarmed());
  EXPECT_FALSE(guns->hasTarget);
  EXPECT_FALSE(light->activeSelf());

  // Read before the ship moves into sight, so that a change afterwards is a reaction to the
  // sighting.
  const float yaw = enemy->transform().eulerAngles().y;
  // Fifteen units inside the sight distance, enough that the enemy's own movement during the run
  // does not decide the result.
  s.place(at + Vector3{distance - 15, 0, 0}, at);
  s.run(3);
  EXPECT_TRUE(sight->playerInSight);
  EXPECT_TRUE(alert->alarmed());
  EXPECT_TRUE(light->activeSelf());
  EXPECT_TRUE(guns->hasTarget);
  EXPECT_NE(enemy->transform().eulerAngles().y, yaw);  // turning its bow toward the ship
  // The alarm stays with the enemy that sighted the ship and does not spread to others of its
  // kind.
  EXPECT_FALSE(enemyNamed(s, "Crusier 4")->getComponent<EnemyAlert>()->alarmed());
}

TEST(EnemySightInTheScene, AHitGivesTheShooterAway) {
  GamePlayScene s(1, 0);
  SceneObject* enemy = enemyNamed(s, "Crusier 4");
  // The smallest whole hit is enough: what raises the alarm and turns on the guns' targeting is
  // being hit, not how much is lost.
  enemy->sendMessage("ApplyDamage", 1);
  s.frames(1);
  EXPECT_TRUE(enemy->getComponent<EnemyAlert>()->alarmed());
  EXPECT_TRUE(enemy->getComponent<AutomaticWeapons>()->AutoTarget);
}

TEST(EnemySightInTheScene, TheGauntletsCoilgunsHitAlongTheirRayOnceTheySightTheShip) {
  GamePlayScene s(3, 0);
  silenceTurrets(s);
  SceneObject* gun = enemyNamed(s, "Cannons 3");
  ASSERT_NE(gun, nullptr);
  auto* launcher = gun->getComponentsInChildren<WeaponLauncher>().front();
  ASSERT_TRUE(launcher->Missile);
  // The round is checked for its ray component first, so that the loss of hit points below tests
  // this kind of weapon and not an ordinary shell.
  EXPECT_NE(launcher->Missile->getComponent<RayShoot>(), nullptr);
  auto* hull = s.ship()->object().getComponent<DamageManagerPlayer>();
  const int hp = hull->HP;
  const Vector3 at = gun->transform().position();
  s.place(at + Vector3{0, 0, 60}, at);
  // Covers the sighting, the turn of the gun and its fire interval before the hull is compared
  // with its earlier hit points.
  s.run(6);
  EXPECT_TRUE(gun->getComponent<EnemyAlert>()->alarmed());
  EXPECT_LT(hull->HP, hp);
}

// ---------------------------------------------------------------- weapon packs

TEST(WeaponPacksInTheScene, TheStoresShipsDifferInTheirPacks) {
  GamePlayScene s(1, 0);
  // A set keeps one copy of equal lists, so it matches the number of ships just when no two carry
  // the same packs. Lists compare element by element, so the same packs in another order count as
  // different.
  std::set<std::vector<std::string>> kinds;
  for (const auto& ship : s.content->ships) {
    EXPECT_FALSE(ship.packs.empty()) << ship.name;
    kinds.insert(ship.packs);
  }
  EXPECT_EQ(kinds.size(), s.content->ships.size());
}

TEST(WeaponPacksInTheScene, HeldFire1FiresTorpedoesThatBlowDebrisAndFire2SwitchesToRockets) {
  GamePlayScene s(1, 1);  // Marlin: torpedoes, rockets
  silenceTurrets(s);
  SceneObject& ship = s.ship()->object();
  auto* packs = ship.getComponent<WeaponPackController>();
  ASSERT_NE(packs, nullptr);
  ASSERT_NE(ship.getComponent<GunHanddle>(), nullptr);
  ASSERT_EQ(packs->weaponPacks.size(), 2u);
  ASSERT_NE(s.e.find("Marlin/WeaponPacks/Torpedoes/Launcher0"), nullptr);
  auto* label = s.e.find("Canvas/GamePlayPanel/WeaponButtons/SwitchWeapon/Label")
                    ->getComponent<engine::Text>();
  EXPECT_EQ(label->text, "TORPEDOES  4/4");

  SceneObject* enemy = enemyNamed(s, "Crusier 1");
  const Vector3 at = enemy->transform().position();
  s.run(1.5);  // a launcher's first shot waits out its fire interval
  // Placed after the wait, so the ship is at rest, 70 units away with its bow on the target, when
  // the button goes down.
  s.place(at + Vector3{0, 0, -70}, at);
  const int hp = hpOf(enemy);
  s.input().setButton("Fire1", true);
  // Two frames of holding the button spend two of the four torpedoes, which shows that a held
  // button goes on firing with the next launcher.
  s.frames(2);
  s.input().setButton("Fire1", false);
  EXPECT_EQ(label->text, "TORPEDOES  2/4");
  // Torpedoes travel, unlike the ray weapons below, so the damage and the debris are looked for
  // after a few seconds.
  s.run(3);
  EXPECT_LT(hpOf(enemy), hp);
  int debris = 0;
  for (engine::MeshRenderer* piece : s.e.findObjectsOfType<engine::MeshRenderer>())
    debris += piece->object().name() == "Debris" ? 1 : 0;
  EXPECT_GT(debris, 0);

  // One frame pressed makes one switch, and the frame after the release lets the label catch up
  // before it is read.
  s.input().setButton("Fire2", true);
  s.frames(1);
  s.input().setButton("Fire2", false);
  s.frames(1);
  EXPECT_EQ(packs->CurrentWeapon, 1);
  EXPECT_TRUE(packs->GetCurrentWeapon()->OnActive);
  // The pack left behind must be switched off along with the new one being switched on, or both
  // would stay active.
  EXPECT_FALSE(packs->weaponPacks[0]->WeaponLists[0]->OnActive);
  EXPECT_EQ(label->text, "ROCKETS  8/8");
}

TEST(WeaponPacksInTheScene, ThePackLabelFollowsReloadsRenamesAndOverwrites) {
  GamePlayScene s(1, 1);  // Marlin: torpedoes first
  silenceTurrets(s);
  auto* packs = s.ship()->object().getComponent<WeaponPackController>();
  ASSERT_NE(packs, nullptr);
  auto* label = s.e.find("Canvas/GamePlayPanel/WeaponButtons/SwitchWeapon/Label")
                    ->getComponent<engine::Text>();
  EXPECT_EQ(label->text, "TORPEDOES  4/4");
  // Every launcher in the pack is emptied and marked, since the label sums up the whole pack and
  // one still loaded would leave ammunition to show.
  for (auto& launcher : packs->GetCurrentWeaponPack()->WeaponLists) {
    launcher->Ammo = 0;
    launcher->Reloading = true;
  }
  s.frames(1);
  EXPECT_EQ(label->text, "TORPEDOES  RELOADING");
  // The pack's name is taken from the object above its launchers and shown in capitals, so
  // renaming that object changes the label on the next frame.
  packs->GetCurrentWeapon()->transform().parent()->object().setName("Mines");
  s.frames(1);
  EXPECT_EQ(label->text, "MINES  RELOADING");
  // Whatever else writes the label, the next frame shows the pack again.
  label->text = "stale";
  s.frames(1);
  EXPECT_EQ(label->text, "MINES  RELOADING");
}

TEST(WeaponPacksInTheScene, TheOnScreenFireButtonHoldsFire1) {
  GamePlayScene s(1, 0);
  SceneObject* fire = s.e.find("Canvas/GamePlayPanel/WeaponButtons/Fire");
  ASSERT_NE(fire, nullptr);
  auto* rect = fire->getComponent<engine::UiRect>();
  // The press point comes from the button's own rectangle at the current screen size, so the test
  // holds if the layout moves.
  const engine::Rect area = rect->screenRect(engine::uiEvents(s.e).screenSize());
  const engine::Vector2 middle = area.center();
  SceneObject* rim = fire->getComponent<ButtonPress>()->shown();
  ASSERT_NE(rim, nullptr);
  EXPECT_FALSE(rim->activeSelf());

  s.input().pressPointer(middle);
  // The frames let the press travel from the pointer to the button, from there to "Fire1", and on
  // to the ship's gun handler.
  s.frames(2);
  EXPECT_TRUE(s.input().button("Fire1"));
  EXPECT_TRUE(rim->activeSelf());
  EXPECT_TRUE(s.ship()->object().getComponent<GunHanddle>()->isShooting);
  // Released at the same point, over the button. Both the input and the lit rim must go back, or
  // the ship would keep firing.
  s.input().releasePointer(middle);
  s.frames(2);
  EXPECT_FALSE(s.input().button("Fire1"));
  EXPECT_FALSE(rim->activeSelf());
}

// ---------------------------------------------------------------- ray and chain

TEST(WeaponPacksInTheScene, TheRailGunHitsAlongItsRayAndTheArcCannonChains) {
  GamePlayScene s(1, 4);  // Tempest: rockets, rail gun, arc cannon
  silenceTurrets(s);
  auto* packs = s.ship()->object().getComponent<WeaponPackController>();
  ASSERT_EQ(packs->weaponPacks.size(), 3u);
  SceneObject* enemy = enemyNamed(s, "Crusier 1");
  const Vector3 at = enemy->transform().position();

  s.run(1.5);
  auto fireOnce = [&] {
    // The ship is put back before each shot, because it may have drifted since the last one and a
    // ray misses if the bow is off the target.
    s.place(at + Vector3{0, 0, -90}, at);
    s.input().setButton("Fire1", true);
    s.frames(1);
    s.input().setButton("Fire1", false);
    // A few frames are enough for these weapons, whose damage does not wait for a projectile to
    // cross the 90 units.
    s.frames(3);
  };
  auto next = [&] {
    s.input().setButton("Fire2", true);
    s.frames(1);
    s.input().setButton("Fire2", false);
    s.frames(1);
  };

  next();
  ASSERT_EQ(packs->CurrentWeapon, 1);
  int hp = hpOf(enemy);
  fireOnce();
  // An exact loss of 80 means that the ray struck once: a miss would leave the value alone and a
  // repeated hit would double it.
  EXPECT_EQ(hpOf(enemy), hp - 80);
  const auto* rays = s.e.findObjectsOfType<RayShoot>().front();
  EXPECT_LT(Vector3::distance(rays->AimPoint, at), 15.0f);

  next();
  ASSERT_EQ(packs->CurrentWeapon, 2);
  // Read again because the rail gun has already lowered it; the old value would let the next check
  // pass without a hit.
  hp = hpOf(enemy);
  fireOnce();
  EXPECT_LT(hpOf(enemy), hp);
  EXPECT_FALSE(s.e.findObjectsOfType<ChainDamage>().empty());
}

}  // namespace

namespace {

// Props and riding enemies vanish at the end of their path: an enemy that
// got away could not be sunk any more, so every ride outlasts its level, the
// revive and a hurried (alarmed) pace.
TEST(LevelProps, EveryRideOutlastsItsLevelAndTheRevive) {
  const combat::EnemyContent& content = combat::enemyContent();
  const auto levels = gameflow::loadContent(gameflow::defaultContentDirectory()).levels;
  for (size_t i = 0; i < content.levels.size(); ++i) {
    const combat::LevelEnemies& level = content.levels[i];
    if (level.path.empty()) continue;
    // Adds up one closed lap; the modulo joins the last point to the first.
    float lap = 0;
    for (size_t k = 0; k < level.path.size(); ++k)
      lap += Vector3::distance(level.path[k], level.path[(k + 1) % level.path.size()]);
    // A ride ends at the last point of its last lap, so the closing leg is driven once less than
    // there are laps. For a square of side 100 and 2 laps that is 2 * 400 - 100 = 700.
    const float length = lap * static_cast<float>(level.laps) -
                         Vector3::distance(level.path.back(), level.path.front());
    for (const combat::EnemyPlacement& e : level.enemies) {
      // Enemies without speed stay in place and cannot run off the path; skipping them also avoids
      // dividing by zero.
      if (e.speed <= 0) continue;
      // Takes the alarmed pace, the shortest time an enemy can need, with the same cap the alert
      // applies.
      const float hurried = std::min(e.speed * EnemyAlert().speedUp, EnemyAlert().maxSpeed);
      // Length over speed is the ride in seconds. It must exceed the time limit by a full minute,
      // so a longer limit or a faster enemy may call for more laps.
      EXPECT_GT(length / hurried, static_cast<float>(levels[i].timeLimit) + 60)
          << "level " << i + 1;
    }
  }
}

TEST(LevelProps, ASunkRiderStopsRiding) {
  GamePlayScene s(4, 0);
  silenceTurrets(s);
  SceneObject* tanker = enemyNamed(s, "OilTankers 1");
  ASSERT_NE(tanker, nullptr);
  // Far more than the tanker's hit points, so a single message sinks it whatever the content file
  // gives it.
  tanker->sendMessage("ApplyDamage", 100000);
  s.frames(1);
  EXPECT_FALSE(tanker->getComponent<WaypointRider>()->enabled());
  // A hit raises the alarm as well, so the light has to be put out by the sinking.
  EXPECT_FALSE(tanker->getComponent<EnemyAlert>()->alarmLight->activeSelf());
}

}  // namespace

namespace {

TEST(LevelProps, AFaultyPathOrPropNamesTheField) {
  std::ifstream in(gameflow::defaultContentDirectory() / "enemies.json");
  // Reads the whole shipped file, so each case differs from valid content in a single place and
  // the error can come from nothing else.
  const std::string shipped{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  struct Case {
    std::string from, to, message;
  };
  // Each row replaces one snippet and gives the full message expected. Indices in the messages
  // count from 0, so levels[1] is the second level, and they refer to the first place where the
  // snippet occurs in the file.
  const Case cases[] = {
      {R"("kind": "patrol")", R"("kind": "ferry")",
       "content/enemies.json: levels[1].props[0].kind must be \"wreck\", \"barge\" or \"patrol\""},
      {R"("laps": 6,)", R"("laps": 0,)",
       "content/enemies.json: levels[1].laps must be a number from 1 to 100"},
      {R"("yaw": 90, "speed": 5})", R"("yaw": 90, "speed": 50})",
       "content/enemies.json: levels[1].enemies[1].speed must be a number from 0 to 9"},
      {R"("sight": 80)", R"("sight": "far")",
       "content/enemies.json: kinds.Crusier.sight must be a number"},
  };
  for (const Case& c : cases) {
    std::string text = shipped;
    // Stops the test if the shipped content no longer contains the snippet; otherwise the
    // replacement below would be given an invalid position and throw.
    ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
    text.replace(text.find(c.from), c.from.size(), c.to);
    try {
      combat::parseEnemies(text, "content/enemies.json");
      // Reached when the parser accepts the faulty text. It records a failure without ending the
      // test, so the remaining cases still run.
      ADD_FAILURE() << "accepted " << c.to;
    } catch (const gameflow::ContentError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
