#pragma once
// The panel that offers a rewarded video: a title, a message, a watch button
// and a cancel button. The panel is open exactly while the handler's object is
// active.
//
//   handler->CallWatchVideoAd("Revive", "Watch video ad to Continue!",
//                             [this] { Revive(); }, [this] { Fail(); });
//
// The success action runs at most once per offer, on the main thread, right
// before the panel closes: at the SDK's completion event or one second of real
// time after the video started, whichever comes first.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "platform/ads/ad_mediation.h"

namespace Orvik {

class WatchVideoAdHandler : public engine::Component {
 public:
  using Callback = std::function<void()>;

  WatchVideoAdHandler() = default;
  // A copy takes the panel's settings, not the offer in progress.
  WatchVideoAdHandler(const WatchVideoAdHandler& other)
      : engine::Component(other),
        TitleText(other.TitleText),
        RewardforText(other.RewardforText),
        WatchVideo(other.WatchVideo),
        Cancel(other.Cancel) {}

  engine::Ref<engine::Text> TitleText;
  engine::Ref<engine::Text> RewardforText;
  engine::Ref<engine::Button> WatchVideo;
  engine::Ref<engine::Button> Cancel;

  // Opens the panel at once and returns; `OnCancel` (may be empty) runs after
  // the panel has closed when the player presses cancel.
  void CallWatchVideoAd(const std::string& title, const std::string& rewardforMessage,
                        Callback OnComplete, Callback OnCancel = {});

  // The watch button's action.
  void WatchVideoAd();

  bool IsOpen() const { return isActiveAndEnabled(); }
  // What the cancel button does, for the back key: closes the panel, then
  // runs the caller's cancel action. Nothing when the panel is closed.
  void Decline();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  void Reward();
  void Close();
  void setMessage(const std::string& text);

  Callback OnSuccess;
  std::string savedtext;
  std::optional<platform::AdMediation::SubscriptionId> completedSubscription;
};

}  // namespace Orvik
