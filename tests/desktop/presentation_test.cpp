// The front end's pieces that need no window: sprite shapes by name, sounds
// by clip name, text layout, where ads go, pointer coordinates.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "platform/desktop/input_mapper.h"
#include "platform/render/font.h"
#include "platform/render/sprites.h"
#include "platform/render/ui_painter.h"
#include "platform/sound/sounds.h"

namespace {

using desktop::Shape;
using desktop::shapeForSprite;
using engine::Rect;
using engine::TextAlignment;

// A name is taken apart at capitals, underscores and hyphens and matched word by word, so
// "btnPlay", "Stars_3" and "coin-icon" all find their shape. An empty name gives the plain
// rectangle. "unlock_video" must give the video shape: the "lock" inside "unlock" is not a word of
// its own.
TEST(Sprites, NamesPickShapesByWholeWords) {
  EXPECT_EQ(shapeForSprite(""), Shape::Rect);
  EXPECT_EQ(shapeForSprite("lock"), Shape::Padlock);
  EXPECT_EQ(shapeForSprite("LevelLocked"), Shape::Padlock);
  EXPECT_EQ(shapeForSprite("btnPlay"), Shape::ArrowRight);
  EXPECT_EQ(shapeForSprite("Stars_3"), Shape::Star);
  EXPECT_EQ(shapeForSprite("unlock_video"), Shape::Video);
  EXPECT_EQ(shapeForSprite("UIButtonClose"), Shape::Cross);
  EXPECT_EQ(shapeForSprite("coin-icon"), Shape::Coin);
  EXPECT_EQ(shapeForSprite("Settings"), Shape::Gear);
  // Words inside longer words do not count.
  EXPECT_EQ(shapeForSprite("panel_background"), Shape::RoundedRect);
  // "player" begins with "play" but must not give the arrow that "btnPlay" gets.
  EXPECT_EQ(shapeForSprite("player_frame"), Shape::RoundedRect);
  EXPECT_EQ(shapeForSprite("ButtonClaim"), Shape::RoundedRect);
  EXPECT_EQ(shapeForSprite("JoystickBase"), Shape::Circle);
}

TEST(Sounds, ClipNamesFindTheMadeSounds) {
  EXPECT_EQ(desktop::soundFor("click"), "click");
  EXPECT_EQ(desktop::soundFor("ButtonClick"), "click");
  EXPECT_EQ(desktop::soundFor("BoatEngine"), "engine");
  EXPECT_EQ(desktop::soundFor("CannonFire"), "shot");
  EXPECT_EQ(desktop::soundFor("ShipExplosion"), "explosion");
  EXPECT_EQ(desktop::soundFor("MenuMusic"), "music");
  EXPECT_EQ(desktop::soundFor("mystery"), "");
  EXPECT_EQ(desktop::soundSamples("mystery"), nullptr);
  // Each listed name must have samples behind it: long enough to be heard, loud enough to notice
  // (peak above 0.3) and within the 1.0 that float audio allows before clipping.
  for (const std::string& name : desktop::soundNames()) {
    const std::vector<float>* s = desktop::soundSamples(name);
    ASSERT_NE(s, nullptr) << name;
    ASSERT_GT(s->size(), 1000u) << name;
    float peak = 0;
    // The absolute value matters because the loudest sample may be a negative one.
    for (float v : *s) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3f) << name;
    EXPECT_LE(peak, 1.0f) << name;
  }
  // Loops meet themselves without a click.
  for (const char* loop : {"engine", "music"}) {
    // When a loop repeats, its last sample is followed by its first, so a large step between the
    // two would be heard on each round.
    const std::vector<float>& s = *desktop::soundSamples(loop);
    EXPECT_NEAR(s.front(), s.back(), 0.05f) << loop;
  }
}

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    font_ = new desktop::Font;
    ASSERT_TRUE(font_->load(desktop::kFontFile));
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  // One font serves the whole suite, loaded once before the first test and deleted after the last,
  // so tests must leave it as they found it.
  static desktop::Font* font_;
};
desktop::Font* FontTest::font_ = nullptr;

TEST_F(FontTest, AlignsInsideTheBox) {
  // Position then size, with y growing upwards: the box runs from (100, 100) to (500, 300). Its
  // top is therefore y = 300 and its centre (300, 200), the numbers expected below.
  const Rect box{{100, 100}, {400, 200}};
  auto topLeft = font_->layout("Hello", 20, box, TextAlignment::TopLeft);
  ASSERT_EQ(topLeft.quads.size(), 5u);
  EXPECT_NEAR(topLeft.bounds.min.x, 100, 1);
  EXPECT_NEAR(topLeft.bounds.max().y, 300, 1);
  auto centre = font_->layout("Hello", 20, box, TextAlignment::MiddleCentre);
  EXPECT_NEAR(centre.bounds.center().x, 300, 1.5);
  EXPECT_NEAR(centre.bounds.center().y, 200, 1.5);
  auto bottomRight = font_->layout("Hello", 20, box, TextAlignment::BottomRight);
  EXPECT_NEAR(bottomRight.bounds.max().x, 500, 1.5);
  EXPECT_NEAR(bottomRight.bounds.min.y, 100, 1);
  // The same text, twice the size: twice as wide.
  EXPECT_NEAR(font_->width("Hello", 40), 2 * font_->width("Hello", 20), 0.01);
}

