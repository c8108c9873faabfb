#pragma once
// Position, rotation and scale of a scene object, relative to its parent, and
// the hierarchy of parents and ordered children.

#include <string_view>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class SceneObject;

enum class Space { World, Self };

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return *owner_; }

  Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vector3 p);
  Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(Quaternion q);
  Vector3 localScale() const { return localScale_; }
  void setLocalScale(Vector3 s);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::euler(e)); }

  Vector3 position() const {
    if (worldStale_) refreshWorldPose();
    return worldPosition_;
  }
  void setPosition(Vector3 p);
  Quaternion rotation() const {
    if (worldStale_) refreshWorldPose();
    return worldRotation_;
  }
  void setRotation(Quaternion q);
  void setPositionAndRotation(Vector3 p, Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vector3 e) { setRotation(Quaternion::euler(e)); }
  // Product of the scales up the hierarchy, ignoring rotation.
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }

  void lookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
  void lookAt(const Transform& target, Vector3 worldUp = Vector3::up()) {
    lookAt(target.position(), worldUp);
  }
  void translate(Vector3 delta, Space space = Space::Self);
  void rotate(Vector3 eulerDegrees, Space space = Space::Self);
  void rotateAround(Vector3 point, Vector3 axis, float degrees);

  Vector3 transformPoint(Vector3 local) const {
    if (worldStale_) refreshWorldPose();
    if (axesStale_) refreshWorldAxes();
    return worldAxes_[0] * local.x + worldAxes_[1] * local.y + worldAxes_[2] * local.z +
           worldPosition_;
  }
  Vector3 inverseTransformPoint(Vector3 world) const;
  Vector3 transformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 inverseTransformDirection(Vector3 world) const { return rotation().inverse() * world; }

  Transform* parent() const { return parent_; }
  // Re-parents; with `keepWorldPose` the world position, rotation and scale
  // stay as they were, otherwise the local values do.
  void setParent(Transform* parent, bool keepWorldPose = true);
  Transform& root();
  bool isChildOf(const Transform& ancestor) const;

  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // A direct child by name, or a path of names separated by '/'.
  Transform* find(std::string_view path) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);

  // Grows whenever this transform's own pose is written.
  uint64_t revision() const { return revision_; }

 private:
  friend class SceneObject;
  friend class Engine;
  void detachFromParent();
  // The world pose is read far more often than written (aiming, bars, the
  // minimap): it is kept until this transform or one above it is written.
  // A stale transform's descendants are all stale too.
  void poseChanged();
  void refreshWorldPose() const;
  void refreshWorldAxes() const;

  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  uint64_t revision_ = 0;
  mutable bool worldStale_ = true;
  mutable bool axesStale_ = true;
  // Some child may hold a fresh pose: set as one refreshes, cleared as a
  // write marks them all stale, so that a written transform whose children
  // were not read since need not visit them.
  mutable bool childFresh_ = false;
  mutable Vector3 worldPosition_{};
  mutable Quaternion worldRotation_{};
  // Where the local unit axes land in the world, scale and all: with the
  // position, the whole local-to-world map, so a point below is placed in one
  // step however deep the chain. Kept apart from the pose, since most reads
  // want only the pose.
  mutable Vector3 worldAxes_[3];
};

}  // namespace engine
