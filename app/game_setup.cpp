/*
 * Brings an engine from empty to its first loaded scene, and turns the ads option into a video
 * availability. Setup runs in a fixed order: systems, content, saved progress, ads, analytics,
 * notifications, the run's seed and clock, optional recording, and last the scenes. Each stage
 * uses what the earlier ones left in the engine or in GameSetup, and a failed check returns its
 * message at once, before a scene is loaded.
 */
#include "app/game_setup.h"

#include <fmt/core.h>

#include <chrono>

#include "app/record.h"
#include "app/reporting_store.h"
#include "combat/templates.h"
#include "engine/app/standard_systems.h"
#include "engine/core/scenes.h"
#include "engine/store/data_dir.h"
#include "engine/store/sqlite_store.h"
#include "platform/ads/ad_mediation.h"
#include "platform/analytics/analytics.h"
#include "platform/notifications/local_notifications.h"
#include "scenes/game_scenes.h"

namespace app {

// The enum value comes back as an int. fillRate is written only for a valid "fill:" text, so
// otherwise the caller's value stands.
std::optional<int> parseAdsOption(const std::string& text, double& fillRate) {
  using platform::VideoAvailability;
  if (text == "always") return static_cast<int>(VideoAvailability::Always);
  if (text == "never") return static_cast<int>(VideoAvailability::Never);
  if (text == "after-load") return static_cast<int>(VideoAvailability::AfterLoad);
  if (text.rfind("fill:", 0) == 0) {
    try {
      size_t used = 0;
      double rate = std::stod(text.substr(5), &used);
      // stod stops at the first character it cannot use, so the length check refuses "fill:0.5x",
      // where 3 of 4 characters are used. A NaN fails both comparisons. Text without a number
      // makes stod throw, which also ends in nullopt.
      if (used == text.size() - 5 && rate >= 0 && rate <= 1) {
        fillRate = rate;
        return static_cast<int>(VideoAvailability::FillRate);
      }
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

namespace {

// The options that shaped a recorded run, for the record's first lines.
std::string runCommand(const Options& options) {
  // Tested first, so a campaign is recorded as one even when headless is set too.
  if (options.campaign) return "--campaign";
  if (options.headless)
    return fmt::format("--headless --level {} --ship {} --consent {}", options.level, options.ship,
                       options.consent);
  return "--record";
}

}  // namespace

std::optional<std::string> setUpGame(engine::Engine& engine, const Options& options,
                                     GameSetup& setup) {
  setup.dataDir = options.dataDir.empty() ? engine::defaultDataDirectory() : options.dataDir;
  engine::installStandardSystems(engine);
  if (!options.contentDir.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.contentDir, ec))
      return "--content-dir " + options.contentDir.string() + ": no such folder";
    content::useContentDirectory(options.contentDir);
  }
  const std::filesystem::path contentDir = content::contentDirectory();
  try {
    setup.content = std::make_shared<const content::GameContent>(content::loadContent(contentDir));
    // Read now, so a bad file stops the start instead of a scene build.
    content::checkLevelsAgainstEnemies(setup.content->levels, combat::enemyContent(),
                                       (contentDir / "levels.json").string());
  } catch (const content::ContentError& e) {
    return std::string(e.what());
  }
  const int shipCount = static_cast<int>(setup.content->ships.size());
  // Only the upper bound is checked; a negative index passes, as runCampaign relies on. With 5
  // ships, 5 is refused and 4 is the last accepted.
  if (options.ship >= shipCount)
    return fmt::format("--ship {}: the store has {} ships, numbered 0 to {}", options.ship,
                       shipCount, shipCount - 1);

  auto store = setup.store ? std::move(setup.store) : engine::openPersistentStore(setup.dataDir);
  // The file's facts are taken before the wrapping below, because a ReportingStore around the
  // store would make this cast fail.
  if (auto* file = dynamic_cast<engine::SqliteStore*>(store.get())) {
    setup.progressFile = file->file();
    setup.progressReadOnly = file->readOnly();
  }
  if (setup.reportSaves) store = std::make_unique<ReportingStore>(std::move(store));
  engine.setStore(std::move(store));

  auto& ads = platform::AdMediation::instance();
  std::filesystem::path adsFile = contentDir / "ads.json";
  if (auto error = ads.loadConfig(adsFile)) return *error;
  platform::AdBehaviour behaviour = ads.config().behaviour;
  // Starts from the configured rate, so always, never and after-load leave it unchanged and only
  // fill:<rate> replaces it.
  double fillRate = behaviour.fillRate;
  auto availability = parseAdsOption(options.ads, fillRate);
  if (!availability)
    return "--ads: \"" + options.ads +
           "\" is not one of always, never, after-load or fill:<rate from 0 to 1>";
  behaviour.videoAvailability = static_cast<platform::VideoAvailability>(*availability);
  behaviour.fillRate = fillRate;
  ads.setBehaviour(behaviour);

  platform::Analytics::instance().configure(setup.dataDir);

  auto& notifications = platform::LocalNotifications::openInstance(setup.dataDir);
  auto now = std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  for (const auto& due : notifications.takeDue(now))
    fmt::print("Notification: {} - {}\n", due.title, due.text);

  // Values given in the options win over the defaults. Without one, the clock runs unless the run
  // is headless or a campaign.
  RunStart start;
  start.seed = options.gameSeed.value_or(kDefaultGameSeed);
  start.clock = options.startClock.value_or(services::systemLocalNow());
  start.clockRuns = options.clockRuns.value_or(!options.headless && !options.campaign);
  start.ads = options.ads;
  // The seed and clock are set, and any recording begun, before the first scene loads, so that
  // scene already plays under them.
  startRun(engine, start);
  if (!options.record.empty())
    if (auto error = startRecording(engine, options.record, start, runCommand(options),
                                    static_cast<int>(setup.content->ships.size())))
      return *error;

  scenes::registerGameScenes(engine, setup.content);
  engine.scenes().load(0);
  return std::nullopt;
}

}  // namespace app
