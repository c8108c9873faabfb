#include "menus/store_selector.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "framework/saved_keys.h"

namespace Orvik {

engine::SceneObject* StoreSelector::Selected() const {
  int k = engine::Engine::current().store().getInt(SavedKeys::kSelectedPlayer, 0);
  if (k >= 0 && k < static_cast<int>(storeObjects.size()) && storeObjects[k])
    return storeObjects[k];
  // A saved index from a larger ship list must not leave the player without a
  // ship: fall back to the first one, which every player owns.
  engine::log::warning("SelectedPlayer " + std::to_string(k) +
                       " has no ship in this scene; using ship 0");
  return storeObjects.empty() ? nullptr : storeObjects.front().get();
}

engine::SceneObject* StoreSelector::Active(engine::Transform* location) {
  engine::SceneObject* ship = Selected();
  if (!ship) return nullptr;
  ship->setActive(true);
  if (location) {
    ship->transform().setPosition(location->position());
    ship->transform().setEulerAngles(location->eulerAngles());
  }
  return ship;
}

engine::SceneObject* StoreSelector::Create(engine::Transform* location) {
  engine::SceneObject* ship = Selected();
  if (!ship) return nullptr;
  if (!location) return ship->engine().copyObject(*ship);
  return ship->engine().copyObject(*ship, location->position(), location->rotation());
}

}  // namespace Orvik
