/*
 * Makes a run repeatable and proves it: a run is written as a text record and played back with a
 * state hash compared after each frame. startRun fixes the random seed and the clock, and
 * startRecording writes the header and adds a Recorder, which collects input as it is fed and
 * closes each frame with a hash line. runReplay parses such a record, sets up a game from its
 * header, feeds the same input frame by frame and stops at the first differing hash. LevelWatcher
 * supplies the level results that both sides compare at the end. Recorder and replay share the
 * hash and saved-value functions, so a change to either function affects old records.
 */
#include "app/record.h"

#include <fmt/core.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>

#include "app/game_setup.h"
#include "engine/camera/camera.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_events.h"
#include "framework/saved_keys.h"
#include "framework/tools/random.h"
#include "gameflow/checkpoint_objective.h"
#include "gameflow/content.h"
#include "gameflow/game_controller.h"
#include "gameflow/level_data.h"
#include "platform/ads/ad_mediation.h"
#include "services/daily_reward_new.h"

namespace app {

namespace Keys = Orvik::SavedKeys;
using engine::InputFeed;

namespace {

constexpr std::string_view kMagic = "broadside-record 1";

// Running 64-bit hash: each byte is xored in before the multiplication, so the order of the values
// matters as much as their content. Changing the constants or the order of calls makes existing
// records diverge.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  // Hashes the raw memory of the value. A type with padding bytes would bring in bytes that differ
  // between equal values, so pass only types without padding.
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  // The length goes in after the characters, so the texts "ab" and "c" hash differently from "a"
  // and "bc".
  void text(std::string_view s) {
    bytes(s.data(), s.size());
    value(s.size());
  }
};

// Shortest text that reads back as the same float.
std::string floatText(float v) { return fmt::format("{}", v); }

// The number must fill the whole text: "1.5" is accepted and "1.5x" is not.
bool parseFloat(std::string_view text, float& out) {
  // from_chars for float is in g++ 12's library.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// Splits at spaces only, and a run of spaces gives no empty words. The results are views into the
// line and become invalid when its string changes.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Padded to 16 digits, so 255 becomes 00000000000000ff.
std::string hex(uint64_t v) { return fmt::format("{:016x}", v); }

}  // namespace

// ---------------------------------------------------------------- state

uint64_t sceneStateHash(engine::Engine& engine) {
  Fnv f;
  const engine::Time& time = engine.time();
  f.value(time.time());
  f.value(time.realTime());
  f.value(time.timeScale());
  f.text(engine.scenes().activeName());
  // Objects in creation order; names are left out, as they cost more to hash
  // than they tell (a diverging run moves something long before it renames).
  for (const engine::SceneObject* o : engine.allObjects()) {
    // The flag is hashed for inactive objects too, so switching one on or off changes the hash,
    // while the pose of an inactive object does not count.
    bool active = o->activeInHierarchy();
    f.value(active);
    if (!active) continue;
    const engine::Transform& t = o->transform();
    struct {
      engine::Vector3 p;
      engine::Quaternion q;
    } pose{t.localPosition(), t.localRotation()};
    f.value(pose);
  }
  return f.h;
}

// Lists only keys that exist, in a fixed order, so two lists can be compared with == and a missing
// key differs from a stored 0.
SavedValues readSavedValues(const engine::KeyValueStore& store, int shipCount) {
  SavedValues out;
  for (std::string_view key :
       {Keys::kCurrentLevel, Keys::kUnlockLevel, Keys::kTotalCash, Keys::kSelectedPlayer,
        Keys::kUnlockedElements, Keys::kIsLevelSelection, Keys::kIsMusicAuio, Keys::kIsSoundAuio,
        Keys::kTermsShown, Keys::kUserConsent})
    if (store.hasKey(key)) out.emplace_back(key, std::to_string(store.getInt(key)));
  for (int i = 0; i < shipCount; ++i) {
    std::string key = Keys::PlayerLock(i);
    if (store.hasKey(key)) out.emplace_back(key, std::to_string(store.getInt(key)));
  }
  return out;
}

// A level with checkpoints reports those; otherwise the kill count is its progress.
std::string describe(const LevelResult& r) {
  std::string progress =
      r.checkpointsTotal > 0
          ? fmt::format("checkpoints {:2} of {:2}", r.checkpoints, r.checkpointsTotal)
          : fmt::format("kills {:2} of {:2}", r.kills, r.killsNeeded);
  return fmt::format("level {:2} {:4}  {}  {:6.2f} s  cash {}", r.level, r.won ? "won" : "lost",
                     progress, r.seconds, r.cash);
}

// ---------------------------------------------------------------- levels

void LevelWatcher::afterLateFrame() {
  // A new scene handle starts a new attempt, so each loaded scene gives at most one result and its
  // seconds count from this moment.
  if (engine_.scenes().activeHandle() != sceneHandle_) {
    sceneHandle_ = engine_.scenes().activeHandle();
    scene_ = engine_.scenes().activeName();
    game_ = {};
    ended_ = false;
    loadedAt_ = engine_.time().time();
  }
  if (scene_ != "GamePlay" || ended_) return;
  // Looked up again each frame until found, since the controller may not exist yet when the scene
  // is first seen.
  if (!game_) game_ = engine_.findObjectOfType<GameController>();
  GameController* game = game_.get();
  if (!game) return;
  auto on = [](const engine::Ref<engine::SceneObject>& panel) {
    return panel && panel->activeInHierarchy();
  };
  bool won = on(game->levelCompletePanel), lost = on(game->levelFailedPanel);
  if (!won && !lost) return;
  // Set before the result is built, so a panel that stays up for many frames adds no second
  // result.
  ended_ = true;
  LevelResult r;
  r.level = engine_.store().getInt(Keys::kCurrentLevel, 0);
  r.won = won;
  if (MultiTask* task = game->levelController.currnetLevel.get()) {
    r.kills = task->tasks.AttemptCounter;
    r.killsNeeded = task->tasks.requireNoOfAttempt;
  }
  if (CheckPoints* course = engine_.findObjectOfType<CheckPoints>()) {
    r.checkpointsTotal = course->LastCheckPoint();
    // Capped because the index can pass the last checkpoint: an index of 6 on a course of 5 is
    // reported as 5.
    r.checkpoints = std::min(course->currentCheckPointIndex(), r.checkpointsTotal);
  }
  r.seconds = engine_.time().time() - loadedAt_;
  r.cash = engine_.store().getInt(Keys::kTotalCash, 0);
  results_.push_back(r);
}

// Adds the watcher on first use. That first call must come outside a frame, because systems cannot
// be added while the engine walks them; startRun makes it early for this reason.
LevelWatcher& levelWatcher(engine::Engine& engine) {
  if (auto* existing = engine.system<LevelWatcher>()) return *existing;
  auto made = std::make_unique<LevelWatcher>(engine);
  LevelWatcher& ref = *made;
  engine.addSystem(std::move(made));
  return ref;
}

// ---------------------------------------------------------------- start

namespace {

// Hands every daily reward of a newly loaded scene the run's clock before its
// first frame reads it.
class RunClock : public engine::EngineSystem {
 public:
  RunClock(engine::Engine& engine, services::LocalDateTime start, bool runs)
      : engine_(engine), start_(start), runs_(runs) {}
  int order() const override { return -1000; }
  void beforeFrame() override {
    // The search for daily rewards runs once per scene handle, so one created later in the same
    // scene does not get this clock.
    if (engine_.scenes().activeHandle() == scene_) return;
    scene_ = engine_.scenes().activeHandle();
    // The callback holds a pointer to this system, so the system must stay alive as long as a
    // daily reward may ask for the time.
    for (DailyRewardNew* daily : engine_.findObjectsOfType<DailyRewardNew>())
      daily->setClock([this] {
        if (!runs_) return start_;
        // Whole seconds only: after 59.9 s of real time the clock is 59 s past its start. Engine
        // time is used instead of the system clock, so a replay with the same frame times reads
        // the same dates.
        return start_ + std::chrono::seconds(static_cast<int64_t>(engine_.time().realTime()));
      });
  }

