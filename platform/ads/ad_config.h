#pragma once
// The ad placements and the stand-in's behaviour, as read from content/ads.json.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Each kind has its own index space: interstitial 4 and banner 4 are different placements.
enum class AdKind { Interstitial, RewardedVideo, Banner, Icon, Native };

enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// Standard 320x50, Large 320x100, Rectangle 300x250, Smart: full width, 50 high.
enum class BannerSize { Standard, Large, Rectangle, Smart };

// When a rewarded video is there to show.
enum class VideoAvailability {
  Always,
  Never,
  // Once a load request has been made and `loadSeconds` have passed; a show uses it up.
  AfterLoad,
  // Like AfterLoad, but each load fills only with probability `fillRate`, drawn from a
  // generator seeded with `seed`, so runs repeat.
  FillRate,
};

struct AdPlacement {
  AdKind kind = AdKind::Interstitial;
  int index = 0;
  std::string name;
  BannerPosition position = BannerPosition::Bottom;  // banners only
  BannerSize size = BannerSize::Standard;            // banners only
};

// Durations are real time in seconds.
struct AdBehaviour {
  VideoAvailability videoAvailability = VideoAvailability::Always;
  double videoSeconds = 3;  // from the show to the completion event
  double loadSeconds = 0;   // from a load request to its fill
  double fillRate = 1;
  uint32_t seed = 1;
  double interstitialSeconds = 3;  // until an interstitial closes by itself
};

struct AdConfig {
  std::vector<AdPlacement> placements;
  AdBehaviour behaviour;

  const AdPlacement* find(AdKind kind, int index) const;
};

// Either a config, or an error naming the file and the field.
struct AdConfigResult {
  std::optional<AdConfig> config;
  std::string error;
};

AdConfigResult parseAdConfig(std::string_view text, std::string_view fileName);
AdConfigResult loadAdConfig(const std::filesystem::path& file);
// ads.json in the content folder the game was built with.
std::filesystem::path defaultAdConfigFile();

// The names used in ads.json ("interstitial", "bottomLeft", "rectangle", "afterLoad", ...).
std::string_view toString(AdKind kind);
std::string_view toString(BannerPosition position);
std::string_view toString(BannerSize size);
std::string_view toString(VideoAvailability availability);

struct BannerDimensions {
  int width = 0;  // 0: the full width of the screen
  int height = 0;
};
BannerDimensions dimensions(BannerSize size);

}  // namespace platform
