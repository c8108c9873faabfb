#pragma once
// Pieces every scene has: the sound component with its music and click, a
// camera, and the UI canvas.

#include "engine/core/engine.h"
#include "scenes/ui_kit.h"

namespace Orvik {
class WatchVideoAdHandler;
}
namespace engine {
class Modal;
}

namespace scenes {

inline constexpr const char* kConsentScene = "Consent";
inline constexpr const char* kMenuScene = "Menu";
inline constexpr const char* kGamePlayScene = "GamePlay";

// The scene's AudioController with a looping music source and the click.
void addSound(engine::Engine& engine, bool music);
// A camera tagged "MainCamera" at `position` looking at `target`.
engine::SceneObject* addCamera(engine::Engine& engine, engine::Vector3 position,
                               engine::Vector3 target);
// The rewarded-video offer (title, message, watch and cancel), hidden.
Orvik::WatchVideoAdHandler* addVideoPanel(UiKit& ui, engine::SceneObject* canvas);
// Makes `panel` modal: while shown, only it takes the pointer.
engine::Modal* modal(engine::SceneObject* panel);
// A dark sea to the horizon.
void addWater(engine::Engine& engine);

}  // namespace scenes
