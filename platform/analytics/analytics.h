#pragma once
// Stand-in for the analytics SDK: design events go, one JSON line each, to
// analytics.jsonl in the data directory instead of any network. Events sent
// before `initialise` wait in memory and are written, in order, when it runs
// (see README.md). Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct AnalyticsEvent {
  std::string id;
  float value = 0;
  int64_t utcMillis = 0;  // when it was sent
  bool beforeInitialise = false;
};

class Analytics {
 public:
  // Milliseconds since the epoch, UTC.
  using Clock = std::function<int64_t()>;

  // The process-wide SDK.
  static Analytics& instance();
  // Closes the file and forgets every event, the folder and the clock; for tests.
  static void reset();

  Analytics() = default;
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // Where `initialise()` writes; unset: engine::defaultDataDirectory().
  void configure(std::filesystem::path dataDir);
  void setClock(Clock clock);

  // The game's call. Later calls change nothing.
  void initialise();
  void initialise(const std::filesystem::path& dataDir);
  bool initialised() const { return initialised_; }
  // Empty until initialised.
  const std::filesystem::path& file() const { return file_; }

  // Written to the file before returning once initialised; kept in memory always.
  void newDesignEvent(std::string_view eventId, float value);
  const std::vector<AnalyticsEvent>& events() const { return events_; }

 private:
  int64_t now() const;
  void write(const AnalyticsEvent& event);
  void closeFile();

  std::optional<std::filesystem::path> dataDir_;
  Clock clock_;
  bool initialised_ = false;
  std::filesystem::path file_;
  int fd_ = -1;
  bool failed_ = false;
  std::vector<AnalyticsEvent> events_;
};

}  // namespace platform
