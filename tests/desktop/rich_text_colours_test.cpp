// Colour tags of labels as runs over the shown text, and their glyphs in the
// painter's batch, without a window.

#include "platform/render/rich_text_colours.h"

#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "platform/render/font.h"
#include "platform/render/ui_painter.h"

namespace {

using desktop::ColourRun;
using desktop::colourRuns;
using desktop::parseColour;
using engine::Color;

TEST(RichTextColours, ColoursAreHexOrNamed) {
  EXPECT_EQ(parseColour("#f00"), (Color{1, 0, 0, 1}));
  EXPECT_EQ(parseColour("#00FF0080")->a, 128.0f / 255);
  EXPECT_EQ(parseColour("#336699"), (Color{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_EQ(parseColour("green"), (Color{0, 0.5f, 0, 1}));
  EXPECT_EQ(parseColour("Yellow"), parseColour("yellow"));
  for (const char* bad : {"", "#", "#12", "#12345", "#ggg", "greenish", "#1234567"})
    EXPECT_FALSE(parseColour(bad)) << bad;
}

TEST(RichTextColours, RunsCoverTheShownCharactersOfEachTag) {
  struct Case {
    const char* text;
    std::vector<ColourRun> runs;
  } cases[] = {
      {"plain", {}},
      {"<color=green>GiveReward</color>", {{0, 10, {0, 0.5f, 0, 1}}}},
      {"a <color=#f00>bc</color> d", {{2, 4, {1, 0, 0, 1}}}},
      // Nested: the inner one wins inside, the outer one comes back after.
      {"<color=red>a<color=blue>b</color>c</color>",
       {{0, 1, {1, 0, 0, 1}}, {1, 2, {0, 0, 1, 1}}, {2, 3, {1, 0, 0, 1}}}},
      // Left open: to the end. Other tags take no characters.
      {"x<b><color=#00f>y</b>z", {{1, 3, {0, 0, 1, 1}}}},
      // An unknown colour keeps the colour outside it.
      {"<color=red>a<color=nope>b</color></color>", {{0, 2, {1, 0, 0, 1}}}},
      // Not a tag: shown as written, and counted.
      {"<i>1 < 2</i> <color=red>!</color>", {{6, 7, {1, 0, 0, 1}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colourRuns(c.text), c.runs) << c.text;
    for (const ColourRun& run : c.runs)
      EXPECT_LE(run.end, engine::parseRichText(c.text).shown.size()) << c.text;
  }
}

TEST(RichTextColours, EachGlyphOfTheBatchTakesItsRunsColour) {
  desktop::Font font;
  ASSERT_TRUE(font.load(desktop::kFontFile));
  const std::string text = "ab<color=#ff0000>cd</color>";
  desktop::UiBatch batch;
  const Color white{1, 1, 1, 0.5f};
  const desktop::TextLayout layout =
      batch.text(font, engine::parseRichText(text).shown, 20, {{0, 0}, {200, 40}},
                 engine::TextAlignment::MiddleLeft, white, colourRuns(text));
  ASSERT_EQ(layout.quads.size(), 4u);
  ASSERT_EQ(batch.vertices.size(), 24u);
  for (size_t q = 0; q < 4; ++q) {
    const desktop::UiVertex& v = batch.vertices[q * 6];
    const bool red = layout.quads[q].index >= 2;
    EXPECT_FLOAT_EQ(v.g, red ? 0 : 1) << q;
    EXPECT_FLOAT_EQ(v.r, 1) << q;
    // The label's alpha fades the run too.
    EXPECT_FLOAT_EQ(v.a, 0.5f) << q;
  }
}

}  // namespace
