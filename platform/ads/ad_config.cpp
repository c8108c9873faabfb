/*
 * Turns the JSON ad settings into an AdConfig, or into one error text that names the file and,
 * where it applies, the field. loadAdConfig reads the file and passes its text to parseAdConfig,
 * which builds a JSON tree of limited depth and gives it to readConfig. From there a Reader wraps
 * each JSON object together with its path and checks every value it hands out. The first bad field
 * throws a FieldError, which parseAdConfig catches, so a caller never receives a half-filled
 * config.
 */
#include "platform/ads/ad_config.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <type_traits>
#include <utility>

namespace platform {

namespace {

using nlohmann::json;

// One table serves both directions: Reader::choice turns a name into a value and nameOf turns a
// value into a name. N must equal the number of rows, since a larger one would add rows with empty
// names that choice would accept.
template <class E, size_t N>
using Names = std::array<std::pair<E, std::string_view>, N>;

constexpr Names<AdKind, 5> kKinds{{{AdKind::Interstitial, "interstitial"},
                                   {AdKind::RewardedVideo, "rewardedVideo"},
                                   {AdKind::Banner, "banner"},
                                   {AdKind::Icon, "icon"},
                                   {AdKind::Native, "native"}}};
constexpr Names<BannerPosition, 7> kPositions{{{BannerPosition::Top, "top"},
                                               {BannerPosition::Bottom, "bottom"},
                                               {BannerPosition::TopLeft, "topLeft"},
                                               {BannerPosition::TopRight, "topRight"},
                                               {BannerPosition::BottomLeft, "bottomLeft"},
                                               {BannerPosition::BottomRight, "bottomRight"},
                                               {BannerPosition::Center, "center"}}};
constexpr Names<BannerSize, 4> kSizes{{{BannerSize::Standard, "standard"},
                                       {BannerSize::Large, "large"},
                                       {BannerSize::Rectangle, "rectangle"},
                                       {BannerSize::Smart, "smart"}}};
constexpr Names<VideoAvailability, 4> kAvailabilities{{{VideoAvailability::Always, "always"},
                                                       {VideoAvailability::Never, "never"},
                                                       {VideoAvailability::AfterLoad, "afterLoad"},
                                                       {VideoAvailability::FillRate, "fillRate"}}};

template <class E, size_t N>
std::string_view nameOf(const Names<E, N>& names, E value) {
  for (const auto& [v, name] : names)
    if (v == value) return name;
  // Reached only by a value that has no row in its table, so a new enumerator needs a row as well.
  return "?";
}

// Thrown only inside this file; the parser turns it into the result's error.
struct FieldError {
  // The full path of the value, such as placements[2].index.
  std::string field;
  std::string problem;
};

// Deeper nesting than the file needs is refused before it is built.
constexpr int kMaxNesting = 32;

// A value as a message shows it: never whole, so a huge or deeply nested
// one can neither flood the message nor exhaust the stack.
std::string describe(const json& value) {
  if (value.is_object()) return "an object";
  if (value.is_array()) return "a list";
  // The replace handler keeps dump from throwing on bytes that are not valid UTF-8.
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  // The length reported is that of the whole dumped value, quotes included: a plain string of 98
  // letters shows its first 64 bytes and then "... (100 bytes)".
  if (text.size() > 64)
    text = text.substr(0, 64) + "... (" + std::to_string(text.size()) + " bytes)";
  return text;
}

// Wraps one JSON object and its path. It keeps only a reference to the object, so the tree must
// outlive it; parseAdConfig holds the root while readConfig runs.
class Reader {
 public:
  Reader(const json& object, std::string path) : object_(object), path_(std::move(path)) {
    // Refusing anything but an object here lets the other methods look up keys without checking
    // again.
    if (!object_.is_object())
      fail(path_.empty() ? "(top level)" : path_, "expected an object, got " + describe(object_));
  }

  // Every key must be one the caller knows, so a misspelt one is reported.
  void allowOnly(std::initializer_list<std::string_view> keys) const {
    for (const auto& [key, value] : object_.items()) {
      bool known = false;
      for (std::string_view k : keys) known = known || key == k;
      if (!known) fail(field(key), "unknown field");
    }
  }

  // A key that holds null counts as present, so it is rejected for its type instead of taking the
  // default.
  bool has(std::string_view key) const { return object_.contains(key); }

  const json& require(std::string_view key) const {
    auto it = object_.find(key);
    if (it == object_.end()) fail(field(key), "missing");
    return *it;
  }

