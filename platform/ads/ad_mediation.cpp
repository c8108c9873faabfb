/*
 * Keeps ad state in memory and answers requests from it. A request goes into the call record, and
 * one that shows or loads an ad must then find the SDK initialised and its placement configured
 * before it changes anything. Interstitials and rewarded videos share one full-screen slot;
 * banners, icon and native elements and video fills have their own containers. Nothing here runs
 * on a timer: showing or loading stores an end or ready time, and pump() must be called repeatedly
 * to compare the end time with the clock, free the slot and run completion callbacks.
 */
#include "platform/ads/ad_mediation.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/ads/ad_components.h"

namespace platform {

namespace {

// Real time is summed from float frame times, so 3 s of frames can fall a hair short.
constexpr double kTimeSlack = 1e-6;

// Indexed by the value of AdCallKind, so the order must match the enum: ShowBanner is 5 and finds
// "showBanner". A kind added to the enum needs its name at the same position and a larger array
// size, or toString gives "?" for it.
constexpr std::array<std::string_view, 18> kCallNames{"initialise",
                                                      "registerTestDevice",
                                                      "showInterstitial",
                                                      "interstitialLoaded",
                                                      "closeInterstitial",
                                                      "showBanner",
                                                      "hideBanner",
                                                      "destroyBanner",
                                                      "loadRewardedVideo",
                                                      "rewardedVideoAvailable",
                                                      "showRewardedVideo",
                                                      "closeRewardedVideo",
                                                      "subscribeVideoCompleted",
                                                      "unsubscribeVideoCompleted",
                                                      "showIcon",
                                                      "hideIcon",
                                                      "showNative",
                                                      "hideNative"};

std::string viewDetail(const BannerView& view) { return fmt::format("view {}", view.id()); }

}  // namespace

BannerView::BannerView() {
  // Copying a view does not run this constructor, so only newly made views take a number.
  static std::atomic<uint64_t> next{1};
  id_ = next++;
}

std::string_view toString(AdCallKind kind) {
  const auto i = static_cast<size_t>(kind);
  return i < kCallNames.size() ? kCallNames[i] : "?";
}

AdMediation& AdMediation::instance() {
  static AdMediation sdk;
  return sdk;
}

void AdMediation::reset() {
  // Assigned in place: a completion callback that resets must not free the running object.
  instance() = AdMediation();
}

engine::Ref<AdMediationHost>& AdMediation::host() {
  // Outside the resettable state: the host is an engine object and outlives a reset.
  static engine::Ref<AdMediationHost> host;
  return host;
}

bool AdMediation::instanceExists() {
  // A non-null pointer is not enough, since the host it refers to may already be destroyed.
  const AdMediationHost* h = host().get();
  return h && !h->isDestroyed();
}

double AdMediation::now() {
  // Without an engine the clock stands at 0, so calls still work but an ad with a positive
  // duration does not run out.
  return engine::Engine::exists() ? engine::Engine::current().time().realTime() : 0.0;
}

void AdMediation::record(AdCallKind kind, int index, std::string detail) {
  calls_.push_back({kind, index, now(), std::move(detail)});
}

std::vector<AdCall> AdMediation::calls(AdCallKind kind) const {
  std::vector<AdCall> out;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
               [kind](const AdCall& c) { return c.kind == kind; });
  return out;
}

// --- configuration

std::optional<std::string> AdMediation::loadConfig(const std::filesystem::path& file) {
  // Set before the file is read, so a failed load also counts: ensureConfig() will not try the
  // default file afterwards. The old configuration survives a failure because configure() is
  // reached only on success.
  configLoaded_ = true;
  AdConfigResult result = loadAdConfig(file);
  if (!result.config) return result.error;
  configure(std::move(*result.config));
  return std::nullopt;
}

void AdMediation::configure(AdConfig config) {
  configLoaded_ = true;
  config_ = std::move(config);
  // Seeding again restarts the fill-rate draws, so the same seed and the same calls give the same
  // fills.
  random_.seed(config_.behaviour.seed);
}

// Does not mark the configuration as loaded. If nothing else has loaded one, the first
// initialise() still reads the default file, and a successful read replaces this behaviour too.
void AdMediation::setBehaviour(const AdBehaviour& behaviour) {
  config_.behaviour = behaviour;
  random_.seed(behaviour.seed);
}

void AdMediation::ensureConfig() {
  if (configLoaded_) return;
  if (auto error = loadConfig(defaultAdConfigFile()))
    engine::log::error(*error + "; no ads will be shown.");
}

std::string AdMediation::placementName(AdKind kind, int index) const {
  const AdPlacement* p = config_.find(kind, index);
  return p ? p->name : std::string();
}

// --- start-up

void AdMediation::initialise(bool consent) {
  record(AdCallKind::Initialise, -1, consent ? "true" : "false");
  ensureConfig();
  // Set even when the configuration could not be read; requests then fail on the missing placement
  // instead. A repeated call updates the consent.
  initialised_ = true;
  consent_ = consent;
}

