// The physics layer's costs: a step of a busy world, queries in a field of
// colliders, and what the layer adds to a bare Bullet step of the same world.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using engine::Vector3;
using Clock = std::chrono::steady_clock;

constexpr float kStep = 0.02f;

// A deterministic stream of numbers in [0, 1).
struct Lcg {
  uint32_t state = 12345;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
};

// 1,000 static colliders (pillars four units apart) and bodies wandering
// between them. Afloat: bodies without gravity, height, pitch and roll frozen,
// as ships are, touching only when they bump into something. Grounded: boxes
// under gravity resting on a slab (the slab replaces one pillar), the heavy
// case of many lasting contacts.
enum class Scene { Afloat, Grounded };

struct Field {
  engine::Engine e;
  engine::PhysicsWorld& world = engine::physicsWorld(e);
  std::vector<engine::Rigidbody*> bodies;
  int stepCount = 0;

  explicit Field(int movers, Scene scene = Scene::Afloat) {
    bool grounded = scene == Scene::Grounded;
    if (grounded) {
      engine::SceneObject* ground = e.createObject("Ground");
      ground->transform().setPosition({0, -0.5f, 0});
      ground->addComponent<engine::BoxCollider>()->setSize({200, 1, 200});
    }
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 25; ++j) {
        if (grounded && i == 0 && j == 0) continue;
        engine::SceneObject* pillar = e.createObject("Pillar");
        pillar->transform().setPosition({-80.0f + 4 * i, 1, -50.0f + 4 * j});
        pillar->addComponent<engine::BoxCollider>()->setSize({1, 2, 1});
      }
    for (int k = 0; k < movers; ++k) {
      engine::SceneObject* mover = e.createObject("Mover");
      mover->transform().setPosition(
          {-78.0f + 4 * (k % 40), grounded ? 0.45f : 1.0f, -48.0f + 4 * (k / 40 % 25)});
      mover->addComponent<engine::BoxCollider>()->setSize({0.8f, 0.8f, 0.8f});
      auto* rb = mover->addComponent<engine::Rigidbody>();
      if (!grounded) {
        rb->setUseGravity(false);
        rb->setConstraints(engine::kFreezePositionY | engine::kFreezeRotationX |
                           engine::kFreezeRotationZ);
      }
      bodies.push_back(rb);
    }
    for (int i = 0; i < 25; ++i) {
      drive();
      world.physicsStep(kStep);
    }
  }

  // Each body heads its own slowly turning way, so that contacts keep changing.
  void drive() {
    ++stepCount;
    for (size_t i = 0; i < bodies.size(); ++i) {
      float a = 0.7f * static_cast<float>(i) + 0.05f * static_cast<float>(stepCount);
      Vector3 v = bodies[i]->velocity();
      bodies[i]->setVelocity({3 * std::cos(a), v.y, 3 * std::sin(a)});
    }
  }
};

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_PhysicsStep(benchmark::State& state) {
  Field field(static_cast<int>(state.range(0)), static_cast<Scene>(state.range(1)));
  for (auto _ : state) {
    field.drive();
    auto start = Clock::now();
    field.world.physicsStep(kStep);
    state.SetIterationTime(seconds(start, Clock::now()));
  }
  state.counters["bodies"] = static_cast<double>(field.bodies.size());
  state.counters["substeps"] = engine::PhysicsWorld::substepsFor(kStep);
}
BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"bodies", "grounded"})
    ->Args({200, 0})
    ->Args({200, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Our step (pose sync, write-back and contact moments included) against
// Bullet's own substeps alone, taken in turns on the same world.
void BM_LayerOverhead(benchmark::State& state) {
  Field field(200, static_cast<Scene>(state.range(0)));
  double ours = 0, raw = 0;
  for (auto _ : state) {
    field.drive();
    auto a = Clock::now();
    field.world.physicsStep(kStep);
    auto b = Clock::now();
    field.drive();
    auto c = Clock::now();
    field.world.simulateOnly(kStep);
    auto d = Clock::now();
    ours += seconds(a, b);
    raw += seconds(c, d);
    state.SetIterationTime(seconds(a, b));
  }
  state.counters["ratio"] = raw > 0 ? ours / raw : 0;
  state.counters["raw_us"] = raw / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_LayerOverhead)
    ->ArgName("grounded")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The same scene as `Field`, built by Bullet's own API the way a program
// using stock Bullet would: plain box shapes, a btDiscreteDynamicsWorld and its
// own stepSimulation, with the layer's settings (substeps, margins, damping,
// frozen axes, bodies that never sleep).
struct StockField {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  int stepCount = 0;

  btCollisionShape* box(btVector3 half) {
    shapes.push_back(std::make_unique<btBoxShape>(half));
    shapes.back()->setMargin(std::min(0.04f, 0.5f * half[half.minAxis()]));
    return shapes.back().get();
  }
  void addStatic(btCollisionShape* shape, btVector3 at) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    world.addCollisionObject(o.get());
    statics.push_back(std::move(o));
  }

  explicit StockField(int movers, Scene scene) {
    const bool grounded = scene == Scene::Grounded;
    world.setGravity(btVector3(0, -9.81f, 0));
    if (grounded) addStatic(box({100, 0.5f, 100}), {0, -0.5f, 0});
    btCollisionShape* pillar = box({0.5f, 1, 0.5f});
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 25; ++j) {
        if (grounded && i == 0 && j == 0) continue;
        addStatic(pillar,
                  {-80.0f + 4 * static_cast<float>(i), 1, -50.0f + 4 * static_cast<float>(j)});
      }
    btCollisionShape* cube = box({0.4f, 0.4f, 0.4f});
    btVector3 inertia;
    cube->calculateLocalInertia(1, inertia);
    for (int k = 0; k < movers; ++k) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, cube, inertia);
      info.m_startWorldTransform.setOrigin({-78.0f + 4 * static_cast<float>(k % 40),
                                            grounded ? 0.45f : 1.0f,
                                            -48.0f + 4 * static_cast<float>(k / 40 % 25)});
      auto body = std::make_unique<btRigidBody>(info);
      body->setDamping(0, 1 - std::exp(-0.05f));
      body->forceActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(body.get());
      if (!grounded) {
        body->setGravity(btVector3(0, 0, 0));
        body->setLinearFactor(btVector3(1, 0, 1));
        body->setAngularFactor(btVector3(0, 1, 0));
      }
      bodies.push_back(std::move(body));
    }
    for (int i = 0; i < 25; ++i) {
      drive();
      step();
    }
  }
  ~StockField() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
  }

  void drive() {
    ++stepCount;
    for (size_t i = 0; i < bodies.size(); ++i) {
      float a = 0.7f * static_cast<float>(i) + 0.05f * static_cast<float>(stepCount);
      btVector3 v = bodies[i]->getLinearVelocity();
      bodies[i]->setLinearVelocity({3 * std::cos(a), v.y(), 3 * std::sin(a)});
    }
  }
  void step() {
    const int substeps = engine::PhysicsWorld::substepsFor(kStep);
    // A hair over the step, so that float rounding in Bullet's own
    // accumulator never drops a substep.
    world.stepSimulation(kStep * 1.0001f, substeps, kStep / static_cast<float>(substeps));
  }
};

