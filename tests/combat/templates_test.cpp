/*
 * Checks the combat content and the objects built from it against the game flow's own level and
 * ship lists. The first tests need only parsed data: enemy counts, hit points and the time a level
 * should take. The next ones build ships, enemy templates and level enemies in a fresh scene and
 * inspect their components. The last wires fleet, level, store and controller together and runs
 * simulated time. There a death travels through the callback given to buildLevelEnemies to
 * GameController, and the test waits for the objective's counter to show it. Combat data and game
 * flow data are paired by index, so both must keep the same order.
 */
#include "combat/templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "combat/automatic_weapons.h"
#include "combat/projectiles.h"
#include "combat/ship_controller.h"
#include "combat/world_bar.h"
#include "combat_fixture.h"
#include "engine/store/key_value_store.h"
#include "framework/saved_keys.h"
#include "gameflow/content.h"
#include "gameflow/game_controller.h"
#include "gameflow/level_data.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

// Returns the whole file as text. A file that cannot be opened gives an empty string here, not an
// exception, so the trouble surfaces in whatever uses the text.
std::string readContent(const std::string& name) {
  std::ifstream in(gameflow::defaultContentDirectory() / name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<gameflow::LevelContent> levels() {
  return gameflow::parseLevels(readContent("levels.json"), "content/levels.json");
}

std::vector<gameflow::ShipContent> ships() {
  return gameflow::parseShips(readContent("ships.json"), "content/ships.json");
}

// ---------------------------------------------------------------- the data

TEST(EnemyContent, EveryLevelOffersMoreEnemiesThanItsObjectiveAndGrowsFromOneToTen) {
  const combat::EnemyContent& content = combat::enemyContent();
  const auto objectives = levels();
  // Asserted, not just expected, because the loop indexes objectives with the positions of
  // content.levels.
  ASSERT_EQ(content.levels.size(), objectives.size());
  // Both start at zero and the comparisons are strict, so level 1 needs at least one enemy and a
  // positive total, and two levels of equal size or strength in a row fail.
  size_t lastCount = 0;
  int64_t lastHp = 0;
  for (size_t i = 0; i < content.levels.size(); ++i) {
    const combat::LevelEnemies& level = content.levels[i];
    EXPECT_GE(static_cast<int>(level.enemies.size()), objectives[i].killsNeeded)
        << "level " << i + 1;
    // Sums the hit points after scaling by the level's strength. The enemy's type serves as an
    // index into kinds, so kinds must stay in the order of the enum.
    int64_t hp = 0;
    for (const auto& e : level.enemies)
      hp += combat::scaledHp(content.kinds[static_cast<size_t>(e.type)], level.strength);
    EXPECT_GT(level.enemies.size(), lastCount) << "level " << i + 1;
    EXPECT_GT(hp, lastHp) << "level " << i + 1;
    lastCount = level.enemies.size();
    lastHp = hp;
  }
}

// With the first ship and only one of its guns bearing, the weakest enemies
// that meet the objective fall well within the time limit, travel included.
TEST(EnemyContent, TheObjectiveFitsTheTimeLimitWithTheFirstShip) {
  const combat::EnemyContent& content = combat::enemyContent();
  const auto objectives = levels();
  const gameflow::ShipContent first = ships().front();
  constexpr float kDamage = 12;  // the player's bullet
  // One shot costs two waits of 0.1 s and one frame of 1/60 s, about 0.217 s. Ten shots take 2.17
  // s, the reload adds 1 s, and 120 damage over 3.17 s gives a dps of about 37.9.
  const float perShot = 2 * 0.1f + 1.0f / 60;
  const float dps = kDamage * 10 / (10 * perShot + 1);  // ten shots, then a reload
  const float reach = 100;                              // a little inside the scan
  for (size_t i = 0; i < objectives.size(); ++i) {
    const auto& level = content.levels[i];
    std::vector<std::pair<int32_t, Vector3>> enemies;
    for (const auto& e : level.enemies)
      enemies.emplace_back(
          combat::scaledHp(content.kinds[static_cast<size_t>(e.type)], level.strength), e.position);
    // Sorting by hit points and then cutting the list to killsNeeded leaves the weakest enemies
    // that meet the objective. The cut relies on a level having at least that many, which the test
    // above checks; otherwise resize would add blank entries.
    std::sort(enemies.begin(), enemies.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    enemies.resize(static_cast<size_t>(objectives[i].killsNeeded));
    float seconds = 0;
    Vector3 at = objectives[i].startPosition;
    while (!enemies.empty()) {
      // Picks the nearest remaining enemy each time, a greedy route and not necessarily the
      // shortest one.
      auto next =
          std::min_element(enemies.begin(), enemies.end(), [&](const auto& a, const auto& b) {
            return Vector3::distance(at, a.second) < Vector3::distance(at, b.second);
          });
      // Travel counts only up to firing reach and is held at zero, so an enemy 60 away costs no
      // sailing while one 300 away costs 200 at final speed. The time to shoot through its hit
      // points comes on top.
      seconds += std::max(0.0f, Vector3::distance(at, next->second) - reach) /
                     first.settings.m_FinalSpeed +
                 static_cast<float>(next->first) / dps;
      // The next leg starts from the enemy's own position, not from the point where firing began.
      // The position must be read before the erase, which invalidates the iterator.
      at = next->second;
      enemies.erase(next);
    }
    // A quarter of the limit stays in reserve: a level of 200 s must be done in under 150 s by
    // this estimate.
    EXPECT_LT(seconds, 0.75f * static_cast<float>(objectives[i].timeLimit)) << "level " << i + 1;
  }
}

TEST(EnemyContent, AFaultyFileNamesTheField) {
  std::string text = readContent("enemies.json");
  // The data spells this type Crusier, so the usual spelling is the unknown one. The first match
  // is replaced, and the expected message relies on it belonging to the first enemy of the first
  // level. If the text were absent, replace would throw and the test would fail before parsing.
  const std::string from = "\"type\": \"Crusier\"";
  text.replace(text.find(from), from.size(), "\"type\": \"Cruiser\"");
  try {
    // The text comes from memory; the second argument is the label that the expected message
    // begins with.
    combat::parseEnemies(text, "content/enemies.json");
    FAIL() << "accepted an unknown type";
  } catch (const gameflow::ContentError& e) {
    EXPECT_STREQ(
        e.what(),
        "content/enemies.json: levels[0].enemies[0].type \"Cruiser\" is not an enemy type");
  }
}

// ---------------------------------------------------------------- templates

TEST(PlayerShips, OnePerShipOfTheStoreInactiveArmedAndAfloat) {
  combat_test::Scene s;
  const auto content = ships();
  const auto built = combat::buildPlayerShips(s.e);
  // Stops here on a mismatch, since the loop below reads content at the same index as built.
  ASSERT_EQ(built.size(), content.size());
  for (size_t i = 0; i < built.size(); ++i) {
    SceneObject* ship = built[i];
    SCOPED_TRACE(content[i].name);
    EXPECT_EQ(ship->name(), content[i].name);
    EXPECT_FALSE(ship->activeSelf());
    EXPECT_EQ(ship->tag(), "Player");
    auto* controller = ship->getComponent<ShipController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->shipCenter);
    EXPECT_FLOAT_EQ(controller->m_FinalSpeed, content[i].settings.m_FinalSpeed);
    auto* body = ship->getComponent<engine::Rigidbody>();
    EXPECT_FALSE(body->useGravity());
    EXPECT_TRUE(body->constraints() & engine::kFreezeRotationX);
    EXPECT_TRUE(body->constraints() & engine::kFreezeRotationZ);
    auto* receiver = ship->getComponent<DamageManagerPlayer>();
    EXPECT_EQ(receiver->HP, content[i].settings.HP);
    EXPECT_EQ(receiver->maxHealth, content[i].settings.maxHealth);
    EXPECT_TRUE(receiver->healthBar);
    auto* weapons = ship->getComponent<AutomaticWeapons>();
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(weapons->tagsToFind, std::vector<std::string>{"Enemy"});
    EXPECT_GE(weapons->Weapons.size(), 2u);
    // Counts the launchers whose projectile carries a MoverMissile, which tells missile launchers
    // from guns.
    int missiles = 0;
    for (const auto& turret : weapons->Weapons) {
      auto* launcher = turret->object().getComponent<WeaponLauncher>();
      ASSERT_NE(launcher, nullptr);
      EXPECT_TRUE(launcher->OnActive);
      missiles += launcher->Missile->getComponent<MoverMissile>() ? 1 : 0;
    }
    // Ships 0 and 1 carry no missile launcher, ships 2 and 3 carry one, and ships from index 4 on
    // carry two.
    EXPECT_EQ(missiles, i >= 2 ? (i >= 4 ? 2 : 1) : 0);
  }
}

TEST(EnemyTemplates, EveryKindHuntsThePlayerAndDiesByItsOwnMotion) {
  combat_test::Scene s;
  combat::CombatTemplates& t = combat::combatTemplates(s.e);
  // Casts plain integers to the enum, so its values must run without gaps from 0 to
  // kEnemyTypeCount - 1.
  for (int i = 0; i < combat::kEnemyTypeCount; ++i) {
    const auto type = static_cast<EnemyType>(i);
    SceneObject* enemy = t.enemy(type);
    ASSERT_NE(enemy, nullptr);
    SCOPED_TRACE(std::string(combat::enemyTypeName(type)));
    EXPECT_FALSE(enemy->activeSelf());
    EXPECT_EQ(enemy->tag(), "Enemy");
    auto* receiver = enemy->getComponent<DamageManagerEnemy>();
    EXPECT_EQ(receiver->enemyType, type);
    EXPECT_TRUE(receiver->HealthBar);
    auto* weapons = enemy->getComponent<AutomaticWeapons>();
    EXPECT_EQ(weapons->tagsToFind, std::vector<std::string>{"Player"});
    EXPECT_FALSE(weapons->Weapons.empty());
  }
  EXPECT_TRUE(WeaponSystem::Pool);
}

TEST(LevelEnemies, ArePlacedUnderTheLevelAndEachDeathIsReportedOnce) {
  combat_test::Scene s;
  SceneObject* level = s.e.createObject("Level");
  int kills = 0;
  // The callback holds kills by reference and stands for the game's own reaction to a death.
  const auto enemies = combat::buildLevelEnemies(s.e, 0, level->transform(), [&] { ++kills; });
  const auto& placements = combat::enemyContent().levels[0].enemies;
  ASSERT_EQ(enemies.size(), placements.size());
  for (size_t i = 0; i < enemies.size(); ++i) {
    EXPECT_EQ(enemies[i]->transform().parent(), &level->transform());
    EXPECT_EQ(enemies[i]->transform().localPosition(), placements[i].position);
    EXPECT_TRUE(enemies[i]->activeInHierarchy());
  }
  // Three heavy hits on the first enemy and one on the second must give 2 kills. Were a hit on a
  // wreck reported again, the count would be 4.
  for (int hit = 0; hit < 3; ++hit) enemies[0]->sendMessage("ApplyDamage", 1000);
  enemies[1]->sendMessage("ApplyDamage", 1000);
  EXPECT_EQ(kills, 2);
  // A sunk enemy loses its tag, so a search for "Enemy" passes it by.
  EXPECT_EQ(enemies[0]->tag(), "Untagged");
  // Level indexes start at 0 here, so 10 would be an eleventh level; the answer must be an empty
  // list.
  EXPECT_EQ(combat::buildLevelEnemies(s.e, 10, level->transform(), [] {}).size(), 0u);
}

// ---------------------------------------------------------------- a level, headless

TEST(Level, OnLevelOneTheShipsTurretsSinkTwoEnemiesInTimeWhileTheyHitBack) {
  combat_test::Scene s;
  const gameflow::LevelContent one = levels().front();
  const auto fleet = combat::buildPlayerShips(s.e);

  SceneObject* levelObject = s.e.createObject("Level 1");
  // Switched off before the enemies are built under it, so they stay out of play until the level
  // is started.
  levelObject->setActive(false);
  auto* objective = levelObject->addComponent<MultiTask>();
  SceneObject* start = s.e.createObject("Start");
  gameflow::applyLevel(one, *objective);
  objective->levelObject = levelObject;
  objective->startPoint = &start->transform();
  // The controller is looked up when an enemy dies, not now: it is created further down, after the
  // enemies.
  auto enemies = combat::buildLevelEnemies(s.e, 0, levelObject->transform(),
                                           [] { GameController::Instance()->UpdateTask(); });
  ASSERT_GE(enemies.size(), 2u);
  // Leaves just the two enemies the fight is about, so the ship faces no fire from the others.
  for (size_t i = 2; i < enemies.size(); ++i) s.e.destroy(enemies[i]);
  const Vector3 a = enemies[0]->transform().position();
  const Vector3 b = enemies[1]->transform().position();
  // Between the two, bow toward the first: one ahead, one astern.
  start->transform().setPosition((a + b) * 0.5f);
  start->transform().lookAt(a);

  // Levels count from 1 in the store while ships count from 0, so this selects the first of each.
  // Both values are written before the controller exists, so they are in place whenever it reads
  // them.
  s.e.store().setInt(Orvik::SavedKeys::kCurrentLevel, 1);
  s.e.store().setInt(Orvik::SavedKeys::kSelectedPlayer, 0);
  auto* game = s.e.createObject("Game")->addComponent<GameController>();
  Orvik::StoreSelector selector;
  selector.setStoreObjects({fleet.begin(), fleet.end()});
  game->levelController.setStoreSelector(selector);
  game->levelController.setLevels({objective});
  // The ships are built inactive; these frames let the controller start the level, and the check
  // below expects the selected ship to be switched on by then.
  s.frames();
  ASSERT_TRUE(fleet[0]->activeInHierarchy());
  auto* player = fleet[0]->getComponent<DamageManagerPlayer>();
  const int fullHealth = player->HP;

  double elapsed = 0;
  // Advances in whole seconds until both kills are counted or time runs out. A second kill that
  // falls in the last step leaves elapsed at the limit and fails the strict check below.
  while (objective->tasks.AttemptCounter < 2 && elapsed < one.timeLimit) {
    s.run(1);
    elapsed += 1;
  }
  EXPECT_EQ(objective->tasks.AttemptCounter, 2);
  EXPECT_LT(elapsed, one.timeLimit);
  // Health strictly between zero and full shows that the enemies' fire reached the ship and that
  // it survived.
  EXPECT_LT(player->HP, fullHealth);
  EXPECT_GT(player->HP, 0);
}

}  // namespace
