// The input's feed watcher: what a recorder sees of a driver's input, and
// what a replay feeds back.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace {

using engine::InputFeed;
using engine::Key;
using Kind = InputFeed::Kind;

// An on-screen control: sets an axis from inside the frame.
class Stick : public engine::Component {
 protected:
  void onFrame() override { engine::input(engine()).setAxis("Horizontal", 0.5f); }
};

// The watcher captures this, so a Watched has to stay where it was built. The engine is declared
// before input because members are initialised in order and input refers into it.
struct Watched {
  engine::Engine engine;
  engine::Input& input = engine::input(engine);
  std::vector<InputFeed> told;
  Watched() {
    input.setFeedWatcher([this](const InputFeed& c) { told.push_back(c); });
  }
};

TEST(InputFeed, DriversAreToldOfButTheGamesOwnControlsAreNot) {
  Watched w;
  w.engine.createObject("stick")->addComponent<Stick>();
  w.input.pressKey(Key::W);
  w.input.pressKey(Key::W);        // held already: no change
  w.input.setAxis("Vertical", 2);  // clamped
  w.input.setButton("Fire1", true);
  w.input.setButton("Fire1", true);
  w.input.pressPointer({10, 20});
  w.input.releasePointer({10, 20});
  w.engine.advanceFrame(0.02f);  // the stick sets "Horizontal" in here
  w.input.releaseKey(Key::W);

  // The six are W down, Vertical, Fire1, pointer down, pointer up and W up. Repeating W or Fire1
  // adds nothing, and neither does the stick.
  ASSERT_EQ(w.told.size(), 6u);
  EXPECT_EQ(w.told[0].kind, Kind::KeyPress);
  EXPECT_EQ(w.told[0].key, Key::W);
  EXPECT_EQ(w.told[1].kind, Kind::Axis);
  EXPECT_EQ(w.told[1].name, "Vertical");
  // The watcher is told the clamped value, not the 2 that was asked for.
  EXPECT_EQ(w.told[1].value, 1.0f);
  EXPECT_EQ(w.told[2].kind, Kind::Button);
  EXPECT_EQ(w.told[3].kind, Kind::PointerPress);
  EXPECT_EQ(w.told[4].kind, Kind::PointerRelease);
  EXPECT_EQ(w.told[5].kind, Kind::KeyRelease);
  // Shows that the stick did run, so its silence in the list is not for want of a change.
  EXPECT_EQ(w.input.axis("Horizontal"), 0.5f);
}

TEST(InputFeed, FeedingTheToldChangesBackGivesTheSameFrames) {
  Watched recorded;
  engine::Engine replayed;
  engine::Input& replay = engine::input(replayed);
  auto frame = [&](auto drive) {
    // The list is never cleared, so only entries added from here on are fed; starting from zero
    // would replay earlier frames' input again.
    size_t before = recorded.told.size();
    drive(recorded.input);
    // Fed before either engine advances, so both meet the changes in the same frame.
    for (size_t i = before; i < recorded.told.size(); ++i) replay.feed(recorded.told[i]);
    recorded.engine.advanceFrame(0.02f);
    replayed.advanceFrame(0.02f);
    EXPECT_EQ(replay.keyDown(Key::Space), recorded.input.keyDown(Key::Space));
    EXPECT_EQ(replay.keyHeld(Key::Space), recorded.input.keyHeld(Key::Space));
    EXPECT_EQ(replay.axis("Horizontal"), recorded.input.axis("Horizontal"));
    EXPECT_EQ(replay.buttonDown("Fire2"), recorded.input.buttonDown("Fire2"));
    EXPECT_EQ(replay.pointerDown(), recorded.input.pointerDown());
    EXPECT_EQ(replay.pointerUp(), recorded.input.pointerUp());
    EXPECT_EQ(replay.pointerPosition(), recorded.input.pointerPosition());
    EXPECT_EQ(replay.axis("Mouse ScrollWheel"), recorded.input.axis("Mouse ScrollWheel"));
  };
  frame([](engine::Input& in) {
    in.pressKey(Key::Space);
    in.setAxis("Horizontal", -0.25f);
  });
  // Space is left alone here, so its held state must carry over from the previous frame on both
  // sides.
  frame([](engine::Input& in) {
    in.setButton("Fire2", true);
    in.pressPointer({100, 50});
    in.scroll(1);
  });
  frame([](engine::Input& in) {
    in.setPointer({120, 60});
    in.releaseKey(Key::Space);
  });
  // Released away from the last pointer position of {120, 60}, so the replay must get the new
  // position from the release itself.
  frame([](engine::Input& in) { in.releasePointer({130, 70}); });
}

TEST(InputFeed, KeyNamesReadBack) {
  for (Key key : {Key::Escape, Key::W, Key::Num7, Key::F12, Key::RightControl}) {
    // Space is not among the keys tried, so a parse that reports success without writing its
    // result fails the comparison.
    Key parsed = Key::Space;
    ASSERT_TRUE(engine::parseKey(engine::keyName(key), parsed)) << engine::keyName(key);
    EXPECT_EQ(parsed, key);
  }
}

}  // namespace
