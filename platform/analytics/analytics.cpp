/*
 * Keeps design events in memory and appends them to a file as JSON lines. Before initialise()
 * events are only stored; initialise() opens the file and writes that backlog, and from then on
 * each new event is written at once. The file descriptor decides whether writing is possible:
 * while it is -1, write() does nothing and the events stay in memory.
 */
#include "platform/analytics/analytics.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/data_dir.h"

namespace platform {

namespace {

// Writes all of `text`; false with errno set on failure.
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // One write may take only part of the text, so the loop goes on with the rest; a call
    // interrupted by a signal is repeated.
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The shortest decimal that reads back as the same 32-bit float: 0.1f gives 0.1,
// not 0.10000000149011612.
double asDecimal(float value) {
  char buffer[32];
  // The digits are the shortest for a float but are read back as a double, so the JSON writer,
  // which works in doubles, prints the same short number.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return value;
  double d = value;
  std::from_chars(buffer, end, d);
  return d;
}

std::unique_ptr<Analytics>& shared() {
  static std::unique_ptr<Analytics> sdk;
  return sdk;
}

}  // namespace

Analytics& Analytics::instance() {
  auto& sdk = shared();
  if (!sdk) sdk = std::make_unique<Analytics>();
  return *sdk;
}

// References obtained from instance() are invalid after this; the next call to instance() builds a
// new object.
void Analytics::reset() { shared().reset(); }

Analytics::~Analytics() { closeFile(); }

void Analytics::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void Analytics::configure(std::filesystem::path dataDir) { dataDir_ = std::move(dataDir); }

void Analytics::setClock(Clock clock) { clock_ = std::move(clock); }

int64_t Analytics::now() const {
  if (clock_) return clock_();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Analytics::initialise() { initialise(dataDir_ ? *dataDir_ : engine::defaultDataDirectory()); }

void Analytics::initialise(const std::filesystem::path& dataDir) {
  if (initialised_) return;
  // Set before the file is opened, so a failed open is not tried again and a later call with
  // another folder has no effect.
  initialised_ = true;
  file_ = dataDir / "analytics.jsonl";
  std::error_code ec;
  // The error is ignored here because a missing folder makes the open below fail, and that is
  // reported.
  std::filesystem::create_directories(dataDir, ec);
  // Read access is needed for the check of the last byte; append mode puts each write at the end
  // of the file.
  fd_ = ::open(file_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    failed_ = true;
    engine::log::error(
        fmt::format("Analytics file {} cannot be opened ({}); events are kept in memory only.",
                    file_.string(), std::strerror(errno)));
    return;
  }
  // A line cut short by a crash must not swallow the next one.
  const off_t size = ::lseek(fd_, 0, SEEK_END);
  char last = '\n';
  // An empty file keeps the preset newline and gets nothing; one ending in a partial line gets a
  // newline first.
  if (size > 0 && ::pread(fd_, &last, 1, size - 1) == 1 && last != '\n') writeAll(fd_, "\n");
  for (const AnalyticsEvent& event : events_) write(event);
}

void Analytics::newDesignEvent(std::string_view eventId, float value) {
  // Stored first, so the event is kept even if writing fails.
  events_.push_back({std::string(eventId), value, now(), !initialised_});
  if (initialised_) write(events_.back());
}

void Analytics::write(const AnalyticsEvent& event) {
  if (fd_ < 0) return;
  const nlohmann::ordered_json line = {{"type", "design"},
                                       {"id", event.id},
                                       {"value", asDecimal(event.value)},
                                       {"utcMillis", event.utcMillis}};
  // Invalid UTF-8 in an id is replaced rather than thrown on.
  const std::string text =
      line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  if (writeAll(fd_, text)) return;
  // Only the first failure is logged, but later events still try the file.
  if (!failed_)
    engine::log::error(
        fmt::format("Analytics file {} cannot be written ({}); events are kept "
                    "in memory only.",
                    file_.string(), std::strerror(errno)));
  failed_ = true;
}

}  // namespace platform
