#pragma once
// The argument of an engine message: nothing, or one value of any type.

#include <any>
#include <cstdint>
#include <string>

namespace engine {

class MessageArg {
 public:
  MessageArg() = default;
  template <class T>
    requires(!std::is_same_v<std::decay_t<T>, MessageArg>)
  MessageArg(T&& value) : value_(std::forward<T>(value)) {}
  MessageArg(const char* text) : value_(std::string(text)) {}

  bool empty() const { return !value_.has_value(); }
  template <class T>
  bool is() const {
    return value_.type() == typeid(T);
  }
  // The value as T; a default T when it holds something else.
  template <class T>
  T as() const {
    if (const T* p = std::any_cast<T>(&value_)) return *p;
    return T{};
  }
  // Integers and floats convert to each other; anything else reads as 0.
  int asInt() const;
  float asFloat() const;

 private:
  std::any value_;
};

inline int MessageArg::asInt() const {
  if (auto p = std::any_cast<int>(&value_)) return *p;
  if (auto p = std::any_cast<float>(&value_)) return static_cast<int>(*p);
  if (auto p = std::any_cast<double>(&value_)) return static_cast<int>(*p);
  if (auto p = std::any_cast<int64_t>(&value_)) return static_cast<int>(*p);
  return 0;
}

inline float MessageArg::asFloat() const {
  if (auto p = std::any_cast<float>(&value_)) return *p;
  if (auto p = std::any_cast<int>(&value_)) return static_cast<float>(*p);
  if (auto p = std::any_cast<double>(&value_)) return static_cast<float>(*p);
  return 0.0f;
}

}  // namespace engine
