#pragma once
// Values shown in log lines and error messages: quoted, and cut when long, so
// a damaged or hostile value cannot flood the log.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// "\"value\"", or for a long one its first `limit` bytes, then "..." and the
// full length: "\"2024-01-0...\" (1048576 bytes)". Control bytes show as '?'.
inline std::string quoteForMessage(std::string_view value, size_t limit = 64) {
  const bool cut = value.size() > limit;
  std::string out = "\"";
  for (char c : cut ? value.substr(0, limit) : value)
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  out += cut ? "...\"" : "\"";
  if (cut) out += " (" + std::to_string(value.size()) + " bytes)";
  return out;
}

}  // namespace engine
