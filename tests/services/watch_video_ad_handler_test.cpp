/*
 * Takes a rewarded-video offer from opening to its end, by grant or by cancel. An offer hands the
 * panel its texts and the caller's actions; pressing Watch then starts both the SDK's video and a
 * timer of about 1 s, and whichever ends first grants the reward. The tests steer that race
 * through the configured video length, and observe it through the grant counter, a journal of
 * callbacks and the calls the SDK recorded.
 */
#include "services/watch_video_ad_handler.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "services_fixture.h"

namespace {

using platform::AdCallKind;
using services_test::kFrame;

class WatchVideo : public services_test::ServicesTest {
 protected:
  WatchVideo() {
    addSdkHost();
    sdk().initialise(true);
    panel = engine.createObject("VideoPanel");
    // The panel starts closed, so a test that finds it open knows the offer opened it. The handler
    // sits on the panel itself and is therefore inactive whenever the panel is.
    panel->setActive(false);
    handler = panel->addComponent<Orvik::WatchVideoAdHandler>();
    handler->TitleText = child("Title")->addComponent<engine::Text>();
    handler->RewardforText = child("Message")->addComponent<engine::Text>();
    handler->WatchVideo = child("Watch")->addComponent<engine::Button>();
    handler->Cancel = child("Cancel")->addComponent<engine::Button>();
  }

  engine::SceneObject* child(const char* name) {
    return engine.createObject(name, &panel->transform());
  }

  void videoLasts(double seconds,
                  platform::VideoAvailability availability = platform::VideoAvailability::Always) {
    // Starts from the current behaviour so that settings not named here, such as the interstitial
    // length, are kept. Availability is written on each call and goes back to Always when left
    // out.
    platform::AdBehaviour behaviour = sdk().config().behaviour;
    behaviour.videoSeconds = seconds;
    behaviour.videoAvailability = availability;
    sdk().setBehaviour(behaviour);
  }

  // Opens the unlock offer, counting grants and whether the panel was open at each.
  void offer() {
    handler->CallWatchVideoAd("Unlock Level", "Watch video ad to unlock level.", [this] {
      ++granted;
      openAtGrant = panel->activeSelf();
    });
  }

  bool open() const { return panel->activeSelf(); }
  std::string message() const { return handler->RewardforText->text; }

