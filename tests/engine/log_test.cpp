/*
 * Checks that colour markup can be stripped or turned into terminal escape codes, and that a
 * LogCapture alive during the log calls holds the lines with their tags, level and context.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace elog = engine::log;

TEST(Log, ColourTagsAreStrippedOrTurnedIntoTerminalColours) {
  struct Case {
    const char* in;
    const char* stripped;
  };
  // The last case has no closing bracket, so it is no tag and must come back unchanged.
  const Case cases[] = {{"<color=green>GiveReward</color>", "GiveReward"},
                        {"plain", "plain"},
                        {"a <color=#ff0000>red</color> b", "a red b"},
                        {"<color=unclosed", "<color=unclosed"}};
  for (const auto& c : cases) EXPECT_EQ(elog::stripColorTags(c.in), c.stripped) << c.in;
  EXPECT_EQ(elog::colorTagsToAnsi("<color=green>ok</color>"), "\x1b[32mok\x1b[0m");
}

TEST(Log, CaptureKeepsTagsAndTheContextObject) {
  engine::Engine e;
  engine::SceneObject* ship = e.createObject("Ship");
  engine::LogCapture capture;
  elog::info("<color=green>GiveReward</color>");
  elog::warning("Apply Damage", ship);
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_TRUE(capture.contains("<color=green>GiveReward</color>"));
  // The context reads back as the object's name, not as a pointer.
  EXPECT_EQ(capture.lines()[1].context, "Ship");
  EXPECT_EQ(capture.lines()[1].level, engine::LogLevel::Warning);
}
