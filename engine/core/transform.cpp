/*
 * Writes go to the local pose and only mark world values stale; reads work them out again on
 * demand. A write bumps the revision and spreads staleness down through the children, stopping
 * where it is already known. A read goes the other way, first refreshing the parents, then
 * combining their world values with the local ones. World-space setters convert their argument
 * through the parent and end in the local setters, so both kinds of write share one path.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {

Tracked* trackedOfTransform(const Transform* t) { return t ? &t->object() : nullptr; }
// The downcast is unchecked: a non-null `t` must really be a SceneObject.
Transform* transformOfTracked(Tracked* t) {
  return t ? &static_cast<SceneObject*>(t)->transform() : nullptr;
}

void Transform::setLocalPosition(Vector3 p) {
  localPosition_ = p;
  ++revision_;
  poseChanged();
}
void Transform::setLocalRotation(Quaternion q) {
  // Kept at unit length, because the axis formulas in refreshWorldAxes hold only for unit
  // quaternions.
  localRotation_ = q.normalized();
  ++revision_;
  poseChanged();
}
void Transform::setLocalScale(Vector3 s) {
  localScale_ = s;
  ++revision_;
  poseChanged();
}

void Transform::poseChanged() {
  if (worldStale_) return;  // and so is everything below
  worldStale_ = true;
  axesStale_ = true;
  // No child has refreshed since the last marking, so the subtree is stale already.
  if (!childFresh_) return;
  childFresh_ = false;
  for (Transform* child : children_) child->poseChanged();
}

namespace {
// -0 compares equal to 0, so only the sign bit tells them apart.
bool hasNegativeZero(Vector3 v) {
  return (v.x == 0 && std::signbit(v.x)) || (v.y == 0 && std::signbit(v.y)) ||
         (v.z == 0 && std::signbit(v.z));
}
}  // namespace

void Transform::refreshWorldPose() const {
  if (parent_) {
    // Asking the parent refreshes the whole chain above first. Normalizing at each level keeps
    // rounding from building up down a deep chain.
    worldRotation_ = (parent_->rotation() * localRotation_).normalized();
    // A child at its parent's origin (a turret on its mount) is placed there
    // without the parent's axes, which then stay unworked until asked for.
    // The full sum adds only zeros to the origin, which leaves it as it is
    // unless a coordinate is -0 (then +0 may come out): that case takes it.
    const Vector3 origin = parent_->position();
    if (localPosition_.x == 0 && localPosition_.y == 0 && localPosition_.z == 0 &&
        !hasNegativeZero(origin))
      worldPosition_ = origin;
    else
      worldPosition_ = parent_->transformPoint(localPosition_);
    // Without this the parent's next write would skip its children and leave this pose out of
    // date.
    parent_->childFresh_ = true;
  } else {
    worldRotation_ = localRotation_;
    worldPosition_ = localPosition_;
  }
  worldStale_ = false;
}

// Called with the pose fresh, and so the parent's pose too; the parent's axes
// may be stale still (see refreshWorldPose).
void Transform::refreshWorldAxes() const {
  // The parent's pose is fresh here, so the recursion meets the same precondition.
  if (parent_ && parent_->axesStale_) parent_->refreshWorldAxes();
  const Quaternion& q = localRotation_;
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // These are the rotation matrix's columns, each times its scale. A quarter turn about z has zz =
  // wz = 0.5, so with an x scale of 2 the first column is (0, 1, 0) * 2 = (0, 2, 0).
  const Vector3 axes[3] = {
      Vector3{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)} * localScale_.x,
      Vector3{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)} * localScale_.y,
      Vector3{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)} * localScale_.z,
  };
  for (int i = 0; i < 3; ++i) {
    if (!parent_) {
      worldAxes_[i] = axes[i];
      continue;
    }
    const Vector3* up = parent_->worldAxes_;
    // Sends each local axis through the parent's axes, so a parent's uneven scale can skew a
    // rotated child.
    worldAxes_[i] = up[0] * axes[i].x + up[1] * axes[i].y + up[2] * axes[i].z;
  }
  axesStale_ = false;
}

void Transform::setPosition(Vector3 p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

// Solves parent * local = q for the local rotation. Without a parent, setLocalRotation does the
// normalizing.
void Transform::setRotation(Quaternion q) {
  setLocalRotation(parent_ ? parent_->rotation().inverse() * q.normalized() : q);
}

void Transform::setPositionAndRotation(Vector3 p, Quaternion q) {
  setPosition(p);
  setRotation(q);
}

// Not cached: each call walks up to the root.
Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::lookAt(Vector3 worldPoint, Vector3 worldUp) {
  Vector3 d = worldPoint - position();
  // Points closer than 1e-6 units give no usable direction, so the rotation stays.
  if (d.sqrMagnitude() < 1e-12f) return;
  setRotation(Quaternion::lookRotation(d, worldUp));
}

void Transform::translate(Vector3 delta, Space space) {
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::rotate(Vector3 eulerDegrees, Space space) {
  Quaternion r = Quaternion::euler(eulerDegrees);
  if (space == Space::Self)
    setLocalRotation(localRotation_ * r);
  else
    setRotation(r * rotation());
}

void Transform::rotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion r = Quaternion::angleAxis(degrees, axis);
  // Swings the offset from the point: at (1, 0, 0), half a turn about y through the origin leads
  // to (-1, 0, 0).
  setPosition(point + r * (position() - point));
  setRotation(r * rotation());
}

// Undoes each level from the root down: position, then rotation, then scale. With no parent or
// rotation, position 1 and scale 2 on x, world x 5 becomes (5 - 1) / 2 = 2. An axis scaled to 0
// yields 0.
Vector3 Transform::inverseTransformPoint(Vector3 world) const {
  Vector3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
  Vector3 unrotated = localRotation_.inverse() * (p - localPosition_);
  auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
          safeDiv(unrotated.z, localScale_.z)};
}

void Transform::detachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
  poseChanged();
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  // Refuse cycles: an object cannot become its own descendant.
  if (parent && (parent == this || parent->isChildOf(*this))) return;
  // Read before the links change, since afterwards these would be worked out under the new parent.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  detachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // A former root was not marked by detachFromParent, which returns early for it.
  poseChanged();
  if (keepWorldPose) {
    setPosition(worldPos);
    setRotation(worldRot);
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    // World scale 4 under a parent scaled 2 gives local 2. Where the parent's scale is 0, the
    // world value is taken as it is.
    auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : v; };
    setLocalScale(
        {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
  }
  ++revision_;
  owner_->engine().activationChanged(*owner_);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* t = parent_; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// Descends one name at a time, taking the first child that matches, without going back to try a
// namesake. An empty path gives null; a trailing slash is ignored.
Transform* Transform::find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->object().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after the removal, so the index is the place in the final list: moving A to 2 in A, B,
  // C gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

}  // namespace engine
