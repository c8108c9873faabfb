// Flashes, sparks, spent cases and debris only show: with no picture they are
// not spawned at all, and the battle goes exactly as it does with one.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "combat/damage_manager.h"
#include "combat/object_pool.h"
#include "combat/projectiles.h"
#include "combat_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/render/renderer_model.h"
#include "gameplay_scene_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

// Each case dresses a root and its child with components, then compares the classification and the
// decision to leave the spawn out, first with a picture and then without one.
TEST(UnseenSpawns, OnlyWhatDrawsARigidBodyWithNothingToMeetAndThePoolOnlyShows) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must stay free of captures.
    void (*add)(SceneObject& root, SceneObject& child);
    bool onlyShows;
  };
  const Case cases[] = {
      {"particles and a pool",
       [](SceneObject& r, SceneObject&) {
         r.addComponent<engine::ParticleEffect>();
         r.addComponent<ObjectPool>();
       },
       true},
      {"a mesh on a falling body",
       [](SceneObject& r, SceneObject& c) {
         r.addComponent<engine::Rigidbody>();
         c.addComponent<engine::MeshRenderer>();
       },
       true},
      {"a collider of its own",
       [](SceneObject& r, SceneObject&) { r.addComponent<engine::BoxCollider>(); }, false},
      {"a collider on a child",
       [](SceneObject& r, SceneObject& c) {
         r.addComponent<engine::Rigidbody>();
         c.addComponent<engine::SphereCollider>();
       },
       false},
      {"a sound", [](SceneObject&, SceneObject& c) { c.addComponent<engine::AudioSource>(); },
       false},
      {"a push on bodies nearby", [](SceneObject& r, SceneObject&) { r.addComponent<Explosion>(); },
       false},
  };
  for (const Case& c : cases) {
    // A new scene per case, so switching the picture off below does not carry over into the next
    // one.
    combat_test::Scene s;
    SceneObject* root = s.prefab("Effect");
    SceneObject* child = s.e.createObject("Part", &root->transform());
    c.add(*root, *child);
    EXPECT_EQ(combat::onlyShows(*root), c.onlyShows) << c.name;

    // The same object is asked before and after the switch. An answer remembered from the first
    // call would fail the second for the cases that only show.
    combat::UnseenSpawns unseen;
    EXPECT_FALSE(unseen.leaveOut(*root)) << c.name << ": a picture is shown";
    engine::Camera::setPictureShown(s.e, false);
    EXPECT_EQ(unseen.leaveOut(*root), c.onlyShows) << c.name;
  }
}

// A level one fight: the turrets fire (flashes, cases, sparks), then two
// torpedoes sink into a cruiser (blasts and debris).
struct Fight {
  gameplay_test::GamePlayScene s;
  // The whole fight runs inside the constructor, so a finished Fight holds nothing but results to
  // compare. Hit points are noted first, before any time passes.
  explicit Fight(bool picture) : s(1, 1, picture) {
    startHp = enemyHp();
    SceneObject* enemy = nullptr;
    for (SceneObject* o : s.e.findObjectsWithTag("Enemy"))
      if (o->name() == "Crusier 1") enemy = o;
    if (!enemy) return;  // nothing is wounded, and the test says so
    const Vector3 at = enemy->transform().position();
    s.run(1.5);
    // Puts the ship 70 units from the cruiser along z and turns it to the spot read before the 1.5
    // s run.
    s.place(at + Vector3{0, 0, -70}, at);
    // The button is held for two frames and let go, then four seconds give the torpedoes time to
    // arrive.
    s.input().setButton("Fire1", true);
    s.frames(2);
    s.input().setButton("Fire1", false);
    s.run(4);
    // One draw stands for the generator's whole state: a fight that used more or fewer random
    // numbers would almost surely give another value. It is taken here because the generator is
    // shared and the next Fight uses it too.
    nextDraw = Orvik::Random::generator()();
  }
  std::map<std::string, int> startHp;
  uint32_t nextDraw = 0;  // where the game's random numbers stand
  int copiesOf(const std::string& name) {
    int n = 0;
    for (SceneObject* o : s.e.allObjects()) {
      const engine::Transform* parent = o->transform().parent();
      // Templates bear the same names as their copies, so children of CombatTemplates are skipped;
      // otherwise the count without a picture could not be zero.
      const bool isTemplate = parent && parent->object().name() == "CombatTemplates";
      n += o->name() == name && !isTemplate ? 1 : 0;
    }
    return n;
  }
  // Keyed by name, so enemies sharing a name would collapse into one entry. A sunk enemy has lost
  // its tag and is absent from the map.
  std::map<std::string, int> enemyHp() {
    std::map<std::string, int> hp;
    for (SceneObject* o : s.e.findObjectsWithTag("Enemy"))
      hp[o->name()] = o->getComponent<DamageManagerEnemy>()->HP;
    return hp;
  }
};

TEST(UnseenSpawns, WithoutAPictureTheFightIsTheSameAndNothingOnlyShownIsSpawned) {
  Fight shown(true);
  Fight hidden(false);
  const engine::Transform& a = shown.s.ship()->transform();
  const engine::Transform& b = hidden.s.ship()->transform();
  // Compared exactly, with no tolerance: both fights must take the same steps, not merely similar
  // ones.
  EXPECT_EQ(a.position(), b.position());
  EXPECT_EQ(a.rotation(), b.rotation());
  EXPECT_EQ(shown.enemyHp(), hidden.enemyHp());
  EXPECT_EQ(shown.nextDraw, hidden.nextDraw);
  EXPECT_EQ(shown.s.ship()->object().getComponent<DamageManagerPlayer>()->HP,
            hidden.s.ship()->object().getComponent<DamageManagerPlayer>()->HP);
  int wounded = 0;
  // Counts enemies still afloat with less health than at the start; one going from 300 to 220 adds
  // 1.
  for (const auto& [name, hp] : shown.enemyHp()) wounded += hp < shown.startHp[name] ? 1 : 0;
  EXPECT_GT(wounded, 0) << "the torpedoes and turrets hit";
  for (const char* name : {"ShellCase", "MuzzleFlash", "HitSpark", "Debris"}) {
    // Without this half, a misspelt or renamed effect would pass the zero check unnoticed.
    EXPECT_GT(shown.copiesOf(name), 0) << name;
    EXPECT_EQ(hidden.copiesOf(name), 0) << name;
  }
}

}  // namespace
