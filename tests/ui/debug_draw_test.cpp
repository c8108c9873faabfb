#include "engine/debug/debug_draw.h"

#include <gtest/gtest.h>

namespace {
// Draws one line in the frame given.
struct Drawer : engine::Component {
  int64_t frame = 1;
  void onFrame() override {
    if (engine().time().frameCount() == frame)
      engine::debugDraw(engine()).drawLine({0, 0, 0}, {1, 0, 0}, engine::Color::red());
  }
};
}  // namespace

TEST(DebugDraw, LinesLastTheirFrameOrTheirDuration) {
  engine::Engine engine;
  engine::DebugDraw& draw = engine::debugDraw(engine);
  engine.createObject("d")->addComponent<Drawer>();
  draw.drawLine({0, 0, 0}, {0, 1, 0}, engine::Color::green(), 0.25f);

  engine.advanceFrame(0.1f);  // frame 1: the drawer's line and the timed one
  ASSERT_EQ(draw.lines().size(), 2u);
  EXPECT_EQ(draw.lines()[1].color, engine::Color::red());
  engine.advanceFrame(0.1f);  // t = 0.2
  ASSERT_EQ(draw.lines().size(), 1u);
  EXPECT_EQ(draw.lines()[0].color, engine::Color::green());
  engine.time().setTimeScale(0);
  engine.advanceFrame(0.1f);  // game time frozen: the timed line stays
  EXPECT_EQ(draw.lines().size(), 1u);
  engine.time().setTimeScale(1);
  engine.advanceFrame(0.1f);  // t = 0.3
  EXPECT_TRUE(draw.lines().empty());
}
