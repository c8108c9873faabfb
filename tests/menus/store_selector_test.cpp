/*
 * Checks how a selector picks one ship from its list by the index saved in the engine's store, and
 * how it then either activates that ship or copies it at a start pose. The fixture prepares three
 * inactive ships and the pose. A test that needs a saved index writes it before it asks the
 * selector, since the choice is read from the store.
 */
#include "menus/store_selector.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/saved_keys.h"

namespace keys = Orvik::SavedKeys;

class StoreSelectors : public ::testing::Test {
 protected:
  StoreSelectors() {
    std::vector<engine::Ref<engine::SceneObject>> ships;
    for (int i = 0; i < 3; ++i) {
      engine::SceneObject* ship = engine.createObject("Ship" + std::to_string(i));
      ship->setActive(false);
      ships.emplace_back(ship);
    }
    selector.setStoreObjects(ships);
    start->setPosition({10, 0, -5});
    start->setEulerAngles({0, 90, 0});
  }

  bool active(int i) const { return selector.StoreObjects()[i]->activeSelf(); }

  // Declared first because start is created from it, and members are initialised in declaration
  // order; it is also destroyed last.
  engine::Engine engine;
  Orvik::StoreSelector selector;
  engine::Transform* start = &engine.createObject("Start")->transform();
};

TEST_F(StoreSelectors, WithoutASavedChoiceShipZeroIsActivatedAtTheStart) {
  engine::SceneObject* ship = selector.Active(start);
  ASSERT_EQ(ship, selector.StoreObjects()[0].get());
  EXPECT_TRUE(active(0));
  EXPECT_FALSE(active(1));
  EXPECT_FLOAT_EQ(ship->transform().position().x, 10);
  EXPECT_FLOAT_EQ(ship->transform().position().z, -5);
  EXPECT_NEAR(ship->transform().eulerAngles().y, 90, 1e-3);
}

TEST_F(StoreSelectors, OnlyTheSelectedShipBecomesActive) {
  engine.store().setInt(keys::kSelectedPlayer, 2);
  EXPECT_EQ(selector.Active(start), selector.StoreObjects()[2].get());
  EXPECT_FALSE(active(0));
  EXPECT_FALSE(active(1));
  EXPECT_TRUE(active(2));
}

TEST_F(StoreSelectors, ASavedIndexWithoutAShipFallsBackToShipZero) {
  engine.store().setInt(keys::kSelectedPlayer, 7);
  // The capture has to exist before Active runs, as the fallback for index 7, outside 0 to 2, is
  // logged during that call.
  engine::LogCapture log;
  EXPECT_EQ(selector.Active(start), selector.StoreObjects()[0].get());
  EXPECT_TRUE(log.containsFragment("SelectedPlayer 7"));
}

TEST_F(StoreSelectors, CreateCopiesTheSelectedShipAndLeavesTheTemplate) {
  engine.store().setInt(keys::kSelectedPlayer, 1);
  engine::SceneObject* copy = selector.Create(start);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, selector.StoreObjects()[1].get());
  EXPECT_FLOAT_EQ(copy->transform().position().x, 10);
  // The template keeps x at 0, so the pose went to the copy alone.
  EXPECT_FLOAT_EQ(selector.StoreObjects()[1]->transform().position().x, 0);
}
