// The content files as a hostile or careless editor leaves them: every fault
// is a ContentError naming the file and the field, never a crash or a value
// no level could play.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/content/game_content.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using content::ContentError;

// Reads a content file of the source tree as one text, so the cases follow the shipped data. A
// file that cannot be opened gives an empty string, in which replaced() then finds nothing.
std::string shipped(const std::string& name) {
  std::ifstream in(std::string(BROADSIDE_SOURCE_DIR) + "/content/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Changes only the first occurrence, so the path a case expects must be that of the first match in
// the file. When the fragment is absent the marker text comes back instead of the untouched input,
// so an edit that no longer applies shows up in the message of the failing case.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  auto at = text.find(from);
  if (at == std::string::npos) return "<" + from + " not found>";
  return text.replace(at, from.size(), to);
}

// The values index the names array in the test below, so both lists must keep the same order.
enum class File { Ships, Levels, Settings, Enemies };

// One damaged text and how its refusal must begin. The texts are built when the suite is
// registered, before a test body runs.
struct Hostile {
  const char* what;
  File file;
  std::string text;
  std::string expected;  // the start of the message
};
// Found by gtest through argument-dependent lookup. It keeps a failing case to its short name,
// where some texts run to 100000 characters and more.
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.what; }

// Builds an array within an array, depth levels deep: nested(2) gives {"ships": [[]]}. The
// brackets balance, so depth is the only thing unusual about the syntax.
std::string nested(int depth) {
  return R"({"ships": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

class HostileContent : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileContent, IsRefusedWithTheFileAndTheField) {
  const Hostile& c = GetParam();
  const char* names[] = {"content/ships.json", "content/levels.json", "content/settings.json",
                         "content/enemies.json"};
  const std::string file = names[static_cast<int>(c.file)];
  try {
    switch (c.file) {
      case File::Ships:
        content::parseShips(c.text, file);
        break;
      case File::Levels:
        content::parseLevels(c.text, file);
        break;
      case File::Settings:
        content::parseSettings(c.text, file);
        break;
      case File::Enemies:
        content::parseEnemies(c.text, file);
        break;
    }
    // Reached only when the parser let the text through. FAIL returns from the test body, so the
    // handler below sees nothing but the parser's own error.
    FAIL() << "accepted";
  } catch (const ContentError& e) {
    const std::string message = e.what();
    // Compares the beginning only, which leaves the parser free to add detail after it. substr
    // copes with a message shorter than the expected text and the comparison then simply differs.
    EXPECT_EQ(message.substr(0, c.expected.size()), c.expected) << message;
    // Matters most for the enemy type of 100000 letters: a message that quoted it in full would
    // break this limit.
    EXPECT_LT(message.size(), 200u) << "a value was printed whole";
  }
}

