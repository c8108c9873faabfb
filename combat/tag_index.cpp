/*
 * The first lookup of a tag walks the scene and keeps the list, even an empty one, until the next
 * frame clears it.
 */
#include "combat/tag_index.h"

#include <memory>

namespace combat {

// Looking up another tag leaves this reference valid, since `unordered_map` does not move its
// elements when it grows.
const std::vector<engine::Ref<engine::SceneObject>>& TagIndex::lookup(engine::Engine& engine,
                                                                      std::string_view tag) {
  auto found = byTag_.find(std::string(tag));
  if (found != byTag_.end()) return found->second;
  std::vector<engine::Ref<engine::SceneObject>> list;
  for (engine::SceneObject* object : engine.findObjectsWithTag(tag)) list.emplace_back(object);
  return byTag_.emplace(std::string(tag), std::move(list)).first->second;
}

TagIndex& tagIndex(engine::Engine& engine) {
  if (TagIndex* index = engine.system<TagIndex>()) return *index;
  auto made = std::make_unique<TagIndex>();
  TagIndex& ref = *made;
  engine.addSystem(std::move(made));
  return ref;
}

}  // namespace combat
