#pragma once
// Stand-in for the local-notification plugin. Nothing pops up on a desktop:
// scheduled notifications are kept in notifications.json in the data directory
// (beside the saved progress), listed by `broadside --notifications`, and the
// ones that fell due while the game was closed are reported at the next start
// through `takeDue`. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace platform {

// The plugin's own small icon, a bell.
inline constexpr std::string_view kBellIcon = "bell";

struct Notification {
  int64_t id = 0;
  std::string title;
  std::string text;
  engine::Color smallIconColor;
  std::string smallIcon;
  bool silent = false;
  int64_t scheduledUtc = 0;  // seconds since the epoch
  int64_t dueUtc = 0;
  bool delivered = false;  // reported by `takeDue`
};

class LocalNotifications {
 public:
  // Seconds since the epoch, UTC.
  using Clock = std::function<int64_t()>;

  // The process-wide plugin; on first use it opens engine::defaultDataDirectory().
  static LocalNotifications& instance();
  // Makes the process-wide plugin use `dataDir`.
  static LocalNotifications& openInstance(const std::filesystem::path& dataDir, Clock clock = {});
  // Forgets the process-wide plugin (its file stays).
  static void reset();

  // Reads dataDir/notifications.json. A damaged file is moved aside with an
  // error line naming it, and the list starts empty.
  explicit LocalNotifications(std::filesystem::path dataDir, Clock clock = {});

  // Every notification's large icon is the app's icon. The identifier is never reused.
  int64_t schedule(double delaySeconds, std::string_view title, std::string_view text,
                   engine::Color smallIconColor, std::string_view smallIcon, bool silent);

  // All, delivered ones included, in scheduling order.
  const std::vector<Notification>& list() const { return notifications_; }
  // Undelivered ones due at `nowUtc`, by due time; they are marked delivered and saved.
  std::vector<Notification> takeDue(int64_t nowUtc);
  // A readable table of `list()`, for the command line.
  void print(std::ostream& out) const;

  const std::filesystem::path& file() const { return file_; }
  // Why the file was not used as found; empty when it was (or did not exist).
  const std::string& problem() const { return problem_; }

 private:
  int64_t now() const;
  void load();
  void save();

  std::filesystem::path file_;
  Clock clock_;
  std::vector<Notification> notifications_;
  int64_t nextId_ = 1;
  bool saving_ = true;  // off when the file must not be overwritten
  std::string problem_;
};

// "YYYY-MM-DD HH:MM:SS UTC".
std::string formatUtc(int64_t utcSeconds);

}  // namespace platform
