#pragma once
// Reading the game's JSON content files field by field: every complaint names
// the file and the field ("content/levels.json: levels[3].timeLimit must be a
// positive number") and is thrown as a ContentError. Values are never printed
// whole, so a hostile file cannot flood the message.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/vector.h"

namespace content {

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Deeper nesting than any content file needs is refused before it is built.
inline constexpr int kMaxNesting = 32;

// Parses `text` as one JSON object. Refuses, naming `file`: malformed JSON, a
// number beyond the range of a double (1e400), nesting deeper than
// kMaxNesting, and a key given twice in one object (which JSON readers
// otherwise settle silently, the last one winning).
nlohmann::json parseDocument(std::string_view text, const std::string& file);

// The bytes of `path`; a folder, a missing or unreadable file throws.
std::string readContentFile(const std::filesystem::path& path);

class ContentField {
 public:
  using json = nlohmann::json;

  ContentField(const json& value, const std::string& file, std::string path)
      : value_(value), file_(file), path_(std::move(path)) {}

  [[noreturn]] void fail(std::string_view what) const {
    throw ContentError(file_ + ": " + (path_.empty() ? "" : path_ + " ") + std::string(what));
  }

  bool has(const std::string& name) const { return value_.is_object() && value_.contains(name); }

  ContentField member(const std::string& name) const {
    if (!value_.is_object()) fail("must be an object");
    auto it = value_.find(name);
    std::string path = path_.empty() ? name : path_ + "." + name;
    if (it == value_.end()) throw ContentError(file_ + ": " + path + " is missing");
    return ContentField(*it, file_, std::move(path));
  }

  std::vector<std::pair<std::string, ContentField>> members() const {
    if (!value_.is_object()) fail("must be an object");
    std::vector<std::pair<std::string, ContentField>> out;
    for (auto it = value_.begin(); it != value_.end(); ++it)
      out.emplace_back(it.key(), ContentField(it.value(), file_, path_ + "." + it.key()));
    return out;
  }

  std::vector<ContentField> elements() const {
    if (!value_.is_array()) fail("must be a list");
    std::vector<ContentField> out;
    for (size_t i = 0; i < value_.size(); ++i)
      out.emplace_back(value_[i], file_, path_ + "[" + std::to_string(i) + "]");
    return out;
  }

  double number(std::string_view requirement = "must be a number") const {
    if (!value_.is_number()) fail(requirement);
    double v = value_.get<double>();
    if (!std::isfinite(v)) fail(requirement);
    return v;
  }

  double number(double low, double high) const {
    if (!value_.is_number()) fail("must be a number");
    double v = value_.get<double>();
    if (!std::isfinite(v) || v < low || v > high)
      fail("must be a number from " + format(low) + " to " + format(high));
    return v;
  }

  int32_t whole(int32_t low, int32_t high) const {
    double v = number(low, high);
    if (v != std::floor(v)) fail("must be a whole number");
    return static_cast<int32_t>(v);
  }

  float floatIn(double low, double high) const {
    std::string requirement = "must be a number from " + format(low) + " to " + format(high);
    double v = number(requirement);
    if (v < low || v > high) fail(requirement);
    return static_cast<float>(v);
  }

  float nonNegative(double high = std::numeric_limits<float>::max()) const {
    double v = number("must be a number of at least 0");
    if (v < 0) fail("must be a number of at least 0");
    if (v > high) fail("must be a number from 0 to " + format(high));
    return static_cast<float>(v);
  }

  float positive(double high = std::numeric_limits<float>::max()) const {
    double v = number("must be a positive number");
    if (v <= 0) fail("must be a positive number");
    if (v > high) fail("must be a positive number up to " + format(high));
    return static_cast<float>(v);
  }

  int32_t positiveWhole(int32_t high = std::numeric_limits<int32_t>::max()) const {
    double v = number("must be a positive number");
    if (v <= 0) fail("must be a positive number");
    if (v != std::floor(v)) fail("must be a whole number");
    if (v > high) fail("must be a whole number from 1 to " + format(high));
    return static_cast<int32_t>(v);
  }

  bool boolean() const {
    if (!value_.is_boolean()) fail("must be true or false");
    return value_.get<bool>();
  }

  // Any text, the empty one included.
  std::string text() const {
    if (!value_.is_string()) fail("must be a text");
    return value_.get<std::string>();
  }

  std::string nonEmptyText() const {
    if (!value_.is_string() || value_.get<std::string>().empty()) fail("must be a non-empty text");
    return value_.get<std::string>();
  }

  // Three numbers, each within the float range.
  engine::Vector3 vector3() const {
    constexpr double kFloat = std::numeric_limits<float>::max();
    return vector3(-kFloat, kFloat);
  }

  engine::Vector3 vector3(double low, double high) const {
    if (!value_.is_array() || value_.size() != 3) fail("must be a list of three numbers [x, y, z]");
    auto parts = elements();
    return {static_cast<float>(parts[0].number(low, high)),
            static_cast<float>(parts[1].number(low, high)),
            static_cast<float>(parts[2].number(low, high))};
  }

 private:
  static std::string format(double v) {
    // Whole numbers as such; others with at most six significant digits.
    if (std::abs(v) < 1e15 && v == std::floor(v)) return std::to_string(static_cast<int64_t>(v));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
  }

  const json& value_;
  const std::string& file_;
  std::string path_;
};

}  // namespace content
