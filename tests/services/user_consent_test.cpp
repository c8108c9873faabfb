/*
 * Runs the consent gate inside whole scenes on a simulated clock. The usual path is to prepare the
 * store, enter a scene, which takes one frame, and then press an answer or let time pass. Results
 * are read back from the store, from the calls the ad SDK recorded and from the name of the active
 * scene. Timed checks sit just before and after two marks, the ads at about 3 s and the menu at
 * about 5 s.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/scenes.h"
#include "engine/store/key_value_store.h"
#include "services/user_consent_manager.h"
#include "services_fixture.h"

namespace {

using platform::AdCallKind;
using services_test::kFrame;

class ConsentGate : public services_test::ServicesTest {
 protected:
  ConsentGate() {
    auto build = [](engine::Engine& e) {
      e.createObject("AdSdk")->addComponent<platform::AdMediationHost>();
      auto* gate = e.createObject("Consent")->addComponent<UserConsentManager>();
      gate->testDeviceID = "TEST-DEVICE";
      // Pointers to members let one loop create these objects and hand them to the gate. They
      // start inactive, so one found active later was switched on by the gate.
      for (auto [name, field] : {std::pair{"TermsPanel", &UserConsentManager::TermsPanel},
                                 std::pair{"PrivacyButton", &UserConsentManager::PrivacyButton},
                                 std::pair{"logo", &UserConsentManager::logo}}) {
        engine::SceneObject* o = e.createObject(name);
        o->setActive(false);
        gate->*field = o;
      }
      gate->Background = e.createObject("Background");
    };
    engine.scenes().add("Consent", build);
    engine.scenes().add("Menu", build);
  }

  // Loads a scene and runs its first frame.
  UserConsentManager* enter(const char* scene) {
    engine.scenes().load(scene);
    engine.advanceFrame(kFrame);
    return engine.findObjectOfType<UserConsentManager>();
  }

  static bool active(const engine::Ref<engine::SceneObject>& o) { return o->activeSelf(); }
  // Holds one consent flag, "true" or "false", per Initialise call and in call order, so a
  // repeated start of the SDK shows up as an extra entry.
  std::vector<std::string> initialisations() const {
    std::vector<std::string> out;
    for (const auto& call : sdk().calls(AdCallKind::Initialise)) out.push_back(call.detail);
    return out;
  }
  // Must run before enter(), because the gate decides in the scene's first frame whether to ask.
  void answered(int consent) {
    engine.store().setInt("TermsShown", 1);
    engine.store().setInt("userConsent", consent);
  }
};

TEST_F(ConsentGate, FirstStartAsksAndWaitsForAnAnswer) {
  UserConsentManager* gate = enter("Consent");
  EXPECT_TRUE(active(gate->TermsPanel));
  engine.advanceSeconds(20, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "Consent");
  EXPECT_TRUE(initialisations().empty());
  EXPECT_EQ(count(AdCallKind::ShowInterstitial), 0);
  EXPECT_EQ(indices(AdCallKind::RegisterTestDevice), std::vector<int>{-1});
  EXPECT_EQ(sdk().testDevices(), std::vector<std::string>{"TEST-DEVICE"});
}

struct AnswerCase {
  const char* name;
  void (UserConsentManager::*button)();
  int saved;
  const char* sdkFlag;
  const char* logLine;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class Answer : public ConsentGate, public ::testing::WithParamInterface<AnswerCase> {};

// The steps add up to checks at 2.9, 3.1, 4.9 and 5.2 s after the press, one pair around the ad
// mark and one around the scene change.
TEST_P(Answer, SavesStartsTheSdkAndLeavesFiveSecondsLater) {
  UserConsentManager* gate = enter("Consent");
  engine::LogCapture log;
  (gate->*GetParam().button)();
  EXPECT_TRUE(clicked());
  EXPECT_EQ(engine.store().getInt("userConsent", -1), GetParam().saved);
  EXPECT_EQ(engine.store().getInt("TermsShown"), 1);
  EXPECT_EQ(initialisations(), std::vector<std::string>{GetParam().sdkFlag});
  EXPECT_TRUE(log.contains(GetParam().logLine));
  EXPECT_FALSE(active(gate->TermsPanel));

  engine.advanceSeconds(2.9, kFrame);
  EXPECT_EQ(count(AdCallKind::ShowInterstitial), 0);
  EXPECT_FALSE(active(gate->logo));
  engine.advanceSeconds(0.2, kFrame);
  EXPECT_EQ(indices(AdCallKind::ShowInterstitial), std::vector<int>{0});
  EXPECT_EQ(indices(AdCallKind::LoadRewardedVideo), std::vector<int>{6});
  EXPECT_TRUE(active(gate->logo));
  // testAdConfig() lets an interstitial run for 0.5 s, so one shown at about 3 s is still on
  // screen at 3.1 s.
  ASSERT_TRUE(sdk().screen().fullScreen.has_value());  // the SDK held the answer in time

  engine.advanceSeconds(1.8, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "Consent");
  engine.advanceSeconds(0.3, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "Menu");
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, Answer,
    ::testing::Values(AnswerCase{"Yes", &UserConsentManager::OnClickYes, 1, "true",
                                 "User consent handed to the ad SDK: True"},
                      AnswerCase{"No", &UserConsentManager::OnClickNo, 0, "false",
                                 "User consent handed to the ad SDK: False"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsentGate, LaterStartSkipsTheQuestionWithTheSavedAnswer) {
  // 0 gives "false" while 1 and 7 both give "true": a nonzero saved value counts as consent.
  for (int consent : {0, 1, 7}) {
    SCOPED_TRACE(consent);
    platform::AdMediation::reset();
    sdk().configure(services_test::testAdConfig());
    answered(consent);
    UserConsentManager* gate = enter("Consent");
    EXPECT_FALSE(active(gate->TermsPanel));
    EXPECT_EQ(initialisations(), std::vector<std::string>{consent ? "true" : "false"});
    engine.advanceSeconds(5.2, kFrame);
    EXPECT_EQ(indices(AdCallKind::ShowInterstitial), std::vector<int>{0});
    EXPECT_EQ(engine.scenes().activeName(), "Menu");
  }
}

TEST_F(ConsentGate, StartRunsTheGameClock) {
  answered(1);
  engine.time().setTimeScale(0);
  enter("Consent");
  EXPECT_EQ(engine.time().timeScale(), 1);
}

// In "Menu" a saved answer does not start the SDK on load. An answer given there does, but without
// the ad and the timed exit, hence the wait of 6 s, past both marks.
TEST_F(ConsentGate, LaterSceneOffersPrivacyAndAnsweringThereStays) {
  answered(1);
  UserConsentManager* gate = enter("Menu");
  EXPECT_FALSE(active(gate->Background));
  EXPECT_TRUE(active(gate->PrivacyButton));
  EXPECT_TRUE(initialisations().empty());

  gate->OnClickNo();
  EXPECT_EQ(engine.store().getInt("userConsent", -1), 0);
  EXPECT_EQ(initialisations(), std::vector<std::string>{"false"});
  engine.advanceSeconds(6, kFrame);
  EXPECT_EQ(count(AdCallKind::ShowInterstitial), 0);
  EXPECT_EQ(engine.scenes().activeName(), "Menu");
}

TEST_F(ConsentGate, DeactivatedBeforeLeavingLoadsNothing) {
  answered(1);
  UserConsentManager* gate = enter("Consent");
  // At 4 s the ad mark has passed but the scene change is still pending. Running on to 7 s shows
  // that deactivating the gate cancels it.
  engine.advanceSeconds(4, kFrame);
  gate->object().setActive(false);
  engine.advanceSeconds(3, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "Consent");
}

// The second answer, at 1 s, reaches the SDK, but the schedule still counts from the first. The
// checks are at 3.2 and 5.4 s; a wait restarted by the second press would reach its marks at 4 and
// 6 s.
TEST_F(ConsentGate, SecondAnswerWhileLeavingLoadsTheMenuOnce) {
  UserConsentManager* gate = enter("Consent");
  gate->OnClickYes();
  engine.advanceSeconds(1, kFrame);
  gate->OnClickNo();
  EXPECT_EQ(initialisations(), (std::vector<std::string>{"true", "false"}));
  engine.advanceSeconds(2.2, kFrame);
  EXPECT_EQ(count(AdCallKind::ShowInterstitial), 1);
  engine.advanceSeconds(2.2, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "Menu");
}

TEST_F(ConsentGate, WithoutTheSdkComponentNoTestDeviceIsRegistered) {
  engine.scenes().add("Bare", [](engine::Engine& e) {
    e.createObject("Consent")->addComponent<UserConsentManager>()->testDeviceID = "X";
  });
  engine::SceneObject* host = engine.find("AdSdk");
  if (host) engine.destroy(host);
  engine.advanceFrame(kFrame);
  // The fixture has already called sdk(), so this can hold only if instanceExists() reports the
  // scene component and not the object behind instance().
  ASSERT_FALSE(platform::AdMediation::instanceExists());
  engine.scenes().load("Bare");
  engine.advanceFrame(kFrame);
  EXPECT_EQ(count(AdCallKind::RegisterTestDevice), 0);
}

}  // namespace
