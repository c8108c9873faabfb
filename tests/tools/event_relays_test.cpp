/*
 * Checks when relay components fire their start, enable and disable events, and how often. Each
 * test wires callbacks inside a scene builder, loads the scene, advances frames or toggles the
 * relay, and compares the lines that were logged. Wiring inside the builder matters, because the
 * first enable would otherwise fire before a callback was there to hear it.
 */
#include "framework/relays/event_relays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scenes.h"

namespace {

using Lines = std::vector<std::string>;

class EventRelays : public ::testing::Test {
 protected:
  // Builds a scene in which the relay's events are wired before it comes to
  // life, as a scene load does.
  template <class Relay, class Wire>
  Relay* load(Wire wire) {
    // Filled in by the builder, which has to run during the load call below, since the pointer is
    // returned right after it.
    Relay* relay = nullptr;
    engine.scenes().add("s", [&](engine::Engine& e) {
      relay = e.createObject("relay")->addComponent<Relay>();
      wire(*relay);
    });
    engine.scenes().load("s");
    return relay;
  }
  // The line is copied into the callback, as the callback outlives this call.
  std::function<void()> note(std::string line) {
    return [this, line] { lines.push_back(line); };
  }
  Lines lines;  // outlives the engine, whose teardown still fires onDisable
  engine::Engine engine;
};

TEST_F(EventRelays, OrvikOnEventFiresEnableBeforeStartAndStartOnce) {
  auto* relay = load<Orvik::OnEvent>([&](Orvik::OnEvent& r) {
    // Start is wired before enable, yet enable is expected first: the relay's life decides the
    // order, not the wiring. Two callbacks on one event run in the order they were added.
    r.start.add(note("start"));
    r.onEnable.add(note("enable"));
    r.onDisable.add(note("disable"));
    r.onDisable.add(note("disable 2"));
  });
  engine.advanceFrame(0.02f);
  EXPECT_EQ(lines, (Lines{"enable", "start"}));
  lines.clear();
  relay->setEnabled(false);
  relay->setEnabled(true);
  // Switching the whole object off and on must fire the same pair of events as switching the
  // component.
  relay->object().setActive(false);
  relay->object().setActive(true);
  // Three more frames must not bring a second start.
  engine.advanceFrames(3, 0.02f);
  EXPECT_EQ(lines, (Lines{"disable", "disable 2", "enable", "disable", "disable 2", "enable"}));
}

TEST_F(EventRelays, StartWaitsForTheFirstFrameWhileDisabled) {
  auto* relay = load<Orvik::OnEvent>([&](Orvik::OnEvent& r) {
    // Disabled before it comes to life, so the first frame fires neither event. Once enabled, it
    // fires both in the usual order.
    r.setEnabled(false);
    r.start.add(note("start"));
    r.onEnable.add(note("enable"));
  });
  engine.advanceFrame(0.02f);
  EXPECT_TRUE(lines.empty());
  relay->setEnabled(true);
  engine.advanceFrames(2, 0.02f);
  EXPECT_EQ(lines, (Lines{"enable", "start"}));
}

template <class Relay>
class EnableDisableRelays : public EventRelays {};
using EnableDisableTypes = ::testing::Types<OnEnableOnDisable, ::OnEvent>;
// Runs the typed test once for each relay type. The global ::OnEvent is a different type from
// Orvik::OnEvent, which the tests above use.
TYPED_TEST_SUITE(EnableDisableRelays, EnableDisableTypes);

// Members are reached through this-> because the base class depends on TypeParam, and load needs
// the word template for the same reason.
TYPED_TEST(EnableDisableRelays, ForwardEnableAndDisable) {
  auto* relay = this->template load<TypeParam>([&](TypeParam& r) {
    r.onEnable.add(this->note("enable"));
    r.onDisable.add(this->note("disable"));
  });
  this->engine.advanceFrame(0.02f);
  relay->setEnabled(false);
  relay->setEnabled(true);
  // Destroying an enabled relay counts as a last disable. The relay pointer must not be used after
  // this.
  this->engine.destroy(&relay->object());
  this->engine.advanceFrame(0.02f);
  EXPECT_EQ(this->lines, (Lines{"enable", "disable", "enable", "disable"}));
}

TEST_F(EventRelays, UnsetEventsAndEmptyCallsPassSilently) {
  auto* bare = load<Orvik::OnEvent>([](Orvik::OnEvent& r) { r.onEnable.add(nullptr); });
  auto* plain = bare->object().addComponent<OnEnableOnDisable>();
  engine.advanceFrame(0.02f);
  bare->object().setActive(false);
  bare->object().setActive(true);
  EXPECT_EQ(plain->onEnable.count(), 0);
  // An empty callback is still counted as added, so the enables above had one to pass over.
  EXPECT_EQ(bare->onEnable.count(), 1);
}

}  // namespace
