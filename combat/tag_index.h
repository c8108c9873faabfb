#pragma once
// Objects by tag, looked up once per frame however many launchers and
// missiles ask: the engine's own lookup walks every object of the scene.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/ref.h"

namespace combat {

class TagIndex : public engine::EngineSystem {
 public:
  void beforeFrame() override { byTag_.clear(); }

  // Objects active in the hierarchy with `tag`, as found at the first ask of
  // this frame; entries gone, untagged or deactivated since read as null.
  template <class Visit>
  void forEach(engine::Engine& engine, std::string_view tag, Visit visit) {
    for (const auto& ref : lookup(engine, tag)) {
      engine::SceneObject* object = ref.get();
      if (object && object->activeInHierarchy() && !object->isDestroyed() &&
          object->compareTag(tag))
        visit(*object);
    }
  }

 private:
  const std::vector<engine::Ref<engine::SceneObject>>& lookup(engine::Engine& engine,
                                                              std::string_view tag);
  std::unordered_map<std::string, std::vector<engine::Ref<engine::SceneObject>>> byTag_;
};

// The engine's index, made on first use.
TagIndex& tagIndex(engine::Engine& engine);

}  // namespace combat
