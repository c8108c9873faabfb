/*
 * Checks how scenes replace one another. Two scenes are registered with functions that fill them;
 * a load between frames takes effect at once, one asked for during a frame waits for its end, and
 * a background load takes one frame more. Objects of the old scene go, except those marked to be
 * kept.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "recorder.h"

using engine::Engine;
using engine::Ref;
using engine::SceneObject;

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    // Build indices follow the order of adding: First is 0 and Second is 1.
    engine.scenes().add("First", [](Engine& e) { e.createObject("first-thing"); });
    engine.scenes().add("Second", [](Engine& e) { e.createObject("second-thing"); });
  }
  Engine engine;
};

TEST_F(Scenes, LoadReplacesTheSceneButKeepsSurvivors) {
  engine.scenes().load(0);
  EXPECT_EQ(engine.scenes().activeName(), "First");
  Ref<SceneObject> thing = engine.find("first-thing");
  Ref<SceneObject> keeper = engine.createObject("keeper");
  SceneObject* keeperChild = engine.createObject("keeper-child", &keeper->transform());
  // Only the parent is marked; its child must survive along with it.
  engine.keepAcrossScenes(keeper.get());
  engine.scenes().load("Second");
  EXPECT_EQ(engine.scenes().activeBuildIndex(), 1);
  // A Ref to a destroyed object tests as false, so it can be checked after the load.
  EXPECT_FALSE(thing);
  EXPECT_TRUE(keeper);
  EXPECT_EQ(engine.find("keeper/keeper-child"), keeperChild);
  EXPECT_NE(engine.find("second-thing"), nullptr);
}

TEST_F(Scenes, LoadDuringAFrameHappensAtItsEnd) {
  engine.scenes().load("First");
  struct Loader : engine::Component {
    void onFrame() override {
      engine().scenes().load("Second");
      // The request has been made, but the old scene stays active while the frame runs.
      EXPECT_EQ(engine().scenes().activeName(), "First");
    }
  };
  Ref<Loader> loader = engine.find("first-thing")->addComponent<Loader>();
  engine.advanceFrame(0.016f);
  EXPECT_EQ(engine.scenes().activeName(), "Second");
  EXPECT_EQ(engine.find("first-thing"), nullptr);
  EXPECT_FALSE(loader);
}

TEST_F(Scenes, BackgroundLoadSwitchesAtTheEndOfTheNextFrame) {
  engine.scenes().load("First");
  struct Loader : engine::Component {
    std::shared_ptr<const engine::SceneLoad> load;
    void onFrame() override {
      // Asks once, since a second request on the next frame would blur which load is being
      // watched.
      if (!load) load = engine().scenes().loadInBackground("Second");
    }
  };
  auto* loader = engine.find("first-thing")->addComponent<Loader>();
  engine.advanceFrame(0.016f);
  // Copied out now, because the component goes away with its scene when the load completes.
  auto load = loader->load;
  ASSERT_TRUE(load);
  EXPECT_FALSE(load->isDone);
  EXPECT_EQ(engine.scenes().activeName(), "First");
  engine.advanceFrame(0.016f);
  EXPECT_TRUE(load->isDone);
  EXPECT_EQ(engine.scenes().activeName(), "Second");
}

TEST_F(Scenes, UnknownScenesAreLoggedAndIgnored) {
  engine.scenes().load("First");
  engine::LogCapture log;
  engine.scenes().load("Nowhere");
  // Only indices 0 and 1 exist.
  engine.scenes().load(7);
  EXPECT_EQ(engine.scenes().activeName(), "First");
  EXPECT_TRUE(log.containsFragment("Nowhere"));
  EXPECT_TRUE(log.containsFragment("7"));
}