// Our step ÷ stock Bullet stepping the same scene built with Bullet alone
// (plain shapes, its own world and step), taken in turns in one run. This is
// the figure that says what the layer costs a game; BM_LayerOverhead above
// only compares the layer with its own world.
void BM_VersusStockBullet(benchmark::State& state) {
  const auto scene = static_cast<Scene>(state.range(0));
  Field field(200, scene);
  StockField stock(200, scene);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    field.drive();
    auto a = Clock::now();
    field.world.physicsStep(kStep);
    auto b = Clock::now();
    stock.drive();
    auto c = Clock::now();
    stock.step();
    auto d = Clock::now();
    ours += seconds(a, b);
    theirs += seconds(c, d);
    state.SetIterationTime(seconds(a, b));
  }
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.counters["stock_us"] = theirs / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_VersusStockBullet)
    ->ArgName("grounded")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// 1,000 bullets: small trigger bodies flying down the lanes between the rows
// of pillars at 90 units/s in close streams (neighbours overlap), wrapped
// round at the field's ends. With the argument set, their layer ignores
// itself, as the combat templates make it.
void BM_FlyingTriggers(benchmark::State& state) {
  constexpr int kLayer = 8;
  Field field(0);
  if (state.range(0)) field.world.ignoreLayerCollision(kLayer, kLayer);
  std::vector<engine::SceneObject*> shots;
  for (int k = 0; k < 1000; ++k) {
    engine::SceneObject* shot = field.e.createObject("Shot");
    shot->setLayer(kLayer);
    shot->transform().setPosition(
        {-80.0f + 0.5f * static_cast<float>(k % 40), 1, -48.0f + 4 * static_cast<float>(k / 40)});
    auto* rb = shot->addComponent<engine::Rigidbody>();
    rb->setUseGravity(false);
    rb->setMass(0.05f);
    rb->setVelocity({90, 0, 0});
    auto* sphere = shot->addComponent<engine::SphereCollider>();
    sphere->setRadius(0.3f);
    sphere->setIsTrigger(true);
    shots.push_back(shot);
  }
  for (auto _ : state) {
    auto start = Clock::now();
    field.world.physicsStep(kStep);
    state.SetIterationTime(seconds(start, Clock::now()));
    for (engine::SceneObject* shot : shots) {
      Vector3 p = shot->transform().position();
      if (p.x > 80) shot->transform().setPosition({p.x - 160, p.y, p.z});
    }
  }
  state.counters["bodies"] = static_cast<double>(shots.size());
}
BENCHMARK(BM_FlyingTriggers)
    ->ArgName("ignored")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A fighting level's world in small: six ships afloat turning their slow
