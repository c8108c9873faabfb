/*
 * Checks three small UI components on objects built by hand: one shows an object while a button is
 * held, one steps an image through a list of sprites, and one opens the address that belongs to a
 * tapped link. Their handlers are called directly or through the text's own tap method, so no
 * pointer position or layout plays a part. Results are read from active flags, the image's sprite,
 * the log and the application's list of opened addresses. The order of setup matters, since a
 * component may act as soon as it is added or enabled.
 */
#include "camera_hud/small_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "hud/hud_fixture.h"

namespace {

using hud_test::HudScene;

// ---------------------------------------------------------------- ButtonPress

class ButtonPressTest : public HudScene {
 protected:
  // A default event is enough, as these tests depend only on which handler is called.
  engine::PointerEvent at{};
};

TEST_F(ButtonPressTest, FirstChildIsShownExactlyWhileHeld) {
  engine::SceneObject* button = engine.createObject("Button");
  engine::SceneObject* child = engine.createObject("Zoom", &button->transform());
  auto* press = button->addComponent<ButtonPress>();
  // setObj was never called, so the component took the child by itself and hid it at once, without
  // a frame. The child therefore has to exist before the component is added.
  EXPECT_EQ(press->shown(), child);
  EXPECT_FALSE(child->activeSelf());

  press->onPointerDown(at);
  EXPECT_TRUE(child->activeSelf());
  press->onPointerUp(at);
  EXPECT_FALSE(child->activeSelf());
}

TEST_F(ButtonPressTest, HeldButtonEnabledAgainStartsHidden) {
  engine::SceneObject* shown = engine.createObject("Shown");
  engine::SceneObject* button = engine.createObject("Button");
  // Kept inactive so that setObj can name the object before the component is first enabled.
  button->setActive(false);
  auto* press = button->addComponent<ButtonPress>();
  press->setObj(shown);
  button->setActive(true);
  press->onPointerDown(at);
  ASSERT_TRUE(shown->activeSelf());

  // No onPointerUp is sent, so the hiding has to come from the disabling and enabling.
  press->setEnabled(false);
  press->setEnabled(true);
  EXPECT_FALSE(shown->activeSelf());
}

// With neither a child nor a setObj call, shown() stays null and both handlers must cope with
// that.
TEST_F(ButtonPressTest, NothingToShowMeansPressingDoesNothing) {
  engine::SceneObject* button = engine.createObject("Button");
  auto* press = button->addComponent<ButtonPress>();
  press->onPointerDown(at);
  press->onPointerUp(at);
  EXPECT_EQ(press->shown(), nullptr);
  EXPECT_TRUE(button->activeSelf());
}

// ---------------------------------------------------------------- SwitchImage

struct SwitchCase {
  const char* name;
  std::vector<std::string> sprites;
  // One entry for each call to Switch, so its length also sets how many calls are made.
  std::vector<std::string> shownAfterEachCall;
};

class SwitchImageTest : public HudScene, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchImageTest, CyclesFromTheSecondSprite) {
  engine::SceneObject* o = engine.createObject("Image");
  auto* image = o->addComponent<engine::Image>();
  image->sprite = "initial";
  auto* cycle = o->addComponent<SwitchImage>();
  cycle->baseImage = image;
  cycle->spritesOptions = GetParam().sprites;

  for (const std::string& expected : GetParam().shownAfterEachCall) {
    // With a, b, c the calls give b, c, then a by wrapping, then b. A single sprite replaces
    // "initial" and stays, and an empty list leaves "initial" alone.
    cycle->Switch();
    EXPECT_EQ(image->sprite, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sprites, SwitchImageTest,
    ::testing::Values(SwitchCase{"Three", {"a", "b", "c"}, {"b", "c", "a", "b"}},
                      SwitchCase{"One", {"a"}, {"a", "a"}},
                      SwitchCase{"None", {}, {"initial", "initial"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- HrefManager

class HrefManagerTest : public HudScene {
 protected:
  HrefManagerTest() {
    engine::SceneObject* o = engine.createObject("Credits");
    text = o->addComponent<engine::Text>();
    text->text = R"(<link="site">Site</link> and <link="store">Store</link>)";
    href = o->addComponent<HrefManager>();
    // "site" is listed twice to show which entry wins, "other" has no link in the text, and the
    // text's "store" link has no entry here.
    href->hyperLinkDetails = {{"site", "https://example.com/first"},
                              {"site", "https://example.com/second"},
                              {"other", "https://example.com/other"}};
    frames(1);
  }
  const std::vector<std::string>& opened() { return engine::application(engine).openedUrls(); }

  // Being a member, it is constructed before the constructor's body runs, so it also covers the
  // setup.
  engine::LogCapture log;
  engine::Ref<engine::Text> text;
  engine::Ref<HrefManager> href;
};

TEST_F(HrefManagerTest, TappedLinkLogsAndOpensOnlyTheFirstEntryOfItsName) {
  ASSERT_TRUE(text->tapLink("site"));
  EXPECT_TRUE(log.contains("Click on the site"));
  EXPECT_EQ(opened(), std::vector<std::string>{"https://example.com/first"});
}

TEST_F(HrefManagerTest, LinkWithoutAnEntryOpensNothing) {
  text->tapLink("store");
  EXPECT_TRUE(log.contains("Click on the store"));
  EXPECT_TRUE(opened().empty());
}

TEST_F(HrefManagerTest, DisabledHandlerIgnoresLinksAndListensAgainOnceEnabled) {
  href->setEnabled(false);
  text->tapLink("site");
  EXPECT_TRUE(opened().empty());

  href->setEnabled(true);
  text->tapLink("site");
  EXPECT_EQ(opened().size(), 1u);
  // Enabling again must not leave a second listener behind, or one tap would open the address
  // twice.
  EXPECT_EQ(text->onLinkClick().count(), 1);
}

TEST_F(HrefManagerTest, CopiedHandlerOpensOncePerTapOnItsOwnText) {
  engine::SceneObject* copy = engine.copyObject(text->object());
  frames(1);
  auto* copiedText = copy->getComponent<engine::Text>();
  EXPECT_EQ(copiedText->onLinkClick().count(), 1);

  // With the original gone, the single opened address can only come from the copy's own listener.
  engine.destroy(&text->object());
  frames(1);
  copiedText->tapLink("site");
  EXPECT_EQ(opened(), std::vector<std::string>{"https://example.com/first"});
}

}  // namespace
