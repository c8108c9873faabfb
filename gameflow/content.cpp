#include "gameflow/content.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app/application.h"
#include "gameflow/content_field.h"
#include "gameflow/level_selection.h"
#include "menus/store_manager.h"

namespace gameflow {

static_assert(kLevelCount == LevelSelection::kLastLevel);

namespace {

using nlohmann::json;

using Field = ContentField;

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
  std::string url = field.nonEmptyText();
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
    ship.name = entry.member("name").nonEmptyText();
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
    if (entry.has("packs"))
      for (const Field& pack : entry.member("packs").elements()) {
        std::string name = pack.text();
        if (std::find(std::begin(kWeaponPacks), std::end(kWeaponPacks), name) ==
            std::end(kWeaponPacks))
          pack.fail("\"" + name + "\" is not a weapon pack (torpedoes, rockets, railgun, tesla)");
        ship.packs.push_back(std::move(name));
      }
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
    level.objective = entry.member("objective").nonEmptyText();
    level.timeLimit = entry.member("timeLimit").positiveWhole();
    std::string type = entry.has("objectiveType") ? entry.member("objectiveType").text() : "kills";
    if (type == "checkpoints") {
      for (const Field& point : entry.member("checkpoints").elements())
        level.checkpoints.push_back(point.vector3());
      if (level.checkpoints.empty()) entry.member("checkpoints").fail("must hold a checkpoint");
    } else if (type == "kills") {
      level.killsNeeded = entry.member("killsNeeded").positiveWhole();
    } else {
      entry.member("objectiveType").fail("must be \"kills\" or \"checkpoints\"");
    }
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
