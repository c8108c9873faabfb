#pragma once
// The gameplay camera: once per frame, after every other frame update, it
// copies a marker's pose, chases the target from behind along its direction
// of travel, or orbits the target under the player's axes. While no picture
// is shown it is not placed (the orbit still takes the axes); the first frame
// with a picture places it where the chase or orbit settles.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/vector.h"

struct CameraOrbitSettings {
  // Wanted orbit distance; the scroll axis changes it and the orbit keeps the
  // clamped value here.
  float distance = 10;
  float horizontalSpeed = 5;   // degrees of yaw per unit of "Horizontal1" per frame
  float verticalSpeed = 2.5f;  // degrees of pitch per unit of "Vertical1" per frame
  float distanceSpeed = 10;    // per unit of "Mouse ScrollWheel"
  float minVerticalAngle = -20;
  float maxVerticalAngle = 80;
  float minDistance = 5;
  float maxDistance = 50;
  float orbitDamping = 4;
  float distanceDamping = 4;
};

struct CameraSmoothFollowSettings {
  float distance = 10;           // behind the target, horizontally
  float height = 5;              // above the target
  float viewHeightRatio = 0.5f;  // of `height`, where the camera looks above the target
  float heightDamping = 2;
  float rotationDamping = 3;
  // True: trail the direction of travel; false: trail the target's heading.
  bool followVelocity = true;
  float velocityDamping = 5;
};

class CameraController : public engine::Component {
 public:
  enum class Mode : int32_t { Fixed = 0, SmoothFollow = 1, MouseOrbit = 2 };

  Mode mode = Mode::SmoothFollow;
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Transform> targetFixedPosition;
  engine::Key changeCameraKey = engine::Key::C;
  CameraOrbitSettings orbitSettings;
  CameraSmoothFollowSettings smoothFollowSettings;

  void ResetCamera();
  // Puts the orbit behind the target, looking along world +Z.
  void ResetCamToForward();
  // Cycles the mode as the key does and places the camera at once.
  void ChangeCamera();

  Mode prevMode() const { return m_prevMode; }
  engine::Vector3 smoothVelocity() const { return m_smoothVelocity; }
  float smoothTargetAngle() const { return m_smoothTargetAngle; }
  float orbitX() const { return m_orbitX; }
  float orbitY() const { return m_orbitY; }
  float orbitDistance() const { return m_orbitDistance; }

 protected:
  void onEnable() override;
  void onLateFrame() override;

 private:
  void placeForThePicture();
  void place();
  void advanceMode();
  void DoFixedCamera();
  // `settle`: straight to where the chase or orbit is heading, undamped.
  void DoSmoothFollow(bool settle);
  void takeOrbitInput();
  void DoMouseOrbit(bool settle);
  void ResetSmoothFollow();
  void InitializeMouseOrbit();

  engine::Ref<engine::Transform> m_transform;
  Mode m_prevMode = Mode::SmoothFollow;
  engine::Vector3 m_smoothLastPos;
  engine::Vector3 m_smoothVelocity;
  float m_smoothTargetAngle = 0;
  float m_orbitX = 0;
  float m_orbitY = 0;
  float m_orbitDistance = 0;
  // Left unplaced by a frame without a picture.
  bool unplaced_ = false;
  // The engine's input, found on the first late frame (it lives as long as
  // the engine, and a copy stays in the same engine).
  const engine::Input* input_ = nullptr;
};
