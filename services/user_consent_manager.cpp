/*
 * Two paths meet here: a saved answer read on the first frame and a fresh one from the buttons.
 * Both set userConsent before initialiseSdk, which passes on the flag as it stands, and both use
 * startLeaveSequence to leave the first scene. The saved keys carry the answer from one start to
 * the next.
 */
#include "services/user_consent_manager.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "framework/coroutines.h"
#include "framework/saved_keys.h"
#include "platform/ads/ad_mediation.h"
#include "services/ad_placements.h"
#include "services/button_click.h"

namespace {

namespace keys = Orvik::SavedKeys;

// An unset or expired reference is skipped, so a scene need not contain all of the panels.
void setActive(const engine::Ref<engine::SceneObject>& object, bool active) {
  if (engine::SceneObject* o = object.get()) o->setActive(active);
}

}  // namespace

void UserConsentManager::onFirstFrame() {
  engine().time().setTimeScale(1);
  if (platform::AdMediation::instanceExists())
    platform::AdMediation::instance().registerTestDevice(testDeviceID);
  if (engine().scenes().activeBuildIndex() != 0) {
    setActive(Background, false);
    setActive(PrivacyButton, true);
    return;
  }
  const engine::KeyValueStore& store = engine().store();
  // A missing key reads as 0 and brings up the question. A saved refusal has this key at 1 and the
  // consent key at 0, so it is not asked again.
  if (store.getInt(keys::kTermsShown, 0) != 0) {
    userConsent = store.getInt(keys::kUserConsent) != 0;
    initialiseSdk();
    startLeaveSequence();
    return;
  }
  setActive(TermsPanel, true);
}

void UserConsentManager::answer(bool consent) {
  services::playClick();
  engine::KeyValueStore& store = engine().store();
  // Written before the shown flag: if only this write is kept, the next start asks again.
  store.setInt(keys::kUserConsent, consent ? 1 : 0);
  store.setInt(keys::kTermsShown, 1);
  userConsent = consent;
  engine::log::info(std::string("User consent handed to the ad SDK: ") +
                    (userConsent ? "True" : "False"));
  initialiseSdk();
  setActive(TermsPanel, false);
  if (engine().scenes().activeBuildIndex() == 0) startLeaveSequence();
}

void UserConsentManager::initialiseSdk() {
  platform::AdMediation::instance().initialise(userConsent);
}

void UserConsentManager::startLeaveSequence() {
  // A second answer while leaving must not load the next scene twice.
  if (leaveSequence.running()) return;
  // The scene load starts about 3 + 2 = 5 seconds after this call.
  Orvik::Sequences steps{
      std::make_shared<Orvik::CoroutineDelay>(
          [this] {
            platform::AdMediation& sdk = platform::AdMediation::instance();
            sdk.loadRewardedVideo(services::placements::kRewardedVideo);
            sdk.showInterstitial(services::placements::kMainMenu);
            setActive(logo, true);
          },
          kFirstStepSeconds, false),
      std::make_shared<Orvik::CoroutineDelay>([this] { LoadNextScene(); }, kSecondStepSeconds,
                                              false),
  };
  leaveSequence = Orvik::CoroutineStatic::AfterWait(*this, false, std::move(steps));
}

void UserConsentManager::LoadNextScene() {
  engine::Scenes& scenes = engine().scenes();
  ALLOperation = scenes.loadInBackground(scenes.activeBuildIndex() + 1);
}
