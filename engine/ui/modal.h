#pragma once
// A panel that takes the input while it is shown: the pointer reaches only
// the top-most shown modal and what lies inside it, so nothing drawn under
// it reacts. Its back action, when it has one, is what the back key does
// while it is on top.
//
//   auto* modal = dialog->addComponent<engine::Modal>();
//   modal->onBack().add([dialog] { dialog->setActive(false); });
//   ...
//   if (engine::Modal* top = engine::topModal(engine)) top->back();

#include "engine/core/component.h"
#include "engine/events/event.h"

namespace engine {

class Engine;

class Modal : public Component {
 public:
  Modal() = default;
  Modal(const Modal& other) : Component(other), onBack_(other.onBack_) {}
  ~Modal() override;
  Event<>& onBack() { return onBack_; }
  bool hasBack() const { return onBack_.count() > 0; }
  // Runs the back action; false when the modal has none.
  bool back();

  void onEnable() override;
  void onDisable() override;

 private:
  Event<> onBack_;
};

// Whether any modal of `engine` is shown: most frames have none, and then
// nothing needs the UI's draw order.
bool anyModalShown(const Engine& engine);

// The top-most modal shown in the UI (in draw order), or nullptr.
Modal* topModal(Engine& engine);
// Whether `object` is the modal's object or lies inside it.
bool insideModal(const Modal& modal, const SceneObject& object);

}  // namespace engine
