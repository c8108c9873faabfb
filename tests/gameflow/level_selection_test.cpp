/*
 * Checks how levels are unlocked and how the selection panel shows and changes that. The first
 * tests need only an engine and its store: they set the two level keys, call UnlockNextLevel and
 * read the result. The panel tests open the menu scene on the level selection, click and compare
 * the saved keys with the locks, highlight and scroll position. Keys must be stored before the
 * panel opens, because it picks the current level and draws its buttons from them at that point.
 */
#include "gameflow/level_selection.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "framework/saved_keys.h"
#include "menus/menu_fixture.h"

namespace keys = Orvik::SavedKeys;
using menus_test::kFrame;

// Stored keys before a completion and the unlocked level expected after it. An empty optional
// leaves its key unwritten, as on a first run.
struct Progression {
  std::optional<int> unlocked;
  std::optional<int> current;
  int unlockedAfter;
};

class LevelProgression : public ::testing::TestWithParam<Progression> {
 protected:
  // UnlockNextLevel is not handed an engine, yet it works on this one's store, so the engine must
  // exist before the call.
  engine::Engine engine;
};

TEST_P(LevelProgression, OnlyCompletingTheHighestUnlockedLevelBelowTheLastUnlocksOneMore) {
  const Progression& p = GetParam();
  if (p.unlocked) engine.store().setInt(keys::kUnlockLevel, *p.unlocked);
  if (p.current) engine.store().setInt(keys::kCurrentLevel, *p.current);
  LevelSelection::UnlockNextLevel();
  EXPECT_EQ(engine.store().getInt(keys::kUnlockLevel), p.unlockedAfter);
  // A second call for the same completion finds the keys apart.
  LevelSelection::UnlockNextLevel();
  EXPECT_EQ(engine.store().getInt(keys::kUnlockLevel), p.unlockedAfter);
}

// From 3 and 3 the first call stores 4, and the second finds 4 against 3 and does nothing. At 10
// there is no further level, so both calls leave it. With no keys at all the result is 1, not 2.
INSTANTIATE_TEST_SUITE_P(Keys, LevelProgression,
                         ::testing::Values(Progression{3, 3, 4}, Progression{5, 3, 5},
                                           Progression{10, 10, 10}, Progression{9, 9, 10},
                                           Progression{std::nullopt, std::nullopt, 1}));

class LevelSelectionPanel : public menus_test::MenuScene {
 protected:
  // Opens the menu on the level selection and lets the scroll step run.
  void openSelection() {
    // Makes the menu open on the level selection instead of its main panel.
    keys().setInt(keys::kIsLevelSelection, 1);
    open();
    engine.advanceSeconds(0.2, kFrame);
  }
  // The lock is the button's first child, so the order of a button's children matters here.
  bool locked(int level) const {
    return levelButtons[level - 1]->object().transform().child(0)->object().activeSelf();
  }
  bool highlighted(int level) const {
    return levelButtons[level - 1]->object().getComponent<engine::Image>()->sprite == "selected";
  }
  // The levels that are highlighted, and the first locked one.
  std::vector<int> highlights() const {
    // Collects all highlighted levels, so a highlight left behind on an old choice shows up as a
    // second entry.
    std::vector<int> out;
    for (int level = 1; level <= 10; ++level)
      if (highlighted(level)) out.push_back(level);
    return out;
  }
  int firstLocked() const {
    for (int level = 1; level <= 10; ++level)
      if (locked(level)) return level;
    // Zero stands for no locked level, since levels count from 1.
    return 0;
  }
};

TEST_F(LevelSelectionPanel, FirstRunOffersLevelOneOnly) {
  openSelection();
  EXPECT_EQ(keys().getInt(keys::kCurrentLevel), 1);
  EXPECT_EQ(keys().getInt(keys::kUnlockLevel), 1);
  EXPECT_FALSE(locked(1));
  for (int level = 2; level <= 10; ++level) EXPECT_TRUE(locked(level)) << level;
  EXPECT_EQ(highlights(), std::vector<int>{1});
  EXPECT_EQ(scrollbar->value(), 0);
}

