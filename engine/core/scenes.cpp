/*
 * Registers scene builders and switches between scenes. A plain load outside a frame is performed
 * at once; other valid loads go into a single pending slot, which `switchIfDue` counts down and
 * then performs. The caller of a background load shares its `SceneLoad` with that slot and sees
 * `isDone` turn true after the builder has run.
 */
#include "engine/core/scenes.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

int Scenes::add(std::string name, Builder builder) {
  scenes_.push_back({std::move(name), std::move(builder)});
  return count() - 1;
}

int Scenes::indexOf(std::string_view name) const {
  for (int i = 0; i < count(); ++i)
    if (scenes_[static_cast<size_t>(i)].name == name) return i;
  return -1;
}

const std::string& Scenes::nameOf(int buildIndex) const {
  static const std::string none;
  if (buildIndex < 0 || buildIndex >= count()) return none;
  return scenes_[static_cast<size_t>(buildIndex)].name;
}

void Scenes::load(std::string_view name) {
  int index = indexOf(name);
  if (index < 0) {
    log::error("There is no scene named \"" + std::string(name) + "\"");
    return;
  }
  load(index);
}

void Scenes::load(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= count()) {
    log::error("There is no scene with build index " + std::to_string(buildIndex));
    return;
  }
  if (!engine_.inFrame()) {
    perform(buildIndex);
    return;
  }
  request(buildIndex, 0, std::make_shared<SceneLoad>());
}

std::shared_ptr<const SceneLoad> Scenes::loadInBackground(std::string_view name) {
  int index = indexOf(name);
  if (index < 0) {
    log::error("There is no scene named \"" + std::string(name) + "\"");
    auto failed = std::make_shared<SceneLoad>();
    // `buildIndex` stays -1 and `isDone` stays false, since nothing is queued for this load.
    failed->name = std::string(name);
    return failed;
  }
  return loadInBackground(index);
}

std::shared_ptr<const SceneLoad> Scenes::loadInBackground(int buildIndex) {
  auto load = std::make_shared<SceneLoad>();
  load->buildIndex = buildIndex;
  load->name = nameOf(buildIndex);
  if (buildIndex < 0 || buildIndex >= count()) {
    log::error("There is no scene with build index " + std::to_string(buildIndex));
    return load;
  }
  // One frame to wait: the first `switchIfDue` takes the count from 1 to 0, the second performs
  // the load.
  request(buildIndex, 1, load);
  return load;
}

void Scenes::request(int buildIndex, int framesToWait, std::shared_ptr<SceneLoad> load) {
  // The latest request wins, as only one scene can be active.
  load->buildIndex = buildIndex;
  load->name = nameOf(buildIndex);
  // A replaced request is dropped with its `isDone` still false.
  pending_ = std::make_unique<Pending>(Pending{std::move(load), framesToWait});
}

void Scenes::switchIfDue() {
  if (!pending_) return;
  if (pending_->framesToWait > 0) {
    --pending_->framesToWait;
    return;
  }
  // Empties the slot before the builder runs, so a load requested during the build stays queued
  // for a later call.
  auto pending = std::move(pending_);
  perform(pending->load->buildIndex);
  pending->load->isDone = true;
}

void Scenes::perform(int buildIndex) {
  engine_.unloadSceneObjects();
  // Must precede the builder: objects copy the active handle when constructed, and so belong to
  // the new scene.
  ++activeHandle_;
  activeIndex_ = buildIndex;
  // The index was checked before the request, and entries are only appended, so it still fits when
  // a delayed load falls due.
  activeName_ = scenes_[static_cast<size_t>(buildIndex)].name;
  engine_.beginBuild();
  // Copy: a builder may register scenes.
  Builder builder = scenes_[static_cast<size_t>(buildIndex)].builder;
  if (builder) builder(engine_);
  engine_.endBuild();
}

}  // namespace engine