  engine::SceneObject* panel = nullptr;
  Orvik::WatchVideoAdHandler* handler = nullptr;
  int granted = 0;
  bool openAtGrant = false;
};

TEST_F(WatchVideo, OfferOpensThePanelWithItsTexts) {
  offer();
  EXPECT_TRUE(open());
  EXPECT_EQ(handler->TitleText->text, "Unlock Level");
  EXPECT_EQ(message(), "Watch video ad to unlock level.");
  // Five seconds outlasts both the 1 s timer and the 3 s video, so either one started by merely
  // opening the offer would show as a grant.
  engine.advanceSeconds(5, kFrame);
  EXPECT_TRUE(open());  // neither watched nor cancelled: nothing happens
  EXPECT_EQ(granted, 0);
}

struct GrantCase {
  const char* name;
  double videoSeconds;
};
void PrintTo(const GrantCase& c, std::ostream* os) { *os << c.name; }

class GrantsOnce : public WatchVideo, public ::testing::WithParamInterface<GrantCase> {};

TEST_P(GrantsOnce, AtTheEarlierOfCompletionAndTimer) {
  videoLasts(GetParam().videoSeconds);
  engine::LogCapture log;
  offer();
  engine.advanceFrame(kFrame);
  handler->WatchVideo->press();
  EXPECT_TRUE(clicked());
  EXPECT_TRUE(log.contains(std::string(82, '*') + "Showing video"));
  EXPECT_EQ(count(AdCallKind::ShowRewardedVideo), 1);

  const double grantAt = std::min(GetParam().videoSeconds, 1.0);
  engine.advanceSeconds(grantAt - 0.1, kFrame);
  EXPECT_EQ(granted, 0);
  engine.advanceSeconds(0.2, kFrame);
  EXPECT_EQ(granted, 1);
  // The reward action runs while the panel is still open and the panel closes afterwards, the
  // reverse of the order on cancel.
  EXPECT_TRUE(openAtGrant);
  EXPECT_FALSE(open());

  engine.advanceSeconds(4, kFrame);  // the later of the two comes and goes
  EXPECT_EQ(granted, 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, GrantsOnce,
                         ::testing::Values(GrantCase{"CompletionFirst", 0.5},
                                           GrantCase{"TimerFirst", 3.0},
                                           GrantCase{"BothTogether", 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WatchVideo, CompletionWhileNoOfferIsOpenGrantsNothing) {
  videoLasts(0.5);
  offer();
  handler->WatchVideo->press();
  handler->Cancel->press();
  // Two seconds covers both the video's end at 0.5 s and the timer at 1 s, so neither may grant
  // once the offer is cancelled.
  engine.advanceSeconds(2, kFrame);
  EXPECT_EQ(granted, 0);
}

TEST_F(WatchVideo, GrantsWhileTheGameIsPaused) {
  engine.time().setTimeScale(0);
  // With a 3 s video, a grant by 1.1 s must come from the timer, which therefore does not follow
  // the game's time scale.
  videoLasts(3);
  offer();
  handler->WatchVideo->press();
  engine.advanceSeconds(1.1, kFrame);
  EXPECT_EQ(granted, 1);
  EXPECT_FALSE(open());
}

TEST_F(WatchVideo, CancelClosesFirstThenRunsTheCallersAction) {
  std::vector<std::string> journal;
  handler->CallWatchVideoAd(
      "Revive", "Watch video ad to Continue!", [&] { journal.push_back("success"); },
      [&] { journal.push_back(panel->activeSelf() ? "cancel:open" : "cancel:closed"); });
  handler->Cancel->press();
  EXPECT_TRUE(clicked());
  EXPECT_FALSE(open());
  EXPECT_EQ(journal, std::vector<std::string>{"cancel:closed"});
  // Closing has to remove the listeners, or the next offer's presses would also run the actions of
  // this one.
  EXPECT_EQ(handler->Cancel->onClick().count(), 0);
  EXPECT_EQ(handler->WatchVideo->onClick().count(), 0);

  // The next offer starts without the earlier cancel action.
  offer();
  handler->Cancel->press();
  EXPECT_EQ(journal.size(), 1u);
}

TEST_F(WatchVideo, DeclineDoesWhatCancelDoesAndNothingOnceClosed) {
  std::vector<std::string> journal;
  handler->CallWatchVideoAd(
      "Revive", "Watch video ad to Continue!", [&] { journal.push_back("success"); },
      [&] { journal.push_back(panel->activeSelf() ? "cancel:open" : "cancel:closed"); });
  handler->Decline();
  EXPECT_FALSE(open());
  EXPECT_EQ(journal, std::vector<std::string>{"cancel:closed"});
  handler->Decline();
  EXPECT_EQ(journal.size(), 1u);
}

TEST_F(WatchVideo, NoVideoShowsANoticeAndAsksForALoadAfterEachPress) {
  videoLasts(3, platform::VideoAvailability::Never);
  engine::LogCapture log;
  offer();
  // The notice stays up for about 1 s after a press, and the load request comes as it goes. In
  // round 1 the load count is 0 at 0.9 s and 1 at 1.1 s; in round 2 it goes from 1 to 2.
  for (int press = 1; press <= 2; ++press) {
    handler->WatchVideo->press();
    EXPECT_TRUE(log.contains(std::string(82, '*') + "failed video"));
    EXPECT_EQ(message(), "Video not available");
    engine.advanceSeconds(0.9, kFrame);
    EXPECT_EQ(message(), "Video not available");
    EXPECT_EQ(count(AdCallKind::LoadRewardedVideo), press - 1);
    engine.advanceSeconds(0.2, kFrame);
    EXPECT_EQ(message(), "Watch video ad to unlock level.");
    EXPECT_EQ(count(AdCallKind::LoadRewardedVideo), press);
  }
  EXPECT_TRUE(open());
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(count(AdCallKind::ShowRewardedVideo), 0);
}

// A second offer made while the first is open replaces the texts and the success action, but
// cancel actions add up and run in the order they were given. Closing clears them.
TEST_F(WatchVideo, ReopeningReplacesTheOfferAndKeepsEarlierCancelActions) {
  std::vector<std::string> journal;
  handler->CallWatchVideoAd(
      "Unlock Level", "level", [&] { journal.push_back("level"); },
      [&] { journal.push_back("cancel1"); });
  handler->CallWatchVideoAd(
      "Unlock Ship", "ship", [&] { journal.push_back("ship"); },
      [&] { journal.push_back("cancel2"); });
  EXPECT_EQ(handler->TitleText->text, "Unlock Ship");
  EXPECT_EQ(message(), "ship");
  handler->Cancel->press();
  EXPECT_EQ(journal, (std::vector<std::string>{"cancel1", "cancel2"}));

  handler->CallWatchVideoAd("Unlock Ship", "ship", [&] { journal.push_back("ship"); });
  handler->WatchVideo->press();
  engine.advanceSeconds(1.1, kFrame);
  EXPECT_EQ(journal.back(), "ship");
}

TEST_F(WatchVideo, ToleratesAPanelWithoutLabelsOrButtons) {
  handler->TitleText = nullptr;
  handler->RewardforText = nullptr;
  handler->Cancel = nullptr;
  offer();
  // Calls the handler directly instead of pressing a button. The grant must still come, although
  // there are no texts to fill and no Cancel button to connect.
  handler->WatchVideoAd();
  engine.advanceSeconds(1.1, kFrame);
  EXPECT_EQ(granted, 1);
}

}  // namespace