  // The parser stores non-negative integers as unsigned, so -1 and 3.0 both fail the type test.
  // The range is compared in 64 bits before narrowing; otherwise 4294967297 could turn into 1.
  int wholeNumber(std::string_view key, int max) const {
    const json& v = require(key);
    const bool fits = v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(max);
    if (!fits)
      fail(field(key),
           fmt::format("expected a whole number from 0 to {}, got {}", max, describe(v)));
    return static_cast<int>(v.get<uint64_t>());
  }

  // The fallback is returned without a range check, and both bounds are allowed values. The test
  // is written as a negation so that NaN would fail it too.
  double number(std::string_view key, double fallback, double min, double max) const {
    if (!has(key)) return fallback;
    const json& v = require(key);
    if (!v.is_number()) fail(field(key), "expected a number, got " + describe(v));
    double d = v.get<double>();
    if (!(d >= min && d <= max))
      fail(field(key), fmt::format("expected {} to {}, got {}", min, max, describe(v)));
    return d;
  }

  std::string text(std::string_view key) const {
    const json& v = require(key);
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
      fail(field(key), "expected a non-empty text, got " + describe(v));
    return v.get<std::string>();
  }

  // E is deduced from the table alone: type_identity_t keeps the fallback out of deduction, so a
  // plain enumerator converts to the optional. An empty fallback makes the field mandatory.
  template <class E, size_t N>
  E choice(std::string_view key, const Names<E, N>& names,
           std::optional<std::type_identity_t<E>> fallback) const {
    if (!has(key) && fallback) return *fallback;
    const json& v = require(key);
    if (v.is_string())
      for (const auto& [value, name] : names)
        if (v.get_ref<const std::string&>() == name) return value;
    // The message lists every name in the table, so it stays in step with what is accepted.
    // Matching is exact, including upper and lower case.
    std::string options;
    for (const auto& [value, name] : names)
      options += fmt::format("{}\"{}\"", options.empty() ? "" : ", ", name);
    fail(field(key), fmt::format("expected one of {}, got {}", options, describe(v)));
  }

  std::string field(std::string_view key) const {
    // The path placements[0] and the key kind give placements[0].kind; at the top level the key
    // stands alone.
    return path_.empty() ? std::string(key) : fmt::format("{}.{}", path_, key);
  }

  [[noreturn]] static void fail(std::string field, std::string problem) {
    throw FieldError{std::move(field), std::move(problem)};
  }

 private:
  const json& object_;
  std::string path_;
};

AdPlacement readPlacement(const json& entry, const std::string& path) {
  Reader r(entry, path);
  r.allowOnly({"index", "kind", "name", "position", "size"});
  AdPlacement p;
  p.index = r.wholeNumber("index", INT_MAX);
  // The empty optional means there is no default, so a placement without a kind is reported as
  // missing one.
  p.kind = r.choice("kind", kKinds, std::optional<AdKind>());
  p.name = r.text("name");
  // Comes before the two values are read, so an icon with a misspelt position is told that only
  // banners have one, not which names are legal. Other kinds still carry the default position and
  // size.
  if (p.kind != AdKind::Banner)
    for (std::string_view key : {"position", "size"})
      if (r.has(key)) Reader::fail(r.field(key), "only banners have one");
  p.position = r.choice("position", kPositions, BannerPosition::Bottom);
  p.size = r.choice("size", kSizes, BannerSize::Standard);
  return p;
}

// Takes the behaviour so far and overwrites only the fields present, so the defaults and the
// interstitialSeconds already read by readConfig pass through.
AdBehaviour readVideoBehaviour(const json& entry, AdBehaviour b) {
  Reader r(entry, "rewardedVideo");
  r.allowOnly({"availability", "seconds", "loadSeconds", "fillRate", "seed"});
  b.videoAvailability = r.choice("availability", kAvailabilities, b.videoAvailability);
  b.videoSeconds = r.number("seconds", b.videoSeconds, 0, 3600);
  b.loadSeconds = r.number("loadSeconds", b.loadSeconds, 0, 3600);
  b.fillRate = r.number("fillRate", b.fillRate, 0, 1);
  if (r.has("seed")) b.seed = static_cast<uint32_t>(r.wholeNumber("seed", INT_MAX));
  return b;
}

AdConfig readConfig(const json& root) {
  Reader r(root, "");
  r.allowOnly({"placements", "interstitialSeconds", "rewardedVideo"});
  AdConfig config;
  config.behaviour.interstitialSeconds =
      r.number("interstitialSeconds", config.behaviour.interstitialSeconds, 0, 3600);
  if (r.has("rewardedVideo"))
    config.behaviour = readVideoBehaviour(r.require("rewardedVideo"), config.behaviour);
  // The list is mandatory but may be empty.
  const json& list = r.require("placements");
  if (!list.is_array()) Reader::fail("placements", "expected a list, got " + describe(list));
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string path = fmt::format("placements[{}]", i);
    AdPlacement p = readPlacement(list[i], path);
    // The search runs before the new entry is added, so an entry cannot match itself and the
    // earlier pointer is still valid for the message. Only the same kind and index together clash.
    if (const AdPlacement* earlier = config.find(p.kind, p.index))
      Reader::fail(path + ".index", fmt::format("{} {} is already configured (\"{}\")",
                                                toString(p.kind), p.index, earlier->name));
    config.placements.push_back(std::move(p));
  }
  return config;
}

}  // namespace

