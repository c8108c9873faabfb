// What the 3D view takes from a scene: renderers where objects have them,
// collider proxies coloured by tag where they do not, the sea, lines,
// trails and particles.

#include "platform/render/world_view.h"

#include <gtest/gtest.h>

#include "engine/app/standard_systems.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/debug/debug_draw.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer_model.h"

namespace {

using desktop::MeshInstance;
using engine::MeshKind;
using engine::Vector3;

// Tests call collectWorld again after they change the scene, since the meshes, seas and ribbons
// they hold came from an earlier collection.
class WorldViewTest : public ::testing::Test {
 protected:
  WorldViewTest() { engine::installStandardSystems(e); }

  // The tag doubles as the object's name. Objects made here have no parent, so the position given
  // is where their shapes should appear.
  engine::SceneObject* tagged(const char* tag, Vector3 at) {
    engine::SceneObject* o = e.createObject(tag);
    o->setTag(tag);
    o->transform().setPosition(at);
    return o;
  }
  // Keeps the order in which collectWorld lists the meshes; checks by index, such as spheres[1],
  // rely on it.
  std::vector<MeshInstance> meshes(MeshKind kind) {
    std::vector<MeshInstance> out;
    for (const MeshInstance& m : desktop::collectWorld(e).meshes)
      if (m.mesh == kind) out.push_back(m);
    return out;
  }
  // Sends the mesh's own origin through its model matrix, so the result takes in parent transforms
  // and a renderer's offset.
  static Vector3 centre(const MeshInstance& m) { return m.model.transformPoint({0, 0, 0}); }

