/*
 * Offers a rewarded ad and holds the action that pays for it. CallWatchVideoAd activates the
 * object, so onEnable wires the buttons and the SDK event before the texts and actions are filled
 * in. WatchVideoAd then either shows the ad, after which the event or a timer leads to Reward, or
 * shows a short notice and asks for another video. Deactivating the object is what ends an offer,
 * and onDisable takes the wiring down again.
 */
#include "services/watch_video_ad_handler.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/coroutines.h"
#include "services/ad_placements.h"
#include "services/button_click.h"

namespace Orvik {

namespace {

const std::string kStars(82, '*');
constexpr float kOneSecond = 1;

}  // namespace

void WatchVideoAdHandler::CallWatchVideoAd(const std::string& title,
                                           const std::string& rewardforMessage, Callback OnComplete,
                                           Callback OnCancel) {
  // Opening runs the enable step first, which rewires both buttons.
  object().setActive(true);
  if (engine::Text* label = TitleText.get()) label->text = title;
  setMessage(rewardforMessage);
  OnSuccess = std::move(OnComplete);
  // Added only after opening, because onEnable clears the button's listeners and would drop it.
  // Close is already in the list ahead of it.
  if (OnCancel)
    if (engine::Button* cancel = Cancel.get()) cancel->onClick().add(std::move(OnCancel));
  savedtext = rewardforMessage;
}

void WatchVideoAdHandler::WatchVideoAd() {
  services::playClick();
  platform::AdMediation& sdk = platform::AdMediation::instance();
  if (sdk.rewardedVideoAvailable(services::placements::kRewardedVideo)) {
    engine::log::info(kStars + "Showing video");
    sdk.showRewardedVideo(services::placements::kRewardedVideo);
    CoroutineStatic::AfterWait(
        *this, [this] { Reward(); }, kOneSecond, true);
    return;
  }
  engine::log::info(kStars + "failed video");
  setMessage("Video not available");
  // After a second the offer's own message returns and a new video is requested, so the player can
  // press watch again.
  CoroutineStatic::AfterWait(
      *this,
      [this] {
        setMessage(savedtext);
        platform::AdMediation::instance().loadRewardedVideo(services::placements::kRewardedVideo);
      },
      kOneSecond, true);
}

void WatchVideoAdHandler::Reward() {
  // Closing the panel ends the other path to here, so this guards only
  // against a grant after the offer is over.
  if (!isActiveAndEnabled()) return;
  // OnSuccess is not cleared after the call; it is the inactive panel that makes a second Reward
  // return early.
  if (OnSuccess) OnSuccess();
  object().setActive(false);
}

void WatchVideoAdHandler::Close() {
  services::playClick();
  object().setActive(false);
}

void WatchVideoAdHandler::Decline() {
  if (!IsOpen()) return;
  // Pressing the button runs its whole listener list, including the caller's cancel action.
  // Without a button that action was not stored anywhere, so closing is all that is left.
  if (engine::Button* cancel = Cancel.get())
    cancel->press();
  else
    Close();
}

void WatchVideoAdHandler::setMessage(const std::string& text) {
  if (engine::Text* label = RewardforText.get()) label->text = text;
}

void WatchVideoAdHandler::onEnable() {
  engine::Button* watch = WatchVideo.get();
  engine::Button* cancel = Cancel.get();
  if (watch) watch->onClick().removeAll();
  if (cancel) {
    cancel->onClick().removeAll();
    cancel->onClick().add([this] { Close(); });
  }
  completedSubscription =
      platform::AdMediation::instance().subscribeRewardedVideoCompleted([this] { Reward(); });
  if (watch) watch->onClick().add([this] { WatchVideoAd(); });
}

void WatchVideoAdHandler::onDisable() {
  // The id is reset once used, so it is not unsubscribed twice.
  if (completedSubscription) {
    platform::AdMediation::instance().unsubscribeRewardedVideoCompleted(*completedSubscription);
    completedSubscription.reset();
  }
  if (engine::Button* cancel = Cancel.get()) cancel->onClick().removeAll();
  if (engine::Button* watch = WatchVideo.get()) watch->onClick().removeAll();
}

}  // namespace Orvik