TEST_F(FontTest, TheBakedAtlasIsKeptAndReadBackAsMade) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("broadside-font-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  desktop::Font baked, cached;
  ASSERT_TRUE(baked.load(desktop::kFontFile, dir));
  ASSERT_TRUE(std::filesystem::exists(dir / "font-atlas.bin"));
  ASSERT_TRUE(cached.load(desktop::kFontFile, dir));
  // The first load had an empty directory and wrote the file, the second found it there. Both must
  // also equal the suite's font, which was loaded without a directory.
  EXPECT_EQ(cached.atlas(), baked.atlas());
  EXPECT_EQ(cached.atlas(), font_->atlas());
  const Rect box{{0, 0}, {300, 100}};
  const auto a = baked.layout("Broadside AV", 24, box, TextAlignment::MiddleCentre);
  const auto b = cached.layout("Broadside AV", 24, box, TextAlignment::MiddleCentre);
  ASSERT_EQ(a.quads.size(), b.quads.size());
  for (size_t i = 0; i < a.quads.size(); ++i) {
    // Compared exactly, not nearly: going through the file must not change a single coordinate.
    EXPECT_EQ(a.quads[i].x0, b.quads[i].x0);
    EXPECT_EQ(a.quads[i].u1, b.quads[i].u1);
  }
  // A damaged cache is baked anew and replaced.
  std::filesystem::resize_file(dir / "font-atlas.bin", 100);
  desktop::Font again;
  ASSERT_TRUE(again.load(desktop::kFontFile, dir));
  EXPECT_EQ(again.atlas(), baked.atlas());
  // A file larger than the 100 bytes it was cut to shows that the new atlas was written back, not
  // just used in memory.
  EXPECT_GT(std::filesystem::file_size(dir / "font-atlas.bin"), 100u);
  std::filesystem::remove_all(dir);
}

TEST_F(FontTest, WrapsAtSpacesAndKeepsByteOffsets) {
  const Rect narrow{{0, 0}, {120, 400}};
  auto layout = font_->layout("one two three four", 20, narrow, TextAlignment::TopLeft);
  EXPECT_GE(layout.lines, 2);
  for (const desktop::GlyphQuad& q : layout.quads) EXPECT_LE(q.x1, 121);
  // The index counts bytes in the text as given, so the final "r" is still at 17 although the text
  // was broken into lines.
  EXPECT_EQ(layout.quads.back().index, std::string("one two three four").size() - 1);
  auto lines = font_->layout("a\nb", 20, narrow, TextAlignment::TopLeft, false);
  EXPECT_EQ(lines.lines, 2);
  // Characters beyond the baked set show as '?', one quad each.
  auto accent = font_->layout("\xC3\xA9t\xC3\xA9", 20, narrow, TextAlignment::TopLeft);
  ASSERT_EQ(accent.quads.size(), 3u);
  // The text is five bytes, two for each accented letter and one for the "t", which therefore
  // starts at byte 2.
  EXPECT_EQ(accent.quads[1].index, 2u);
}

TEST(AdLayout, CardsAndBannersGoWhereAPlayerExpectsThem) {
  platform::AdScreen screen;
  screen.fullScreen = platform::FullScreenAd{platform::AdKind::Interstitial, 0, "i", 3};
  screen.banners = {
      {1, 0, "top", platform::BannerPosition::Top, platform::BannerSize::Standard},
      {2, 1, "corner", platform::BannerPosition::BottomRight, platform::BannerSize::Rectangle},
      {3, 2, "smart", platform::BannerPosition::Bottom, platform::BannerSize::Smart}};
  const engine::Vector2 size{1280, 720};
  const desktop::AdLayout layout = desktop::layoutAds(screen, size);
  // Both are optional, so the test must stop here before they are dereferenced below.
  ASSERT_TRUE(layout.card && layout.closeButton);
  EXPECT_NEAR(layout.card->center().x, 640, 0.5);
  EXPECT_NEAR(layout.card->center().y, 360, 0.5);
  EXPECT_TRUE(layout.card->contains(layout.closeButton->min));
  EXPECT_TRUE(layout.card->contains(layout.closeButton->max()));
  // With both corners inside the card and the lower left one past its centre, the button lies
  // wholly in the upper right quarter.
  EXPECT_GT(layout.closeButton->min.x, layout.card->center().x);
  EXPECT_GT(layout.closeButton->min.y, layout.card->center().y);
  // Results are matched to the requests by position: banners[0] is "top", [1] "corner" and [2]
  // "smart".
  ASSERT_EQ(layout.banners.size(), 3u);
  EXPECT_FLOAT_EQ(layout.banners[0].max().y, 720);
  EXPECT_NEAR(layout.banners[0].center().x, 640, 0.5);
  // The standard banner may be scaled to the screen but must keep its 320 by 50 proportions.
  EXPECT_NEAR(layout.banners[0].size.x / layout.banners[0].size.y, 320.0 / 50.0, 0.01);
  EXPECT_FLOAT_EQ(layout.banners[1].max().x, 1280);
  EXPECT_FLOAT_EQ(layout.banners[1].min.y, 0);
  EXPECT_FLOAT_EQ(layout.banners[2].size.x, 1280);
}

// Each window point covers two by two pixels here, and its middle is what counts. Window x 0
// becomes 0.5 * 2 = 1, and y 0 becomes 720 - 1 = 719 because y is flipped. At the far corner,
// 639.5 * 2 = 1279 and 720 - 359.5 * 2 = 1.
TEST(Pointer, WindowPositionsBecomePixelsFromTheBottomLeft) {
  const engine::Vector2 window{640, 360}, pixels{1280, 720};
  engine::Vector2 p = desktop::InputMapper::toPixels(0, 0, window, pixels);
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 719);
  p = desktop::InputMapper::toPixels(639, 359, window, pixels);
  EXPECT_FLOAT_EQ(p.x, 1279);
  EXPECT_FLOAT_EQ(p.y, 1);
}

}  // namespace
