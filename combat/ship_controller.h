#pragma once
// The player ship's motion: turns a throttle and a steering value into the
// velocity and heading of the ship's rigid body once per physics step, and
// bends the engine sound's pitch with the throttle.

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

class ShipController : public engine::Component {
 private:
  bool m_enableAudio = true;
  engine::Ref<engine::AudioSource> m_boatAudioSource;
  float m_boatAudioMinPitch = 0.4f;
  float m_boatAudioMaxPitch = 1.2f;

 public:
  // Speed at throttle 1 in units per second; also scales the turn rate.
  float m_FinalSpeed = 100;
  // The point of the ship that the camera follows.
  engine::Ref<engine::Transform> shipCenter;

 private:
  float m_verticalInput = 0;
  float m_horizontalInput = 0;  // degrees of yaw per step at full turn
  float accel = 0;              // throttle memory, decaying toward 0
  engine::Ref<engine::Rigidbody> m_rigidbody;

 public:
  // The ship's first-person view object.
  engine::Ref<engine::SceneObject> FPSMain;

  void SetInputs(float iVerticalInput, float iHorizontalInput);
  void VerticalValue(float value);
  // Freezes the body (kinematic) or hands it back to the simulation; either
  // way the throttle memory starts again from 0.
  void Stop(bool istrue);
  static float Lerp(float from, float to, float value);

  // Template settings, fixed once the ship is built.
  void setEngineSound(engine::AudioSource* source, bool enable = true);
  void setEnginePitchRange(float minPitch, float maxPitch);

  float verticalInput() const { return m_verticalInput; }
  float horizontalInput() const { return m_horizontalInput; }
  float throttleMemory() const { return accel; }
  engine::Rigidbody* body() const { return m_rigidbody.get(); }

 protected:
  void onFirstFrame() override;
  void onFrame() override;
  void onPhysicsStep() override;
};

// How a ship template sets up its object.
struct ShipTemplate {
  engine::Vector3 hullSize{4, 2, 10};
  float mass = 1000;
  float finalSpeed = 100;
  engine::Vector3 centerOffset{0, 1, 0};  // of `shipCenter`
};

// A ship afloat on the water plane y = 0: a body without gravity whose pitch,
// roll and height are frozen, a box hull, a centre point and the controller.
ShipController* createShip(engine::Engine& engine, const std::string& name = "Ship",
                           const ShipTemplate& settings = {});
