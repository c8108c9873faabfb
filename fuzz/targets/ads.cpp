// content/ads.json under the fuzzer: a result or an error, both short.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ads/ad_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::AdConfigResult result = platform::parseAdConfig(text, "content/ads.json");
  if (result.config.has_value() == !result.error.empty()) std::abort();
  if (result.error.size() > 4096) std::abort();
  return 0;
}
