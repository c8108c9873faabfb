/*
 * Loads ships, levels and settings from JSON and checks both the shipped files and texts with one
 * thing wrong. A single parameterised test sends each malformed text to the parser for its kind
 * and compares the message of the ContentError it throws. Many of those texts are a good one with
 * one fragment swapped, so a case fails for one known reason. The last two tests apply content to
 * live engine components and read the fields back.
 */
#include "gameflow/content.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>

#include "combat/ship_controller.h"
#include "engine/core/engine.h"
#include "gameflow/level_data.h"
#include "gameflow/level_selection.h"
#include "menus/store_manager.h"

using gameflow::ContentError;

namespace {

// Reads the whole file through stream iterators. A file that cannot be opened gives an empty text,
// which `replaced` then turns into its "not found" text.
std::string shippedText(const char* name) {
  std::ifstream in(std::string(BROADSIDE_SOURCE_DIR) + "/content/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first `from` replaced; a text without it makes the case fail visibly.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  auto at = text.find(from);
  // An angle bracket cannot begin a JSON value, so the parser reports a parse error instead of the
  // field message the case expects.
  if (at == std::string::npos) return "<" + from + " not found>";
  return text.replace(at, from.size(), to);
}

// A ship that parses. The cases below find their fragments in it character by character, spaces
// and capitals included, so "HP" and "hp" are different fields and a reformatted line here breaks
// the cases that search for it.
const char* kShip = R"({"name": "A", "price": 10, "hp": 50, "armor": 5, "speed": 25, "turn": 5,
  "ship": {"m_FinalSpeed": 30, "m_boatAudioMinPitch": 0.4, "m_boatAudioMaxPitch": 1.2,
           "m_enableAudio": true, "HP": 400, "maxHealth": 400}})";

// Also takes several ship objects joined by commas, as the "second ship" case does.
std::string oneShip(const std::string& ship = kShip) { return R"({"ships": [)" + ship + "]}"; }

}  // namespace

TEST(ShippedContent, LoadsTenLevelsFourOrMoreShipsAndOurOwnAddresses) {
  gameflow::GameContent content = gameflow::loadContent(gameflow::defaultContentDirectory());
  EXPECT_EQ(content.levels.size(), 10u);
  EXPECT_EQ(static_cast<int>(content.levels.size()), LevelSelection::kLastLevel);
  EXPECT_GE(content.ships.size(), 4u);
  EXPECT_EQ(content.ships[0].price, 0);
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // the address begins with this text.
  EXPECT_EQ(content.settings.privacyPolicyUrl.rfind("https://broadside.example/", 0), 0u);
  EXPECT_EQ(content.settings.developerPageUrl.rfind("https://broadside.example/", 0), 0u);
}

TEST(ShippedContent, AMissingFolderNamesTheFile) {
  try {
    gameflow::loadContent("/nonexistent/content");
    FAIL();
  } catch (const ContentError& e) {
    // With the whole folder absent, the ship list is the first file reported.
    EXPECT_STREQ(e.what(), "/nonexistent/content/ships.json: cannot be read");
  }
}

// One row of the table: a text, the parser it goes to and the message expected. `what` becomes the
// test's name, so it must stay unique once its punctuation is replaced.
struct Malformed {
  const char* what;
  enum { Ships, Levels, Settings } file;
  std::string text;
  std::string message;  // the whole message, or its start when `prefix`
  // Set for the parse error, whose wording after the position is left unchecked.
  bool prefix = false;
};

class MalformedContent : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedContent, StopsWithTheFileAndTheField) {
  const Malformed& c = GetParam();
  // Only a label for the message: the parsers get their text from the case and not from this path.
  const std::string file = c.file == Malformed::Ships    ? "content/ships.json"
                           : c.file == Malformed::Levels ? "content/levels.json"
                                                         : "content/settings.json";
  try {
    if (c.file == Malformed::Ships) gameflow::parseShips(c.text, file);
    if (c.file == Malformed::Levels) gameflow::parseLevels(c.text, file);
    if (c.file == Malformed::Settings) gameflow::parseSettings(c.text, file);
    // Reached only when the parser returned without throwing. FAIL records a failure and returns,
    // so the catch below does not swallow it.
    FAIL() << "accepted";
  } catch (const ContentError& e) {
    if (c.prefix)
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << e.what();
    else
      EXPECT_EQ(e.what(), c.message);
  }
}

