/*
 * Creates an object, checks its name and runs one frame.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

TEST(Smoke, FrameRuns) {
  engine::Engine e;
  auto* o = e.createObject("a");
  EXPECT_EQ(o->name(), "a");
  e.advanceFrame(0.02f);
}
