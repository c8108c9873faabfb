// The saved "LastDateTime" reader: any text gives a date or nothing, and a
// date it gives writes and reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/local_date_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto now = services::makeLocalDateTime(2026, 12, 22, 19, 21, 25);
  const auto parsed = services::parseStoredDateTime(text, now);
  if (!parsed) return 0;
  const auto again = services::parseStoredDateTime(services::formatIsoDateTime(*parsed), now);
  if (!again || *again != *parsed) std::abort();
  (void)services::dailyRewardDue(*parsed, now);
  return 0;
}
