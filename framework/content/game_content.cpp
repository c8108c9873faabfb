/*
 * Turns the text of four JSON files into plain structs, or throws a ContentError at the first
 * field that breaks a rule, so a caller gets a complete result or none. Each parse function builds
 * the document, wraps its root in a ContentField and walks down from there; the fields only refer
 * into that document, which therefore has to stay alive until the function returns. loadContent
 * and loadEnemies add the file reading. checkLevelsAgainstEnemies needs the results of both and is
 * the caller's step after them. The folder in use is one value for the whole process, settled by
 * useContentDirectory or by the first contentDirectory call.
 */
#include "framework/content/game_content.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/app/application.h"
#include "engine/store/message_text.h"

namespace content {

namespace {

using nlohmann::json;
using Field = ContentField;

// The position of a name is its EnemyType value: enemyType and enemyTypeName convert by index, and
// parseEnemies fills kinds by the same index. Reordering one side alone would swap kinds silently.
// The spelling, "Crusier" included, is what enemies.json has to use.
constexpr std::array<std::string_view, kEnemyTypeCount> kTypeNames = {
    "BattleShip", "Crusier", "Cannons", "Tank", "AircraftCarrier", "OilTankers"};

// Far beyond any level's water, yet well inside the float range.
constexpr double kFar = 100000;
// Upper bounds of what a ship can sail with.
constexpr double kMaxShipSpeed = 1000;
constexpr double kMaxPitch = 10;
// Below the int32_t limit of 2147483647, so even two such values add up without overflow.
constexpr int32_t kMaxHealth = 1000000000;
// The failure message in parseEnemies spells these names out again; change both together.
constexpr std::string_view kPropKinds[] = {"wreck", "barge", "patrol"};
// A rider faster than 10 units per second (0.2 per physics step) can circle a
// waypoint without ever reaching it.
constexpr double kMaxRide = 9;

std::string webAddress(const Field& field) {
  std::string url = field.nonEmptyText();
  if (!engine::isWebAddress(url)) field.fail("must be an http or https address");
  return url;
}

// The match is exact, letter case included: "Tank" is found at index 3 and becomes
// EnemyType::Tank, while "tank" is refused. fail() never returns, so no value is needed after it.
EnemyType enemyType(const Field& field) {
  std::string name = field.text();
  for (size_t i = 0; i < kTypeNames.size(); ++i)
    if (kTypeNames[i] == name) return static_cast<EnemyType>(i);
  field.fail(engine::quoteForMessage(name) + " is not an enemy type");
}

// Follows the Linux link to the running program, so the result does not depend on the working
// directory. A failure gives nullopt instead of an exception, and contentDirectory then goes on
// with its remaining candidate.
std::optional<std::filesystem::path> programFolder() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return std::nullopt;
  return self.parent_path();
}

// An empty path means that no folder has been chosen yet. Being a local static, it is built at the
// first call and is ready even during static initialization.
std::filesystem::path& chosenDirectory() {
  static std::filesystem::path chosen;
  return chosen;
}

}  // namespace

std::string_view enemyTypeName(EnemyType type) {
  // A negative value turns into a huge index here, so the one comparison below catches values on
  // both sides of the range.
  const auto index = static_cast<size_t>(type);
  return index < kTypeNames.size() ? kTypeNames[index] : std::string_view("?");
}

