/*
 * Three small UI behaviours: an object is shown while a pointer is held down, an image steps
 * through a list of sprites, and clicks on a text's links open their URLs. The link handler also
 * manages a subscription, taken at the first frame or a later enable and dropped on disable.
 */
#include "camera_hud/small_ui.h"

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "framework/tools/vesk_tools.h"

// ---------------------------------------------------------------- ButtonPress

void ButtonPress::onEnable() {
  if (!obj && transform().childCount() > 0) obj = &transform().child(0)->object();
  if (obj) VeskTools::SetActiveFalse(*obj);
}

void ButtonPress::onPointerDown(const engine::PointerEvent&) {
  if (obj) VeskTools::SetActiveTrue(*obj);
}

void ButtonPress::onPointerUp(const engine::PointerEvent&) {
  if (obj) VeskTools::SetActiveFalse(*obj);
}

// ---------------------------------------------------------------- SwitchImage

void SwitchImage::Switch() {
  if (spritesOptions.empty()) return;
  // With three sprites, 2 becomes 3 and wraps to 0; the index advances even when no image is set.
  ++incr;
  // `>=` also recovers when the list was shortened since the last call.
  if (incr >= static_cast<int32_t>(spritesOptions.size())) incr = 0;
  if (baseImage) baseImage->sprite = spritesOptions[incr];
}

// ---------------------------------------------------------------- HrefManager

void HrefManager::onFirstFrame() {
  state_.started = true;
  subscribe();
}

void HrefManager::onEnable() {
  // Before the first frame the first-frame step subscribes; after it, a
  // re-enabled handler must subscribe again or its links would stay dead.
  if (state_.started) subscribe();
}

void HrefManager::onDisable() { unsubscribe(); }

void HrefManager::subscribe() {
  // Dropping an earlier subscription first keeps one click from being handled twice.
  unsubscribe();
  engine::Text* text = object().getComponent<engine::Text>();
  if (!text) return;
  linkedText = text;
  linkId =
      text->onLinkClick().add([self = engine::Ref<HrefManager>(this)](const std::string& name) {
        if (HrefManager* manager = self.get()) manager->OnHrefClick(name);
      });
}

void HrefManager::unsubscribe() {
  // Removes the handler from the Text it was added to, without a fresh lookup; a linkId of 0 means
  // no subscription.
  if (engine::Text* text = linkedText.get(); text && linkId != 0)
    text->onLinkClick().remove(linkId);
  linkedText = nullptr;
  linkId = 0;
}

void HrefManager::OnHrefClick(const std::string& hrefName) {
  engine::log::info("Click on the " + hrefName);
  for (const HyperLinkDetails& link : hyperLinkDetails) {
    if (link.hyperlinkName != hrefName) continue;
    engine::application(engine()).openUrl(link.hyperlinkURL);
    // The first match wins; a name not in the list is only logged.
    return;
  }
}
