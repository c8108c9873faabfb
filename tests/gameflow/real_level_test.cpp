// The roads between the screens of a level, played in the game's own
// gameplay scene: the orders, the pause, the revive offer, the end of the
// timer, focus loss and the throttle keys.

#include <gtest/gtest.h>

#include "combat/ship_controller.h"
#include "gameflow/game_controller.h"
#include "platform/virtual_input.h"
#include "support/real_game.h"

namespace {

using platform::VideoAvailability;
using test_support::RealGame;

constexpr const char* kOrders = "Canvas/LevelDescriptionPanel";
constexpr const char* kPause = "Canvas/PausePanel";
constexpr const char* kOffer = "Canvas/VideoPanel";
constexpr const char* kFailed = "Canvas/LevelFailedPanel";

GameController& game() { return *GameController::Instance(); }
// What the timer label reads, shown or not.
std::string timer() { return game().levelController.TimerText->text; }

// Brings the running timer's end to `left` seconds from now.
void endTimerIn(RealGame& g, int left) {
  LevelController& level = game().levelController;
  const int limit = level.currnetLevel->secsRequireToCompleteLevel;
  level.Timer->Plus(static_cast<float>(left - limit));
}

// Runs until the timer runs out (it shows 00 : 00 then), at most `limit` s.
void runOutTheTimer(RealGame& g, double limit = 10) {
  for (double t = 0; t < limit && !game().levelController.TimerRanOut(); t += RealGame::kFrame)
    g.frames();
}

TEST(RealLevel, BackOverTheReviveOfferDeclinesItAndTheLevelEnds) {
  RealGame g;
  g.toLevel(1);
  ASSERT_TRUE(g.tap("Canvas/LevelDescriptionPanel/Box/OK"));
  endTimerIn(g, 2);
  runOutTheTimer(g);
  g.frames(2);
  ASSERT_TRUE(g.shown(kOffer));
  EXPECT_EQ(g.timeScale(), 0);
  EXPECT_EQ(timer(), "00 : 00");

  // The pause button lies under the offer: a tap there reaches nothing.
  EXPECT_FALSE(g.tap("Canvas/GamePlayPanel/Pause"));
  EXPECT_FALSE(g.shown(kPause));

  g.back();
  EXPECT_FALSE(g.shown(kOffer));
  EXPECT_FALSE(g.shown(kPause));
  EXPECT_TRUE(g.shown(kFailed));
  EXPECT_EQ(g.modalsShown(), 1);
  EXPECT_EQ(g.timeScale(), 0);
  g.back();  // an ended level stays ended
  EXPECT_TRUE(g.shown(kFailed));
  EXPECT_FALSE(g.shown(kPause));
  EXPECT_EQ(timer(), "00 : 00");
}

TEST(RealLevel, BackOnTheOrdersPausesInTheirPlaceAndResumeReturnsToThem) {
  RealGame g;
  g.toLevel(1);
  const std::string before = timer();
  g.back();
  EXPECT_TRUE(g.shown(kPause));
  EXPECT_FALSE(g.shown(kOrders));
  EXPECT_EQ(g.modalsShown(), 1);
  ASSERT_TRUE(g.tap("Canvas/PausePanel/Box/Resume"));
  EXPECT_TRUE(g.shown(kOrders));
  EXPECT_FALSE(g.shown(kPause));
  EXPECT_EQ(g.timeScale(), 0);
  g.back();
  g.back();  // the back key leaves the pause the same way
  EXPECT_TRUE(g.shown(kOrders));
  g.seconds(2);
  EXPECT_EQ(timer(), before);  // still held

  ASSERT_TRUE(g.tap("Canvas/LevelDescriptionPanel/Box/OK"));
  EXPECT_EQ(g.timeScale(), 1);
  g.seconds(2.1);
  EXPECT_NE(timer(), before);  // now it counts down
}

TEST(RealLevel, TheLastSecondReadsZeroAndTheTimerNeverShowsANegativeCount) {
  RealGame g(VideoAvailability::Never);
  g.toLevel(1);
  ASSERT_TRUE(g.tap("Canvas/LevelDescriptionPanel/Box/OK"));
  endTimerIn(g, 3);
  for (int i = 0; i < 5 * 60 && !g.shown(kFailed); ++i) {
    g.frames();
    ASSERT_EQ(timer().find('-'), std::string::npos) << timer();
  }
  ASSERT_TRUE(g.shown(kFailed));  // no video: the level fails at once
  EXPECT_EQ(timer(), "00 : 00");
}

TEST(RealLevel, AfterAReviveTheExtraMinuteEndsTheLevel) {
  RealGame g;
  g.toLevel(1);
  ASSERT_TRUE(g.tap("Canvas/LevelDescriptionPanel/Box/OK"));
  endTimerIn(g, 1);
  runOutTheTimer(g);
  g.frames(2);
  ASSERT_TRUE(g.tap("Canvas/VideoPanel/WatchVideo"));
  g.seconds(1.5);  // the grant comes one second of real time later
  ASSERT_FALSE(g.shown(kOffer));
  EXPECT_EQ(g.timeScale(), 1);
  EXPECT_FALSE(game().levelController.TimerRanOut());
  game().levelController.Timer->Plus(-57);
  for (int i = 0; i < 6 * 60 && !g.shown(kFailed) && !g.shown("Canvas/LevelCompletePanel"); ++i) {
    g.frames();
    ASSERT_EQ(timer().find('-'), std::string::npos) << timer();
  }
  EXPECT_TRUE(g.shown(kFailed) || g.shown("Canvas/LevelCompletePanel"));
  EXPECT_FALSE(g.shown(kOffer));  // no second offer
}

TEST(RealLevel, LosingFocusPausesAndRegainingItLeavesThePause) {
  RealGame g;
  g.toLevel(1);
  g.loseFocus();  // on the orders: they already hold the level
  EXPECT_TRUE(g.shown(kOrders));
  EXPECT_FALSE(g.shown(kPause));
  g.regainFocus();
  ASSERT_TRUE(g.tap("Canvas/LevelDescriptionPanel/Box/OK"));
  g.loseFocus();
  EXPECT_TRUE(g.shown(kPause));
  EXPECT_EQ(g.timeScale(), 0);
  g.regainFocus();
  EXPECT_TRUE(g.shown(kPause));  // the player resumes when ready
  EXPECT_EQ(g.scene(), "GamePlay");
}

TEST(RealLevel, ThrottleKeysMoveTheLeverInStepsAndItStaysWhereSet) {
  RealGame g;
  g.toLevel(1);
  ASSERT_TRUE(g.tap("Canvas/LevelDescriptionPanel/Box/OK"));
  auto* lever = g.engine.find("Canvas/GamePlayPanel/ShipControls/Throttle")
                    ->getComponent<platform::VirtualThrottle>();
  ShipController* ship = game().levelController.player.get();
  ASSERT_TRUE(lever && ship);
  // As the window feeds a key: the key, and the axis while it is held.
  auto key = [&](engine::Key k, float axis, int frames) {
    g.input().pressKey(k);
    g.input().setAxis("Vertical", axis);
    g.frames(frames);
    g.input().releaseKey(k);
    g.input().setAxis("Vertical", 0);
    g.frames(2);
  };
  key(engine::Key::W, 1, 2 * 60);  // held W: steps up to full ahead
  EXPECT_FLOAT_EQ(lever->value(), 1);
  EXPECT_FLOAT_EQ(ship->verticalInput(), 1);
  key(engine::Key::S, -1, 1);  // a tap of S: one step back, and it stays there
  EXPECT_FLOAT_EQ(lever->value(), 1 - lever->step);
  EXPECT_FLOAT_EQ(ship->verticalInput(), lever->value());
  g.seconds(1);
  EXPECT_FLOAT_EQ(lever->value(), 1 - lever->step);
  EXPECT_FLOAT_EQ(ship->verticalInput(), lever->value());

  // A trigger puts the lever where it points.
  g.input().setAxis("Vertical", 0.5f);
  g.frames(2);
  EXPECT_FLOAT_EQ(lever->value(), 0.5f);
  EXPECT_FLOAT_EQ(ship->verticalInput(), 0.5f);
  key(engine::Key::W, 1, 1);
  EXPECT_FLOAT_EQ(lever->value(), 0.5f + lever->step);

  g.back();  // under the pause the keys do nothing
  key(engine::Key::Down, -1, 30);
  EXPECT_FLOAT_EQ(lever->value(), 0.5f + lever->step);
}

}  // namespace