// The broken list text is 11 characters long, so its parse error is at column 12, just past the
// end. The level cases edit the shipped levels.json and change the first match only: the first
// "timeLimit" of 180 there belongs to the fourth level, hence levels[3]. Giving an earlier level
// 180 seconds, or changing the fourth one's limit, means changing that case too.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedContent,
    ::testing::Values(
        Malformed{"not json", Malformed::Ships, R"({"ships": [)",
                  "content/ships.json: parse error at line 1, column 12", true},
        Malformed{"not an object", Malformed::Ships, "[]",
                  "content/ships.json: must hold a JSON object"},
        Malformed{"no list", Malformed::Ships, "{}", "content/ships.json: ships is missing"},
        Malformed{"empty list", Malformed::Ships, R"({"ships": []})",
                  "content/ships.json: ships must hold at least one ship"},
        Malformed{"missing price", Malformed::Ships,
                  oneShip(replaced(kShip, R"("price": 10, )", "")),
                  "content/ships.json: ships[0].price is missing"},
        Malformed{"negative price", Malformed::Ships,
                  oneShip(replaced(kShip, R"("price": 10)", R"("price": -1)")),
                  "content/ships.json: ships[0].price must be a number of at least 0"},
        Malformed{"bar above its maximum", Malformed::Ships,
                  oneShip(replaced(kShip, R"("armor": 5)", R"("armor": 11)")),
                  "content/ships.json: ships[0].armor must be a number from 0 to 10"},
        Malformed{"text for a number", Malformed::Ships,
                  oneShip(replaced(kShip, R"("speed": 25)", R"("speed": "fast")")),
                  "content/ships.json: ships[0].speed must be a number from 0 to 50"},
        Malformed{"empty name", Malformed::Ships,
                  oneShip(replaced(kShip, R"("name": "A")", R"("name": "")")),
                  "content/ships.json: ships[0].name must be a non-empty text"},
        Malformed{"gameplay setting", Malformed::Ships,
                  oneShip(replaced(kShip, R"("m_FinalSpeed": 30)", R"("m_FinalSpeed": 0)")),
                  "content/ships.json: ships[0].ship.m_FinalSpeed must be a positive number"},
        Malformed{"fractional hit points", Malformed::Ships,
                  oneShip(replaced(kShip, R"("HP": 400)", R"("HP": 40.5)")),
                  "content/ships.json: ships[0].ship.HP must be a whole number"},
        Malformed{"second ship", Malformed::Ships,
                  oneShip(std::string(kShip) + "," +
                          replaced(kShip, R"("m_enableAudio": true)", R"("m_enableAudio": 1)")),
                  "content/ships.json: ships[1].ship.m_enableAudio must be true or false"},
        Malformed{"level time limit", Malformed::Levels,
                  replaced(shippedText("levels.json"), R"("timeLimit": 180)", R"("timeLimit": 0)"),
                  "content/levels.json: levels[3].timeLimit must be a positive number"},
        Malformed{
            "level kills", Malformed::Levels,
            replaced(shippedText("levels.json"), R"("killsNeeded": 3)", R"("killsNeeded": "3")"),
            "content/levels.json: levels[0].killsNeeded must be a positive number"},
        Malformed{"start point", Malformed::Levels,
                  replaced(shippedText("levels.json"), R"("position": [0, 0, 0], "yaw": 0})",
                           R"("position": [0, 0], "yaw": 0})"),
                  "content/levels.json: levels[0].startPoint.position must be a list of three "
                  "numbers [x, y, z]"},
        Malformed{"wrong level count", Malformed::Levels, R"({"levels": []})",
                  "content/levels.json: levels must hold 10 levels (found 0)"},
        Malformed{"missing address", Malformed::Settings,
                  R"({"privacyPolicyUrl": "https://broadside.example/privacy"})",
                  "content/settings.json: developerPageUrl is missing"},
        Malformed{"not a web address", Malformed::Settings,
                  R"({"privacyPolicyUrl": "file:///etc/passwd",
                      "developerPageUrl": "https://broadside.example/developer"})",
                  "content/settings.json: privacyPolicyUrl must be an http or https address"}),
    [](const auto& info) {
      std::string name = info.param.what;
      // GoogleTest accepts only letters, digits and underscores here, so "not json" becomes
      // "not_json". The cast matters because isalnum is undefined for negative char values.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(ShippedContent, ALevelSetsItsObjectiveTimeKillsAndStart) {
  engine::Engine engine;
  auto* objective = engine.createObject("Level")->addComponent<MultiTask>();
  // Set before applyLevel, which moves this transform to the level's position and yaw.
  objective->startPoint = &engine.createObject("Start")->transform();
  gameflow::LevelContent level{"Sink them all.", 75, 4, {1, 2, 3}, 90, {}};
  gameflow::applyLevel(level, *objective);
  EXPECT_EQ(objective->objective, "Sink them all.");
  EXPECT_EQ(objective->secsRequireToCompleteLevel, 75);
  EXPECT_EQ(objective->tasks.requireNoOfAttempt, 4);
  EXPECT_EQ(objective->tasks.AttemptCounter, 0);
  EXPECT_FLOAT_EQ(objective->startPoint->position().z, 3);
  EXPECT_NEAR(objective->startPoint->eulerAngles().y, 90, 1e-3);
}

TEST(ShippedContent, AShipsSettingsReachItsControllerAndStore) {
  engine::Engine engine;
  // Held by value, since the GameContent it comes from is gone at the end of this statement.
  gameflow::ShipContent ship = gameflow::loadContent(gameflow::defaultContentDirectory()).ships[1];
  auto* controller = engine.createObject("Ship")->addComponent<ShipController>();
  gameflow::applyShip(ship.settings, *controller);
  EXPECT_EQ(controller->m_FinalSpeed, ship.settings.m_FinalSpeed);
  engine::SceneObject* model = engine.createObject("Model");
  Orvik::_StoreElementProperties element = gameflow::storeElement(ship, model);
  EXPECT_EQ(element._Name, ship.name);
  EXPECT_EQ(element._Price, ship.price);
  EXPECT_EQ(element.Turn, ship.turn);
  // The element must refer to the very object passed in.
  EXPECT_EQ(element._Element.get(), model);
}
