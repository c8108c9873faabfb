/*
 * Keeps a list of notifications in memory and mirrors it in one JSON file. The constructor loads
 * the file; schedule() adds an entry and takeDue() hands out those whose time has come, and both
 * write the whole list back through save(). What load() finds decides whether saving is allowed: a
 * file that can be neither understood nor moved away is never overwritten. Nothing here runs on a
 * timer, so entries come due only when a caller asks with takeDue(). One shared instance is made
 * on first use or set by openInstance().
 */
#include "platform/notifications/local_notifications.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/data_dir.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Written to each saved file. load() turns away higher numbers only; lower ones are read by the
// same rules as this layout.
constexpr int kLayoutVersion = 1;
// A hundred years of 365 days, 3,153,600,000 seconds: small enough that adding it to the present
// time cannot overflow.
constexpr double kLongestDelay = 100.0 * 365 * 24 * 3600;
// Upper bound for ids read from the file, which keeps the `n.id + 1` in load() far from
// overflowing.
constexpr int64_t kLargestId = int64_t{1} << 53;
constexpr int64_t kLatestUtc = 253'402'300'799;  // the last second of the year 9999

// Thrown by fail() and caught in load(), which turns it into the reason given for a damaged file.
// `field` is the full path, such as "notifications[2].dueUtc".
struct FieldError {
  std::string field;
  std::string problem;
};

[[noreturn]] void fail(std::string field, std::string problem) {
  throw FieldError{std::move(field), std::move(problem)};
}

// `path` is the prefix for the error text, with its closing dot, or empty at the top level. The
// result refers into `object` and must not outlive it.
const ordered_json& member(const ordered_json& object, const std::string& path,
                           std::string_view key) {
  auto it = object.find(key);
  if (it == object.end()) fail(fmt::format("{}{}", path, key), "missing");
  return *it;
}

// Bounded so that arithmetic on values read back can never overflow.
int64_t wholeNumber(const ordered_json& object, const std::string& path, std::string_view key,
                    int64_t min, int64_t max) {
  const ordered_json& v = member(object, path, key);
  const bool fits = v.is_number_unsigned()  ? v.get<uint64_t>() <= static_cast<uint64_t>(max)
                    : v.is_number_integer() ? v.get<int64_t>() >= min && v.get<int64_t>() <= max
                                            : false;
  if (!fits)
    fail(fmt::format("{}{}", path, key),
         fmt::format("expected a whole number from {} to {}", min, max));
  return v.get<int64_t>();
}

std::string text(const ordered_json& object, const std::string& path, std::string_view key) {
  const ordered_json& v = member(object, path, key);
  if (!v.is_string()) fail(fmt::format("{}{}", path, key), "expected a text");
  return v.get<std::string>();
}

bool flag(const ordered_json& object, const std::string& path, std::string_view key) {
  const ordered_json& v = member(object, path, key);
  if (!v.is_boolean()) fail(fmt::format("{}{}", path, key), "expected true or false");
  return v.get<bool>();
}

// Rounds to the nearest step: 0.5 * 255 = 127.5 becomes 128, written as 80. Reading that back
// gives 128 / 255, which is saved as 80 again, so a colour does not drift over repeated saves.
int channel(float c) { return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); }