  engine::Engine e;
};

TEST_F(WorldViewTest, CollidersAreDrawnAsTheirShapesInTheirTagsColours) {
  auto* enemy = tagged("Enemy", {5, 0, 0});
  // A cube on purpose: a 3 by 2 by 10 box on a Player object is drawn as a hull, which would leave
  // no Box to count.
  enemy->addComponent<engine::BoxCollider>()->setSize({2, 2, 2});
  // The mast gets no tag of its own, so its sphere can only be coloured through the parent.
  auto* child = e.createObject("Mast", &enemy->transform());
  child->addComponent<engine::SphereCollider>()->setRadius(0.5f);
  auto* rock = tagged("Rock", {-5, 0, 0});
  rock->addComponent<engine::CapsuleCollider>();
  tagged("Untagged", {0, 0, 9})->addComponent<engine::BoxCollider>()->setIsTrigger(true);

  const auto boxes = meshes(MeshKind::Box);
  ASSERT_EQ(boxes.size(), 1u);  // the trigger is not drawn
  EXPECT_EQ(boxes[0].color, desktop::kEnemyColor);
  EXPECT_EQ(centre(boxes[0]), Vector3(5, 0, 0));
  // The child's sphere takes the colour of its tagged parent; the capsule's
  // caps are spheres too.
  const auto spheres = meshes(MeshKind::Sphere);
  // One sphere for the mast and two for the rock's caps. The indices below need the mast's first,
  // then the lower cap, then the upper.
  ASSERT_EQ(spheres.size(), 3u);
  EXPECT_EQ(spheres[0].color, desktop::kEnemyColor);
  EXPECT_EQ(spheres[1].color, desktop::kPropColor);
  ASSERT_EQ(meshes(MeshKind::Cylinder).size(), 1u);
  // Capsule: radius 0.5, height 2, so the caps sit 0.5 below and above.
  EXPECT_NEAR(centre(spheres[1]).y, -0.5f, 1e-5);
  EXPECT_NEAR(centre(spheres[2]).y, 0.5f, 1e-5);
  EXPECT_NEAR(centre(spheres[2]).x, -5, 1e-5);
}

TEST_F(WorldViewTest, ALongBoxOnAShipIsAHullWithASuperstructure) {
  auto* ship = tagged("Player", {0, 1, 0});
  ship->transform().setEulerAngles({0, 90, 0});
  ship->addComponent<engine::BoxCollider>()->setSize({3, 2, 10});
  const auto hulls = meshes(MeshKind::ShipHull);
  ASSERT_EQ(hulls.size(), 1u);
  EXPECT_EQ(hulls[0].color, desktop::kPlayerColor);
  // Turned with the ship: its bow (+Z) now points along +X.
  const Vector3 bow = hulls[0].model.transformPoint({0, 0, 0.5f});
  // Half of the length of 10 reaches the bow, so local +Z by 5 becomes x = 5 and z = 0 after the
  // 90 degree turn. The tolerance absorbs rounding in the rotation.
  EXPECT_NEAR(bow.x, 5, 1e-4);
  EXPECT_NEAR(bow.z, 0, 1e-4);
  EXPECT_EQ(meshes(MeshKind::Superstructure).size(), 1u);
  // The hull takes the place of the plain box instead of being added to it.
  EXPECT_TRUE(meshes(MeshKind::Box).empty());
}

TEST_F(WorldViewTest, RenderersSpeakForTheirObjectInsteadOfItsColliders) {
  auto* ship = tagged("Enemy", {0, 0, 0});
  // The same size that gives a hull and a superstructure when the collider is drawn, so a collider
  // that was not ignored would show up in the mesh count.
  ship->addComponent<engine::BoxCollider>()->setSize({3, 2, 10});
  auto* hull = ship->addComponent<engine::MeshRenderer>();
  hull->mesh = MeshKind::ShipHull;
  hull->color = {0.1f, 0.2f, 0.3f, 1};
  hull->size = {3, 2, 10};
  hull->offset = {0, 0.5f, 0};
  auto* turret = e.createObject("Turret", &ship->transform());
  turret->transform().setLocalPosition({0, 1, 3});
  auto* gun = turret->addComponent<engine::MeshRenderer>();
  gun->mesh = MeshKind::Turret;

  auto all = desktop::collectWorld(e).meshes;
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].mesh, MeshKind::ShipHull);
  EXPECT_EQ(all[0].color, hull->color);
  EXPECT_EQ(centre(all[0]), Vector3(0, 0.5f, 0));
  // The offset is added after scaling: x is 0.5 * 3 = 1.5, y is 0.5 * 2 + 0.5 = 1.5 and z is 0.5 *
  // 10 = 5.
  EXPECT_EQ(all[0].model.transformPoint({0.5f, 0.5f, 0.5f}), Vector3(1.5f, 1.5f, 5));

  // A turret turning with its transform turns its mesh.
  turret->transform().setLocalEulerAngles({0, 90, 0});
  all = desktop::collectWorld(e).meshes;
  // The muzzle lies 0.5 ahead of the turret's origin. The quarter turn moves that half unit from z
  // to x, leaving z at the turret's own 3.
  const Vector3 muzzle = all[1].model.transformPoint({0, 0, 0.5f});
  EXPECT_NEAR(muzzle.x, 0.5f, 1e-5);
  EXPECT_NEAR(muzzle.z, 3, 1e-5);

  // A hidden renderer hides its object; its collider does not stand in.
  hull->setEnabled(false);
  EXPECT_TRUE(meshes(MeshKind::ShipHull).empty());
  EXPECT_TRUE(meshes(MeshKind::Superstructure).empty());
}

