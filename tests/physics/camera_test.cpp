/*
 * Checks the camera's conversions between world, viewport and screen space, and which camera
 * counts as the main or the current one. Each test builds its own engine, and the static lookups
 * answer for whichever engine is current. The conversion tests compare results with values worked
 * out by hand or send points there and back. The lookup tests change tags, enabled states, targets
 * and lifetimes one at a time and ask again after each change.
 */
#include "engine/camera/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"

namespace {

using engine::Camera;
using engine::Quaternion;
using engine::Vector3;

void expectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

Camera* makeCamera(engine::Engine& e, const char* name = "Camera") {
  return e.createObject(name)->addComponent<Camera>();
}

struct ViewCase {
  const char* name;
  Vector3 world;
  Vector3 viewport;
};

class WorldToViewport : public testing::TestWithParam<ViewCase> {};

TEST_P(WorldToViewport, MapsTheViewOntoTheUnitSquare) {
  engine::Engine e;
  Camera* cam = makeCamera(e);  // at the origin looking along +Z, 60 degrees, 16:9
  expectNear(cam->worldToViewportPoint(GetParam().world), GetParam().viewport);
  Vector3 screen = cam->worldToScreenPoint(GetParam().world);
  // Screen points are viewport points scaled by 1280 by 720 with the depth unchanged. The
  // tolerance is wider because the scaling multiplies rounding errors too.
  expectNear(screen,
             {GetParam().viewport.x * 1280, GetParam().viewport.y * 720, GetParam().viewport.z},
             1e-2f);
}

// Half of the 60 degree vertical view. At depth 10 the top edge lies at 10 * 0.577 = 5.77, and the
// right edge at 5.77 * 16 / 9 = 10.26.
const float kTan30 = std::tan(30.0f * engine::math::kDeg2Rad);

INSTANTIATE_TEST_SUITE_P(
    All, WorldToViewport,
    testing::Values(ViewCase{"Centre", {0, 0, 10}, {0.5f, 0.5f, 10}},
                    ViewCase{"TopEdge", {0, 10 * kTan30, 10}, {0.5f, 1, 10}},
                    ViewCase{"RightEdge", {10 * kTan30 * 16 / 9, 0, 10}, {1, 0.5f, 10}},
                    ViewCase{"BottomLeft", {-5 * kTan30 * 16 / 9, -5 * kTan30, 5}, {0, 0, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Camera, ViewportAndWorldPointsRoundTripForAPlacedCamera) {
  engine::Engine e;
  Camera* cam = makeCamera(e);
  cam->transform().setPositionAndRotation({3, 4, -2}, Quaternion::euler(20, 130, 0));
  cam->fieldOfView = 45;
  cam->setPixelSize(800, 600);
  for (Vector3 p : {Vector3{1, 2, 3}, Vector3{10, 0, -8}, Vector3{3, 1, -5}}) {
    Vector3 v = cam->worldToViewportPoint(p);
    // Points on or behind the camera's plane are left out, so the round trip is checked only for
    // points in front of it.
    if (v.z <= 0) continue;
    expectNear(cam->viewportToWorldPoint(v), p, 1e-3f);
    expectNear(cam->screenToWorldPoint(cam->worldToScreenPoint(p)), p, 1e-3f);
  }
  EXPECT_FLOAT_EQ(cam->aspect(), 800.0f / 600.0f);
  // A ratio set by hand replaces the one derived from the pixel size, 800 / 600 = 1.33.
  cam->setAspect(2);
  EXPECT_FLOAT_EQ(cam->aspect(), 2);
}

TEST(Camera, ScreenPointRayStartsOnTheNearPlaneAndPassesThroughThePoint) {
  engine::Engine e;
  Camera* cam = makeCamera(e);
  cam->transform().setPositionAndRotation({0, 5, 0}, Quaternion::euler(90, 0, 0));  // down
  engine::Ray centre = cam->screenPointToRay({640, 360, 0});
  expectNear(centre.direction, {0, -1, 0});
  expectNear(centre.origin, {0, 5 - cam->nearClipPlane, 0});
  engine::Ray corner = cam->screenPointToRay({1280, 720, 0});
  // Solves origin.y + t * direction.y = 0 for t, which gives the place where the ray meets the
  // ground plane y = 0.
  Vector3 onGround = corner.point(-corner.origin.y / corner.direction.y);
  Vector3 back = cam->worldToScreenPoint(onGround);
  EXPECT_NEAR(back.x, 1280, 0.05f);
  EXPECT_NEAR(back.y, 720, 0.05f);
  // Depth is measured along the view axis, not along the slanted ray, so a corner point on the
  // ground has the camera's height, 5, as its depth.
  EXPECT_NEAR(back.z, 5, 1e-4f);
}

TEST(Camera, MainPrefersTheTaggedCameraElseTheFirstEnabledOne) {
  engine::Engine e;
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = makeCamera(e, "First");
  Camera* second = makeCamera(e, "Second");
  EXPECT_EQ(Camera::main(), first);
  second->object().setTag("MainCamera");
  EXPECT_EQ(Camera::main(), second);
  second->setEnabled(false);
  EXPECT_EQ(Camera::main(), first);
  first->object().setActive(false);
  // One camera is disabled and the other sits on an inactive object; neither serves as a last
  // resort, so the answer is null.
  EXPECT_EQ(Camera::main(), nullptr);
}

// The answer is remembered between asks: every change that can alter it,
// also those the cameras hear nothing of, must show at the next ask.
TEST(Camera, MainFollowsEveryChangeMadeBetweenTwoAsks) {
  engine::Engine e;
  Camera* first = makeCamera(e, "First");
  Camera* second = makeCamera(e, "Second");
  ASSERT_EQ(Camera::main(), first);
  second->object().setTag("MainCamera");
  EXPECT_EQ(Camera::main(), second);
  second->object().setTag("Untagged");
  EXPECT_EQ(Camera::main(), first);
  // A camera that draws into a texture is passed over, although it is enabled and was created
  // first.
  first->setTargetTexture(engine::RenderTarget{"map", 64, 64});
  EXPECT_EQ(Camera::main(), second);
  first->setTargetTexture(std::nullopt);
  EXPECT_EQ(Camera::main(), first);
  e.destroy(&first->object());  // queued until the end of the frame
  // The object still waits for the end of the frame here, yet its camera is no longer offered.
  EXPECT_EQ(Camera::main(), second);
  e.advanceFrame(1.0f / 60);
  EXPECT_EQ(Camera::main(), second);
  Camera* third = makeCamera(e, "Third");
  third->object().setTag("MainCamera");
  EXPECT_EQ(Camera::main(), third);
  // Destroys only the component; the object that carries the tag is not passed to destroy.
  e.destroy(third);
  EXPECT_EQ(Camera::main(), second);
  {
    engine::Engine other;  // its own cameras while it is the current engine
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* own = makeCamera(other, "Own");
    EXPECT_EQ(Camera::main(), own);
  }
  // With the inner engine gone the outer one is current again, and so are its cameras.
  EXPECT_EQ(Camera::main(), second);
}

TEST(Camera, CurrentIsTheDrawingCameraElseMain) {
  engine::Engine e;
  Camera* mainCam = makeCamera(e, "Main");
  Camera* minimap = makeCamera(e, "Minimap");
  EXPECT_EQ(Camera::current(), mainCam);
  Camera::setCurrent(minimap);
  EXPECT_EQ(Camera::current(), minimap);
  Camera::setCurrent(nullptr);
  EXPECT_EQ(Camera::current(), mainCam);
}

}  // namespace
