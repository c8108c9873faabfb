#pragma once
// Stand-in for the ad-mediation SDK. The game calls it statically through
// `AdMediation::instance()`; nothing is fetched or sent anywhere. Placements
// come from content/ads.json; what would be on a phone's screen is kept in
// `screen()` for the desktop front end to draw, and every call in `calls()`.
//
// Main thread only. Time is the current engine's real time; the completion
// event is delivered from `pump()`, which `AdMediationHost` calls every frame.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "platform/ads/ad_config.h"

namespace platform {

class AdMediationHost;

// The SDK's banner descriptor. A new view has an id of its own and the SDK's
// standard type: no position or size of its own, so its placement's are used.
// A copy names the same banner.
class BannerView {
 public:
  BannerView();
  uint64_t id() const { return id_; }
  std::optional<BannerPosition> position;
  std::optional<BannerSize> size;

 private:
  uint64_t id_;
};

enum class AdCallKind {
  Initialise,
  RegisterTestDevice,
  ShowInterstitial,
  InterstitialLoaded,
  CloseInterstitial,
  ShowBanner,
  HideBanner,
  DestroyBanner,
  LoadRewardedVideo,
  RewardedVideoAvailable,
  ShowRewardedVideo,
  CloseRewardedVideo,
  SubscribeVideoCompleted,
  UnsubscribeVideoCompleted,
  ShowIcon,
  HideIcon,
  ShowNative,
  HideNative,
};
std::string_view toString(AdCallKind kind);

struct AdCall {
  AdCallKind kind;
  int index;        // placement index; -1 for calls without one
  double realTime;  // engine real time of the call
  // Initialise: "true"/"false"; test device: its id; banner calls: "view <id>".
  std::string detail;
};

// An interstitial or a rewarded video covering the screen.
struct FullScreenAd {
  AdKind kind;
  int index;
  std::string name;
  double secondsLeft;  // until the video completes or the interstitial closes
};

struct ShownBanner {
  uint64_t viewId;
  int index;
  std::string name;
  BannerPosition position;
  BannerSize size;
};

// An icon or native ad element.
struct ShownElement {
  AdKind kind;
  int index;
  std::string name;
};

struct AdScreen {
  std::optional<FullScreenAd> fullScreen;
  std::vector<ShownBanner> banners;    // in the order they were shown
  std::vector<ShownElement> elements;  // by kind, then index
};

class AdMediation {
 public:
  using SubscriptionId = uint64_t;

  // The process-wide SDK.
  static AdMediation& instance();
  // Forgets configuration, state, subscribers and the call record; for tests.
  static void reset();
  // "The SDK's single instance exists?": true while an AdMediationHost is alive.
  static bool instanceExists();

  // --- configuration (none by default: `initialise` then reads the default file)
  // Replaces the placements and behaviour; on failure keeps them and returns
  // the message, which names the file and the field.
  [[nodiscard]] std::optional<std::string> loadConfig(const std::filesystem::path& file);
  void configure(AdConfig config);
  void setBehaviour(const AdBehaviour& behaviour);
  const AdConfig& config() const { return config_; }
  // The configured name of a placement; empty when there is none.
  std::string placementName(AdKind kind, int index) const;

  // --- start-up. Ad requests before `initialise` are recorded but show nothing.
  void initialise(bool consent);
  bool initialised() const { return initialised_; }
  bool consent() const { return consent_; }
  void registerTestDevice(std::string_view deviceId);
  const std::vector<std::string>& testDevices() const { return testDevices_; }

  // --- interstitials
  void showInterstitial(int index);
  bool interstitialLoaded(int index);
  void closeInterstitial();  // the player closes it

  // --- banners; showing with a view that already shows one replaces it
  void showBanner(int index, const BannerView& view);
  void hideBanner(const BannerView& view);
  void destroyBanner(const BannerView& view);

  // --- rewarded videos
  void loadRewardedVideo(int index);
  bool rewardedVideoAvailable(int index);
  // Returns at once; the completion event follows `videoSeconds` later.
  void showRewardedVideo(int index);
  void closeRewardedVideo();  // the player leaves early: no completion event
  SubscriptionId subscribeRewardedVideoCompleted(std::function<void()> callback);
  void unsubscribeRewardedVideoCompleted(SubscriptionId id);

  // --- icon and native ad elements
  void showIcon(int index);
  void hideIcon(int index);
  void showNative(int index);
  void hideNative(int index);

  // Closes timed-out interstitials and completes videos that have run their
  // time; completion callbacks run here. Once per frame.
  void pump();

  AdScreen screen() const;
  const std::vector<AdCall>& calls() const { return calls_; }
  std::vector<AdCall> calls(AdCallKind kind) const;
  void clearCalls() { calls_.clear(); }

 private:
  friend class AdMediationHost;

  struct BannerState {
    uint64_t viewId;
    int index;
    BannerPosition position;
    BannerSize size;
    bool visible;
  };
  struct Showing {
    AdKind kind;
    int index;
    double endsAt;
  };
  struct VideoFill {
    double readyAt;
  };
  struct Subscriber {
    SubscriptionId id;
    std::function<void()> callback;
  };

  static engine::Ref<AdMediationHost>& host();
  static double now();
  void record(AdCallKind kind, int index, std::string detail = {});
  // The placement to show, or null (with a warning) when it cannot be shown.
  const AdPlacement* showable(AdKind kind, int index, std::string_view what);
  void setElement(AdKind kind, int index, bool show);
  bool videoReady(int index) const;
  void ensureConfig();

  AdConfig config_;
  bool configLoaded_ = false;
  bool initialised_ = false;
  bool consent_ = false;
  std::vector<std::string> testDevices_;
  std::optional<Showing> fullScreen_;
  std::vector<BannerState> banners_;
  std::map<std::pair<AdKind, int>, int> elements_;  // shown element -> times shown minus hidden
  std::map<int, VideoFill> fills_;
  std::mt19937 random_{1};
  std::vector<Subscriber> subscribers_;
  SubscriptionId nextSubscription_ = 1;
  std::vector<AdCall> calls_;
};

}  // namespace platform