 private:
  engine::Engine& engine_;
  services::LocalDateTime start_;
  bool runs_;
  int scene_ = -1;
};

}  // namespace

// Call before the first frame: the seed must be set before any random draw, and both systems must
// be in place before the engine walks them.
void startRun(engine::Engine& engine, const RunStart& start) {
  Orvik::Random::seed(start.seed);
  engine.addSystem(std::make_unique<RunClock>(engine, start.clock, start.clockRuns));
  levelWatcher(engine);
}

// ---------------------------------------------------------------- record

std::string contentHash() {
  Fnv f;
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(gameflow::defaultContentDirectory(), error))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // The directory gives its entries in no fixed order, so without sorting the same files could
  // hash differently on another machine.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The name is hashed along with the content, so renaming a file changes the result even if its
    // text stays the same.
    f.text(file.filename().string());
    f.text(text.str());
  }
  return hex(f.h);
}

// From here on each input change reaches fed, which only buffers it; endOfFrame writes it out.
Recorder::Recorder(engine::Engine& engine, std::ofstream file, int shipCount)
    : engine_(engine), out_(std::move(file)), shipCount_(shipCount) {
  engine::input(engine).setFeedWatcher([this](const InputFeed& change) { fed(change); });
}

// Runs while the engine clears its systems: touches none of them.
Recorder::~Recorder() {
  for (const LevelResult& r : levels_)
    out_ << fmt::format("level {} {} {} {} {} {} {} {}\n", r.level, r.won ? 1 : 0, r.kills,
                        r.killsNeeded, r.checkpoints, r.checkpointsTotal, r.seconds, r.cash);
  for (const auto& [key, value] : saved_) out_ << "saved " << key << ' ' << value << '\n';
  out_ << "end " << frames_ << '\n';
}

