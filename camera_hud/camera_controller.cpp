#include "camera_hud/camera_controller.h"

#include <cmath>

#include "camera_hud/yaw.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

using camera_hud::yawOf;

void CameraController::onEnable() {
  m_transform = &transform();
  InitializeMouseOrbit();
  ResetSmoothFollow();
}

void CameraController::onLateFrame() {
  if (!input_) input_ = &engine::input(engine());
  if (input_->keyDown(changeCameraKey)) advanceMode();
  placeForThePicture();
}

void CameraController::ChangeCamera() {
  advanceMode();
  placeForThePicture();
}

void CameraController::placeForThePicture() {
  // Only the picture reads this camera's pose: the renderer, the seekers'
  // HUD marks, and the sound's listener on the same object, heard only where
  // a picture is shown. (A launcher's screen or crosshair aiming would read
  // it too; no vessel of the game aims that way.) Without a picture the
  // camera stays where it is; the orbit still takes the player's axes, so it
  // turns as it would have.
  if (!engine::Camera::pictureShown(engine())) {
    if (mode == Mode::MouseOrbit) takeOrbitInput();
    unplaced_ = true;
    return;
  }
  place();
}

void CameraController::ResetCamera() { ResetSmoothFollow(); }

void CameraController::advanceMode() {
  switch (mode) {
    case Mode::Fixed:
      mode = Mode::SmoothFollow;
      break;
    case Mode::SmoothFollow:
      mode = Mode::MouseOrbit;
      break;
    case Mode::MouseOrbit:
      mode = Mode::Fixed;
      break;
  }
}

void CameraController::place() {
  // Back from frames without a picture, the camera goes straight to where
  // its chase or orbit settles instead of swinging in from a stale pose.
  const bool settle = unplaced_;
  unplaced_ = false;
  if (mode != m_prevMode || settle) {
    ResetSmoothFollow();
    m_prevMode = mode;
  }
  switch (mode) {
    case Mode::Fixed:
      DoFixedCamera();
      break;
    case Mode::SmoothFollow:
      DoSmoothFollow(settle);
      break;
    case Mode::MouseOrbit:
      takeOrbitInput();
      DoMouseOrbit(settle);
      break;
  }
}

void CameraController::DoFixedCamera() {
  engine::Transform* source = targetFixedPosition ? targetFixedPosition.get() : target.get();
  engine::Transform* cam = m_transform.get();
  if (!source || !cam) return;
  cam->setPositionAndRotation(source->position(), source->rotation());
}

void CameraController::DoSmoothFollow(bool settle) {
  engine::Transform* t = target.get();
  engine::Transform* cam = m_transform.get();
  if (!t || !cam) return;
  const CameraSmoothFollowSettings& s = smoothFollowSettings;
  float dt = engine().time().deltaTime();
  Vector3 targetPos = t->position();

  // A frozen frame has no velocity; its movement is not travel either.
  if (dt > 0) {
    Vector3 v = (targetPos - m_smoothLastPos) / dt;
    m_smoothLastPos = targetPos;
    v.y = 0;
    if (v.magnitude() > 1) {
      m_smoothVelocity = Vector3::lerp(m_smoothVelocity, v, s.velocityDamping * dt);
      m_smoothTargetAngle = std::atan2(m_smoothVelocity.x, m_smoothVelocity.z) * 57.29578f;
    }
  } else {
    m_smoothLastPos = targetPos;
  }
  if (!s.followVelocity) m_smoothTargetAngle = t->eulerAngles().y;

  float yaw =
      settle ? m_smoothTargetAngle
             : math::lerpAngle(yawOf(cam->rotation()), m_smoothTargetAngle, s.rotationDamping * dt);
  float y = settle ? targetPos.y + s.height
                   : math::lerp(cam->position().y, targetPos.y + s.height, s.heightDamping * dt);
  float rad = yaw * math::kDeg2Rad;
  Vector3 pos = targetPos - Vector3(std::sin(rad), 0, std::cos(rad)) * s.distance;
  pos.y = y;
  cam->setPosition(pos);
  cam->lookAt(targetPos + Vector3(0, s.height * s.viewHeightRatio, 0));
}

void CameraController::takeOrbitInput() {
  if (!target || !m_transform) return;
  CameraOrbitSettings& o = orbitSettings;
  engine::Input& in = engine::input(engine());
  float dt = engine().time().deltaTime();

  m_orbitX += in.axis("Horizontal1") * o.horizontalSpeed;
  m_orbitY -= in.axis("Vertical1") * o.verticalSpeed;
  o.distance -= in.axis("Mouse ScrollWheel") * o.distanceSpeed;
  m_orbitY = math::clamp(m_orbitY, o.minVerticalAngle, o.maxVerticalAngle);
  o.distance = math::clamp(o.distance, o.minDistance, o.maxDistance);
  m_orbitDistance = math::lerp(m_orbitDistance, o.distance, o.distanceDamping * dt);
}

void CameraController::DoMouseOrbit(bool settle) {
  engine::Transform* t = target.get();
  engine::Transform* cam = m_transform.get();
  if (!t || !cam) return;
  const CameraOrbitSettings& o = orbitSettings;
  float dt = engine().time().deltaTime();
  const Quaternion wanted = Quaternion::euler(m_orbitY, m_orbitX, 0);
  if (settle) m_orbitDistance = o.distance;
  Quaternion rotation =
      settle ? wanted : Quaternion::slerp(cam->rotation(), wanted, dt * o.orbitDamping);
  cam->setRotation(rotation);
  cam->setPosition(t->position() + cam->rotation() * Vector3(0, 0, -m_orbitDistance));
}

void CameraController::ResetSmoothFollow() {
  engine::Transform* t = target.get();
  if (!t) return;
  m_smoothLastPos = t->position();
  m_smoothVelocity = t->forward() * 2;
  m_smoothTargetAngle = t->eulerAngles().y;
}

void CameraController::InitializeMouseOrbit() {
  m_orbitDistance = orbitSettings.distance;
  engine::Transform* cam = m_transform.get();
  if (!cam) return;
  Vector3 angles = cam->eulerAngles();
  m_orbitX = angles.y;
  m_orbitY = angles.x;
}

void CameraController::ResetCamToForward() {
  engine::Transform* t = target.get();
  engine::Transform* cam = m_transform.get();
  if (!t || !cam) return;
  m_orbitX = 0;
  m_orbitY = 0;
  m_orbitDistance = orbitSettings.distance;
  cam->setRotation(Quaternion::identity());
  cam->setPosition(t->position() + Vector3(0, 0, -m_orbitDistance));
  cam->lookAt(t->position());
  InitializeMouseOrbit();
}
