/*
 * Checks the on-screen controls and the named axes and buttons they write to. The static
 * VirtualInput calls take no engine, yet their values arrive in the input of the fixture's engine,
 * where the tests read them back. The stick and the throttle are driven by pointer gestures on
 * panels, one frame per gesture.
 */
#include "platform/virtual_input.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

using engine::SceneObject;
using engine::Vector2;
using platform::VirtualInput;
using platform::VirtualJoystick;
using platform::VirtualThrottle;

using VirtualControls = ui_test::UiScene;

TEST_F(VirtualControls, NamedAxesAndButtonsLiveInTheEngineInput) {
  // Axes are limited to 1, so 2 is stored as 1.
  VirtualInput::SetAxis("Horizontal1", 2.0f);
  EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal1"), 1);
  EXPECT_FLOAT_EQ(in().axis("Horizontal1"), 1);
  EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical1"), 0);

  VirtualInput::SetButton("Fire1", true);
  EXPECT_TRUE(VirtualInput::GetButton("Fire1"));
  EXPECT_FALSE(VirtualInput::GetButtonDown("Fire1")) << "counts from the next frame";
  engine.advanceFrame(kFrame);
  EXPECT_TRUE(VirtualInput::GetButtonDown("Fire1"));
  // The down state lasts for a single frame, while the button itself stays held.
  engine.advanceFrame(kFrame);
  EXPECT_FALSE(VirtualInput::GetButtonDown("Fire1"));
  EXPECT_FALSE(VirtualInput::GetButton("Fire2"));
}

TEST_F(VirtualControls, JoystickTurnsItsDragIntoAxes) {
  SceneObject* area = panel("stick area", canvas(), {0, 0}, {640, 720});
  auto* stick = area->addComponent<VirtualJoystick>();  // radius 100, dead zone 0.1
  struct Step {
    Vector2 pointer;
    float horizontal, vertical;
  };
  // The offset counts from where the press landed, (200, 300), divided by the radius of 100. So
  // 250 gives 0.5, and 205 gives 0.05, which is under the dead zone of 0.1. At (200, 500) the
  // length of 2 is cut to 1.
  const Step steps[] = {
      {{250, 300}, 0.5f, 0},  // half the radius to the right
      {{205, 300}, 0, 0},     // inside the dead zone
      {{200, 500}, 0, 1},     // beyond the radius: length 1
      {{100, 300}, -1, 0},
  };
  press({200, 300});
  EXPECT_TRUE(stick->held());
  for (const Step& s : steps) {
    moveTo(s.pointer);
    EXPECT_NEAR(VirtualInput::GetAxis("Horizontal"), s.horizontal, 1e-5f) << s.pointer;
    EXPECT_NEAR(VirtualInput::GetAxis("Vertical1"), s.vertical, 1e-5f) << s.pointer;
  }
  release({100, 300});
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(VirtualInput::GetAxis("Horizontal"), 0);

  press({1000, 300});  // right half: not the stick
  EXPECT_FALSE(stick->held());
  release({1000, 300});

  press({200, 300});
  // Full deflection first, so the zero below can only come from switching the area off. No frame
  // runs in between: the reset happens at once.
  moveTo({300, 300});
  area->setActive(false);  // switched off while held: back to rest
  EXPECT_EQ(VirtualInput::GetAxis("Horizontal"), 0);
}

TEST_F(VirtualControls, ThrottleSlidesStepsAndClamps) {
  // Spans y from 100 to 500, so a height of 400 is (400 - 100) / 400 = 0.75 of the way.
  SceneObject* lever = panel("throttle", canvas(), {1180, 100}, {50, 400});
  auto* throttle = lever->addComponent<VirtualThrottle>();
  throttle->axis = "Throttle";
  std::vector<float> heard;
  throttle->onValueChanged().add([&](float v) { heard.push_back(v); });

  press({1200, 400});  // three quarters up: -1 + 2 * 0.75
  EXPECT_FLOAT_EQ(throttle->value(), 0.5f);
  moveTo({1200, 600});  // above the top
  EXPECT_FLOAT_EQ(throttle->value(), 1);
  release({1200, 600});
  EXPECT_FLOAT_EQ(throttle->value(), 1) << "stays where it was left";
  EXPECT_FLOAT_EQ(in().axis("Throttle"), 1);

  throttle->increase();
  throttle->decrease();
  throttle->decrease();
  throttle->setValue(-5);
  // The increase at the top changed nothing and is not reported. Each decrease takes off 0.25, and
  // -5 is cut to -1.
  EXPECT_EQ(heard, (std::vector<float>{0.5f, 1, 0.75f, 0.5f, -1}));

  throttle->returnOnRelease = true;
  // The press at 150 sets -1 + 2 * 0.125 = -0.75, and the release in the same frame brings the
  // lever back to 0.
  tap({1200, 150});
  EXPECT_FLOAT_EQ(throttle->value(), 0);
}