// Turns one input change into one line that readRecord can parse back. Any new kind needs a line
// here and a branch there, or the replay loses that input or rejects the record.
void Recorder::fed(const InputFeed& c) {
  using Kind = InputFeed::Kind;
  std::string p = fmt::format("{} {}", floatText(c.position.x), floatText(c.position.y));
  switch (c.kind) {
    case Kind::KeyPress:
      pending_ += fmt::format("key+ {}\n", engine::keyName(c.key));
      break;
    case Kind::KeyRelease:
      pending_ += fmt::format("key- {}\n", engine::keyName(c.key));
      break;
    case Kind::Axis:
      pending_ += fmt::format("axis {} {}\n", c.name, floatText(c.value));
      break;
    case Kind::Button:
      pending_ += fmt::format("button {} {}\n", c.name, c.value != 0 ? 1 : 0);
      break;
    case Kind::Pointer:
      pending_ += "pointer " + p + "\n";
      break;
    case Kind::PointerPress:
      pending_ += "pointer+ " + p + "\n";
      break;
    case Kind::PointerRelease:
      pending_ += "pointer- " + p + "\n";
      break;
    case Kind::Scroll:
      pending_ += fmt::format("scroll {}\n", floatText(c.value));
      break;
  }
}

void Recorder::endOfFrame() {
  // Work that only feeds the picture is skipped without one, and the poses it
  // leaves are in the hash: the replay must show or hide it as the run did.
  const bool picture = engine::Camera::pictureShown(engine_);
  // Picture, frame time and screen size are written only when they change, and the replay keeps
  // the last value. The picture line is forced on the first frame, so the replay does not depend
  // on its own default.
  if (frames_ == 0 || picture != picture_) out_ << "picture " << (picture ? "on" : "off") << '\n';
  picture_ = picture;
  float dt = engine_.time().unscaledDeltaTime();
  if (dt != dt_) out_ << "dt " << floatText(dt_ = dt) << '\n';
  // Never made here: a system cannot be added while the engine walks them.
  auto* ui = engine_.system<engine::UiEvents>();
  engine::Vector2 screen = ui ? ui->screenSize() : engine::Vector2{1280, 720};
  if (!(screen == screen_)) {
    screen_ = screen;
    out_ << "screen " << floatText(screen.x) << ' ' << floatText(screen.y) << '\n';
  }
  // The "=" line closes the frame: the lines since the previous "=" are what the replay applies
  // before it advances, and the hash is the state expected afterwards.
  out_ << pending_ << "= " << hex(sceneStateHash(engine_)) << '\n';
  pending_.clear();
  ++frames_;
  // Copied each frame because the destructor must not reach into the engine for them.
  saved_ = readSavedValues(engine_.store(), shipCount_);
  // The size is enough to notice a change, since the watcher only appends results.
  if (auto* watcher = engine_.system<LevelWatcher>())
    if (watcher->results().size() != levels_.size()) levels_ = watcher->results();
}

