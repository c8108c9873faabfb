// Combat costs: one frame (with its physics step) of a battle of 100 ships
// with 400 turrets and about 1,000 projectiles in flight, and a pooled spawn
// and return as the pool grows to 10,000 objects.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "combat/automatic_weapons.h"
#include "combat/damage_manager.h"
#include "combat/object_pool.h"
#include "combat/projectiles.h"
#include "combat/templates.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/math/quaternion.h"
#include "engine/render/renderer_model.h"
#include "framework/tools/random.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

constexpr float kStep = 0.02f;  // one physics step per frame

// Two fleets, 60 units apart, bows toward each other, in lines of 50 ships
// 14 units apart. Past 50 a side the battle adds another such pair of lines
// 1,000 units on, out of reach of the first, so that every ship meets as much
// of a fight at 400 ships as at 100. Four turrets each, two bearing on the
// other line. A lasting field of 1,000
// bullets flies clear above them, and the turrets add their own.
struct Battle {
  engine::Engine e;
  std::vector<SceneObject*> ships;

  explicit Battle(int backgroundCount = 1000, int shipCount = 100) {
    Orvik::Random::seed(7);
    combat::EnemyContent content = combat::enemyContent();
    combat::EnemyKind& kind = content.kinds[static_cast<size_t>(EnemyType::Crusier)];
    kind.hp = 1000000000;
    kind.turrets = {{{-1.5f, 2.2f, 5}, 0, "lightGun"},
                    {{1.5f, 2.2f, 2}, 0, "lightGun"},
                    {{-1.5f, 2.2f, -2}, 180, "lightGun"},
                    {{1.5f, 2.2f, -5}, 180, "lightGun"}};
    content.levels[0].enemies.clear();
    const int redCount = (shipCount + 1) / 2;
    for (int i = 0; i < shipCount; ++i) {
      const bool red = i < redCount;
      const int j = red ? i : i - redCount;  // place in its fleet
      const float x = static_cast<float>(j % 50) * 14.0f - 343;
      const float group = static_cast<float>(j / 50) * 1000.0f;
      content.levels[0].enemies.push_back(
          {EnemyType::Crusier, {x, 0, group + (red ? 0.0f : 60.0f)}, red ? 0.0f : 180.0f, 0, {}});
    }
    SceneObject* level = e.createObject("Battle");
    level->setActive(false);
    ships = combat::buildLevelEnemies(e, content, 0, level->transform(), [] {});
    for (size_t i = static_cast<size_t>(redCount); i < ships.size(); ++i) {
      ships[i]->setTag("Player");
      auto* weapons = ships[i]->getComponent<AutomaticWeapons>();
      weapons->tagsToFind = {"Enemy"};
      weapons->tagsToIgnore = {"Player"};
    }
    for (SceneObject* ship : ships) ship->getComponent<DamageManagerEnemy>()->HitSound.clear();
    level->setActive(true);

    combat::CombatTemplates& t = combat::combatTemplates(e);
    for (int i = 0; i < backgroundCount; ++i) {
      const Vector3 at{static_cast<float>(i % 40) * 10 - 200, 60,
                       static_cast<float>(i / 40) * 10 - 120};
      SceneObject* shot = combat::spawn(*t.playerBullet, at, Quaternion::euler(0, 90, 0));
      shot->getComponent<MoverBullet>()->Lifetime = 0;  // flies for the whole run
    }
    e.advanceSeconds(3, kStep);  // scans done, guns firing, reloads cycling
  }

  int liveProjectiles() const {
    int n = 0;
    for (SceneObject* o : e.allObjects())
      n += o->compareTag("Projectile") && o->activeInHierarchy() ? 1 : 0;
    return n;
  }
};

// Arguments: background bullets, ships. The full battle, then its two halves,
// to tell the ships' and turrets' share from what flying bodies cost. The
// guns fire in bursts and reload, about 205 frames a cycle, so the bullets in
// flight swing between 1,000 and 1,600; a fixed 820 frames spans four whole
// cycles, where a time limit would weigh each build over another mix.
void BM_BattleFrame(benchmark::State& state) {
  Battle battle(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int turrets = 0;
  for (SceneObject* ship : battle.ships)
    turrets += static_cast<int>(ship->getComponent<AutomaticWeapons>()->Weapons.size());
  const uint64_t allocationsBefore = bench::heapAllocations();
  for (auto _ : state) battle.e.advanceFrame(kStep);
  const double frames = static_cast<double>(state.iterations());
  if (bench::countingAllocations())
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::heapAllocations() - allocationsBefore) / frames;
  state.counters["ships"] = static_cast<double>(battle.ships.size());
  state.counters["turrets"] = turrets;
  state.counters["projectiles"] = battle.liveProjectiles();
}
BENCHMARK(BM_BattleFrame)
    ->Args({1000, 100})
    ->Args({0, 100})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(820);

// Cost per ship as the battle grows (no background bullets): it should stay
// flat, within 1.3 times its 25-ship figure at 400 ships.
void BM_BattleCostPerShip(benchmark::State& state) {
  const int shipCount = static_cast<int>(state.range(0));
  Battle battle(0, shipCount);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) battle.e.advanceFrame(kStep);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["us_per_ship"] =
      seconds * 1e6 / static_cast<double>(state.iterations()) / shipCount;
  state.counters["projectiles"] = battle.liveProjectiles();
}
BENCHMARK(BM_BattleCostPerShip)
    ->ArgName("ships")
    ->Arg(25)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(410);

// `range(0)` copies stay out while one more is spawned and returned: the
// free list per template keeps this flat however many the pool has made.
void BM_PoolSpawnAndReturn(benchmark::State& state) {
  engine::Engine e;
  SceneObject* system = e.createObject("WeaponSystem");
  auto* manager = system->addComponent<ObjectPoolManager>();
  system->addComponent<WeaponSystemManager>();
  SceneObject* flash = e.createObject("Flash");
  flash->setActive(false);
  flash->addComponent<engine::ParticleEffect>();
  flash->addComponent<ObjectPool>();
  const auto out = static_cast<int>(state.range(0));
  for (int i = 0; i < out; ++i) manager->Instantiate(*flash, {}, {});
  // One waiting copy to reuse.
  manager->Instantiate(*flash, {}, {})->getComponent<ObjectPool>()->Destroying();

  for (auto _ : state) {
    SceneObject* copy = manager->Instantiate(*flash, {1, 2, 3}, {});
    copy->getComponent<ObjectPool>()->Destroying();
  }
  state.counters["made"] = static_cast<double>(manager->madeCount());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolSpawnAndReturn)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