TEST_F(WorldViewTest, TheSeaIsTheScenesWaterOrTheDefaultOcean) {
  auto view = desktop::collectWorld(e);
  ASSERT_EQ(view.seas.size(), 1u);
  EXPECT_EQ(view.seas[0].height, 0);
  // The default ocean reports a half width of 0, unlike the lake below with its real extents.
  EXPECT_EQ(view.seas[0].halfX, 0);

  auto* lake = e.createObject("Lake");
  lake->transform().setPosition({10, -2, 0});
  auto* water = lake->addComponent<engine::MeshRenderer>();
  water->mesh = MeshKind::Water;
  // Size holds full extents and the sea holds halves: 100 becomes 50 and 60 becomes 30. The height
  // comes from the transform's y, not from the size.
  water->size = {100, 0, 60};
  water->color = {0, 0.5f, 0.4f, 1};
  view = desktop::collectWorld(e);
  // Still one sea: the lake replaces the default ocean, and it is kept out of the ordinary meshes.
  ASSERT_EQ(view.seas.size(), 1u);
  EXPECT_EQ(view.seas[0].height, -2);
  EXPECT_EQ(view.seas[0].halfX, 50);
  EXPECT_EQ(view.seas[0].halfZ, 30);
  EXPECT_EQ(view.seas[0].color, water->color);
  EXPECT_TRUE(view.meshes.empty());

  lake->setActive(false);
  // With the lake switched off the default ocean would come back, so it has to be turned off as
  // well for the list to be empty.
  e.createObject("Look")->addComponent<engine::RenderSettings>()->ocean = false;
  EXPECT_TRUE(desktop::collectWorld(e).seas.empty());
}

TEST_F(WorldViewTest, TheMainCameraIsTheView) {
  EXPECT_TRUE(desktop::collectWorld(e).cameras.empty());
  auto* other = e.createObject("Minimap Camera");
  // Created first and left untagged, so picking simply the first camera would fail the position
  // check.
  other->addComponent<engine::Camera>();
  auto* main = e.createObject("Main Camera");
  main->setTag("MainCamera");
  main->transform().setPosition({1, 2, 3});
  main->addComponent<engine::Camera>()->fieldOfView = 45;
  const auto cameras = desktop::collectWorld(e).cameras;
  ASSERT_EQ(cameras.size(), 1u);
  EXPECT_EQ(cameras[0].position, Vector3(1, 2, 3));
  EXPECT_EQ(cameras[0].fieldOfView, 45);
}

TEST_F(WorldViewTest, LinesTrailsParticlesAndDebugLines) {
  auto* ray = e.createObject("Ray");
  auto* line = ray->addComponent<engine::LineRenderer>();
  line->setPosition(0, {0, 0, 0});
  line->setPosition(1, {0, 0, 10});
  line->setPosition(2, {0, 0, 20});
  line->startWidth = 1;
  line->endWidth = 0;
  auto view = desktop::collectWorld(e);
  ASSERT_EQ(view.ribbons.size(), 2u);
  // Three points give two ribbons. The width falls from 1 to 0, so the middle point, halfway
  // along, has 0.5.
  EXPECT_FLOAT_EQ(view.ribbons[0].widthB, 0.5f);
  EXPECT_FLOAT_EQ(view.ribbons[1].widthB, 0);

  auto* missile = e.createObject("Missile");
  auto* trail = missile->addComponent<engine::TrailRenderer>();
  // Smaller than the one unit moved per frame, so the steps are long enough to leave trail points.
  trail->minVertexDistance = 0.1f;
  for (int i = 0; i < 5; ++i) {
    missile->transform().setPosition({static_cast<float>(i), 0, 0});
    e.advanceFrame(1.0f / 60);
  }
  view = desktop::collectWorld(e);
  // The ray is still in the scene, so its two ribbons are counted along with the trail's five.
  EXPECT_EQ(view.ribbons.size(), 2u + 5u);

  auto* blast = e.createObject("Blast");
  auto* fx = blast->addComponent<engine::ParticleEffect>();
  fx->duration = 0.5f;
  e.advanceFrame(0.1f);
  EXPECT_FALSE(desktop::collectWorld(e).particles.empty());
  // Brings the effect to about 0.6 seconds, past its duration of 0.5.
  e.advanceFrames(5, 0.1f);
  EXPECT_TRUE(desktop::collectWorld(e).particles.empty());

  engine::debugDraw(e).drawLine({0, 0, 0}, {1, 1, 1}, engine::Color::red(), 10);
  view = desktop::collectWorld(e);
  ASSERT_EQ(view.debugLines.size(), 1u);
  EXPECT_EQ(view.debugLines[0].b, Vector3(1, 1, 1));
}

}  // namespace