TEST_F(LevelSelectionPanel, TheHighestUnlockedLevelIsChosenAndScrolledTo) {
  keys().setInt(keys::kUnlockLevel, 2);
  keys().setInt(keys::kCurrentLevel, 1);
  openSelection();
  EXPECT_EQ(firstLocked(), 3);
  EXPECT_EQ(highlights(), std::vector<int>{2});
  // Opening the panel replaces the stored choice of level 1 with the highest unlocked level.
  EXPECT_EQ(keys().getInt(keys::kCurrentLevel), 2);
  // The scroll value is (level - 1) / 9, which spreads ten levels from 0 to 1.
  EXPECT_FLOAT_EQ(scrollbar->value(), 1.0f / 9);
}

// A stored "UnlockLevel" outside 1..10 reads as the nearest of them.
TEST_F(LevelSelectionPanel, AnUnlockedLevelOutOfRangeReadsAsTheNearestLevel) {
  for (auto [stored, expected] : {std::pair{-5, 1}, std::pair{0, 1}, std::pair{11, 10},
                                  std::pair{std::numeric_limits<int32_t>::max(), 10}}) {
    keys().setInt(keys::kUnlockLevel, stored);
    openSelection();
    EXPECT_EQ(keys().getInt(keys::kCurrentLevel), expected) << stored;
    // Level 10 leaves nothing locked, hence 0. For the others the lock begins one level further
    // on.
    EXPECT_EQ(firstLocked(), expected < 10 ? expected + 1 : 0) << stored;
  }
}

TEST_F(LevelSelectionPanel, ClickingAnUnlockedLevelChoosesIt) {
  keys().setInt(keys::kUnlockLevel, 3);
  openSelection();
  clicked();
  selection->OnClickLevel(2);
  EXPECT_TRUE(clicked());
  EXPECT_EQ(keys().getInt(keys::kCurrentLevel), 2);
  EXPECT_EQ(highlights(), std::vector<int>{2});
  EXPECT_FALSE(video->object().activeSelf());
}

TEST_F(LevelSelectionPanel, AVideoUnlocksTheLowestLockedLevelWhicheverWasClicked) {
  keys().setInt(keys::kUnlockLevel, 3);
  openSelection();
  selection->OnClickLevel(6);
  ASSERT_TRUE(video->object().activeSelf());
  EXPECT_EQ(video->TitleText->text, "Unlock Level");
  EXPECT_EQ(video->RewardforText->text, "Watch video ad to unlock level.");
  EXPECT_EQ(keys().getInt(keys::kCurrentLevel), 3);  // nothing changes before the reward

  watchVideo();
  engine.advanceSeconds(0.2, kFrame);
  // Level 6 was clicked, but the reward goes to level 4, the next after 3. Levels therefore unlock
  // without gaps.
  EXPECT_EQ(keys().getInt(keys::kUnlockLevel), 4);
  EXPECT_EQ(keys().getInt(keys::kCurrentLevel), 4);
  EXPECT_EQ(firstLocked(), 5);
  EXPECT_TRUE(locked(6));
  EXPECT_EQ(highlights(), std::vector<int>{4});
  EXPECT_FLOAT_EQ(scrollbar->value(), 3.0f / 9);
}

TEST_F(LevelSelectionPanel, DismissingTheOfferLeavesEverythingAsItWas) {
  keys().setInt(keys::kUnlockLevel, 3);
  openSelection();
  selection->OnClickLevel(6);
  video->Cancel->press();
  // Time for a late reward to arrive, which must not happen after a cancel.
  engine.advanceSeconds(2, kFrame);
  EXPECT_FALSE(video->object().activeSelf());
  EXPECT_EQ(keys().getInt(keys::kUnlockLevel), 3);
  EXPECT_EQ(keys().getInt(keys::kCurrentLevel), 3);
  EXPECT_EQ(firstLocked(), 4);
  EXPECT_EQ(highlights(), std::vector<int>{3});
}

TEST_F(LevelSelectionPanel, PlayLoadsTheGameAndBackShowsTheMenu) {
  openSelection();
  selection->OnClickBack();
  EXPECT_TRUE(shown(menuPanel));
  EXPECT_FALSE(shown(levelSelectionPanel));
  menu->OnclickPlay();
  selection->OnClickNext();
  EXPECT_TRUE(shown(loadingPanel));
  // The loading panel shows first, and the scene has changed after 1.1 seconds.
  engine.advanceSeconds(1.1, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "GamePlay");
}
