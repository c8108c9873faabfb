#pragma once
// Floating-point std::to_chars and std::from_chars, which the browser
// build's C++ library (libc++ 14 as Emscripten ships it) lacks; force-included
// into every file of that build only. to_chars writes the shortest text that
// reads back to the same value, as the standard's does (fixed or scientific); from_chars takes
// the standard's general format: no leading blanks, no '+', no hex prefix.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

namespace std {

namespace broadside_charconv {

template <class T>
T parse(const char* text, char** end) {
  if constexpr (is_same_v<T, float>)
    return strtof(text, end);
  else if constexpr (is_same_v<T, double>)
    return strtod(text, end);
  else
    return strtold(text, end);
}

// The shorter of the shortest round-tripping scientific and fixed forms, the
// fixed one on a tie, as the standard's plain to_chars chooses.
template <class T>
to_chars_result write(char* first, char* last, T value) {
  const long double wide = static_cast<long double>(value);
  char sci[64], fixed[400];
  int sciLength = -1, fixedLength = -1;
  for (int precision = 0; precision <= 20; ++precision) {
    sciLength = snprintf(sci, sizeof sci, "%.*Le", precision, wide);
    if (value != value || parse<T>(sci, nullptr) == value) break;
  }
  if (value == value && wide < 1e21L && wide > -1e21L) {
    for (int decimals = 0; decimals <= 60; ++decimals) {
      const int length = snprintf(fixed, sizeof fixed, "%.*Lf", decimals, wide);
      if (length > 0 && length < static_cast<int>(sizeof fixed) &&
          parse<T>(fixed, nullptr) == value) {
        fixedLength = length;
        break;
      }
    }
  }
  const bool useFixed = fixedLength > 0 && fixedLength <= sciLength;
  const char* text = useFixed ? fixed : sci;
  const int length = useFixed ? fixedLength : sciLength;
  if (length < 0 || length > last - first) return {last, errc::value_too_large};
  memcpy(first, text, static_cast<size_t>(length));
  return {first + length, errc()};
}

template <class T>
from_chars_result read(const char* first, const char* last, T& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  // strtod would take these; from_chars does not.
  if (p == last || *p == '+' || *p == ' ' || *p == '\t' || *p == '\n' ||
      (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')))
    return {first, errc::invalid_argument};
  string copy(first, last);
  char* end = nullptr;
  errno = 0;
  const T parsed = parse<T>(copy.c_str(), &end);
  const size_t used = static_cast<size_t>(end - copy.c_str());
  if (used == 0) return {first, errc::invalid_argument};
  if (errno == ERANGE) return {first + used, errc::result_out_of_range};
  value = parsed;
  return {first + used, errc()};
}

}  // namespace broadside_charconv

inline to_chars_result to_chars(char* first, char* last, float value) {
  return broadside_charconv::write(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return broadside_charconv::write(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, long double value) {
  return broadside_charconv::write(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return broadside_charconv::read(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return broadside_charconv::read(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, long double& value) {
  return broadside_charconv::read(first, last, value);
}

}  // namespace std

#endif
