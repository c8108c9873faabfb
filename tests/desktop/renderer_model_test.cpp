// The engine's renderer model (engine/render): what scenes say about how
// their objects look, kept as data the front end draws.

#include "engine/render/renderer_model.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace {

using engine::Vector3;

TEST(RendererModel, TrailsRecordWhereTheyWereAndForgetAfterTheirTime) {
  engine::Engine e;
  auto* o = e.createObject("Missile");
  auto* trail = o->addComponent<engine::TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 1;
  // Each frame moves 0.5 and a point needs a distance of 1, so points fall at z = 0, 1, 2, 3 and
  // 4. The object ends at 4.5, too near the last point to add another.
  for (int i = 0; i < 10; ++i) {
    o->transform().setPosition({0, 0, 0.5f * static_cast<float>(i)});
    e.advanceFrame(0.1f);
  }
  // Every second frame moved far enough; only the last half second stays.
  ASSERT_FALSE(trail->points().empty());
  for (const auto& p : trail->points()) EXPECT_GE(p.time, e.time().time() - 0.5 - 1e-9);
  EXPECT_EQ(trail->points().back().position, Vector3(0, 0, 4));

  trail->emitting = false;
  // Six frames are 0.6 seconds, longer than the 0.5 a point lives, and no new ones are added
  // meanwhile.
  e.advanceFrames(6, 0.1f);
  EXPECT_TRUE(trail->points().empty());

  trail->emitting = true;
  e.advanceFrame(0.1f);
  EXPECT_EQ(trail->points().size(), 1u);
  // A copy must not inherit the path its original travelled.
  auto* copy = e.copyObject(*o);
  EXPECT_TRUE(copy->getComponent<engine::TrailRenderer>()->points().empty());
  o->setActive(false);
  EXPECT_TRUE(trail->points().empty());
}

TEST(RendererModel, ParticleEffectsPlayForTheirDurationInGameTime) {
  engine::Engine e;
  auto* o = e.createObject("Blast");
  auto* fx = o->addComponent<engine::ParticleEffect>();
  fx->duration = 1;
  EXPECT_TRUE(fx->isPlaying());
  e.advanceFrames(5, 0.1f);
  EXPECT_NEAR(fx->elapsed(), 0.5f, 1e-5);
  e.time().setTimeScale(0);
  // A second passes in frames but none in game time, so the effect must stand still.
  e.advanceFrames(10, 0.1f);
  EXPECT_NEAR(fx->elapsed(), 0.5f, 1e-5);
  e.time().setTimeScale(1);
  // 0.5 + 0.6 = 1.1, just past the duration of 1.
  e.advanceFrames(6, 0.1f);
  EXPECT_FALSE(fx->isPlaying());
  fx->play();
  EXPECT_TRUE(fx->isPlaying());
  fx->stop();
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_EQ(fx->elapsed(), 0);

  fx->loop = true;
  fx->play();
  // Three times the duration, which a looping effect must outlast.
  e.advanceFrames(30, 0.1f);
  EXPECT_TRUE(fx->isPlaying());

  auto* quiet = e.createObject("Smoke")->addComponent<engine::ParticleEffect>();
  quiet->playOnEnable = false;
  quiet->stop();
  quiet->setEnabled(false);
  // Enabling again would start the effect if playOnEnable were still set.
  quiet->setEnabled(true);
  EXPECT_FALSE(quiet->isPlaying());
}

TEST(RendererModel, LinesGrowToThePointsSet) {
  engine::Engine e;
  auto* line = e.createObject("Ray")->addComponent<engine::LineRenderer>();
  // Setting index 2 on an empty line makes room for three points.
  line->setPosition(2, {1, 2, 3});
  EXPECT_EQ(line->positionCount(), 3);
  EXPECT_EQ(line->positions[2], Vector3(1, 2, 3));
  // A negative index is ignored and leaves the count alone.
  line->setPosition(-1, {9, 9, 9});
  EXPECT_EQ(line->positionCount(), 3);
  line->setPositionCount(1);
  EXPECT_EQ(line->positionCount(), 1);
}

}  // namespace
