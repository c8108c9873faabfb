/*
 * Input calls only store a throttle and a steering value; the physics step turns them into motion
 * through the rigid body found at the first frame. The throttle feeds a memory that fades by
 * itself, the velocity eases toward forward times that memory, and the turn grows with the speed
 * reached. A ship at rest therefore does not turn.
 */
#include "combat/ship_controller.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"

using engine::Quaternion;
using engine::Vector3;

// The throttle stays until it is next set; the steering lasts only until the next frame reads the
// axis.
void ShipController::SetInputs(float iVerticalInput, float iHorizontalInput) {
  m_verticalInput = iVerticalInput;
  m_horizontalInput = iHorizontalInput;
}

void ShipController::VerticalValue(float value) { m_verticalInput = value; }

void ShipController::Stop(bool istrue) {
  if (engine::Rigidbody* rb = m_rigidbody.get()) rb->setKinematic(istrue);
  accel = 0;
}

float ShipController::Lerp(float from, float to, float value) {
  if (value < 0) return from;
  if (value > 1) return to;
  return from + (to - from) * value;
}

void ShipController::setEngineSound(engine::AudioSource* source, bool enable) {
  m_boatAudioSource = source;
  m_enableAudio = enable;
}

void ShipController::setEnginePitchRange(float minPitch, float maxPitch) {
  m_boatAudioMinPitch = minPitch;
  m_boatAudioMaxPitch = maxPitch;
}

void ShipController::onFirstFrame() { m_rigidbody = object().getComponent<engine::Rigidbody>(); }

void ShipController::onFrame() { m_horizontalInput = engine::input(engine()).axis("Horizontal"); }

void ShipController::onPhysicsStep() {
  engine::Rigidbody* rb = m_rigidbody.get();
  if (!rb) return;
  float dt = engine().time().deltaTime();
  engine::Transform& t = transform();

  // A zero throttle leaves the memory alone, so the ship coasts: from 1 it fades by 0.25 per
  // second, reaching 0 after four seconds.
  if (m_verticalInput != 0) accel = m_verticalInput;
  accel = engine::math::moveTowards(accel, 0, dt * 0.25f);

  Vector3 wanted = (t.forward() * accel) * m_FinalSpeed;
  rb->setVelocity(Vector3::lerp(rb->velocity(), wanted, dt));

  Quaternion q0 = t.rotation();
  Quaternion q1 = q0 * Quaternion::angleAxis(m_horizontalInput, Vector3::up());
  float speed = rb->velocity().magnitude();
  // At 50 units per second, a final speed of 100 and a dt of 0.02 this is 1, the whole yaw of the
  // step; at 25 it is half.
  float turn = dt * speed * m_FinalSpeed / 100;
  t.setRotation(Quaternion::lerp(q0, q1, turn));

  engine::AudioSource* sound = m_boatAudioSource.get();
  if (!m_enableAudio || !sound) return;
  // With the default range, full throttle astern gives 1.2 * 0.7 = 0.84, and idling gives 0,
  // raised to the minimum 0.4.
  float pitch = m_boatAudioMaxPitch * std::fabs(m_verticalInput);
  if (m_verticalInput < 0) pitch *= 0.7f;  // astern sounds lower
  if (pitch < m_boatAudioMinPitch) pitch = m_boatAudioMinPitch;
  sound->pitch = Lerp(sound->pitch, pitch, dt * 0.5f);
}

ShipController* createShip(engine::Engine& engine, const std::string& name,
                           const ShipTemplate& settings) {
  engine::SceneObject* ship = engine.createObject(name);
  auto* rb = ship->addComponent<engine::Rigidbody>();
  rb->setUseGravity(false);
  rb->setMass(settings.mass);
  rb->setConstraints(engine::kFreezePositionY | engine::kFreezeRotationX |
                     engine::kFreezeRotationZ);
  auto* hull = ship->addComponent<engine::BoxCollider>();
  hull->setSize(settings.hullSize);
  engine::SceneObject* center = engine.createObject("ShipCenter", &ship->transform());
  center->transform().setLocalPosition(settings.centerOffset);
  auto* controller = ship->addComponent<ShipController>();
  controller->m_FinalSpeed = settings.finalSpeed;
  controller->shipCenter = &center->transform();
  return controller;
}
