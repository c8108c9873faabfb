#pragma once
// Small behaviours of UI elements and scene objects: a press-and-hold button
// that shows an object while held, an image that cycles through sprites, a
// handler that opens web addresses from rich-text links, the first-person
// view's offsets, and two empty components that scenes carry.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/events/event.h"
#include "engine/math/vector.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer.h"
#include "engine/ui/text.h"

// Shows `obj` exactly while the player holds the element down.
class ButtonPress : public engine::Component, public engine::PointerHandler {
 public:
  ButtonPress() = default;
  ButtonPress(const ButtonPress& other) = default;

  void onPointerDown(const engine::PointerEvent& event) override;
  void onPointerUp(const engine::PointerEvent& event) override;

  // Scene setting; when empty, the first child is used.
  void setObj(engine::SceneObject* object) { obj = object; }
  engine::SceneObject* shown() const { return obj.get(); }

 protected:
  // Hides the object each time, so the button never starts held.
  void onEnable() override;

 private:
  engine::Ref<engine::SceneObject> obj;
};

// Steps `baseImage` through `spritesOptions` on each Switch, wrapping.
class SwitchImage : public engine::Component {
 public:
  engine::Ref<engine::Image> baseImage;
  // Sprite names; the first is what the image shows to begin with.
  std::vector<std::string> spritesOptions;

  void Switch();
  int32_t shownIndex() const { return incr; }

 private:
  int32_t incr = 0;
};

// One link of a rich text: the name used in the text and the address it opens.
struct HyperLinkDetails {
  std::string hyperlinkName;
  std::string hyperlinkURL;
};

// Opens the address of a tapped link of the rich text on the same object.
class HrefManager : public engine::Component {
 public:
  HrefManager() = default;
  HrefManager(const HrefManager& other) = default;

  std::vector<HyperLinkDetails> hyperLinkDetails;

 protected:
  void onEnable() override;
  void onFirstFrame() override;
  void onDisable() override;

 private:
  void OnHrefClick(const std::string& hrefName);
  void subscribe();
  void unsubscribe();

  // The subscription. A copy inherits both, which then name the listener
  // copied along with its text; its first subscription drops that one.
  engine::Ref<engine::Text> linkedText;
  engine::Event<const std::string&>::Id linkId = 0;

  struct State {
    bool started = false;
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };
  State state_;
};

// Camera and weapon offsets read by the first-person view.
class CamAndWeapAnims : public engine::Component {
 public:
  engine::Vector3 camPosAnim;
  engine::Vector3 camAngleAnim;
  engine::Vector3 weapPosAnim;
  engine::Vector3 weapAngleAnim;
};

// Carried by scenes; does nothing.
class AnimHandler : public engine::Component {};

// Carried by scenes; does nothing.
class CPAnim : public engine::Component {};
