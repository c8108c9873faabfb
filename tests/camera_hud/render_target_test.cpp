// A camera with a render target: its own pixel size, never the main view.

#include <gtest/gtest.h>

#include "engine/app/standard_systems.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace {

using engine::Camera;

TEST(RenderTarget, ACameraWithATargetKeepsItsSizeAndIsNotTheMainView) {
  engine::Engine e;
  engine::installStandardSystems(e);
  Camera* onScreen = e.createObject("Screen")->addComponent<Camera>();
  engine::SceneObject* mapObject = e.createObject("Map");
  Camera* map = mapObject->addComponent<Camera>();
  map->setTargetTexture(engine::RenderTarget{"map", 128, 64});
  // The window's size reaches only the camera drawing to the screen.
  for (Camera* c : Camera::allCameras()) c->setPixelSize(1920, 1080);
  EXPECT_EQ(map->pixelWidth(), 128);
  EXPECT_EQ(map->pixelHeight(), 64);
  EXPECT_FLOAT_EQ(map->aspect(), 2);
  EXPECT_EQ(onScreen->pixelWidth(), 1920);

  EXPECT_EQ(Camera::main(), onScreen);
  EXPECT_EQ(Camera::targetCameras(), std::vector<Camera*>{map});
  // Even first in creation order, or the only camera, a target camera is
  // never the main one unless tagged so.
  onScreen->setEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  mapObject->setTag("MainCamera");
  EXPECT_EQ(Camera::main(), map);

  // A size of nothing becomes one pixel; dropping the target follows the
  // window again.
  map->setTargetTexture(engine::RenderTarget{"map", 0, -3});
  EXPECT_EQ(map->pixelWidth(), 1);
  map->setTargetTexture(std::nullopt);
  map->setPixelSize(800, 600);
  EXPECT_EQ(map->pixelWidth(), 800);
  EXPECT_TRUE(Camera::targetCameras().empty());
}

}  // namespace
