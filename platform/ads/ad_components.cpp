/*
 * Ties the ad SDK to the scene: the first host created registers itself and pumps AdMediation each
 * frame, while icon elements show and hide their placement as they are enabled and disabled.
 */
#include "platform/ads/ad_components.h"

#include "engine/core/engine.h"
#include "platform/ads/ad_mediation.h"

namespace platform {

void AdMediationHost::onCreate() {
  if (AdMediation::instanceExists() && AdMediation::host().get() != this) {
    engine().destroy(this);
    return;
  }
  AdMediation::host() = this;
  engine().keepAcrossScenes(&object());
}

void AdMediationHost::onFrame() {
  if (AdMediation::host().get() == this) AdMediation::instance().pump();
}

// A rejected duplicate is destroyed too, so only the registered host may clear the slot.
void AdMediationHost::onDestroy() {
  if (AdMediation::host().get() == this) AdMediation::host() = nullptr;
}

void IconAdElement::onEnable() {
  if (native)
    AdMediation::instance().showNative(placementIndex);
  else
    AdMediation::instance().showIcon(placementIndex);
}

void IconAdElement::onDisable() {
  if (native)
    AdMediation::instance().hideNative(placementIndex);
  else
    AdMediation::instance().hideIcon(placementIndex);
}

}  // namespace platform
