#pragma once
// The device's local date and time, as the daily reward stores and compares it.
//
// Stored text is ISO 8601 local time ("2026-12-22T19:21:25"), which reads the
// same whatever the device's locale. Older installs stored the locale's
// "short date + long time" form; `parseStoredDateTime` still reads the common
// ones so that those players keep their state.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// Wall-clock time of the device's time zone, to the second.
using LocalDateTime = std::chrono::local_seconds;

// Where "now" comes from; tests pass a fixed or stepping one.
using LocalClock = std::function<LocalDateTime()>;

// The current local date and time of this machine.
LocalDateTime systemLocalNow();

// `month` 1..12, `day` 1..31; no range checks (callers pass valid dates).
LocalDateTime makeLocalDateTime(int year, unsigned month, unsigned day, int hour = 0,
                                int minute = 0, int second = 0);

// "YYYY-MM-DDTHH:MM:SS".
std::string formatIsoDateTime(LocalDateTime time);

// Reads the ISO form (a space instead of 'T' is accepted too) and the older
// locale forms: numeric day, month and year separated by '/', '.' or '-' in
// year-first, day-first or month-first order, then H:mm[:ss] with an optional
// AM/PM designator. A slash date that fits both month-first and day-first is
// read month-first (en-US, invariant) unless only day-first gives a date that
// is not after `now`. Returns nothing for any other text or an impossible date.
std::optional<LocalDateTime> parseStoredDateTime(std::string_view text, LocalDateTime now);

// Year, month and day of `time`.
std::chrono::year_month_day calendarDate(LocalDateTime time);

// Whether a new daily reward is due after one at `last`: on any other calendar
// day than today's. A stored date later than today (the clock was set back, or
// a stray "9999-12-31") offers the reward instead of withholding it until then.
bool dailyRewardDue(LocalDateTime last, LocalDateTime now);

}  // namespace services
