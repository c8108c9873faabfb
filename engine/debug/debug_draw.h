#pragma once
// Lines drawn for debugging, kept for the desktop front end to show.
//
// A line with duration 0 lasts until the next frame begins; a longer one
// until that much game time has passed since it was drawn.

#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {

struct DebugLine {
  Vector3 from;
  Vector3 to;
  Color color;
  double until = 0;    // game time at which it ends (duration above 0)
  int64_t frame = 0;   // frame in which it was drawn
  bool timed = false;  // drawn with a duration above 0
};

class DebugDraw : public EngineSystem {
 public:
  explicit DebugDraw(Engine& engine) : engine_(engine) {}
  // Early, so lines drawn anywhere in the frame survive to its end.
  int order() const override { return -90; }
  void beforeFrame() override;

  void drawLine(Vector3 from, Vector3 to, Color color = Color::white(), float duration = 0);
  void drawRay(Vector3 start, Vector3 direction, Color color = Color::white(), float duration = 0) {
    drawLine(start, start + direction, color, duration);
  }
  const std::vector<DebugLine>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

 private:
  Engine& engine_;
  std::vector<DebugLine> lines_;
};

// The engine's debug lines, made on first use.
DebugDraw& debugDraw(Engine& engine = Engine::current());

}  // namespace engine
