#pragma once
// The engine's cameras as the 3D view uses them.

#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "platform/render/world_view.h"

namespace desktop {

// A camera's pose and lens as the 3D view uses them.
ViewCamera viewOf(const engine::Camera& camera);

// The main camera (engine::Camera::main()), full window; none without one.
// Cameras with a render target are drawn apart, into their texture
// (minimap_pass.h); other cameras are not drawn.
std::vector<ViewCamera> findCameras(const engine::Engine& engine);

// Gives every enabled camera that draws to the screen the window's pixel
// size, so that its world-to-screen mapping matches what is drawn; a camera
// with a render target keeps the target's.
void syncCameras(int pixelWidth, int pixelHeight);

}  // namespace desktop
