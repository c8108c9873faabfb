#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/engine.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// The world pose by a fresh walk up the chain, for comparison with what a
// transform keeps between reads (a kept position is placed in one step, so it
// agrees to rounding).
Vector3 walkPoint(const Transform& t, Vector3 local) {
  Vector3 p = t.localRotation() * Vector3::scale(t.localScale(), local) + t.localPosition();
  return t.parent() ? walkPoint(*t.parent(), p) : p;
}
Quaternion walkRotation(const Transform& t) {
  return t.parent() ? (walkRotation(*t.parent()) * t.localRotation()).normalized()
                    : t.localRotation();
}

void expectNear(Vector3 got, Vector3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

}  // namespace

// A world pose read once and then changed by a write anywhere above it must
// be read anew.
TEST(Transform, WorldPoseFollowsEveryWriteAbove) {
  struct Case {
    const char* what;
    std::function<void(Transform& root, Transform& mid, Transform& leaf, Transform& other)> write;
  };
  const Case cases[] = {
      {"root moved",
       [](auto& root, auto&, auto&, auto&) {
         root.setLocalPosition({5, 1, -2});
       }},
      {"root turned",
       [](auto& root, auto&, auto&, auto&) { root.setLocalRotation(Quaternion::euler(0, 70, 0)); }},
      {"root scaled",
       [](auto& root, auto&, auto&, auto&) {
         root.setLocalScale({2, 1, 3});
       }},
      {"mid placed in world",
       [](auto&, auto& mid, auto&, auto&) {
         mid.setPositionAndRotation({1, 2, 3}, {});
       }},
      {"mid looks at a point",
       [](auto&, auto& mid, auto&, auto&) {
         mid.lookAt({10, 0, 10});
       }},
      {"mid moved to another parent",
       [](auto&, auto& mid, auto&, auto& other) { mid.setParent(&other, false); }},
      {"leaf taken out, keeping its pose",
       [](auto&, auto&, auto& leaf, auto&) { leaf.setParent(nullptr, true); }},
      {"root moved again after the leaf was read",
       [](auto& root, auto&, auto& leaf, auto&) {
         root.setLocalPosition({5, 1, -2});
         (void)leaf.position();
         root.setLocalPosition({-1, 4, 2});
       }},
      {"root turned again after only mid was read",
       [](auto& root, auto& mid, auto&, auto&) {
         root.setLocalPosition({5, 1, -2});
         (void)mid.rotation();
         root.rotate({0, 30, 0});
       }},
      {"other parent moved after the move",
       [](auto&, auto& mid, auto&, auto& other) {
         mid.setParent(&other, false);
         (void)mid.position();
         other.rotate({0, 0, 40});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Engine engine;
    Transform& root = engine.createObject("root")->transform();
    Transform& mid = engine.createObject("mid", &root)->transform();
    Transform& leaf = engine.createObject("leaf", &mid)->transform();
    Transform& other = engine.createObject("other")->transform();
    root.setLocalRotation(Quaternion::euler(10, 20, 30));
    mid.setLocalPosition({0, 1, 4});
    mid.setLocalRotation(Quaternion::euler(0, -45, 0));
    leaf.setLocalPosition({2, 0, 0});
    other.setLocalPosition({-3, 0, 8});
    (void)leaf.position();  // kept from here on
    (void)leaf.rotation();
    c.write(root, mid, leaf, other);
    const Vector3 expected =
        leaf.parent() ? walkPoint(*leaf.parent(), leaf.localPosition()) : leaf.localPosition();
    expectNear(leaf.position(), expected);
    const Quaternion q = leaf.rotation(), w = walkRotation(leaf);
    EXPECT_EQ(q.x, w.x);
    EXPECT_EQ(q.y, w.y);
    EXPECT_EQ(q.z, w.z);
    EXPECT_EQ(q.w, w.w);
    expectNear(mid.position(), walkPoint(*mid.parent(), mid.localPosition()));
    expectNear(mid.transformPoint({1, -2, 3}), walkPoint(mid, {1, -2, 3}));
  }
}

// A child at its parent's origin is placed without the parent's axes: it must
// land bit for bit where the parent's whole map puts the origin (the sign of
// a zero too), and the axes left unworked must still be right when a point
// further down asks for them.
TEST(Transform, ChildAtTheOriginIsPlacedAsTheWholeMapPlacesIt) {
  const struct {
    const char* what;
    Vector3 parentAt;
    Vector3 parentTurn;
  } cases[] = {
      {"plain", {3, 1, -7}, {10, 20, 30}},
      {"a coordinate -0, axes turned back", {-0.0f, 2, -0.0f}, {0, 180, 0}},
      {"a coordinate -0, axes as they are", {-0.0f, 0, 5}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Engine engine;
    Transform& mount = engine.createObject("mount")->transform();
    Transform& turret = engine.createObject("turret", &mount)->transform();
    Transform& muzzle = engine.createObject("muzzle", &turret)->transform();
    mount.setLocalPosition(c.parentAt);  // a root keeps a -0 as it is
    mount.setLocalRotation(Quaternion::euler(c.parentTurn));
    muzzle.setLocalPosition({0, 0.5f, 2});
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) mount.rotate({0, 35, 0});     // all stale again
      const Vector3 got = turret.position();       // the mount's axes not asked for
      const Vector3 muzzleAt = muzzle.position();  // now they are, from below
      const Vector3 want = mount.transformPoint({0, 0, 0});
      EXPECT_EQ(std::signbit(got.x), std::signbit(want.x));
      EXPECT_EQ(std::signbit(got.z), std::signbit(want.z));
      EXPECT_EQ(got.x, want.x);
      EXPECT_EQ(got.y, want.y);
      EXPECT_EQ(got.z, want.z);
      expectNear(muzzleAt, walkPoint(turret, muzzle.localPosition()));
    }
  }
}
