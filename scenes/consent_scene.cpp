// The first scene: the consent question, then on to the menu.

#include "platform/ads/ad_components.h"
#include "scenes/common.h"
#include "scenes/game_scenes.h"
#include "services/ad_placements.h"
#include "services/analytics_listener.h"
#include "services/user_consent_manager.h"

namespace scenes {

// Builds the objects first and connects them last: the consent manager is given panels that
// already exist, and the buttons are bound once the manager and the analytics listener are there.
void buildConsentScene(engine::Engine& engine) {
  // The music source is made but does not start by itself in this scene.
  addSound(engine, false);
  addCamera(engine, {0, 30, -60}, {0, 0, 40});

  // The ad SDK's component and the banner manager live for the whole run.
  engine.createObject("AdMediation")->addComponent<platform::AdMediationHost>();
  engine::SceneObject* banners = engine.createObject("BannerAdManager");
  banners->addComponent<BannerAdManager>();
  // Without this the banner manager would go with the consent scene, and later scenes would find
  // none.
  engine.keepAcrossScenes(banners);

  UiKit ui(engine);
  engine::SceneObject* canvas = ui.canvas("Canvas");
  // First child of the canvas, so the question, the privacy button and the logo created after it
  // are drawn on top.
  engine::SceneObject* background = ui.fullPanel(canvas, "Background", {0.03f, 0.1f, 0.2f, 1});
  ui.label(background, "Title", "BROADSIDE", Place::at({0.5f, 1}, {0, -90}, {900, 120}), 84,
           palette::kAccent);
  ui.label(background, "Tagline", "Ship combat over open water",
           Place::at({0.5f, 1}, {0, -195}, {900, 50}), 30);

  engine::SceneObject* terms = ui.panel(canvas, "TermsPanel", Place::centre({0, -80}, {760, 380}));
  ui.label(terms, "Question", "Allow personalised ads?", Place::at({0.5f, 1}, {0, -50}, {700, 60}),
           40, palette::kAccent);
  ui.label(terms, "Explanation",
           "The ads in this game can be chosen to suit you.\n"
           "Your answer is kept; the privacy button changes it.",
           Place::centre({0, 20}, {700, 100}), 24);
  // The buttons are 240 wide and centred 150 to each side, which leaves a gap of 60 between them,
  // from -30 to 30.
  engine::Button* yes =
      ui.button(terms, "Yes", "YES", Place::centre({-150, -110}, {240, 80}), palette::kGood);
  engine::Button* no =
      ui.button(terms, "No", "NO", Place::centre({150, -110}, {240, 80}), palette::kButtonQuiet);
  // Hidden until the question is to be asked; UserConsentManager gets the panel below, and the
  // privacy button's handler can show it too.
  terms->setActive(false);

  // Anchored to the bottom right corner, 20 units in from both edges.
  engine::Button* privacy = ui.button(canvas, "PrivacyButton", "PRIVACY",
                                      Place::at({1, 0}, {-20, 20}, {200, 60}),
                                      palette::kButtonQuiet, 22);
  privacy->object().setActive(false);

  // Created last on the canvas, so that it covers the question and the background while it shows.
  engine::SceneObject* logo = ui.panel(canvas, "Logo", Place::centre({0, -40}, {520, 200}),
                                       {0.02f, 0.05f, 0.1f, 0.95f});
  ui.label(logo, "Name", "BROADSIDE", Place::centre({0, 20}, {500, 100}), 64, palette::kAccent);
  ui.label(logo, "Loading", "Setting sail...", Place::centre({0, -50}, {500, 40}), 24);
  logo->setActive(false);

  engine::SceneObject* gate = engine.createObject("UserConsentManager");
  auto* consent = gate->addComponent<UserConsentManager>();
  consent->TermsPanel = terms;
  // The manager takes the button's scene object, not the button, because what it needs to switch
  // is the whole object's visibility.
  consent->PrivacyButton = &privacy->object();
  consent->Background = background;
  consent->logo = logo;
  consent->testDeviceID = "BROADSIDE-DESKTOP-TEST-DEVICE";
  auto* analytics = gate->addComponent<AnalyticsListener>();

  // One click has two receivers: the manager, which acts on the answer, and the analytics
  // listener, which is told of it.
  onClick(yes, call(consent, &UserConsentManager::OnClickYes),
          call(analytics, &AnalyticsListener::UserConsentYes_BtnClick));
  onClick(no, call(consent, &UserConsentManager::OnClickNo),
          call(analytics, &AnalyticsListener::UserConsentNo_BtnClick));
  // In this scene the privacy button is hidden; it asks the question again.
  onClick(privacy, [terms = engine::Ref<engine::SceneObject>(terms)] {
    // The Ref tests false once the panel is gone, so a late click does nothing.
    if (terms) terms->setActive(true);
  });
}

}  // namespace scenes
