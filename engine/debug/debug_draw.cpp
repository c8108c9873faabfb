/*
 * Keeps debug lines in one list, each stamped when drawn and dropped by that stamp as a frame
 * begins.
 */
#include "engine/debug/debug_draw.h"

namespace engine {

void DebugDraw::beforeFrame() {
  const double now = engine_.time().time();
  const int64_t frame = engine_.time().frameCount();
  // The small slack ends a timed line even when rounding leaves the clock just short of `until`.
  std::erase_if(lines_, [&](const DebugLine& l) {
    return l.timed ? now + 1e-9 >= l.until : l.frame < frame;
  });
}

void DebugDraw::drawLine(Vector3 from, Vector3 to, Color color, float duration) {
  const Time& t = engine_.time();
  bool timed = duration > 0;
  lines_.push_back({from, to, color, timed ? t.time() + duration : 0, t.frameCount(), timed});
}

DebugDraw& debugDraw(Engine& engine) {
  if (auto* existing = engine.system<DebugDraw>()) return *existing;
  auto made = std::make_unique<DebugDraw>(engine);
  DebugDraw& ref = *made;
  engine.addSystem(std::move(made));
  return ref;
}

}  // namespace engine
