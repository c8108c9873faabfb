/*
 * Copies the main camera's pose and lens into plain values for the 3D view, and hands the window's
 * pixel size the other way, to the engine's cameras.
 */
#include "platform/render/camera_source.h"

#include "engine/camera/camera.h"
#include "engine/core/scene_object.h"

namespace desktop {

ViewCamera viewOf(const engine::Camera& camera) {
  ViewCamera v;
  v.position = camera.transform().position();
  v.rotation = camera.transform().rotation();
  v.fieldOfView = camera.fieldOfView;
  v.nearClip = camera.nearClipPlane;
  v.farClip = camera.farClipPlane;
  v.depth = static_cast<int>(camera.depth);
  v.aspect = camera.aspect();
  return v;
}

std::vector<ViewCamera> findCameras(const engine::Engine& engine) {
  std::vector<ViewCamera> out;
  // Camera::main() takes no engine, so it is asked only when the given engine is the current one;
  // otherwise the list is empty.
  if (!engine::Engine::exists() || &engine::Engine::current() != &engine) return out;
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return out;
  out.push_back(viewOf(*camera));
  return out;
}

void syncCameras(int pixelWidth, int pixelHeight) {
  if (!engine::Engine::exists()) return;
  for (engine::Camera* camera : engine::Camera::allCameras())
    camera->setPixelSize(pixelWidth, pixelHeight);
}

}  // namespace desktop
