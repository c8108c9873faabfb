#pragma once
// The registry of scenes, each built by code, and scene loading.
//
// A load destroys every object of the old scene except those kept across
// scene changes, then runs the new scene's builder. Loads asked for during a
// frame happen at the end of that frame (background loads: at the end of the
// next frame); asked for outside a frame, they happen at once.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

struct SceneLoad {
  std::string name;
  int buildIndex = -1;
  bool isDone = false;
};

class Scenes {
 public:
  using Builder = std::function<void(Engine&)>;

  explicit Scenes(Engine& engine) : engine_(engine) {}

  // Registers a scene; build indices follow the order of registration.
  int add(std::string name, Builder builder);
  int count() const { return static_cast<int>(scenes_.size()); }
  int indexOf(std::string_view name) const;
  const std::string& nameOf(int buildIndex) const;

  // Unknown names and indices are logged and ignored.
  void load(std::string_view name);
  void load(int buildIndex);
  std::shared_ptr<const SceneLoad> loadInBackground(std::string_view name);
  std::shared_ptr<const SceneLoad> loadInBackground(int buildIndex);

  const std::string& activeName() const { return activeName_; }
  int activeBuildIndex() const { return activeIndex_; }
  // Grows with every load; objects remember the load they were made in.
  int activeHandle() const { return activeHandle_; }
  bool loadPending() const { return pending_ != nullptr; }

  // Performs a due load; the engine calls this at the end of each frame.
  void switchIfDue();

 private:
  struct Entry {
    std::string name;
    Builder builder;
  };
  struct Pending {
    std::shared_ptr<SceneLoad> load;
    int framesToWait = 0;
  };
  void request(int buildIndex, int framesToWait, std::shared_ptr<SceneLoad> load);
  void perform(int buildIndex);

  Engine& engine_;
  std::vector<Entry> scenes_;
  std::unique_ptr<Pending> pending_;
  std::string activeName_;
  int activeIndex_ = -1;
  int activeHandle_ = 1;
};

}  // namespace engine
