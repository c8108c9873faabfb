#pragma once
// Draw order of the UI and delivery of the pointer to it.
//
// UiEvents reads the engine's pointer (engine/input) before the components'
// frame, hit-tests the UI from the top-most element down, sends pointer
// down, drag and up to PointerHandler components and presses buttons. Draw
// and hit order are described in engine/ui/README.md.

#include <map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class Button;
class Canvas;
class Modal;

struct UiDrawItem {
  SceneObject* object = nullptr;
  Rect rect;  // screen pixels
};

class UiEvents : public EngineSystem {
 public:
  explicit UiEvents(Engine& engine) : engine_(engine) {}
  // After Input (-100), so this frame's pointer events are in place.
  int order() const override { return -50; }
  void beforeFrame() override;

  // Window size in pixels; the front end keeps it current.
  Vector2 screenSize() const { return screenSize_; }
  void setScreenSize(Vector2 size) { screenSize_ = size; }

  // Enabled canvases that are not inside another canvas, back to front.
  std::vector<Canvas*> rootCanvases() const;
  // Every object active in a root canvas's hierarchy, back to front.
  std::vector<UiDrawItem> drawList() const;
  // The top-most object under a screen point that carries an enabled image
  // with `raycastTarget` or an enabled button; nullptr when none. While a
  // modal is shown, only the top-most one and what lies inside it is hit.
  SceneObject* hitTest(Vector2 screenPoint) const;
  // The top-most shown modal, or nullptr.
  Modal* topModal() const;

  // The button a pointer release pressed last, and how many it pressed.
  Button* lastPressed() const;
  int pressCount() const { return pressCount_; }

  // Pointers beside the engine's one (further fingers on a touch screen),
  // by an id above 0 of the feeder's choosing. They reach handlers and
  // buttons as the main pointer does, at the next frame's start, in order.
  void pressPointer(int id, Vector2 position) { pending_.push_back({id, Moment::Down, position}); }
  void movePointer(int id, Vector2 position) { pending_.push_back({id, Moment::Drag, position}); }
  void releasePointer(int id, Vector2 position) { pending_.push_back({id, Moment::Up, position}); }

 private:
  struct Tracked {
    bool tracking = false;  // a press was delivered and its release not yet
    Ref<SceneObject> handlerObject;
    Ref<Button> button;
    Vector2 lastPosition{};
  };
  enum class Moment { Down, Drag, Up };
  struct Pending {
    int id;
    Moment moment;
    Vector2 position;
  };
  void press(Tracked& t, int id, Vector2 position);
  void release(Tracked& t, int id, Vector2 position);
  void drag(Tracked& t, int id, Vector2 position);
  void deliver(SceneObject* object, void (PointerHandler::*moment)(const PointerEvent&),
               Vector2 position, int id);

  Engine& engine_;
  Vector2 screenSize_{1280, 720};
  Tracked main_;
  std::map<int, Tracked> others_;
  std::vector<Pending> pending_;
  Ref<Button> lastPressed_;
  int pressCount_ = 0;
};

// The engine's UI events, made on first use. Make it before the first frame
// (a Canvas does so when created): systems cannot be added while the engine
// walks its systems.
UiEvents& uiEvents(Engine& engine = Engine::current());

}  // namespace engine