// Writes the header that readRecord needs to rebuild the start, then hands the open file to a
// Recorder owned by the engine. An error is returned before any system is added.
std::optional<std::string> startRecording(engine::Engine& engine, const std::filesystem::path& path,
                                          const RunStart& start, const std::string& command,
                                          int shipCount) {
  std::ofstream file(path, std::ios::trunc);
  if (!file) return fmt::format("--record: cannot write {}", path.string());
  file << kMagic << '\n'
       << "command " << command << '\n'
       << "seed " << start.seed << '\n'
       << "clock " << services::formatIsoDateTime(start.clock)
       << (start.clockRuns ? " runs" : " fixed") << '\n'
       << "ads " << start.ads << '\n'
       << "content " << contentHash() << '\n';
  engine.addSystem(std::make_unique<Recorder>(engine, std::move(file), shipCount));
  return std::nullopt;
}

// ---------------------------------------------------------------- replay

namespace {

// The optional fields are unset when the record has no such line for the frame, which means the
// previous value still holds.
struct Frame {
  std::optional<bool> picture;
  std::optional<float> dt;
  std::optional<engine::Vector2> screen;
  std::vector<InputFeed> feeds;
  uint64_t hash = 0;
};

struct Record {
  std::string command;
  RunStart start;
  std::string content;
  std::vector<Frame> frames;
  std::vector<LevelResult> levels;
  SavedValues saved;
  bool complete = false;
};

// Reads a record; an error naming the file and line otherwise.
std::optional<std::string> readRecord(const std::filesystem::path& path, Record& record) {
  std::ifstream in(path);
  if (!in) return fmt::format("--replay: cannot read {}", path.string());
  std::string line;
  int number = 0;
  // Captures the line and its number by reference, so each message names the line being read at
  // that moment.
  auto bad = [&](std::string_view why) {
    return fmt::format("{}:{}: {} (\"{}\")", path.string(), number, why, line);
  };
  if (!std::getline(in, line) || line != kMagic)
    return fmt::format("{}: not a Broadside input record (first line should be \"{}\")",
                       path.string(), kMagic);
  ++number;
  Frame frame;
  while (std::getline(in, line)) {
    ++number;
    auto w = words(line);
    // Blank lines and lines that start with # are skipped, so a record may carry notes.
    if (w.empty() || w[0].starts_with('#')) continue;
    std::string_view what = w[0];
    auto floatAt = [&](size_t i, float& out) { return i < w.size() && parseFloat(w[i], out); };
    // Works for each integer type used below. The whole word must be a number in the range of that
    // type, so "12a" fails, and so does a negative seed.
    auto intAt = [&](size_t i, auto& out) {
      if (i >= w.size()) return false;
      auto [end, error] = std::from_chars(w[i].data(), w[i].data() + w[i].size(), out);
      return error == std::errc() && end == w[i].data() + w[i].size();
    };
    if (what == "command") {
      // Cuts the 8 characters of "command " and keeps the rest as written, including spaces that
      // splitting into words would lose.
      record.command = line.size() > 8 ? line.substr(8) : "";
    } else if (what == "seed") {
      if (!intAt(1, record.start.seed)) return bad("the seed is not a number");
    } else if (what == "clock") {
      auto clock = w.size() > 1 ? services::parseStoredDateTime(w[1], services::systemLocalNow())
                                : std::nullopt;
      if (!clock) return bad("the clock is not a date and time");
      record.start.clock = *clock;
      record.start.clockRuns = w.size() > 2 && w[2] == "runs";
    } else if (what == "ads") {
      if (w.size() < 2) return bad("no ads setting");
      record.start.ads = std::string(w[1]);
    } else if (what == "content") {
      if (w.size() > 1) record.content = std::string(w[1]);
    } else if (what == "picture") {
      if (w.size() < 2 || (w[1] != "on" && w[1] != "off")) return bad("picture is on or off");
      frame.picture = w[1] == "on";
    } else if (what == "dt") {
      float dt;
      // Written as a negated comparison so that NaN, for which every ordering comparison is false,
      // is refused along with negative times.
      if (!floatAt(1, dt) || !(dt >= 0)) return bad("dt is not a frame time");
      frame.dt = dt;
    } else if (what == "screen") {
      engine::Vector2 s;
      if (!floatAt(1, s.x) || !floatAt(2, s.y)) return bad("screen needs a width and a height");
      frame.screen = s;
    } else if (what == "key+" || what == "key-") {
      InputFeed c;
      c.kind = what == "key+" ? InputFeed::Kind::KeyPress : InputFeed::Kind::KeyRelease;
      if (w.size() < 2 || !engine::parseKey(w[1], c.key)) return bad("unknown key");
      frame.feeds.push_back(c);
    } else if (what == "axis" || what == "button") {
      InputFeed c;
      c.kind = what == "axis" ? InputFeed::Kind::Axis : InputFeed::Kind::Button;
      if (w.size() < 3 || !floatAt(2, c.value)) return bad("needs a name and a value");
      c.name = std::string(w[1]);
      frame.feeds.push_back(c);
    } else if (what == "pointer" || what == "pointer+" || what == "pointer-") {
      InputFeed c;
      c.kind = what == "pointer"    ? InputFeed::Kind::Pointer
               : what == "pointer+" ? InputFeed::Kind::PointerPress
                                    : InputFeed::Kind::PointerRelease;
      if (!floatAt(1, c.position.x) || !floatAt(2, c.position.y))
        return bad("the pointer needs x and y");
      frame.feeds.push_back(c);
    } else if (what == "scroll") {
      InputFeed c;
      c.kind = InputFeed::Kind::Scroll;
      if (!floatAt(1, c.value)) return bad("scroll needs an amount");
      frame.feeds.push_back(c);
    } else if (what == "=") {
      if (w.size() < 2) return bad("no hash");
      auto [end, error] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), frame.hash, 16);
      if (error != std::errc()) return bad("the hash is not hexadecimal");
      // Settings and input gathered since the last "=" belong to this frame. The fresh Frame keeps
      // them from being applied again in the next one.
      record.frames.push_back(std::move(frame));
      frame = Frame{};
    } else if (what == "level") {
      LevelResult r;
      int won = 0;
      if (!intAt(1, r.level) || !intAt(2, won) || !intAt(3, r.kills) || !intAt(4, r.killsNeeded) ||
          !intAt(5, r.checkpoints) || !intAt(6, r.checkpointsTotal) || w.size() < 8 ||
          !intAt(8, r.cash))
        return bad(
            "a level line needs level, won, kills, needed, checkpoints, total, seconds, cash");
      r.won = won != 0;
      // Read as a double, as the recorder printed it; parseFloat would round it to float.
      r.seconds = std::strtod(std::string(w[7]).c_str(), nullptr);
      record.levels.push_back(r);
    } else if (what == "saved") {
      if (w.size() < 3) return bad("a saved line needs a key and a value");
      record.saved.emplace_back(std::string(w[1]), std::string(w[2]));
    } else if (what == "end") {
      // Presence of this line marks the record as whole; the frame count written after it is not
      // read here.
      record.complete = true;
    } else {
      return bad("unknown line");
    }
  }
  if (!record.complete)
    return fmt::format("{}: the record ends without its \"end\" line (the run was cut off)",
                       path.string());
  return std::nullopt;
}