std::vector<ShipContent> parseShips(std::string_view text, const std::string& file) {
  json document = parseDocument(text, file);
  Field root(document, file, "");
  std::vector<ShipContent> ships;
  // The loop may outlive the temporary "ships" field, because the elements refer to the document
  // and the file name and not to the field they came from.
  for (const Field& entry : root.member("ships").elements()) {
    ShipContent ship;
    ship.name = entry.member("name").nonEmptyText();
    ship.price = entry.member("price").nonNegative(std::numeric_limits<int32_t>::max());
    // The bar figures may be fractions and may touch both ends: 100 hp passes, 100.5 does not.
    ship.hp = entry.member("hp").floatIn(0, kMaxBarHP);
    ship.armor = entry.member("armor").floatIn(0, kMaxBarArmor);
    ship.speed = entry.member("speed").floatIn(0, kMaxBarSpeed);
    ship.turn = entry.member("turn").floatIn(0, kMaxBarTurn);
    Field settings = entry.member("ship");
    ship.settings.m_FinalSpeed = settings.member("m_FinalSpeed").positive(kMaxShipSpeed);
    ship.settings.m_boatAudioMinPitch =
        settings.member("m_boatAudioMinPitch").nonNegative(kMaxPitch);
    ship.settings.m_boatAudioMaxPitch =
        settings.member("m_boatAudioMaxPitch").nonNegative(kMaxPitch);
    ship.settings.m_enableAudio = settings.member("m_enableAudio").boolean();
    // Unlike the bar's hp, these are whole numbers from 1 up; 0 and 2.5 are both refused.
    ship.settings.HP = settings.member("HP").positiveWhole(kMaxHealth);
    ship.settings.maxHealth = settings.member("maxHealth").positiveWhole(kMaxHealth);
    // Can only be tested once both values are read. Equal values pass; an HP of 1001 with a
    // maxHealth of 1000 is reported at the HP field.
    if (ship.settings.HP > ship.settings.maxHealth)
      settings.member("HP").fail("must not be above maxHealth (" +
                                 std::to_string(ship.settings.maxHealth) + ")");
    // Without "packs" the ship simply carries none. The order of the list is kept, since it is the
    // switching order.
    if (entry.has("packs"))
      for (const Field& pack : entry.member("packs").elements()) {
        std::string name = pack.text();
        // The message below lists the pack names by hand, so a name added to kWeaponPacks belongs
        // there too.
        if (std::find(std::begin(kWeaponPacks), std::end(kWeaponPacks), name) ==
            std::end(kWeaponPacks))
          pack.fail(engine::quoteForMessage(name) +
                    " is not a weapon pack (torpedoes, rockets, railgun, tesla)");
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
    // A level that names no objectiveType is a kill level.
    std::string type = entry.has("objectiveType") ? entry.member("objectiveType").text() : "kills";
    if (type == "checkpoints") {
      // killsNeeded is not read on this branch and stays 0, which lets a checkpoint level pass
      // checkLevelsAgainstEnemies whatever enemies it places.
      for (const Field& point : entry.member("checkpoints").elements())
        level.checkpoints.push_back(point.vector3(-kFar, kFar));
      if (level.checkpoints.empty()) entry.member("checkpoints").fail("must hold a checkpoint");
    } else if (type == "kills") {
      level.killsNeeded = entry.member("killsNeeded").positiveWhole();
    } else {
      // Reached only when the field is present, since the default "kills" matches above; member()
      // therefore finds it.
      entry.member("objectiveType").fail("must be \"kills\" or \"checkpoints\"");
    }
    Field start = entry.member("startPoint");
    level.startPosition = start.member("position").vector3(-kFar, kFar);
    level.startYaw = static_cast<float>(start.member("yaw").number(-360, 360));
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

// The order matters: weapons come first because turrets and placements are checked against their
// names, then the kinds, then the levels.
EnemyContent parseEnemies(std::string_view text, const std::string& file) {
  json document = parseDocument(text, file);
  Field root(document, file, "");
  EnemyContent content;

  for (auto& [name, field] : root.member("weapons").members()) {
    WeaponStats w;
    w.projectile = field.member("projectile").text();
    if (w.projectile != "light" && w.projectile != "heavy" && w.projectile != "ray")
      field.member("projectile").fail("must be \"light\", \"heavy\" or \"ray\"");
    w.fireRate = static_cast<float>(field.member("fireRate").number(0, 60));
    w.ammo = field.member("ammo").whole(1, 1000);
    w.reload = static_cast<float>(field.member("reload").number(0, 60));
    w.barrels = field.member("barrels").whole(1, 8);
    // No entry can be dropped as a duplicate here, since parseDocument has already refused a key
    // given twice.
    content.weapons.emplace(name, std::move(w));
  }

  Field kinds = root.member("kinds");
  // Goes by the known names and not by the keys in the file, so each kind has to be there, and a
  // missing one is reported as, say, "kinds.Tank is missing". Further keys are not looked at.
  for (size_t i = 0; i < kTypeNames.size(); ++i) {
    Field k = kinds.member(std::string(kTypeNames[i]));
    EnemyKind& kind = content.kinds[i];
    kind.hp = k.member("hp").whole(1, 1000000);
    kind.hull = k.member("hull").vector3(0.5, 500);
    kind.mass = static_cast<float>(k.member("mass").number(0.01, 1e6));
    kind.range = static_cast<float>(k.member("range").number(1, 10000));
    kind.sight = static_cast<float>(k.member("sight").number(0, 10000));
    for (const Field& t : k.member("turrets").elements()) {
      TurretMount mount;
      mount.position = t.member("position").vector3(-kFar, kFar);
      mount.yaw = static_cast<float>(t.member("yaw").number(-360, 360));
      mount.weapon = t.member("weapon").text();
      if (!content.weapons.count(mount.weapon))
        t.member("weapon").fail("names no entry of weapons");
      kind.turrets.push_back(std::move(mount));
    }
    if (kind.turrets.empty()) k.member("turrets").fail("must hold at least one turret");
  }

  auto levels = root.member("levels").elements();
  // Tested before the entries are read, so a wrong count is reported ahead of a bad field inside a
  // level.
  if (static_cast<int>(levels.size()) != kLevelCount)
    root.member("levels").fail("must hold " + std::to_string(kLevelCount) + " levels");
  for (const Field& l : levels) {
    LevelEnemies level;
    level.strength = static_cast<float>(l.member("strength").number(0.1, 100));
    for (const Field& e : l.member("enemies").elements()) {
      EnemyPlacement placement;
      placement.type = enemyType(e.member("type"));
      placement.position = e.member("position").vector3(-kFar, kFar);
      placement.yaw = static_cast<float>(e.member("yaw").number(-360, 360));
      // Left out, the speed stays 0 and the vessel does not ride the path. Whether the level has a
      // path is tested further down, once it has been read.
      if (e.has("speed"))
        placement.speed = static_cast<float>(e.member("speed").number(0, kMaxRide));
      if (e.has("weapon")) {
        placement.weapon = e.member("weapon").text();
        if (!content.weapons.count(placement.weapon))
          e.member("weapon").fail("names no entry of weapons");
      }
      level.enemies.push_back(placement);
    }
    if (level.enemies.empty()) l.member("enemies").fail("must hold at least one enemy");
    // Has to be read before the props and the riding enemies are checked, as both tests look at
    // level.path. laps counts only beside a path.
    if (l.has("path")) {
      for (const Field& point : l.member("path").elements())
        level.path.push_back(point.vector3(-kFar, kFar));
      if (level.path.empty()) l.member("path").fail("must hold at least one waypoint");
      if (l.has("laps")) level.laps = l.member("laps").whole(1, 100);
    }
    if (l.has("props")) {
      // Even an empty props list needs a path, because the test goes by the presence of the field.
      if (level.path.empty()) l.member("props").fail("need a path to sail");
      for (const Field& p : l.member("props").elements()) {
        PropPlacement prop;
        prop.kind = p.member("kind").text();
        if (std::find(std::begin(kPropKinds), std::end(kPropKinds), prop.kind) ==
            std::end(kPropKinds))
          p.member("kind").fail("must be \"wreck\", \"barge\" or \"patrol\"");
        prop.position = p.member("position").vector3(-kFar, kFar);
        prop.yaw = static_cast<float>(p.member("yaw").number(-360, 360));
        // The lower bound of 0.1 keeps each prop moving, whereas an enemy may have speed 0.
        prop.speed = static_cast<float>(p.member("speed").number(0.1, kMaxRide));
        level.props.push_back(std::move(prop));
      }
    }
    // An enemy with speed 4 in a level without a path is refused here; one with speed 0 passes.
    for (const EnemyPlacement& e : level.enemies)
      if (e.speed > 0 && level.path.empty())
        l.member("enemies").fail("ride a path the level lacks");
    content.levels.push_back(std::move(level));
  }
  return content;
}

// Levels are paired by index. A target of 5 with 4 enemies placed throws, while 4 with 4 passes.
// The cast to size_t relies on killsNeeded not being negative, which parseLevels ensures.
void checkLevelsAgainstEnemies(const std::vector<LevelContent>& levels, const EnemyContent& enemies,
                               const std::string& levelsFile) {
  for (size_t i = 0; i < levels.size() && i < enemies.levels.size(); ++i) {
    const size_t placed = enemies.levels[i].enemies.size();
    if (static_cast<size_t>(levels[i].killsNeeded) > placed)
      throw ContentError(levelsFile + ": levels[" + std::to_string(i) + "].killsNeeded (" +
                         std::to_string(levels[i].killsNeeded) +
                         ") is more than the level's enemies in enemies.json (" +
                         std::to_string(placed) + ")");
  }
}

GameContent loadContent(const std::filesystem::path& directory) {
  auto load = [&](const char* name, auto parse) {
    std::filesystem::path path = directory / name;
    // Both temporaries, the file's bytes and the path text, live until parse returns, which is as
    // long as the views and fields inside it need them.
    return parse(readContentFile(path), path.string());
  };
  GameContent content;
  content.ships = load("ships.json", parseShips);
  content.levels = load("levels.json", parseLevels);
  content.settings = load("settings.json", parseSettings);
  return content;
}

EnemyContent loadEnemies(const std::filesystem::path& directory) {
  const std::filesystem::path path = directory / "enemies.json";
  return parseEnemies(readContentFile(path), path.string());
}

std::filesystem::path contentDirectory() {
  std::filesystem::path& chosen = chosenDirectory();
  // Once settled, the folder is returned without touching the disk again.
  if (!chosen.empty()) return chosen;
  std::vector<std::filesystem::path> candidates;
  // For a program in /usr/bin the second candidate becomes /usr/share/broadside/content once the
  // ".." is folded away below.
  if (auto folder = programFolder()) {
    candidates.push_back(*folder / "content");
    candidates.push_back(*folder / ".." / "share" / "broadside" / "content");
  }
  // Has to stay last: the fallback at the end takes candidates.back().
  candidates.emplace_back(BROADSIDE_CONTENT_DIR);
  std::error_code ec;
  // ships.json alone marks a content folder. With the error code, a folder that cannot be examined
  // counts as not having it instead of throwing.
  for (const auto& candidate : candidates)
    if (std::filesystem::is_regular_file(candidate / "ships.json", ec))
      return chosen = candidate.lexically_normal();
  // None has it: the compiled-in folder, whose messages then name it.
  return chosen = candidates.back();
}

// A folder given here is used without looking for ships.json in it; an empty path makes the next
// contentDirectory call search again. Content already loaded is not affected.
void useContentDirectory(std::filesystem::path directory) {
  chosenDirectory() = std::move(directory);
}

}  // namespace content