// The numbers probe different limits: 1e400 is beyond a double, 1e300 fits a double but not a
// float, and 1e30 fits a float but exceeds the field's own limit of 1000. The strength case moves
// the old value to a new key "x", which keeps the JSON well formed. HP 401 is one above the
// maxHealth of 400.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileContent,
    ::testing::Values(
        Hostile{"ShipNumberBeyondDouble", File::Ships,
                replaced(shipped("ships.json"), R"("price": 500)", R"("price": 1e400)"),
                "content/ships.json: ships[1].price holds a number too large to read"},
        Hostile{"LevelNumberBeyondDouble", File::Levels,
                replaced(shipped("levels.json"), R"("timeLimit": 120)", R"("timeLimit": 1e400)"),
                "content/levels.json: levels[0].timeLimit holds a number too large to read"},
        Hostile{"SettingsNumberBeyondDouble", File::Settings,
                R"({"privacyPolicyUrl": -1e400, "developerPageUrl": "https://x.example"})",
                "content/settings.json: privacyPolicyUrl holds a number too large to read"},
        Hostile{"EnemyNumberBeyondDouble", File::Enemies,
                replaced(shipped("enemies.json"), R"("strength": )", R"("strength": 1e400, "x": )"),
                "content/enemies.json: levels[0].strength holds a number too large to read"},
        Hostile{"DeepNesting", File::Ships, nested(100000), "content/ships.json: ships[0]"},
        Hostile{"DuplicateKey", File::Levels,
                replaced(shipped("levels.json"), R"("timeLimit": 120,)",
                         R"("timeLimit": 120, "timeLimit": 5,)"),
                "content/levels.json: levels[0].timeLimit is given twice in one object"},
        Hostile{"StartYawBeyondFloat", File::Levels,
                replaced(shipped("levels.json"), R"("yaw": 90})", R"("yaw": 1e300})"),
                "content/levels.json: levels[2].startPoint.yaw must be a number from -360 to 360"},
        Hostile{"StartPositionBeyondFloat", File::Levels,
                replaced(shipped("levels.json"), R"("position": [0, 0, 0])",
                         R"("position": [1e300, 0, 0])"),
                "content/levels.json: levels[0].startPoint.position[0] must be a number from "
                "-100000 to 100000"},
        Hostile{"ShipSpeedOfLight", File::Ships,
                replaced(shipped("ships.json"), R"("m_FinalSpeed": 30)", R"("m_FinalSpeed": 1e30)"),
                "content/ships.json: ships[0].ship.m_FinalSpeed must be a positive number up to "
                "1000"},
        Hostile{"HitPointsAboveMaximum", File::Ships,
                replaced(shipped("ships.json"), R"("HP": 400)", R"("HP": 401)"),
                "content/ships.json: ships[0].ship.HP must not be above maxHealth (400)"},
        Hostile{"HugeEnemyTypeName", File::Enemies,
                replaced(shipped("enemies.json"), R"("type": "Crusier")",
                         "\"type\": \"" + std::string(100000, 'Q') + "\""),
                "content/enemies.json: levels["}));

TEST(ContentLoading, AKillTargetAboveTheLevelsEnemiesIsRefused) {
  auto levels = content::parseLevels(shipped("levels.json"), "content/levels.json");
  const auto enemies = content::parseEnemies(shipped("enemies.json"), "content/enemies.json");
  // The shipped pair has to pass first, so that the refusal below can only come from the changed
  // target.
  EXPECT_NO_THROW(content::checkLevelsAgainstEnemies(levels, enemies, "content/levels.json"));
  // One more kill than the level has enemies is the smallest target that cannot be met.
  levels[4].killsNeeded = static_cast<int32_t>(enemies.levels[4].enemies.size()) + 1;
  try {
    content::checkLevelsAgainstEnemies(levels, enemies, "content/levels.json");
    FAIL() << "accepted";
  } catch (const ContentError& e) {
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(std::string(e.what()).rfind("content/levels.json: levels[4].killsNeeded", 0), 0u)
        << e.what();
  }
}

TEST(ContentLoading, AFolderInPlaceOfAFileSaysSo) {
  test_support::TempDir dir;
  // A directory under the file's name exists but cannot be read as a file, which must be told
  // apart from a missing one.
  fs::create_directory(dir / "ships.json");
  try {
    content::loadContent(dir.path());
    FAIL() << "accepted";
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()),
              (dir / "ships.json").string() + ": cannot be read (it is a folder, not a file)");
  }
}

TEST(ContentLoading, EnemyErrorsNameTheFileOfTheFolderRead) {
  test_support::TempDir dir;
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // loadEnemies opens it. An empty object is valid JSON, and the first field reported is weapons.
  std::ofstream(dir / "enemies.json") << "{}";
  try {
    content::loadEnemies(dir.path());
    FAIL() << "accepted";
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "enemies.json").string() + ": weapons is missing");
  }
}

TEST(ContentLoading, AGivenFolderIsTheOneRead) {
  const fs::path before = content::contentDirectory();
  EXPECT_TRUE(fs::is_regular_file(before / "ships.json")) << before;
  content::useContentDirectory("/elsewhere/content");
  EXPECT_EQ(content::contentDirectory(), fs::path("/elsewhere/content"));
  // The directory is a setting that outlives the test. Without this step, later tests in the same
  // process would look in /elsewhere/content. The checks above are EXPECTs, so a failed one still
  // gets here.
  content::useContentDirectory(before);
}

}  // namespace
