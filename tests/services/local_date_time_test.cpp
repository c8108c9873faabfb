/*
 * Checks the conversion between local date-times and the text kept in the store. Writing gives one
 * ISO form, while reading also accepts several locale forms and returns an empty optional for
 * anything else. The reader is handed the current time as well, and uses it to choose between
 * month-first and day-first when a date fits both.
 */
#include "services/local_date_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using services::LocalDateTime;
using services::makeLocalDateTime;
using services::parseStoredDateTime;

// A fixed time keeps the results independent of the real clock. It lies between 12 January and 1
// December 2027, so "12/01/2027" has one past and one future reading.
const LocalDateTime kNow = makeLocalDateTime(2027, 1, 15, 12, 0, 0);

TEST(LocalDateTime, IsoRoundTrip) {
  const LocalDateTime t = makeLocalDateTime(2026, 12, 22, 19, 21, 25);
  EXPECT_EQ(services::formatIsoDateTime(t), "2026-12-22T19:21:25");
  EXPECT_EQ(parseStoredDateTime("2026-12-22T19:21:25", kNow), t);
  // Every field is padded with zeros, the year to four digits, so year 5 becomes "0005".
  EXPECT_EQ(services::formatIsoDateTime(makeLocalDateTime(5, 1, 2, 3, 4, 5)),
            "0005-01-02T03:04:05");
}

struct Readable {
  const char* text;
  LocalDateTime expected;
};

class ReadsStoredForm : public testing::TestWithParam<Readable> {};

TEST_P(ReadsStoredForm, ToTheSecond) {
  const auto parsed = parseStoredDateTime(GetParam().text, kNow);
  // Must stop the test on failure, since the next line dereferences the optional.
  ASSERT_TRUE(parsed.has_value()) << GetParam().text;
  EXPECT_EQ(*parsed, GetParam().expected) << GetParam().text;
}

// With a PM marker 12 is added to the hour, except for 12 itself: 7 PM is 19 and 12:30 PM stays
// 12:30, while 12 AM becomes 0. In "22/12/2026" 22 cannot be a month, so the day comes first; dots
// and dashes mean day-first even for small numbers, as in "05.01.2026", 5 January.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadsStoredForm,
    testing::Values(
        // en-US and the invariant culture, the forms older installs wrote most.
        Readable{"12/22/2026 7:21:25 PM", makeLocalDateTime(2026, 12, 22, 19, 21, 25)},
        Readable{"12/22/2026 19:21:25", makeLocalDateTime(2026, 12, 22, 19, 21, 25)},
        Readable{"1/5/2026 12:00:00 AM", makeLocalDateTime(2026, 1, 5, 0, 0, 0)},
        Readable{"1/5/2026 12:30:00 PM", makeLocalDateTime(2026, 1, 5, 12, 30, 0)},
        Readable{"1/5/2026 11:59:59 p.m.", makeLocalDateTime(2026, 1, 5, 23, 59, 59)},
        // Day-first cultures: obvious from a day above 12 or from the separator.
        Readable{"22/12/2026 19:21:25", makeLocalDateTime(2026, 12, 22, 19, 21, 25)},
        Readable{"22.12.2026 19:21:25", makeLocalDateTime(2026, 12, 22, 19, 21, 25)},
        Readable{"05.01.2026 9:05:00", makeLocalDateTime(2026, 1, 5, 9, 5, 0)},
        Readable{"5-1-2026 09:05:00", makeLocalDateTime(2026, 1, 5, 9, 5, 0)},
        // Year-first cultures.
        Readable{"2026/12/22 19:21:25", makeLocalDateTime(2026, 12, 22, 19, 21, 25)},
        Readable{"2026/1/5 9:05:07", makeLocalDateTime(2026, 1, 5, 9, 5, 7)},
        Readable{"2026-12-22 19:21:25", makeLocalDateTime(2026, 12, 22, 19, 21, 25)},
        // Surrounding spaces are harmless.
        Readable{"  2026-12-22T19:21:25 ", makeLocalDateTime(2026, 12, 22, 19, 21, 25)}));

// Seen from June 2027, month-first gives 12 January, already past, so the usual order stands and 1
// December is not considered.
TEST(LocalDateTime, AmbiguousSlashDateReadsMonthFirst) {
  EXPECT_EQ(parseStoredDateTime("01/12/2027 10:00:00", makeLocalDateTime(2027, 6, 1)),
            makeLocalDateTime(2027, 1, 12, 10));
}

TEST(LocalDateTime, AmbiguousSlashDateAvoidsAFutureReading) {
  // Month-first would be 1 December, still to come; day-first is 12 January, past.
  EXPECT_EQ(parseStoredDateTime("12/01/2027 10:00:00", kNow), makeLocalDateTime(2027, 1, 12, 10));
  // Both readings still to come: month-first as usual.
  EXPECT_EQ(parseStoredDateTime("05/12/2027 10:00:00", kNow), makeLocalDateTime(2027, 5, 12, 10));
}

class RejectsText : public testing::TestWithParam<const char*> {};

TEST_P(RejectsText, AsUnreadable) {
  EXPECT_EQ(parseStoredDateTime(GetParam(), kNow), std::nullopt);
}

// Date and time are both required, and each field must be in range: 30 February, month 13, hour 24
// and minute 60 all fail. "13/13/2026" fails in either order. With an AM or PM marker the hour
// must be 1 to 12, so 13 PM and 0 AM are refused. Two-digit years, mixed separators and trailing
// text such as "Z" are refused too.
INSTANTIATE_TEST_SUITE_P(
    Texts, RejectsText,
    testing::Values("", "   ", "garbage", "2026-12-22", "19:21:25", "2026-02-30T10:00:00",
                    "2026-13-01T10:00:00", "2026-12-22T24:00:00", "2026-12-22T19:60:00",
                    "13/13/2026 10:00:00", "12/22/2026 13:00:00 PM", "12/22/2026 0:10:00 AM",
                    "12/22/26 19:21:25", "12/22/2026 19:21:25 XYZ", "12/22-2026 19:21:25",
                    "22.12.2026", "2026-12-22T19:21:25Z", "\xe4\xb8\x8a\xe5\x8d\x88 garbage"));

TEST(LocalDateTime, CalendarDate) {
  using namespace std::chrono;
  // The time of day is dropped, not rounded, so the last second of the year still belongs to 31
  // December.
  EXPECT_EQ(services::calendarDate(makeLocalDateTime(2026, 12, 31, 23, 59, 59)),
            year{2026} / December / 31);
}

}  // namespace
