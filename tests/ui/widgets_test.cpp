/*
 * Checks the widgets one at a time, mostly by calling them directly on a bare object without
 * canvas or pointer. Listeners append to a local list, which shows the order of calls and also
 * those that must not happen. The common rules are that values are clamped before they are
 * compared or reported, and that listeners may change the list they are being run from.
 */
#include <gtest/gtest.h>

#include "engine/events/scene_event.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

using engine::Button;
using engine::TextLink;
using Lines = std::vector<std::string>;
using Widgets = ui_test::UiScene;

TEST_F(Widgets, PressRunsTheListenersPresentWhenItBegan) {
  auto* button = engine.createObject("b")->addComponent<Button>();
  Lines ran;
  // Declared ahead of its listener because the first one captures it by reference; the real id is
  // filled in before any press.
  engine::Event<>::Id second = 0;
  button->onClick().add([&] {
    ran.push_back("first");
    button->onClick().remove(second);
    button->onClick().add([&] { ran.push_back("third"); });
  });
  second = button->onClick().add([&] { ran.push_back("second"); });

  // The first listener removes the second and adds a third while the press is running. Neither
  // change counts until the next press.
  button->press();
  EXPECT_EQ(ran, (Lines{"first", "second"}));
  ran.clear();
  // Here the first listener adds another "third", which again has to wait, so just one is heard.
  button->press();
  EXPECT_EQ(ran, (Lines{"first", "third"}));

  button->onClick().removeAll();
  button->onClick().add([&] {
    ran.push_back("once");
    // Removes the running listener itself as well. The one behind it still gets its turn, and the
    // second press finds nobody.
    button->onClick().removeAll();
  });
  button->onClick().add([&] { ran.push_back("still runs"); });
  ran.clear();
  button->press();
  button->press();
  EXPECT_EQ(ran, (Lines{"once", "still runs"}));
}