// The pointer leads into the placements vector, so it is good only until that vector changes. It
// is null when nothing matches.
const AdPlacement* AdConfig::find(AdKind kind, int index) const {
  for (const AdPlacement& p : placements)
    if (p.kind == kind && p.index == index) return &p;
  return nullptr;
}

AdConfigResult parseAdConfig(std::string_view text, std::string_view fileName) {
  json root;
  try {
    bool tooDeep = false;
    root = json::parse(text, [&](int depth, json::parse_event_t event, json&) {
      if ((event == json::parse_event_t::object_start ||
           event == json::parse_event_t::array_start) &&
          depth > kMaxNesting)
        tooDeep = true;
      // Once the limit is passed, everything after it is discarded, so no deeper tree is built.
      // The parser still reads to the end, and a later syntax error is reported in place of the
      // nesting.
      return !tooDeep;
    });
    // Discarding values raises no exception, so only this flag tells a refused text from an
    // accepted one.
    if (tooDeep)
      return {std::nullopt, fmt::format("{}: nested deeper than {} levels", fileName, kMaxNesting)};
  } catch (const json::exception& e) {
    return {std::nullopt, fmt::format("{}: not valid JSON ({})", fileName, e.what())};
  }
  // A first placement with an empty name fails in Reader::text, and the error then reads:
  // ads.json: field "placements[0].name": expected a non-empty text, got "".
  try {
    return {readConfig(root), ""};
  } catch (const FieldError& e) {
    return {std::nullopt, fmt::format("{}: field \"{}\": {}", fileName, e.field, e.problem)};
  }
}

AdConfigResult loadAdConfig(const std::filesystem::path& file) {
  std::error_code ec;
  // Some systems let a folder be opened as a stream, so it is ruled out first. The error_code form
  // does not throw; if the query fails, the open below reports the problem.
  if (std::filesystem::is_directory(file, ec))
    return {std::nullopt, fmt::format("{}: cannot be read (it is a folder)", file.string())};
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return {std::nullopt,
            fmt::format("{}: cannot be read ({})", file.string(), std::strerror(errno))};
  std::ostringstream text;
  // An empty file gives an empty text, which parseAdConfig reports as not valid JSON.
  text << in.rdbuf();
  if (in.bad()) return {std::nullopt, fmt::format("{}: cannot be read", file.string())};
  return parseAdConfig(text.str(), file.string());
}

std::filesystem::path defaultAdConfigFile() {
  return std::filesystem::path(BROADSIDE_CONTENT_DIR) / "ads.json";
}

// These views point at string literals in the tables, so they stay valid for the whole run.
std::string_view toString(AdKind kind) { return nameOf(kKinds, kind); }
std::string_view toString(BannerPosition position) { return nameOf(kPositions, position); }
std::string_view toString(BannerSize size) { return nameOf(kSizes, size); }
std::string_view toString(VideoAvailability availability) {
  return nameOf(kAvailabilities, availability);
}

// The switch has no default label, so a compiler can warn about a size without a case. The last
// return gives any other value the standard dimensions.
BannerDimensions dimensions(BannerSize size) {
  switch (size) {
    case BannerSize::Standard:
      return {320, 50};
    case BannerSize::Large:
      return {320, 100};
    case BannerSize::Rectangle:
      return {300, 250};
    case BannerSize::Smart:
      return {0, 50};
  }
  return {320, 50};
}

}  // namespace platform
