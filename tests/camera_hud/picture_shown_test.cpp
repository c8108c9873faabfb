// Whether a picture is shown is each engine's own: on until turned off, also
// in an engine that has no camera, and asked for by every firing turret.

#include <gtest/gtest.h>

#include <memory>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"

namespace {

using engine::Camera;

TEST(PictureShown, IsEachEnginesOwnAndOnInAnEngineWithoutCameras) {
  engine::Engine a, b;
  EXPECT_TRUE(Camera::pictureShown(a));
  Camera::setPictureShown(b, false);
  EXPECT_TRUE(Camera::pictureShown(a));
  EXPECT_FALSE(Camera::pictureShown(b));
  EXPECT_TRUE(Camera::pictureShown(a));
  // Turned off after it was last found to have nothing set.
  Camera::setPictureShown(a, false);
  EXPECT_FALSE(Camera::pictureShown(a));
  Camera::setPictureShown(a, true);
  EXPECT_TRUE(Camera::pictureShown(a));
  EXPECT_FALSE(Camera::pictureShown(b));
}

TEST(PictureShown, AFreshEngineShowsItWhateverTheLastOneInItsPlaceDid) {
  for (int i = 0; i < 3; ++i) {
    auto e = std::make_unique<engine::Engine>();  // often where the last one was
    EXPECT_TRUE(Camera::pictureShown(*e)) << i;
    Camera::setPictureShown(*e, false);
    EXPECT_FALSE(Camera::pictureShown(*e)) << i;
  }
}

}  // namespace
