#pragma once
// The ad SDK's own scene components.

#include "engine/core/component.h"

namespace platform {

// The SDK's component: while one is alive `AdMediation::instanceExists()` is
// true. It keeps its object across scene loads, removes later copies of itself
// (only the component) and pumps the SDK once per frame.
class AdMediationHost : public engine::Component {
 protected:
  void onCreate() override;
  void onFrame() override;
  void onDestroy() override;
};

// The SDK's icon (or native) ad element: shows its ad while enabled.
class IconAdElement : public engine::Component {
 public:
  int placementIndex = 0;
  bool native = false;

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace platform
