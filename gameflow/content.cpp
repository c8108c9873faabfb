#include "gameflow/content.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app/application.h"
#include "gameflow/level_selection.h"
#include "menus/store_manager.h"

namespace gameflow {

static_assert(kLevelCount == LevelSelection::kLastLevel);

namespace {

using nlohmann::json;

// A JSON value together with where it sits, so every complaint can name the
// file and the field.
class Field {
 public:
  Field(const json& value, const std::string& file, std::string path)
      : value_(value), file_(file), path_(std::move(path)) {}

  [[noreturn]] void fail(std::string_view what) const {
    throw ContentError(file_ + ": " + (path_.empty() ? "" : path_ + " ") + std::string(what));
  }

  Field member(const std::string& name) const {
    if (!value_.is_object()) fail("must be an object");
    auto it = value_.find(name);
    std::string path = path_.empty() ? name : path_ + "." + name;
    if (it == value_.end()) throw ContentError(file_ + ": " + path + " is missing");
    return Field(*it, file_, std::move(path));
  }

  std::vector<Field> elements() const {
    if (!value_.is_array()) fail("must be a list");
    std::vector<Field> out;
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

  float floatIn(double low, double high) const {
    std::string requirement = "must be a number from " + format(low) + " to " + format(high);
    double v = number(requirement);
    if (v < low || v > high) fail(requirement);
    return static_cast<float>(v);
  }

  float nonNegative() const {
    double v = number("must be a number of at least 0");
    if (v < 0 || v > std::numeric_limits<float>::max()) fail("must be a number of at least 0");
    return static_cast<float>(v);
  }

  float positive() const {
    double v = number("must be a positive number");
    if (v <= 0 || v > std::numeric_limits<float>::max()) fail("must be a positive number");
    return static_cast<float>(v);
  }

  int32_t positiveWhole() const {
    double v = number("must be a positive number");
    if (v <= 0) fail("must be a positive number");
    if (v != std::floor(v) || v > std::numeric_limits<int32_t>::max())
      fail("must be a whole number");
    return static_cast<int32_t>(v);
  }

  bool boolean() const {
    if (!value_.is_boolean()) fail("must be true or false");
    return value_.get<bool>();
  }

  std::string text() const {
    if (!value_.is_string() || value_.get<std::string>().empty()) fail("must be a non-empty text");
    return value_.get<std::string>();
  }

  engine::Vector3 vector3() const {
    if (!value_.is_array() || value_.size() != 3) fail("must be a list of three numbers [x, y, z]");
    auto parts = elements();
    return {static_cast<float>(parts[0].number()), static_cast<float>(parts[1].number()),
            static_cast<float>(parts[2].number())};
  }

 private:
  static std::string format(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
  }

  const json& value_;
  const std::string& file_;
  std::string path_;
};

json parseDocument(std::string_view text, const std::string& file) {
  try {
    json document = json::parse(text.begin(), text.end());
    if (!document.is_object()) throw ContentError(file + ": must hold a JSON object");
    return document;
  } catch (const json::parse_error& e) {
    // From "parse error at line L, column C: ...", without the library's tag.
    std::string what = e.what();
    if (auto at = what.find("parse error"); at != std::string::npos) what = what.substr(at);
    throw ContentError(file + ": " + what);
  }
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path.string() + ": cannot be read");
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) throw ContentError(path.string() + ": cannot be read");
  return out.str();
}

std::string webAddress(const Field& field) {
  std::string url = field.text();
  if (!engine::isWebAddress(url)) field.fail("must be an http or https address");
  return url;
}

}  // namespace

std::vector<ShipContent> parseShips(std::string_view text, const std::string& file) {
  json document = parseDocument(text, file);
  Field root(document, file, "");
  std::vector<ShipContent> ships;
  for (const Field& entry : root.member("ships").elements()) {
    ShipContent ship;
    ship.name = entry.member("name").text();
    ship.price = entry.member("price").nonNegative();
    ship.hp = entry.member("hp").floatIn(0, Orvik::StoreManager::kMaxHP);
    ship.armor = entry.member("armor").floatIn(0, Orvik::StoreManager::kMaxArmor);
    ship.speed = entry.member("speed").floatIn(0, Orvik::StoreManager::kMaxSpeed);
    ship.turn = entry.member("turn").floatIn(0, Orvik::StoreManager::kMaxTurn);
    Field settings = entry.member("ship");
    ship.settings.m_FinalSpeed = settings.member("m_FinalSpeed").positive();
    ship.settings.m_boatAudioMinPitch = settings.member("m_boatAudioMinPitch").nonNegative();
    ship.settings.m_boatAudioMaxPitch = settings.member("m_boatAudioMaxPitch").nonNegative();
    ship.settings.m_enableAudio = settings.member("m_enableAudio").boolean();
    ship.settings.HP = settings.member("HP").positiveWhole();
    ship.settings.maxHealth = settings.member("maxHealth").positiveWhole();
    ships.push_back(std::move(ship));
  }
  // The store shows one ship at a time and owns ship 0 from the start.
  if (ships.empty()) root.member("ships").fail("must hold at least one ship");
  return ships;
}

std::vector<LevelContent> parseLevels(std::string_view text, const std::string& file) {
  json document = parseDocument(text, file);
  Field root(document, file, "");
  Field list = root.member("levels");
  std::vector<LevelContent> levels;
  for (const Field& entry : list.elements()) {
    LevelContent level;
    level.objective = entry.member("objective").text();
    level.timeLimit = entry.member("timeLimit").positiveWhole();
    level.killsNeeded = entry.member("killsNeeded").positiveWhole();
    Field start = entry.member("startPoint");
    level.startPosition = start.member("position").vector3();
    level.startYaw = static_cast<float>(start.member("yaw").number());
    levels.push_back(std::move(level));
  }
  // The level selection offers exactly this many buttons and indexes the list
  // directly.
  if (levels.size() != kLevelCount)
    list.fail("must hold " + std::to_string(kLevelCount) + " levels (found " +
              std::to_string(levels.size()) + ")");
  return levels;
}

MenuSettings parseSettings(std::string_view text, const std::string& file) {
  json document = parseDocument(text, file);
  Field root(document, file, "");
  MenuSettings settings;
  settings.privacyPolicyUrl = webAddress(root.member("privacyPolicyUrl"));
  settings.developerPageUrl = webAddress(root.member("developerPageUrl"));
  return settings;
}

GameContent loadContent(const std::filesystem::path& directory) {
  auto load = [&](const char* name, auto parse) {
    std::filesystem::path path = directory / name;
    return parse(readFile(path), path.string());
  };
  GameContent content;
  content.ships = load("ships.json", parseShips);
  content.levels = load("levels.json", parseLevels);
  content.settings = load("settings.json", parseSettings);
  return content;
}

std::filesystem::path defaultContentDirectory() { return BROADSIDE_CONTENT_DIR; }

}  // namespace gameflow
