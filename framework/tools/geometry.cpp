/*
 * Holds points within 2D boundaries and answers questions of distance, direction and chance for
 * placing objects. Both boundary shapes follow one pattern: a point strictly inside comes back
 * unchanged, and any other is rebuilt from the centre along its direction. The helpers work from
 * their arguments alone, apart from those that draw random numbers, and sorting changes the
 * caller's own list.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/tools/random.h"
#include "framework/tools/vesk_tools.h"

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kDegToRad = 0.017453292f;

}  // namespace

Vector2 CircleBoundary::Inside(Vector2 position) const {
  if (Vector2::distance(center, position) < radius) return position;
  // Only the direction is kept: with the centre at (0, 0) and radius 2, the point (6, 8) becomes
  // (1.2, 1.6).
  return center + (position - center).normalized() * radius;
}

Vector2 RectBoundary::Inside(Vector2 position) const {
  // x and y are full side lengths, hence the halves. A point exactly on an edge does not count as
  // inside.
  const bool inside = center.x - x / 2 < position.x && position.x < center.x + x / 2 &&
                      center.y - y / 2 < position.y && position.y < center.y + y / 2;
  if (inside) return position;
  const Vector2 d = (position - center).normalized();
  return center + Vector2(d.x * x / 2, d.y * y / 2);
}

void CircleBoundary::writeXml(platform::XmlWriter& xml) const {
  xml.write("center", center);
  xml.write("radius", radius);
}

void CircleBoundary::readXml(const platform::XmlReader& xml) {
  // The names must match those in writeXml, or a stored boundary no longer reads back.
  xml.read("center", center);
  xml.read("radius", radius);
}

void RectBoundary::writeXml(platform::XmlWriter& xml) const {
  xml.write("center", center);
  xml.write("x", x);
  xml.write("y", y);
}

void RectBoundary::readXml(const platform::XmlReader& xml) {
  xml.read("center", center);
  xml.read("x", x);
  xml.read("y", y);
}

Vector3 VeskTools::RandomPointInCircle(Vector3 orign, float radius, Axis aroundAxis) {
  const float r1 = Orvik::Random::range(0.0f, radius);
  const float r2 = Orvik::Random::range(0.0f, radius);
  switch (aroundAxis) {
    case Axis::x:
      return {orign.x, orign.y + r1, orign.z + r2};
    case Axis::y:
      return {orign.x + r1, orign.y, orign.z + r2};
    default:
      return {orign.x + r1, orign.y + r2, orign.z};
  }
}

int32_t VeskTools::MiniDistanceFormlist(const engine::Transform& trans,
                                        const std::vector<engine::SceneObject*>& AllPoint) {
  // -1 stands for "no point", so callers must test the result before using it as an index.
  if (AllPoint.empty()) return -1;
  const Vector3 from = trans.position();
  int32_t best = 0;
  float bestDistance = Vector3::distance(from, AllPoint[0]->transform().position());
  for (size_t i = 1; i < AllPoint.size(); ++i) {
    const float d = Vector3::distance(from, AllPoint[i]->transform().position());
    // The strict comparison keeps the earliest of several equally near points.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int32_t>(i);
    }
  }
  return best;
}

std::vector<engine::Transform*>& VeskTools::DistanceSortlist(
    const engine::Transform& trans, std::vector<engine::Transform*>& AllPoint) {
  const Vector3 from = trans.position();
  // Pointers must not be null, as each comparison reads both positions. The sort is not stable, so
  // points at equal distance may end up in either order.
  std::sort(AllPoint.begin(), AllPoint.end(),
            [from](const engine::Transform* a, const engine::Transform* b) {
              return Vector3::distance(from, a->position()) <
                     Vector3::distance(from, b->position());
            });
  return AllPoint;
}

Vector3 VeskTools::LinePoint(Vector2 first, Vector2 second, float y, float z) {
  // Solves the line through both points for x where its second coordinate equals `z`. From (0, 0)
  // and (2, 4) the slope is 2 and b is 0, so z = 6 gives x = 3. The replacements by 1 keep both
  // divisions away from zero.
  float d = second.x - first.x;
  if (d == 0) d = 1;
  float m = (second.y - first.y) / d;
  if (m == 0) m = 1;
  const float b = second.y - second.x * m;
  return {(z - b) / m, y, z};
}

Vector3 VeskTools::DirFromAngle(float angleInDegrees) {
  const float a = angleInDegrees * kDegToRad;
  // Angles run from +z towards +x on the ground plane: 0 gives (0, 0, 1) and 90 gives about (1, 0,
  // 0).
  return {std::sin(a), 0, std::cos(a)};
}

Vector3 VeskTools::DirFromAngle(float angleInDegrees, Axis axis) {
  const float a = angleInDegrees * kDegToRad;
  switch (axis) {
    case Axis::x:
      return {std::sin(a), 0, 0};
    case Axis::y:
      return {0, std::sin(a) / std::cos(a), 0};
    default:
      return {0, 0, std::cos(a)};
  }
}

bool VeskTools::Probability(int32_t chancesPercentage) {
  // Returning here also keeps a zero out of the division below.
  if (chancesPercentage <= 0) return false;
  return Orvik::Random::range(0, 100 / chancesPercentage) == 0;
}

bool VeskTools::IsExistInBoundary(Vector3 center, float width, float height, Vector3 target) {
  // The test is on the ground plane: `height` runs along z, and the target's y is ignored.
  return center.x - width / 2 < target.x && target.x < center.x + width / 2 &&
         center.z - height / 2 < target.z && target.z < center.z + height / 2;
}

bool VeskTools::IsExistAngle(const engine::Transform& trans, const engine::Transform& target,
                             float angle) {
  // `angle` is the full width of the view, so 90 accepts targets less than 45 to either side of
  // forward.
  return Vector3::angle(trans.forward(), target.position() - trans.position()) < angle / 2;
}