// Takes the hash and the saved values at the same point of the frame as the
// recorder did.
class ReplayProbe : public engine::EngineSystem {
 public:
  ReplayProbe(engine::Engine& engine, int shipCount) : engine_(engine), shipCount_(shipCount) {}
  int order() const override { return 1000; }
  void endOfFrame() override {
    hash = sceneStateHash(engine_);
    saved = readSavedValues(engine_.store(), shipCount_);
  }
  uint64_t hash = 0;
  SavedValues saved;

 private:
  engine::Engine& engine_;
  int shipCount_;
};

// A folder that does not exist counts as empty, so a new data directory can be named freely.
bool emptyFolder(const std::filesystem::path& dir) {
  std::error_code error;
  return !std::filesystem::exists(dir, error) || std::filesystem::is_empty(dir, error);
}

}  // namespace

// Returns 0 when the replay matches, 1 when the game cannot start or the run differs, and 2 when
// the record cannot be used or the data directory is not empty.
int runReplay(const Options& options) {
  Record record;
  if (auto error = readRecord(options.replay, record)) {
    fmt::print(stderr, "{}\n", *error);
    return 2;
  }
  fmt::print("Replaying {} ({} frames of \"{}\")\n", options.replay.string(), record.frames.size(),
             record.command);
  if (record.content != contentHash())
    fmt::print("note: the content files differ from the recorded run's; the replay may diverge\n");

  Options run = options;
  std::filesystem::path temporary;
  // Saved progress left from another run would change the start state, so without a given
  // directory the replay gets its own, named after the process id and cleared first.
  if (run.dataDir.empty()) {
    temporary = std::filesystem::temp_directory_path() /
                fmt::format("broadside-replay-{}", static_cast<long>(getpid()));
    std::filesystem::remove_all(temporary);
    run.dataDir = temporary;
  } else if (!emptyFolder(run.dataDir)) {
    fmt::print(stderr,
               "--replay: the data directory {} is not empty; a replay starts from a fresh one "
               "and leaves existing progress alone\n",
               run.dataDir.string());
    return 2;
  }
  // The recorded start overrides the same settings on the command line; without equal seed, clock
  // and ads the hashes could not be expected to agree. Other options stay as given.
  run.ads = record.start.ads;
  run.gameSeed = record.start.seed;
  run.startClock = record.start.clock;
  run.clockRuns = record.start.clockRuns;
  // Cleared so that the game set up for the replay is given no path to record to.
  run.record.clear();

  int status = 0;
  {
    engine::Engine engine;
    GameSetup setup;
    if (auto error = setUpGame(engine, run, setup)) {
      fmt::print(stderr, "Broadside cannot start: {}\n", *error);
      return 1;
    }
    auto& input = engine::input(engine);
    auto& ui = engine::uiEvents(engine);
    auto probeMade =
        std::make_unique<ReplayProbe>(engine, static_cast<int>(setup.content->ships.size()));
    // The engine takes ownership of the probe below; this reference stays usable as long as the
    // engine keeps the system.
    ReplayProbe& probe = *probeMade;
    engine.addSystem(std::move(probeMade));
    // Used until a frame carries its own dt, and then replaced until the next change.
    float dt = 1.0f / 60;
    int64_t n = 0;
    for (const Frame& frame : record.frames) {
      // Settings and input go in before advanceFrame, and the probe's hash is read after it, taken
      // at the end of that same frame.
      if (frame.picture) engine::Camera::setPictureShown(engine, *frame.picture);
      if (frame.dt) dt = *frame.dt;
      if (frame.screen) ui.setScreenSize(*frame.screen);
      for (const InputFeed& c : frame.feeds) input.feed(c);
      engine.advanceFrame(dt);
      uint64_t hash = probe.hash;
      if (hash != frame.hash) {
        fmt::print("replay diverged at frame {} ({:.2f} s): recorded state {}, replayed {}\n", n,
                   engine.time().realTime(), hex(frame.hash), hex(hash));
        status = 1;
        // Stops at the first difference, because later frames build on a state that is already
        // different. The comparison of the ending is then skipped, though finished levels are
        // still printed.
        break;
      }
      ++n;
    }
    const auto& levels = levelWatcher(engine).results();
    for (const LevelResult& r : levels) fmt::print("{}\n", describe(r));
    if (status == 0) {
      bool same = levels.size() == record.levels.size();
      // The sizes are compared first, and the loop ends once something differs, so the index stays
      // inside both lists. Level, outcome, kills and cash decide; seconds and checkpoints are not
      // compared.
      for (size_t i = 0; same && i < levels.size(); ++i)
        same = levels[i].level == record.levels[i].level && levels[i].won == record.levels[i].won &&
               levels[i].kills == record.levels[i].kills && levels[i].cash == record.levels[i].cash;
      if (!same) {
        fmt::print("replay ended differently from the recorded run\n");
        status = 1;
      }
      const SavedValues& saved = probe.saved;
      for (const auto& [key, value] : saved) fmt::print("saved {} = {}\n", key, value);
      if (saved != record.saved) {
        fmt::print("replay saved values differ from the recorded run's\n");
        status = 1;
      }
    }
    if (status == 0)
      fmt::print("replay matches the record: {} frames, {} level(s), {} saved values\n", n,
                 levels.size(), record.saved.size());
  }
  // Comes after the block above so that the engine is destroyed before the folder it saved into is
  // removed. A directory named by the user is kept.
  if (!temporary.empty()) std::filesystem::remove_all(temporary);
  return status;
}

}  // namespace app