// ways, two kinematic guns on land (they wait still, as in the levels), the land,
// six shots at 80 units/s fired from the ships in turns, and six spent cases
// without colliders falling off them. What such a world costs is Bullet's
// fixed work per substep, not its bodies; the counter is the wall time of a
// simulated second of 0.02 s steps.
void BM_SmallWorld(benchmark::State& state) {
  constexpr int kShot = 8;
  engine::Engine e;
  engine::PhysicsWorld& world = engine::physicsWorld(e);
  world.ignoreLayerCollision(kShot, kShot);
  engine::SceneObject* land = e.createObject("Land");
  land->transform().setPosition({0, -1, 45});
  land->addComponent<engine::BoxCollider>()->setSize({240, 4, 20});
  std::vector<engine::Rigidbody*> ships, shots, cases;
  for (int k = 0; k < 6; ++k) {
    engine::SceneObject* ship = e.createObject("Ship");
    ship->transform().setPosition({-100.0f + 40 * static_cast<float>(k), 0, 0});
    auto* hull = ship->addComponent<engine::BoxCollider>();
    hull->setSize({3, 2, 10});
    hull->setCenter({0, 0, 0});
    auto* rb = ship->addComponent<engine::Rigidbody>();
    rb->setUseGravity(false);
    rb->setMass(50);
    rb->setDrag(1);
    rb->setConstraints(engine::kFreezePositionY | engine::kFreezeRotationX |
                       engine::kFreezeRotationZ);
    ships.push_back(rb);
  }
  for (int k = 0; k < 2; ++k) {
    engine::SceneObject* gun = e.createObject("Gun");
    gun->transform().setPosition({-10.0f + 20 * static_cast<float>(k), 2, 50});
    gun->addComponent<engine::BoxCollider>()->setSize({2, 2, 2});
    gun->addComponent<engine::Rigidbody>()->setKinematic(true);
  }
  for (int k = 0; k < 6; ++k) {
    engine::SceneObject* shot = e.createObject("Shot");
    shot->setLayer(kShot);
    auto* rb = shot->addComponent<engine::Rigidbody>();
    rb->setUseGravity(false);
    rb->setMass(0.05f);
    auto* sphere = shot->addComponent<engine::SphereCollider>();
    sphere->setRadius(0.3f);
    sphere->setIsTrigger(true);
    shots.push_back(rb);
  }
  for (int k = 0; k < 6; ++k) {
    engine::SceneObject* shell = e.createObject("ShellCase");
    auto* rb = shell->addComponent<engine::Rigidbody>();
    rb->setMass(0.05f);
    cases.push_back(rb);
  }
  int stepCount = 0;
  auto drive = [&] {
    ++stepCount;
    for (size_t i = 0; i < ships.size(); ++i) {
      float a = 0.7f * static_cast<float>(i) + 0.01f * static_cast<float>(stepCount);
      ships[i]->setVelocity({6 * std::cos(a), 0, 6 * std::sin(a)});
    }
    // Every few steps a ship fires a shot at the land and drops a case.
    if (stepCount % 6 == 0) {
      const size_t k = static_cast<size_t>(stepCount / 6);
      engine::Transform& from = ships[k % ships.size()]->transform();
      engine::Rigidbody* shot = shots[k % shots.size()];
      shot->transform().setPosition(from.position() + Vector3{0, 1, 6});
      shot->setVelocity({0, 0, 80});
      engine::Rigidbody* shell = cases[k % cases.size()];
      shell->transform().setPosition(from.position() + Vector3{1, 1.5f, 0});
      shell->setVelocity({2, 3, 0});
    }
  };
  for (int i = 0; i < 50; ++i) {
    drive();
    world.physicsStep(kStep);
  }
  double total = 0;
  for (auto _ : state) {
    drive();
    auto start = Clock::now();
    world.physicsStep(kStep);
    const double took = seconds(start, Clock::now());
    total += took;
    state.SetIterationTime(took);
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["ms_per_sim_s"] = total / steps * 1e3 / kStep;
}
BENCHMARK(BM_SmallWorld)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere(benchmark::State& state) {
  Field field(0);
  Lcg rng;
  size_t found = 0;
  for (auto _ : state) {
    Vector3 c{-80 + 160 * rng.next(), 1, -50 + 100 * rng.next()};
    auto hits = field.world.overlapSphere(c, 3);
    found += hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["hits"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
  Field field(0);
  Lcg rng;
  size_t hits = 0;
  for (auto _ : state) {
    Vector3 from{-80 + 160 * rng.next(), 1, -50 + 100 * rng.next()};
    float a = 6.2831853f * rng.next();
    auto hit = field.world.raycast(from, {std::cos(a), 0, std::sin(a)}, 50);
    hits += hit ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

void BM_SphereCast(benchmark::State& state) {
  Field field(0);
  Lcg rng;
  for (auto _ : state) {
    Vector3 from{-80 + 160 * rng.next(), 1, -50 + 100 * rng.next()};
    float a = 6.2831853f * rng.next();
    auto hit = field.world.sphereCast(from, 0.3f, {std::cos(a), 0, std::sin(a)}, 50);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_SphereCast)->Unit(benchmark::kMicrosecond);

}  // namespace