void AdMediation::registerTestDevice(std::string_view deviceId) {
  record(AdCallKind::RegisterTestDevice, -1, std::string(deviceId));
  testDevices_.emplace_back(deviceId);
}

const AdPlacement* AdMediation::showable(AdKind kind, int index, std::string_view what) {
  // Checked first because the default configuration may not have been read yet, and a warning
  // about a missing placement would mislead.
  if (!initialised_) {
    engine::log::warning(fmt::format(
        "Ad request before the ad SDK was initialised: {} {}; nothing shown.", what, index));
    return nullptr;
  }
  const AdPlacement* p = config_.find(kind, index);
  if (!p)
    engine::log::warning(
        fmt::format("No {} placement {} is configured; nothing shown.", toString(kind), index));
  return p;
}

// --- interstitials

void AdMediation::showInterstitial(int index) {
  record(AdCallKind::ShowInterstitial, index);
  if (!showable(AdKind::Interstitial, index, "interstitial")) return;
  if (fullScreen_) return;  // one full-screen ad at a time, as on a phone
  // The end is fixed here: shown at 10 s with a duration of 5 s, the ad ends at 15 s, even if
  // setBehaviour() changes the duration meanwhile.
  fullScreen_ = Showing{AdKind::Interstitial, index, now() + config_.behaviour.interstitialSeconds};
}

bool AdMediation::interstitialLoaded(int index) {
  record(AdCallKind::InterstitialLoaded, index);
  // Interstitials have no load step, so being configured is enough. Unlike a show request, a
  // negative answer logs no warning.
  return initialised_ && config_.find(AdKind::Interstitial, index);
}

void AdMediation::closeInterstitial() {
  record(AdCallKind::CloseInterstitial, fullScreen_ ? fullScreen_->index : -1);
  // The kind check keeps this call from ending a rewarded video, which would lose its completion
  // event.
  if (fullScreen_ && fullScreen_->kind == AdKind::Interstitial) fullScreen_.reset();
}

// --- banners

void AdMediation::showBanner(int index, const BannerView& view) {
  record(AdCallKind::ShowBanner, index, viewDetail(view));
  const AdPlacement* p = showable(AdKind::Banner, index, "banner");
  if (!p) return;
  // Keeps at most one entry for each view id. This comes after the placement check, so a refused
  // request leaves the view's current banner alone. The new entry goes to the end of the order and
  // is visible even if the old one was hidden.
  std::erase_if(banners_, [&](const BannerState& b) { return b.viewId == view.id(); });
  banners_.push_back(
      {view.id(), index, view.position.value_or(p->position), view.size.value_or(p->size), true});
}

void AdMediation::hideBanner(const BannerView& view) {
  auto it = std::find_if(banners_.begin(), banners_.end(),
                         [&](const BannerState& b) { return b.viewId == view.id(); });
  // The lookup comes before the record so that the placement index can be logged; -1 means that
  // this view has no banner.
  record(AdCallKind::HideBanner, it == banners_.end() ? -1 : it->index, viewDetail(view));
  // The entry stays, hidden, until the view is shown again or destroyed.
  if (it != banners_.end()) it->visible = false;
}

void AdMediation::destroyBanner(const BannerView& view) {
  auto it = std::find_if(banners_.begin(), banners_.end(),
                         [&](const BannerState& b) { return b.viewId == view.id(); });
  // The index must be read before the erase, which invalidates the iterator.
  record(AdCallKind::DestroyBanner, it == banners_.end() ? -1 : it->index, viewDetail(view));
  if (it != banners_.end()) banners_.erase(it);
}

// --- rewarded videos

void AdMediation::loadRewardedVideo(int index) {
  record(AdCallKind::LoadRewardedVideo, index);
  if (!showable(AdKind::RewardedVideo, index, "rewarded video load")) return;
  const AdBehaviour& b = config_.behaviour;
  // A fill already held or on its way is kept, so loading again neither postpones its ready time
  // nor makes another random draw.
  if (fills_.contains(index)) return;
  // The generator yields 0 to 2^32 - 1, so the division gives a value from 0 up to but not
  // including 1. A rate of 1 thus fills every time and 0 never does; with 0.25, a draw of
  // 1073741824 gives exactly 0.25 and misses. A miss stores nothing, so the next load draws again.
  if (b.videoAvailability == VideoAvailability::AfterLoad ||
      (b.videoAvailability == VideoAvailability::FillRate && random_() / 4294967296.0 < b.fillRate))
    fills_[index] = {now() + b.loadSeconds};
}

// Kept apart from rewardedVideoAvailable() so that the check inside showRewardedVideo() adds no
// entry to the call record.
bool AdMediation::videoReady(int index) const {
  if (!initialised_ || !config_.find(AdKind::RewardedVideo, index)) return false;
  switch (config_.behaviour.videoAvailability) {
    case VideoAvailability::Always:
      return true;
    case VideoAvailability::Never:
      return false;
    case VideoAvailability::AfterLoad:
    case VideoAvailability::FillRate: {
      auto it = fills_.find(index);
      // With a ready time of 3 s, a clock at 2.9999995 already counts as ready.
      return it != fills_.end() && now() + kTimeSlack >= it->second.readyAt;
    }
  }
  return false;
}

