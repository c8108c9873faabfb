#pragma once
// Repeatable runs: the seed and clock a run starts from, a hash of the scene's
// state after every frame, the end of every level, and the record of a run's
// inputs (--record) that --replay plays back frame for frame. The record is
// taken at the engine's input layer, so whatever drives the input (the
// scripted player, the monkey, the window) is recorded the same way. The
// format is described in app/README.md.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/input/input.h"
#include "services/local_date_time.h"

class GameController;

namespace app {

// The seed of the game's random draws when none is given.
inline constexpr uint32_t kDefaultGameSeed = 1;

// A hash of what the scene holds after a frame: every object's active flag
// and, if active, its local pose; the clocks and the scene. Equal runs give
// equal sequences.
uint64_t sceneStateHash(engine::Engine& engine);

// Every saved-progress key the game writes, with its value as text, in a
// fixed order.
using SavedValues = std::vector<std::pair<std::string, std::string>>;
SavedValues readSavedValues(const engine::KeyValueStore& store, int shipCount);

// One played level, as it ended.
struct LevelResult {
  int level = 0;
  bool won = false;
  int kills = 0, killsNeeded = 0;
  int checkpoints = 0, checkpointsTotal = 0;  // 0 of 0 on a kill level
  double seconds = 0;                         // of game time, from the level's load
  int cash = 0;                               // "TotalCash" just after the end
};
std::string describe(const LevelResult& result);

// Notes the end of every level (the complete or failed screen coming on).
class LevelWatcher : public engine::EngineSystem {
 public:
  explicit LevelWatcher(engine::Engine& engine) : engine_(engine) {}
  int order() const override { return 900; }
  // Before the frame's destructions, while every object is whole.
  void afterLateFrame() override;
  const std::vector<LevelResult>& results() const { return results_; }

 private:
  engine::Engine& engine_;
  engine::Ref<GameController> game_;
  std::string scene_;
  int sceneHandle_ = -1;
  double loadedAt_ = 0;
  bool ended_ = false;
  std::vector<LevelResult> results_;
};
LevelWatcher& levelWatcher(engine::Engine& engine);

// What a run starts from besides its inputs.
struct RunStart {
  uint32_t seed = kDefaultGameSeed;
  services::LocalDateTime clock{};  // the local wall clock at the first frame
  // The clock moves on with the engine's real time (the window, where that
  // is the wall clock's); otherwise it stays at `clock`, so a run of ten
  // simulated minutes in one second never dates a claim in the future.
  bool clockRuns = false;
  std::string ads = "always";
};

// Seeds the game's random draws and gives the daily reward a clock that
// starts at `start.clock`, so the wall clock cannot make two runs differ.
// Call before the first frame.
void startRun(engine::Engine& engine, const RunStart& start);

// Writes the record of a run to a file as it goes; the closing part (level
// results and saved values) when the engine is destroyed.
class Recorder : public engine::EngineSystem {
 public:
  Recorder(engine::Engine& engine, std::ofstream file, int shipCount);
  ~Recorder() override;
  // Last, so the hash sees the frame's whole work.
  int order() const override { return 1000; }
  void endOfFrame() override;

 private:
  void fed(const engine::InputFeed& change);

  engine::Engine& engine_;
  std::ofstream out_;
  int shipCount_;
  std::string pending_;  // the changes fed since the last frame
  float dt_ = -1;
  bool picture_ = true;
  engine::Vector2 screen_{-1, -1};
  int64_t frames_ = 0;
  SavedValues saved_;
  std::vector<LevelResult> levels_;
};

// Opens `path` and starts recording the run set up in `engine`; an error
// message when the file cannot be written.
std::optional<std::string> startRecording(engine::Engine& engine, const std::filesystem::path& path,
                                          const RunStart& start, const std::string& command,
                                          int shipCount);

// The content files' hash, so a replay can tell that the game changed.
std::string contentHash();

// --replay FILE: plays the record back on a fresh data directory and checks
// every frame's hash, the levels' ends and the final saved values. 0 when all
// match.
int runReplay(const Options& options);

}  // namespace app