TEST_F(Widgets, ClickNeedsAnInteractableActiveButton) {
  engine::SceneObject* o = engine.createObject("b");
  auto* button = o->addComponent<Button>();
  int clicks = 0;
  button->onClick().add([&] { ++clicks; });
  EXPECT_TRUE(button->click());
  button->interactable = false;
  EXPECT_FALSE(button->click());
  // Restored so that the next refusal can only come from the inactive object.
  button->interactable = true;
  o->setActive(false);
  EXPECT_FALSE(button->click());
  EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, SceneEventRunsItsCallsInOrderSkippingEmptyOnes) {
  engine::SceneEvent event;
  Lines ran;
  event.add([&] { ran.push_back("a"); });
  // An empty call is kept and counted, and invoke passes over it.
  event.add(nullptr);
  event.add([&] { ran.push_back("b"); });
  EXPECT_EQ(event.count(), 3);
  event.invoke();
  EXPECT_EQ(ran, (Lines{"a", "b"}));
  event.clear();
  EXPECT_EQ(event.count(), 0);
  event.invoke();
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(Widgets, ImageClampsItsFillAmount) {
  auto* image = engine.createObject("i")->addComponent<engine::Image>();
  EXPECT_EQ(image->fillAmount(), 1);
  // The final 0 follows a stored 1, so it shows that a plain zero is really written.
  const std::pair<float, float> cases[] = {{-0.2f, 0}, {0.4f, 0.4f}, {1.5f, 1}, {0, 0}};
  for (auto [written, read] : cases) {
    image->setFillAmount(written);
    EXPECT_FLOAT_EQ(image->fillAmount(), read) << written;
  }
}

TEST_F(Widgets, ScrollbarClampsAndReportsChangesOnly) {
  auto* bar = engine.createObject("s")->addComponent<engine::Scrollbar>();
  std::vector<float> heard;
  bar->onValueChanged().add([&](float v) { heard.push_back(v); });
  // The second 0.5 changes nothing and stays silent. 2 is reported as 1 and -1 as 0, which makes
  // three reports for four writes.
  for (float v : {0.5f, 0.5f, 2.0f, -1.0f}) bar->setValue(v);
  EXPECT_EQ(heard, (std::vector<float>{0.5f, 1, 0}));
  bar->setValueWithoutNotify(3.0f / 9);
  EXPECT_FLOAT_EQ(bar->value(), 3.0f / 9);
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(Widgets, ScrollbarFollowsThePointerAlongItsDirection) {
  engine::SceneObject* o = panel("bar", canvas(), {0, 0}, {1000, 40});
  auto* bar = o->addComponent<engine::Scrollbar>();  // handle 0.2: 800 pixels of travel
  struct Case {
    engine::ScrollDirection direction;
    float x, value;
  };
  // The handle is 200 pixels wide and its centre runs from 100 to 900, so the value is (x - 100) /
  // 800. 500 gives 0.5, and 990 gives more than 1 and is cut. From right to left, 300 gives (900 -
  // 300) / 800 = 0.75.
  const Case cases[] = {{engine::ScrollDirection::LeftToRight, 100, 0},
                        {engine::ScrollDirection::LeftToRight, 500, 0.5f},
                        {engine::ScrollDirection::LeftToRight, 990, 1},
                        {engine::ScrollDirection::RightToLeft, 300, 0.75f}};
  for (const Case& c : cases) {
    bar->direction = c.direction;
    EXPECT_FLOAT_EQ(bar->valueAt({c.x, 20}, events().screenSize()), c.value) << c.x;
  }
  bar->direction = engine::ScrollDirection::LeftToRight;
  press({100, 20});
  moveTo({500, 20});
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);
  release({500, 20});
}

TEST_F(Widgets, RichTextLinksAreParsedIntoShownCharacterRanges) {
  struct Case {
    const char* text;
    const char* shown;
    std::vector<TextLink> links;
  };
  // Ranges count shown characters, end excluded: "Read the " has 9, so "policy" is 9 to 15. A lone
  // < and unknown tags stay in the text and count too, which puts "open" at 16. A link left open
  // runs to the end of the text, or to the start of the next link.
  const Case cases[] = {
      {R"(Read the <link="privacy">policy</link> now)",
       "Read the policy now",
       {{"privacy", 9, 15}}},
      {"<b>Hi</b> <link=a>x</link><link='b'>yz</link>", "Hi xyz", {{"a", 3, 4}, {"b", 4, 6}}},
      {"a < b <unknown> <color=#f00><link=x>open", "a < b <unknown> open", {{"x", 16, 20}}},
      {"<link=one>1<link=two>2</link>", "12", {{"one", 0, 1}, {"two", 1, 2}}},
      {"plain", "plain", {}},
  };
  for (const Case& c : cases) {
    engine::RichText parsed = engine::parseRichText(c.text);
    EXPECT_EQ(parsed.shown, c.shown) << c.text;
    EXPECT_EQ(parsed.links, c.links) << c.text;
  }
}

TEST_F(Widgets, TappingALinkReportsItsId) {
  auto* label = engine.createObject("t")->addComponent<engine::Text>();
  label->text = R"(See <link="site">our site</link>.)";
  Lines heard;
  auto id = label->onLinkClick().add([&](const std::string& link) { heard.push_back(link); });
  EXPECT_FALSE(label->tapCharacter(0));
  // The shown text is "See our site.", so character 4 is the first one of the link.
  EXPECT_TRUE(label->tapCharacter(4));
  EXPECT_TRUE(label->tapLink("site"));
  EXPECT_FALSE(label->tapLink("elsewhere"));
  EXPECT_EQ(heard, (Lines{"site", "site"}));

  // Without rich text the tags are shown as written and there are no links to tap.
  label->richText = false;
  EXPECT_TRUE(label->links().empty());
  EXPECT_EQ(label->shownText(), label->text);
  label->richText = true;
  label->onLinkClick().remove(id);
  label->tapLink("site");
  EXPECT_EQ(heard.size(), 2u);
}
