#pragma once
// Small parts of the combat templates: a UI element that hovers over a point
// of the world (enemies' health bars), and the relay that reports an enemy's
// death to whoever counts kills.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/ui/ui_rect.h"

// Keeps its object's UiRect over `target` + `offset` as the main camera sees
// it; the canvas it sits in must be a root canvas (anchors at its bottom left).
// Nothing is placed while no picture is shown (a headless run).
class WorldBar : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  engine::Vector3 offset{0, 8, 0};

  // While no picture is shown a bar leaves the late moment; the start of the
  // first frame with a picture again calls this.
  void wake() { resumeMoment(Moment::kLateFrame); }

 protected:
  void onLateFrame() override;

 private:
  engine::UiRect* ownRect();
  engine::Canvas* enclosingCanvas();

  // Looked up once, not every frame. Run-time state, not a setting: a copy
  // looks afresh.
  struct State {
    engine::Ref<engine::UiRect> rect;
    engine::Ref<engine::Canvas> canvas;  // found on `canvasHolder`, the direct parent
    const engine::Transform* canvasHolder = nullptr;
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };
  State state_;
};

// Answers "OnDead" by calling `onDead`, once in the object's life.
class EnemyDeathRelay : public engine::Component {
 public:
  std::function<void()> onDead;

  bool receiveMessage(std::string_view message, const engine::MessageArg& arg) override;
  bool reported() const { return reported_; }

 private:
  bool reported_ = false;
};
