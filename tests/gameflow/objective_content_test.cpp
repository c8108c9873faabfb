// The fields of levels.json and ships.json that choose a level's objective
// and a ship's weapon packs: read when present, named when wrong.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "gameflow/content.h"

using gameflow::ContentError;

namespace {

// A file that cannot be opened yields an empty string here, so a wrong path shows up only in what
// the parser makes of empty text.
std::string shippedText(const char* name) {
  std::ifstream in(std::string(BROADSIDE_SOURCE_DIR) + "/content/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts `first` at index 0 and nine plain levels after it, ten in all, so a fault in `first` is
// reported under levels[0].
std::string tenLevels(const std::string& first) {
  // Has neither objectiveType nor checkpoints, so each document built here also shows that both
  // may be absent.
  const std::string plain =
      R"({"objective": "x", "timeLimit": 60, "killsNeeded": 1,
          "startPoint": {"position": [0, 0, 0], "yaw": 0}})";
  std::string text = R"({"levels": [)" + first;
  for (int i = 1; i < 10; ++i) text += ", " + plain;
  return text + "]}";
}

// PACKS is a bare token and not JSON, so this text parses only after shipWith has put a value in
// its place.
const char* kShip = R"({"name": "A", "price": 10, "hp": 50, "armor": 5, "speed": 25, "turn": 5,
  "ship": {"m_FinalSpeed": 30, "m_boatAudioMinPitch": 0.4, "m_boatAudioMaxPitch": 1.2,
           "m_enableAudio": true, "HP": 400, "maxHealth": 400}, "packs": PACKS})";

// `packs` is raw JSON, which lets a case pass a value of the wrong type, such as a string in place
// of a list.
std::string shipWith(const std::string& packs) {
  std::string ship = kShip;
  // The search is case-sensitive, so it skips the "packs" key and finds the token; 5 is the
  // token's length.
  ship.replace(ship.find("PACKS"), 5, packs);
  return R"({"ships": [)" + ship + "]}";
}

}  // namespace

TEST(ObjectiveContent, ShippedLevelsHoldTwoOrMoreCoursesAndKillLevelsTheRest) {
  const auto levels = gameflow::parseLevels(shippedText("levels.json"), "content/levels.json");
  int courses = 0;
  for (const auto& level : levels) {
    // Checkpoints decide which kind a level is. The two goals exclude each other: without a course
    // some kills are needed, with one none are.
    if (level.checkpoints.empty()) {
      EXPECT_GT(level.killsNeeded, 0) << level.objective;
    } else {
      ++courses;
      EXPECT_EQ(level.killsNeeded, 0) << level.objective;
    }
  }
  EXPECT_GE(courses, 2);
}

TEST(ObjectiveContent, ACheckpointLevelReadsItsCourseInOrder) {
  const auto levels = gameflow::parseLevels(
      tenLevels(R"({"objective": "Sail", "timeLimit": 90, "objectiveType": "checkpoints",
                    "checkpoints": [[1, 0, 2], [3, 0, 4]],
                    "startPoint": {"position": [0, 0, 0], "yaw": 0}})"),
      "content/levels.json");
  ASSERT_EQ(levels[0].checkpoints.size(), 2u);
  // Comparing the second point catches a reversed course as well as swapped coordinates.
  EXPECT_EQ(levels[0].checkpoints[1], (engine::Vector3{3, 0, 4}));
  EXPECT_TRUE(levels[1].checkpoints.empty());
}

TEST(ObjectiveContent, ShipsReadTheirPacksInOrder) {
  const auto ships = gameflow::parseShips(shipWith(R"(["railgun", "torpedoes"])"), "s");
  EXPECT_EQ(ships[0].packs, (std::vector<std::string>{"railgun", "torpedoes"}));
}

// `ships` chooses the parser for `text`; `message` is the complete error expected from it.
struct BadField {
  bool ships;
  std::string text;
  std::string message;
};

class BadObjectiveContent : public ::testing::TestWithParam<BadField> {};

TEST_P(BadObjectiveContent, NamesTheFileAndTheField) {
  const BadField& c = GetParam();
  try {
    if (c.ships)
      gameflow::parseShips(c.text, "content/ships.json");
    else
      gameflow::parseLevels(c.text, "content/levels.json");
    // Reached when the parser returns normally, so a bad field that is silently accepted fails the
    // test.
    FAIL() << "accepted";
  } catch (const ContentError& e) {
    // The whole text is compared, so the file name, the field path, the index and the wording are
    // all fixed by the cases below.
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

// Each case breaks one thing in an otherwise complete document. The flamer case lists a known pack
// first, so the message has to say packs[1] and cannot pass with a fixed index of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadObjectiveContent,
    ::testing::Values(
        BadField{false, tenLevels(R"({"objective": "x", "timeLimit": 60, "objectiveType": "race",
                               "startPoint": {"position": [0, 0, 0], "yaw": 0}})"),
                 "content/levels.json: levels[0].objectiveType must be \"kills\" or "
                 "\"checkpoints\""},
        BadField{false,
                 tenLevels(R"({"objective": "x", "timeLimit": 60, "objectiveType": "checkpoints",
                               "startPoint": {"position": [0, 0, 0], "yaw": 0}})"),
                 "content/levels.json: levels[0].checkpoints is missing"},
        BadField{false,
                 tenLevels(R"({"objective": "x", "timeLimit": 60, "objectiveType": "checkpoints",
                               "checkpoints": [],
                               "startPoint": {"position": [0, 0, 0], "yaw": 0}})"),
                 "content/levels.json: levels[0].checkpoints must hold a checkpoint"},
        BadField{false,
                 tenLevels(R"({"objective": "x", "timeLimit": 60, "objectiveType": "checkpoints",
                               "checkpoints": [[1, 2]],
                               "startPoint": {"position": [0, 0, 0], "yaw": 0}})"),
                 "content/levels.json: levels[0].checkpoints[0] must be a list of three numbers "
                 "[x, y, z]"},
        BadField{true, shipWith(R"(["torpedoes", "flamer"])"),
                 "content/ships.json: ships[0].packs[1] \"flamer\" is not a weapon pack "
                 "(torpedoes, rockets, railgun, tesla)"},
        BadField{true, shipWith(R"("rockets")"),
                 "content/ships.json: ships[0].packs must be a list"}));
