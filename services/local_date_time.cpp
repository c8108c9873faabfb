/*
 * Converts between local date-times and text, and compares them by calendar day. Stored text is
 * trimmed and tried as strict ISO first, then as one of several locale forms. Both parsers read
 * fields through Scanner and hand them to build(), which checks them before making a time point.
 * Text that does not fit gives an empty result rather than a guess at part of it.
 */
#include "services/local_date_time.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace services {

namespace {

using namespace std::chrono;

// Raw numbers as read from the text; they may be out of range until build() has checked them.
struct Fields {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

std::optional<LocalDateTime> build(const Fields& f) {
  if (f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12) return std::nullopt;
  if (f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59)
    return std::nullopt;
  // A negative day becomes 0, which ok() refuses; cast directly, it would turn into a large
  // unsigned number.
  const year_month_day date{year{f.year}, month{static_cast<unsigned>(f.month)},
                            day{static_cast<unsigned>(f.day < 0 ? 0 : f.day)}};
  // Catches days the month does not have: 2023-02-29 passes the range checks above and fails here.
  if (!date.ok()) return std::nullopt;
  return local_days{date} + hours{f.hour} + minutes{f.minute} + seconds{f.second};
}

// A small cursor over the text; every reader leaves the position unchanged on failure.
class Scanner {
 public:
  // Keeps only a view, so the text must outlive the scanner.
  explicit Scanner(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }
  // Reports whether it moved, which lets parseLocaleForm insist on a space between date and time.
  bool skipSpaces() {
    const size_t start = pos_;
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    return pos_ != start;
  }
  bool literal(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::optional<char> oneOf(std::string_view chars) {
    if (pos_ < text_.size() && chars.find(text_[pos_]) != std::string_view::npos)
      return text_[pos_++];
    return std::nullopt;
  }
  // An unsigned decimal of `minDigits` to `maxDigits` digits; `digits` gets the count.
  std::optional<int> number(int minDigits, int maxDigits, int* digits = nullptr) {
    // Reads ahead with `end` and moves pos_ only on success. With limits 1 to 2, "123" gives
    // nothing rather than 12 with a stray 3. Callers allow at most four digits, so the value
    // cannot overflow.
    size_t end = pos_;
    int value = 0;
    while (end < text_.size() && end - pos_ < static_cast<size_t>(maxDigits) &&
           std::isdigit(static_cast<unsigned char>(text_[end]))) {
      value = value * 10 + (text_[end] - '0');
      ++end;
    }
    const int count = static_cast<int>(end - pos_);
    if (count < minDigits) return std::nullopt;
    // More digits than allowed: not this field.
    if (end < text_.size() && std::isdigit(static_cast<unsigned char>(text_[end])))
      return std::nullopt;
    pos_ = end;
    if (digits) *digits = count;
    return value;
  }
  // "AM", "PM", "A.M.", "P.M." in any case; true for PM.
  std::optional<bool> designator() {
    const size_t start = pos_;
    if (pos_ >= text_.size()) return std::nullopt;
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
    if (first != 'A' && first != 'P') return std::nullopt;
    ++pos_;
    const bool dotted = literal('.');
    if (pos_ < text_.size() && std::toupper(static_cast<unsigned char>(text_[pos_])) == 'M') {
      ++pos_;
      // A dot after the first letter demands one after the M: "A.M" is refused and the position
      // restored.
      if (dotted && !literal('.')) {
        pos_ = start;
        return std::nullopt;
      }
      return first == 'P';
    }
    pos_ = start;
    return std::nullopt;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// Fixed widths throughout, as in "2024-03-05T07:08:09"; a space may replace the T. A fraction or
// zone suffix fails the end check.
std::optional<LocalDateTime> parseIso(std::string_view text) {
  Scanner s(text);
  Fields f;
  auto y = s.number(4, 4);
  if (!y || !s.literal('-')) return std::nullopt;
  auto mo = s.number(2, 2);
  if (!mo || !s.literal('-')) return std::nullopt;
  auto d = s.number(2, 2);
  if (!d || !(s.literal('T') || s.literal(' '))) return std::nullopt;
  auto h = s.number(2, 2);
  if (!h || !s.literal(':')) return std::nullopt;
  auto mi = s.number(2, 2);
  if (!mi || !s.literal(':')) return std::nullopt;
  auto se = s.number(2, 2);
  if (!se || !s.atEnd()) return std::nullopt;
  f = {*y, *mo, *d, *h, *mi, *se};
  return build(f);
}

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// H:mm[:ss], with a 12-hour designator before or after it.
std::optional<TimeOfDay> parseTime(Scanner& s) {
  std::optional<bool> pm = s.designator();
  if (pm) s.skipSpaces();
  auto h = s.number(1, 2);
  if (!h || !s.literal(':')) return std::nullopt;
  auto mi = s.number(2, 2);
  if (!mi) return std::nullopt;
  int sec = 0;
  if (s.literal(':')) {
    auto se = s.number(2, 2);
    if (!se) return std::nullopt;
    sec = *se;
  }
  s.skipSpaces();
  // Looked for only if none came before the time, so "PM 3:05 PM" leaves text over and is refused.
  if (!pm) pm = s.designator();
  s.skipSpaces();
  if (!s.atEnd()) return std::nullopt;
  int hour = *h;
  if (pm) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // The remainder turns 12 into 0 first: 12:30 AM becomes 0:30, 12:30 PM stays 12:30, and 3 PM
    // becomes 15.
    hour = hour % 12 + (*pm ? 12 : 0);
  }
  // Without a designator the hour is still unchecked here; build() refuses 24 and above.
  return TimeOfDay{hour, *mi, sec};
}

std::optional<LocalDateTime> parseLocaleForm(std::string_view text, LocalDateTime now) {
  Scanner s(text);
  int digits0 = 0;
  int digits2 = 0;
  auto a = s.number(1, 4, &digits0);
  if (!a) return std::nullopt;
  auto sep = s.oneOf("/.-");
  if (!sep) return std::nullopt;
  auto b = s.number(1, 2);
  // The second separator must equal the first, so "3/4-2024" is refused.
  if (!b || !s.literal(*sep)) return std::nullopt;
  auto c = s.number(1, 4, &digits2);
  if (!c) return std::nullopt;
  if (!s.skipSpaces()) return std::nullopt;
  auto time = parseTime(s);
  if (!time) return std::nullopt;

  auto with = [&](int y, int m, int d) {
    return build({y, m, d, time->hour, time->minute, time->second});
  };
  // Four leading digits mean year first, as in "2024/3/5".
  if (digits0 == 4) return digits2 <= 2 ? with(*a, *b, *c) : std::nullopt;
  // The year must have four digits at one end; "3/4/24" is refused as ambiguous.
  if (digits2 != 4) return std::nullopt;
  // Dots and dashes are read day first: "5.3.2024" is 5 March.
  if (*sep != '/') return with(*c, *b, *a);

  // Slash dates are month-first in en-US and the invariant culture, day-first
  // in most others; the text alone cannot always tell.
  auto monthFirst = with(*c, *a, *b);
  auto dayFirst = with(*c, *b, *a);
  // "13/02/2024" has no month 13, so only the day-first reading remains.
  if (!monthFirst) return dayFirst;
  if (!dayFirst) return monthFirst;
  // A stored time should not lie in the future. On 10 March 2024, "04/03/2024" would be 3 April
  // month first, so it is read as 4 March. If both readings are past, month first wins.
  if (*monthFirst > now && *dayFirst <= now) return dayFirst;
  return monthFirst;
}

}  // namespace

LocalDateTime systemLocalNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // std::tm counts years from 1900 and months from 0, hence the two corrections.
  return makeLocalDateTime(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                           static_cast<unsigned>(tm.tm_mday), tm.tm_hour, tm.tm_min,
                           // A leap second reads as the last second of its minute.
                           tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

// Does no checking, unlike build(): 30 February 2023 would run on into 2 March. Callers must pass
// a real date.
LocalDateTime makeLocalDateTime(int y, unsigned m, unsigned d, int hour, int minute, int second) {
  return local_days{year{y} / month{m} / day{d}} + hours{hour} + minutes{minute} + seconds{second};
}

std::string formatIsoDateTime(LocalDateTime time) {
  const local_days date = floor<days>(time);
  const year_month_day ymd{date};
  // What is left after midnight is taken off is the time of day.
  const hh_mm_ss<seconds> tod{time - date};
  char buffer[32];
  // Zero-padded to the widths parseIso expects, so the result can be read back.
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(tod.hours().count()),
                static_cast<int>(tod.minutes().count()), static_cast<int>(tod.seconds().count()));
  return buffer;
}

// `now` matters only for slash dates that can be read two ways.
std::optional<LocalDateTime> parseStoredDateTime(std::string_view text, LocalDateTime now) {
  text = trim(text);
  if (auto iso = parseIso(text)) return iso;
  return parseLocaleForm(text, now);
}

year_month_day calendarDate(LocalDateTime time) { return year_month_day{floor<days>(time)}; }

// Compares dates, not elapsed hours: 23:50 and 00:10 the next morning count as different days
// though only 20 minutes apart.
bool dailyRewardDue(LocalDateTime last, LocalDateTime now) {
  return calendarDate(now) != calendarDate(last);
}

}  // namespace services
