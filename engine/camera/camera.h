#pragma once
// A perspective camera: maps between world points, the view and screen pixels.
//
// Viewport points run from (0, 0) at the bottom left of the view to (1, 1) at
// the top right; screen points are in pixels with the same origin. The z of
// either is the distance in front of the camera along its forward axis.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/ray.h"

namespace engine {

// A camera's pose and lens taken once, for mapping many points the way the
// camera itself does (the same arithmetic, so the same results): the health
// bars and minimap icons map one point each per frame through one camera.
struct CameraView {
  Vector3 position;
  Quaternion inverseRotation;
  float tanHalf = 1;
  float aspect = 1;
  float pixelWidth = 1;
  float pixelHeight = 1;

  Vector3 worldToViewportPoint(Vector3 world) const {
    Vector3 p = inverseRotation * (world - position);
    float z = p.z;
    // On the camera plane the projection is undefined; keep it finite.
    float safeZ = std::fabs(z) < 1e-6f ? (z < 0 ? -1e-6f : 1e-6f) : z;
    float x = p.x / (safeZ * tanHalf * aspect);
    float y = p.y / (safeZ * tanHalf);
    return {(x + 1) * 0.5f, (y + 1) * 0.5f, z};
  }
  Vector3 worldToScreenPoint(Vector3 world) const {
    Vector3 v = worldToViewportPoint(world);
    return {v.x * pixelWidth, v.y * pixelHeight, v.z};
  }
};

// Where a camera draws instead of the screen: a texture known by name, of a
// fixed pixel size. The UI shows it through a `TargetImage` of the same name.
struct RenderTarget {
  std::string name;
  int width = 256;
  int height = 256;
};

class Camera : public Component {
 public:
  // Vertical field of view in degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // Cameras draw in rising order of depth.
  float depth = 0;

  // Width over height: the screen's unless set.
  float aspect() const;
  void setAspect(float aspect);
  void resetAspect() { aspect_ = 0; }

  // A camera with a target draws into it, not onto the screen, and its pixel
  // size is the target's; without one it draws over the whole screen.
  const std::optional<RenderTarget>& targetTexture() const { return target_; }
  void setTargetTexture(std::optional<RenderTarget> target);

  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  void setPixelSize(int width, int height);

  // The pose and lens as they are now.
  CameraView view() const;
  Vector3 worldToViewportPoint(Vector3 world) const;
  Vector3 worldToScreenPoint(Vector3 world) const;
  Vector3 viewportToWorldPoint(Vector3 viewport) const;
  Vector3 screenToWorldPoint(Vector3 screen) const;
  Vector3 screenToViewportPoint(Vector3 screen) const;
  Vector3 viewportToScreenPoint(Vector3 viewport) const;
  // From the camera's position through the point (z ignored), unit direction.
  Ray viewportPointToRay(Vector3 viewport) const;
  Ray screenPointToRay(Vector3 screen) const;

  // The enabled camera whose object is tagged "MainCamera", else the first
  // enabled camera drawing to the screen; in creation order; null when there
  // is none.
  static Camera* main();
  // The camera the renderer is drawing with, else the main camera.
  static Camera* current();
  // Set by the renderer around each camera's drawing; null when done.
  static void setCurrent(Camera* camera);
  // Whether anything shows what the cameras see: on unless a headless run
  // turns it off for its engine. While it is off, work that only feeds the
  // picture (bars over ships, minimap icons, the map camera, the chase
  // camera, turrets' gun groups, effects and spent cases that only show) is
  // skipped; it is done again from the first frame after it is back on. A
  // record says which it was, and its replay does the same (app/README.md).
  static bool pictureShown(Engine& engine);
  static void setPictureShown(Engine& engine, bool shown);
  // Enabled cameras on active objects, in creation order.
  static std::vector<Camera*> allCameras();
  // Those of them that draw into a render target.
  static std::vector<Camera*> targetCameras();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  // tan(fieldOfView / 2), kept for the field of view it was worked out for:
  // every bar and minimap icon projects through it every frame.
  float tanHalfFov() const;
  mutable float tanFor_ = -1;
  mutable float tanHalf_ = 0;

  std::optional<RenderTarget> target_;
  float aspect_ = 0;  // 0: follow the pixel size
  int pixelWidth_ = 1280;
  int pixelHeight_ = 720;
};

}  // namespace engine
