/*
 * Copies loaded content values onto the objective, store entry, menu and ship controller that use
 * them. Each function is a plain one-way assignment without range checks, so the values must be
 * checked beforehand. Nothing here keeps a link to the content, so a later change to it needs
 * another call.
 */
#include "combat/ship_controller.h"
#include "engine/core/transform.h"
#include "gameflow/content.h"
#include "gameflow/level_data.h"
#include "menus/menu_manager.h"
#include "menus/store_manager.h"

namespace gameflow {

void applyLevel(const LevelContent& level, MultiTask& objective) {
  objective.objective = level.objective;
  objective.secsRequireToCompleteLevel = level.timeLimit;
  objective.tasks.requireNoOfAttempt = level.killsNeeded;
  if (engine::Transform* start = objective.startPoint.get()) {
    start->setPosition(level.startPosition);
    // Only the yaw comes from the content; the other two angles are reset to zero.
    start->setEulerAngles({0, level.startYaw, 0});
  }
}

Orvik::_StoreElementProperties storeElement(const ShipContent& ship, engine::SceneObject* model) {
  // Filled by position, so this order must follow the order of the fields in the struct.
  return {ship.name, ship.price, ship.hp, ship.armor, ship.speed, ship.turn, model};
}

void applySettings(const MenuSettings& settings, MenuManager& menu) {
  menu.privacyPolicyUrl = settings.privacyPolicyUrl;
  menu.developerPageUrl = settings.developerPageUrl;
}

void applyShip(const ShipSettings& settings, ShipController& ship) {
  ship.m_FinalSpeed = settings.m_FinalSpeed;
  ship.setEnginePitchRange(settings.m_boatAudioMinPitch, settings.m_boatAudioMaxPitch);
}

}  // namespace gameflow
