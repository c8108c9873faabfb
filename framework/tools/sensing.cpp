/*
 * Tests whether a sphere touches something with a given tag, and draws a three-line marker for
 * debugging. The transform form of the test passes its position to the point form, which does the
 * physics query. Nothing is kept between calls.
 */
#include "engine/core/engine.h"
#include "engine/debug/debug_draw.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "framework/tools/vesk_tools.h"

bool VeskTools::Sensor(engine::Vector3 origin, float radius, uint32_t layerMask,
                       std::string_view tag) {
  const std::vector<engine::Collider*> found =
      engine::Physics::overlapSphere(origin, radius, layerMask);
  if (found.empty()) return false;
  // Only the first collider counts, and the tag is its parent's.
  const engine::Transform* parent = found.front()->transform().parent();
  // A collider on an object without a parent gives false, whatever its own tag.
  return parent && parent->object().compareTag(tag);
}

bool VeskTools::Sensor(const engine::Transform& from, float radius, uint32_t layerMask,
                       std::string_view tag) {
  return Sensor(from.position(), radius, layerMask, tag);
}

void VeskTools::DrawCrossMark(engine::Vector3 pos, const engine::Transform& trans,
                              engine::Color col, float length) {
  engine::DebugDraw& draw = engine::debugDraw(trans.object().engine());
  // Each line is centred on `pos`: a length of 2 gives half 1, so it runs from -1 to +1 along the
  // axis.
  const float half = length / 2;
  for (engine::Vector3 axis : {trans.forward(), trans.up(), trans.right()})
    draw.drawLine(pos - axis * half, pos + axis * half, col, 0);
}
