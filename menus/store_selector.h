#pragma once
// Brings the ship chosen in the store into the gameplay scene.

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Orvik {

class StoreSelector {
 public:
  // Activates the selected ship and moves it to `location`'s world pose;
  // returns it, or nullptr when the scene has no ship for the saved index.
  engine::SceneObject* Active(engine::Transform* location);
  // A new copy of the selected ship at `location`'s world pose; the template
  // stays as it was.
  engine::SceneObject* Create(engine::Transform* location);

  // Scene setting: the playable ships, in the store's order, waiting inactive.
  void setStoreObjects(std::vector<engine::Ref<engine::SceneObject>> objects) {
    storeObjects = std::move(objects);
  }
  const std::vector<engine::Ref<engine::SceneObject>>& StoreObjects() const { return storeObjects; }

 private:
  // The ship for the saved index; ship 0 when the index has no ship here.
  engine::SceneObject* Selected() const;

  std::vector<engine::Ref<engine::SceneObject>> storeObjects;
};

}  // namespace Orvik