std::string colorToHex(const engine::Color& c) {
  return fmt::format("#{:02X}{:02X}{:02X}{:02X}", channel(c.r), channel(c.g), channel(c.b),
                     channel(c.a));
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes exactly nine characters, with digits in either case: "#FF8000FF" gives red 1, green 128 /
// 255, blue 0, alpha 1.
std::optional<engine::Color> colorFromHex(const std::string& s) {
  if (s.size() != 9 || s[0] != '#') return std::nullopt;
  float out[4];
  for (size_t i = 0; i < 4; ++i) {
    const int high = hexDigit(s[1 + 2 * i]), low = hexDigit(s[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    out[i] = static_cast<float>(high * 16 + low) / 255.0f;
  }
  return engine::Color(out[0], out[1], out[2], out[3]);
}

// strftime of a UTC time; the plain number when it cannot be represented.
std::string utcText(int64_t utcSeconds, const char* format) {
  const auto t = static_cast<std::time_t>(utcSeconds);
  std::tm parts{};
  char buffer[64];
  if (!gmtime_r(&t, &parts) || std::strftime(buffer, sizeof buffer, format, &parts) == 0)
    return std::to_string(utcSeconds);
  return buffer;
}

// One bad field throws and makes the whole file count as damaged; entries are not skipped singly.
Notification readNotification(const ordered_json& entry, const std::string& path) {
  // Drops the closing dot, so the error names "notifications[2]" itself.
  if (!entry.is_object()) fail(path.substr(0, path.size() - 1), "expected an object");
  Notification n;
  n.id = wholeNumber(entry, path, "id", 1, kLargestId);
  n.title = text(entry, path, "title");
  n.text = text(entry, path, "text");
  n.smallIcon = text(entry, path, "smallIcon");
  const std::string colour = text(entry, path, "smallIconColor");
  auto parsed = colorFromHex(colour);
  if (!parsed) fail(path + "smallIconColor", "expected a colour as #RRGGBBAA");
  n.smallIconColor = *parsed;
  n.silent = flag(entry, path, "silent");
  n.scheduledUtc = wholeNumber(entry, path, "scheduledUtc", 0, kLatestUtc);
  n.dueUtc = wholeNumber(entry, path, "dueUtc", 0, kLatestUtc);
  n.delivered = flag(entry, path, "delivered");
  return n;
}

// The keys must match those in readNotification(), which requires every one of them. A field added
// to both makes files saved without it count as damaged, unless the reader allows for its absence.
ordered_json toJson(const Notification& n) {
  return {{"id", n.id},
          {"title", n.title},
          {"text", n.text},
          {"smallIcon", n.smallIcon},
          {"smallIconColor", colorToHex(n.smallIconColor)},
          {"silent", n.silent},
          {"scheduledUtc", n.scheduledUtc},
          {"dueUtc", n.dueUtc},
          {"delivered", n.delivered}};
}

// "<file>.damaged-<UTC stamp>[-n]", never an existing name.
std::optional<fs::path> moveAside(const fs::path& file, int64_t nowUtc, std::string& error) {
  const std::string stamp = utcText(nowUtc, "%Y%m%d-%H%M%S");
  for (int n = 1; n < 1000; ++n) {
    fs::path target = file;
    target += n == 1 ? ".damaged-" + stamp : fmt::format(".damaged-{}-{}", stamp, n);
    std::error_code ec;
    // A rename would silently replace an existing file, so a taken name is passed over, as is one
    // that cannot be checked. The second attempt ends in "-2".
    if (fs::exists(target, ec) || ec) continue;
    fs::rename(file, target, ec);
    if (ec) {
      error = ec.message();
      return std::nullopt;
    }
    return target;
  }
  error = "no free name for the moved copy";
  return std::nullopt;
}

// save() uses it on the folder: syncing a directory is what makes a rename in it last through a
// power cut.
bool syncPath(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Owns the shared instance. openInstance() and reset() destroy the one held before, so references
// from earlier calls must not be used after them.
std::unique_ptr<LocalNotifications>& shared() {
  static std::unique_ptr<LocalNotifications> plugin;
  return plugin;
}

}  // namespace

std::string formatUtc(int64_t utcSeconds) { return utcText(utcSeconds, "%Y-%m-%d %H:%M:%S UTC"); }

LocalNotifications& LocalNotifications::instance() {
  auto& plugin = shared();
  if (!plugin) plugin = std::make_unique<LocalNotifications>(engine::defaultDataDirectory());
  return *plugin;
}

LocalNotifications& LocalNotifications::openInstance(const fs::path& dataDir, Clock clock) {
  shared() = std::make_unique<LocalNotifications>(dataDir, std::move(clock));
  return *shared();
}

void LocalNotifications::reset() { shared().reset(); }

LocalNotifications::LocalNotifications(fs::path dataDir, Clock clock)
    : file_(std::move(dataDir) / "notifications.json"), clock_(std::move(clock)) {
  // Runs once the members are set, since a damaged file needs clock_ for the stamp in its new
  // name.
  load();
}

// Seconds since the Unix epoch, from the clock passed in or else from the system's.
int64_t LocalNotifications::now() const {
  if (clock_) return clock_();
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void LocalNotifications::load() {
  std::error_code ec;
  // No file is the normal first start: the list is empty and problem_ stays unset.
  if (!fs::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::ostringstream content;
  if (in) content << in.rdbuf();
  // A directory can be opened like a file on Linux, so it is ruled out by name. An empty file gets
  // past this test and fails in the parser, which makes it damaged and not unreadable.
  if (!in || in.bad() || fs::is_directory(file_, ec)) {
    // From here on save() returns at once, so a file whose content is unknown is not replaced by a
    // short new list.
    saving_ = false;
    problem_ = fmt::format(
        "Notifications file {} cannot be read; it is left as it is and notifications "
        "scheduled now will not be kept.",
        file_.string());
    engine::log::error(problem_);
    return;
  }
  std::string why;
  try {
    const ordered_json root = ordered_json::parse(content.str());
    if (!root.is_object()) fail("(top level)", "expected an object");
    // Checked ahead of the other fields, because a newer layout may differ in them and would
    // otherwise be taken for damage and moved away.
    const int64_t version = wholeNumber(root, "", "version", 1, INT64_MAX);
    if (version > kLayoutVersion) {
      saving_ = false;
      problem_ = fmt::format(
          "Notifications file {} was written by a newer version (layout {}); it is left as it "
          "is and notifications scheduled now will not be kept.",
          file_.string(), version);
      engine::log::error(problem_);
      return;
    }
    const int64_t nextId = wholeNumber(root, "", "nextId", 1, kLargestId);
    const ordered_json& list = member(root, "", "notifications");
    if (!list.is_array()) fail("notifications", "expected a list");
    // Filled on the side, so an error in a later entry leaves notifications_ empty and not half
    // loaded.
    std::vector<Notification> loaded;
    for (size_t i = 0; i < list.size(); ++i)
      loaded.push_back(readNotification(list[i], fmt::format("notifications[{}].", i)));
    notifications_ = std::move(loaded);
    nextId_ = nextId;
    // The stored counter is not relied on alone: with nextId 3 and an entry of id 7 it becomes 8,
    // so no loaded id is given out twice.
    for (const Notification& n : notifications_) nextId_ = std::max(nextId_, n.id + 1);
    return;
  } catch (const ordered_json::exception& e) {
    why = fmt::format("not valid JSON: {}", e.what());
  } catch (const FieldError& e) {
    why = fmt::format("field \"{}\": {}", e.field, e.problem);
  }
  std::string moveError;
  // Once the file is out of the way saving may go on, and the next save() creates a new one under
  // the old name. If the move fails, saving is turned off to preserve the damaged content.
  if (auto moved = moveAside(file_, now(), moveError)) {
    problem_ = fmt::format(
        "Notifications file {} is damaged ({}); it was moved to {} and the "
        "list starts empty.",
        file_.string(), why, moved->string());
  } else {
    saving_ = false;
    problem_ = fmt::format(
        "Notifications file {} is damaged ({}) and could not be moved aside "
        "({}); the list starts empty and is not saved.",
        file_.string(), why, moveError);
  }
  engine::log::error(problem_);
}

void LocalNotifications::save() {
  if (!saving_) return;
  ordered_json list = ordered_json::array();
  for (const Notification& n : notifications_) list.push_back(toJson(n));
  const ordered_json root = {
      {"version", kLayoutVersion}, {"nextId", nextId_}, {"notifications", std::move(list)}};
  // Bytes in a title or text that are not valid UTF-8 are written as the replacement character; by
  // default dump() would throw on them.
  const std::string content =
      root.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";

  // Temp file, sync, rename, sync the folder: a crash leaves the old file or the new one.
  const fs::path dir = file_.parent_path();
  fs::path temp = file_;
  // Lies in the same folder, as a rename is atomic only within one file system. The process id
  // keeps two running programs from writing to the same temp file.
  temp += fmt::format(".tmp-{}", ::getpid());
  std::error_code ec;
  // A failure here is not looked at, because open() then fails too and supplies the message.
  fs::create_directories(dir, ec);
  std::string error;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
  } else {
    std::string_view rest = content;
    // write() may take only part of the data or be interrupted by a signal; the loop goes on with
    // what is left.
    while (!rest.empty() && error.empty()) {
      const ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n < 0 && errno != EINTR) error = std::strerror(errno);
      if (n > 0) rest.remove_prefix(static_cast<size_t>(n));
    }
    if (error.empty() && ::fsync(fd) != 0) error = std::strerror(errno);
    ::close(fd);
    if (error.empty()) fs::rename(temp, file_, ec);
    if (error.empty() && ec) error = ec.message();
  }
  if (error.empty()) {
    // The new file is already in place, so a failed sync of the folder is not reported as an
    // error.
    syncPath(dir.empty() ? fs::path(".") : dir, O_RDONLY | O_DIRECTORY);
    return;
  }
  fs::remove(temp, ec);
  engine::log::error(
      fmt::format("Notifications file {} cannot be written ({}); the change is "
                  "kept for this session only.",
                  file_.string(), error));
}

int64_t LocalNotifications::schedule(double delaySeconds, std::string_view title,
                                     std::string_view text, engine::Color smallIconColor,
                                     std::string_view smallIcon, bool silent) {
  // NaN and negative delays mean "now"; absurd ones are capped instead of overflowing.
  const double delay = delaySeconds > 0 ? std::min(delaySeconds, kLongestDelay) : 0.0;
  Notification n;
  n.id = nextId_++;
  n.title = title;
  n.text = text;
  n.smallIconColor = smallIconColor;
  n.smallIcon = smallIcon;
  n.silent = silent;
  n.scheduledUtc = now();
  // Rounded to whole seconds: a delay of 90.4 comes due 90 seconds after scheduledUtc.
  n.dueUtc = n.scheduledUtc + std::llround(delay);
  notifications_.push_back(std::move(n));
  // Comes after nextId_ has moved on and the entry is in the list, so the file holds both.
  save();
  return notifications_.back().id;
}

// Hands out each entry once: it is marked before it is copied, and the mark is saved before the
// caller gets the list. Delivered entries stay in the list. An entry due exactly at `nowUtc` is
// included.
std::vector<Notification> LocalNotifications::takeDue(int64_t nowUtc) {
  std::vector<Notification> due;
  for (Notification& n : notifications_)
    if (!n.delivered && n.dueUtc <= nowUtc) {
      n.delivered = true;
      due.push_back(n);
    }
  // Earliest first; entries due in the same second keep the order in which they were scheduled.
  std::stable_sort(due.begin(), due.end(), [](const Notification& a, const Notification& b) {
    return a.dueUtc < b.dueUtc;
  });
  // Frequent calls with nothing due cause no writing.
  if (!due.empty()) save();
  return due;
}

void LocalNotifications::print(std::ostream& out) const {
  if (!problem_.empty()) out << problem_ << "\n";
  if (notifications_.empty()) {
    out << "No notifications scheduled (" << file_.string() << ").\n";
    return;
  }
  out << "Notifications in " << file_.string() << ":\n";
  // Read once, so all entries are judged by the same moment. "due" means the time has come but
  // takeDue() has not yet handed the entry out; printing marks nothing.
  const int64_t t = now();
  for (const Notification& n : notifications_) {
    const char* state = n.delivered ? "delivered" : (n.dueUtc <= t ? "due" : "pending");
    out << fmt::format("  #{:<3} {}  {:<9}  \"{}\" / \"{}\"  (icon {}, colour {}, {})\n", n.id,
                       formatUtc(n.dueUtc), state, n.title, n.text, n.smallIcon,
                       colorToHex(n.smallIconColor), n.silent ? "silent" : "with sound");
  }
}

}  // namespace platform
