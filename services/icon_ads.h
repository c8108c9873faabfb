#pragma once
// The components around the SDK's icon and native ad elements. An element
// (`platform::IconAdElement`) shows its ad by itself while it is enabled; the
// components here only hold references to elements for the scenes, and the
// game's code never drives them.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "platform/ads/ad_components.h"

enum class PositionLocation : int32_t {
  TopCenter = 0,
  TopLeft = 1,
  TopRight = 2,
  Center = 3,
  CenterLeft = 4,
  CenterRight = 5,
  Bottom = 6,
  BottomLeft = 7,
  BottomRight = 8,
};

class IconAdManager : public engine::Component {
 public:
  // The last one created.
  static inline engine::Ref<IconAdManager> instance;

  std::vector<engine::Ref<engine::SceneObject>> objs;

  // Icon ads come from the elements in the scenes; these ask for nothing.
  void CallAd(int32_t index, PositionLocation pos) {}
  void DestroyAd(int32_t index, PositionLocation pos) {}

 protected:
  void onCreate() override { instance = this; }
};

class IconAdHandler : public engine::Component {
 public:
  engine::Ref<platform::IconAdElement> adIconScript;
  bool isMenu = false;
};

class LevelAdHandler : public engine::Component {
 public:
  engine::Ref<platform::IconAdElement> iconAdHandler;
};

class HandleNativeAd : public engine::Component {
 public:
  engine::Ref<platform::IconAdElement> iconAd;

 protected:
  void onDisable() override { once = false; }

 private:
  bool once = false;
};

// Kept for the scenes that carry it; interstitials go through `AdsListener`.
class CallInterstitial : public engine::Component {
 public:
  int32_t index = 0;
  void Call() {}
};

class RectBanner : public engine::Component {};
