#pragma once
// The consent gate. In the first scene (build index 0) it asks once whether
// the ads may use the player's data, starts the ad SDK with the answer, shows
// the first interstitial, preloads the rewarded video and loads the next
// scene; later starts go straight through with the saved answer. In a later
// scene it only offers the privacy button, and an answer given there restarts
// the SDK without leaving the scene.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"

class UserConsentManager : public engine::Component {
 public:
  static constexpr float kFirstStepSeconds = 3;   // until the interstitial and the logo
  static constexpr float kSecondStepSeconds = 2;  // from the logo to the next scene

  UserConsentManager() = default;
  UserConsentManager(const UserConsentManager& other)
      : engine::Component(other),
        TermsPanel(other.TermsPanel),
        PrivacyButton(other.PrivacyButton),
        Background(other.Background),
        logo(other.logo),
        testDeviceID(other.testDeviceID) {}

  engine::Ref<engine::SceneObject> TermsPanel;
  engine::Ref<engine::SceneObject> PrivacyButton;
  engine::Ref<engine::SceneObject> Background;
  engine::Ref<engine::SceneObject> logo;

 private:
  bool userConsent = false;

 public:
  std::string testDeviceID;

 private:
  std::shared_ptr<const engine::SceneLoad> ALLOperation;

 public:
  void OnClickYes() { answer(true); }
  void OnClickNo() { answer(false); }
  // Starts loading, in the background, the scene after the active one.
  void LoadNextScene();

 protected:
  void onFirstFrame() override;

 private:
  void answer(bool consent);
  void initialiseSdk();
  void startLeaveSequence();

  engine::RoutineHandle leaveSequence;
};