bool AdMediation::rewardedVideoAvailable(int index) {
  record(AdCallKind::RewardedVideoAvailable, index);
  return videoReady(index);
}

void AdMediation::showRewardedVideo(int index) {
  record(AdCallKind::ShowRewardedVideo, index);
  if (!showable(AdKind::RewardedVideo, index, "rewarded video")) return;
  if (fullScreen_) return;
  if (!videoReady(index)) {
    engine::log::warning(fmt::format("No rewarded video {} is loaded; nothing shown.", index));
    return;
  }
  // Showing uses up the fill, so where availability depends on loading, the next video needs a new
  // load.
  fills_.erase(index);
  fullScreen_ = Showing{AdKind::RewardedVideo, index, now() + config_.behaviour.videoSeconds};
}

void AdMediation::closeRewardedVideo() {
  record(AdCallKind::CloseRewardedVideo, fullScreen_ ? fullScreen_->index : -1);
  // Emptying the slot here means pump() finds no finished video, and so no subscriber is called.
  if (fullScreen_ && fullScreen_->kind == AdKind::RewardedVideo) fullScreen_.reset();
}

AdMediation::SubscriptionId AdMediation::subscribeRewardedVideoCompleted(
    std::function<void()> callback) {
  record(AdCallKind::SubscribeVideoCompleted, -1);
  const SubscriptionId id = nextSubscription_++;
  // An empty callback is not stored but still uses up an id, which can be unsubscribed without
  // effect.
  if (callback) subscribers_.push_back({id, std::move(callback)});
  return id;
}

void AdMediation::unsubscribeRewardedVideoCompleted(SubscriptionId id) {
  record(AdCallKind::UnsubscribeVideoCompleted, -1);
  std::erase_if(subscribers_, [id](const Subscriber& s) { return s.id == id; });
}

// --- icon and native ad elements

void AdMediation::setElement(AdKind kind, int index, bool show) {
  const bool isIcon = kind == AdKind::Icon;
  record(show ? (isIcon ? AdCallKind::ShowIcon : AdCallKind::ShowNative)
              : (isIcon ? AdCallKind::HideIcon : AdCallKind::HideNative),
         index);
  auto key = std::make_pair(kind, index);
  if (show) {
    // Shows are counted: after two shows, one hide leaves the element on screen and the second
    // removes it. A refused show does not count.
    if (showable(kind, index, isIcon ? "icon ad" : "native ad")) ++elements_[key];
  } else if (auto it = elements_.find(key); it != elements_.end() && --it->second <= 0) {
    elements_.erase(it);
  }
}

void AdMediation::showIcon(int index) { setElement(AdKind::Icon, index, true); }
void AdMediation::hideIcon(int index) { setElement(AdKind::Icon, index, false); }
void AdMediation::showNative(int index) { setElement(AdKind::Native, index, true); }
void AdMediation::hideNative(int index) { setElement(AdKind::Native, index, false); }

// --- frames and screen

void AdMediation::pump() {
  if (!fullScreen_ || now() + kTimeSlack < fullScreen_->endsAt) return;
  const bool completed = fullScreen_->kind == AdKind::RewardedVideo;
  // Freed before the callbacks run, so that a callback can show the next full-screen ad at once.
  fullScreen_.reset();
  if (!completed) return;
  // Callbacks may subscribe, unsubscribe or reset; each runs only while still subscribed.
  const std::vector<Subscriber> snapshot = subscribers_;
  // Looping over the copy keeps the running callback alive even if it unsubscribes itself. A
  // subscriber added during the loop waits for the next video.
  for (const Subscriber& s : snapshot) {
    const bool still = std::any_of(subscribers_.begin(), subscribers_.end(),
                                   [&](const Subscriber& t) { return t.id == s.id; });
    if (still) s.callback();
  }
}

AdScreen AdMediation::screen() const {
  AdScreen out;
  // The time left is held at 0 because the end may already have passed when the screen is read
  // before the next pump().
  if (fullScreen_)
    out.fullScreen = FullScreenAd{fullScreen_->kind, fullScreen_->index,
                                  placementName(fullScreen_->kind, fullScreen_->index),
                                  std::max(0.0, fullScreen_->endsAt - now())};
  for (const BannerState& b : banners_)
    if (b.visible)
      out.banners.push_back(
          {b.viewId, b.index, placementName(AdKind::Banner, b.index), b.position, b.size});
  // Entries are erased when their count reaches 0, so each one left is on screen; the map's key
  // order gives the order of the list.
  for (const auto& [key, count] : elements_)
    out.elements.push_back({key.first, key.second, placementName(key.first, key.second)});
  return out;
}

}  // namespace platform
