/*
 * Follows the pointer from the hit test to the handlers. The topmost target under the pointer is
 * found first, then the event climbs from it to the nearest parent that handles it. Handlers write
 * into one shared journal, so a single comparison checks who was called, in what order, and that
 * nobody else was. The button tests count clicks instead.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "ui_fixture.h"

using engine::Button;
using engine::Image;
using engine::SceneObject;
using engine::Vector2;
using Lines = std::vector<std::string>;
using ui_test::Handler;

class Pointer : public ui_test::UiScene {
 protected:
  // May call canvas() here because the UiScene base, with its engine and systems, is complete
  // before this member is built.
  SceneObject* root = canvas();
  // Destroyed before the engine in the base class, so a Handler must not write to it during
  // teardown.
  Lines journal;
};

TEST_F(Pointer, HitTestPicksTheTopMostTarget) {
  SceneObject* back = panel("back", root, {0, 0}, {400, 400});
  SceneObject* child = panel("child", back, {50, 50}, {100, 100});
  SceneObject* front = panel("front", root, {300, 300}, {200, 200});  // later sibling
  // This one and the ghost cover the whole screen and come last, so either would win every hit
  // below if it were not left out.
  SceneObject* hidden = panel("hidden", root, {0, 0}, {1280, 720});
  hidden->setActive(false);
  SceneObject* ghost = panel("ghost", root, {0, 0}, {1280, 720});
  ghost->getComponent<Image>()->raycastTarget = false;

  EXPECT_EQ(events().hitTest({60, 60}), child);  // children above their parent
  EXPECT_EQ(events().hitTest({10, 10}), back);
  EXPECT_EQ(events().hitTest({350, 350}), front);
  EXPECT_EQ(events().hitTest({1000, 700}), nullptr);

  // A later canvas with a higher sort order covers everything before it.
  SceneObject* top = canvas(5);
  SceneObject* cover = panel("cover", top, {0, 0}, {100, 100});
  EXPECT_EQ(events().hitTest({60, 60}), cover);
  // The order is read at the time of the hit: -1 puts this canvas below the first one, which has
  // 0.
  top->getComponent<engine::Canvas>()->sortOrder = -1;
  EXPECT_EQ(events().hitTest({60, 60}), child);
}

TEST_F(Pointer, DownAndUpBubbleToTheNearestHandlerAndUpFollowsTheDown) {
  SceneObject* outer = panel("outer", root, {0, 0}, {400, 400});
  SceneObject* middle = panel("middle", outer, {0, 0}, {200, 200});
  SceneObject* leaf = panel("leaf", middle, {0, 0}, {100, 100});
  outer->addComponent<Handler>(&journal, "outer");
  middle->addComponent<Handler>(&journal, "middle");

  // The leaf's image takes the hit, and the event stops at middle; outer hears nothing of it.
  press({50, 50});  // on the leaf, which has no handler
  moveTo({60, 60});
  moveTo({60, 60});     // no movement, no drag
  release({900, 700});  // far outside: the up still goes where the down went
  EXPECT_EQ(journal, (Lines{"middle:down", "middle:drag", "middle:up"}));

  journal.clear();
  // Inside outer but beyond the 200 pixels of middle.
  tap({300, 300});
  EXPECT_EQ(journal, (Lines{"outer:down", "outer:up"}));
  (void)leaf;
}

TEST_F(Pointer, DisabledHandlerDoesNotHandle) {
  SceneObject* outer = panel("outer", root, {0, 0}, {400, 400});
  SceneObject* inner = panel("inner", outer, {0, 0}, {100, 100});
  outer->addComponent<Handler>(&journal, "outer");
  // Only the component is off. The inner panel still takes the hit, and the event passes on to
  // outer.
  inner->addComponent<Handler>(&journal, "inner")->setEnabled(false);
  tap({50, 50});
  EXPECT_EQ(journal, (Lines{"outer:down", "outer:up"}));
}

TEST_F(Pointer, ButtonPressesOnReleaseOverItself) {
  SceneObject* b = panel("button", root, {0, 0}, {200, 100});
  SceneObject* label = panel("label", b, {10, 10}, {50, 20});
  SceneObject* other = panel("other", root, {500, 0}, {200, 100});
  auto* button = b->addComponent<Button>();
  int clicks = 0;
  button->onClick().add([&] { ++clicks; });
  // Adding 100 makes a click on the wrong button visible in the sum.
  other->addComponent<Button>()->onClick().add([&] { clicks += 100; });

  tap({20, 20});  // on the label: bubbles to the button
  EXPECT_EQ(clicks, 1);

  press({100, 50});
  EXPECT_TRUE(button->pressed());
  moveTo({600, 50});  // slid onto the other button
  EXPECT_FALSE(button->pressed());
  // Coming back while still held presses the button again, so leaving it does not end the hold.
  moveTo({150, 50});
  EXPECT_TRUE(button->pressed());
  release({600, 50});
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(clicks, 1) << "released over another button: no press at all";

  button->interactable = false;
  press({100, 50});
  EXPECT_FALSE(button->pressed());
  release({100, 50});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->currentColor(), button->disabledColor);
  (void)label;
}

TEST_F(Pointer, TapOnAnInactiveButtonReachesWhatIsBelow) {
  SceneObject* below = panel("below", root, {0, 0}, {200, 200});
  SceneObject* b = panel("button", root, {0, 0}, {200, 200});
  int clicks = 0;
  below->addComponent<Button>()->onClick().add([&] { ++clicks; });
  b->addComponent<Button>()->onClick().add([&] { clicks += 100; });
  // Unlike a disabled handler, an inactive object is no target at all, so the tap falls through to
  // the sibling below and not to a parent.
  b->setActive(false);
  tap({10, 10});
  EXPECT_EQ(clicks, 1);
}
