/*
 * Turns the canvases into one back-to-front list of objects with pixel rectangles, and reads that
 * list from its end to find what a pointer hits. At each frame's start the main pointer, then the
 * queued extra pointers, go through press, drag and release. Every pointer has a Tracked record
 * that press fills and release empties, so drag and up reach the object that took the press even
 * after the pointer has left it. A button is pressed only if the release still hits it.
 */
#include "engine/ui/ui_events.h"

#include <algorithm>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/modal.h"
#include "engine/ui/pointer.h"

namespace engine {

namespace {

// Only the components' own enabled flags are tested: collect has already left out objects that are
// inactive in the hierarchy.
bool isRaycastTarget(const SceneObject& object) {
  for (const Image* image : object.getComponents<Image>())
    if (image->enabled() && image->raycastTarget) return true;
  // A button that is not interactable still counts, so it takes the hit instead of letting it
  // through to what lies behind.
  for (const Button* button : object.getComponents<Button>())
    if (button->enabled()) return true;
  return false;
}

std::vector<PointerHandler*> handlersOn(const SceneObject& object) {
  std::vector<PointerHandler*> out;
  for (const auto& c : object.components())
    if (auto* handler = dynamic_cast<PointerHandler*>(c.get()))
      if (c->isActiveAndEnabled() && !c->isDestroyed()) out.push_back(handler);
  return out;
}

// The object itself or its nearest ancestor with a pointer handler.
SceneObject* handlingObject(SceneObject* hit) {
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (!handlersOn(t->object()).empty()) return &t->object();
  return nullptr;
}

// A disabled button is passed over and the walk goes on upward, but one that is merely not
// interactable ends it, so callers test `interactable` themselves.
Button* buttonAbove(SceneObject* hit) {
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    for (Button* b : t->object().getComponents<Button>())
      if (b->isActiveAndEnabled()) return b;
  return nullptr;
}

// A canvas inside another covers the whole screen too, at its own scale.
void collect(SceneObject& object, const Rect& area, float scale, Vector2 screen,
             std::vector<UiDrawItem>& out) {
  // Returning here drops the whole subtree, not just this object.
  if (!object.activeInHierarchy() || object.isDestroyed()) return;
  // Added before its children, so a parent lies behind them and later siblings lie on top. Layout
  // stays in canvas units and is scaled only here: at scale 1.5, a 200 x 60 rectangle at (100, 40)
  // becomes 300 x 90 at (150, 60).
  out.push_back({&object, {area.min * scale, area.size * scale}});
  for (Transform* child : object.transform().children()) {
    SceneObject& c = child->object();
    // A child with neither a canvas nor a UiRect passes its parent's area on unchanged.
    Rect childArea = area;
    float childScale = scale;
    if (const Canvas* nested = c.getComponent<Canvas>()) {
      childScale = nested->scaleFactor(screen);
      childArea = nested->rect(screen);
    } else if (const UiRect* r = c.getComponent<UiRect>()) {
      childArea = r->layoutIn(area);
    }
    collect(c, childArea, childScale, screen, out);
  }
}

}  // namespace

std::vector<Canvas*> UiEvents::rootCanvases() const {
  std::vector<Canvas*> roots;
  for (Canvas* canvas : engine_.findObjectsOfType<Canvas>()) {
    if (!canvas->enabled()) continue;
    const Transform* parent = canvas->transform().parent();
    // Nested canvases are left out because collect reaches them through their ancestors; listing
    // them here too would put them in the draw list twice.
    bool nested = parent && parent->object().getComponentInParent<Canvas>();
    if (!nested) roots.push_back(canvas);
  }
  // Stable, so canvases with equal `sortOrder` keep the order they were found in.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return roots;
}

std::vector<UiDrawItem> UiEvents::drawList() const {
  std::vector<UiDrawItem> out;
  for (Canvas* canvas : rootCanvases())
    collect(canvas->object(), canvas->rect(screenSize_), canvas->scaleFactor(screenSize_),
            screenSize_, out);
  return out;
}

namespace {

// The top-most shown modal among `items`, or nullptr.
Modal* topModalIn(const std::vector<UiDrawItem>& items) {
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    for (Modal* modal : it->object->getComponents<Modal>())
      if (modal->isActiveAndEnabled() && !modal->isDestroyed()) return modal;
  return nullptr;
}

}  // namespace

SceneObject* UiEvents::hitTest(Vector2 screenPoint) const {
  std::vector<UiDrawItem> items = drawList();
  const Modal* modal = topModalIn(items);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    // Objects outside the modal are skipped, not treated as the end of the search, since what lies
    // inside it may come further down the list.
    if (modal && !insideModal(*modal, *it->object)) continue;
    if (it->rect.contains(screenPoint) && isRaycastTarget(*it->object)) return it->object;
  }
  return nullptr;
}

Modal* UiEvents::topModal() const {
  if (!anyModalShown(engine_)) return nullptr;
  return topModalIn(drawList());
}

Button* UiEvents::lastPressed() const { return lastPressed_.get(); }

void UiEvents::beforeFrame() {
  // Never made here: adding a system while the engine walks them is unsafe.
  const Input* in = engine_.system<Input>();
  if (!in) return;
  Vector2 p = in->pointerPosition();
  // An earlier press is ended before a new one starts. If up and down arrive in one frame and the
  // pointer is still held, this gives a release and a press, and neither branch below runs.
  if (in->pointerUp() && main_.tracking) release(main_, 0, p);
  if (in->pointerDown()) press(main_, 0, p);
  if (in->pointerUp() && main_.tracking && !in->pointerHeld())
    release(main_, 0, p);  // down and up within one frame: a tap
  else if (main_.tracking && in->pointerHeld() && !in->pointerDown())
    drag(main_, 0, p);
  // The queue is taken out first, so events that handlers add during delivery wait for the next
  // frame instead of changing the list being walked.
  const std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  for (const Pending& e : pending) {
    Tracked& t = others_[e.id];
    if (e.moment == Moment::Down) {
      // A second down without an up between them first closes the old press, so handlers get an up
      // for it.
      if (t.tracking) release(t, e.id, e.position);
      press(t, e.id, e.position);
    } else if (t.tracking) {
      e.moment == Moment::Drag ? drag(t, e.id, e.position) : release(t, e.id, e.position);
    }
    // Also drops the empty record that the lookup above makes when a drag or up comes for an id
    // with no press.
    if (!t.tracking) others_.erase(e.id);
  }
}

void UiEvents::deliver(SceneObject* object, void (PointerHandler::*moment)(const PointerEvent&),
                       Vector2 position, int id) {
  if (!object) return;
  // A handler may destroy or disable others; look each up again before calling.
  std::vector<Ref<Component>> targets;
  for (PointerHandler* h : handlersOn(*object)) targets.emplace_back(dynamic_cast<Component*>(h));
  for (const Ref<Component>& target : targets) {
    Component* c = target.get();
    if (!c || !c->isActiveAndEnabled() || c->isDestroyed()) continue;
    (dynamic_cast<PointerHandler*>(c)->*moment)(PointerEvent{position, id});
  }
}

void UiEvents::press(Tracked& t, int id, Vector2 position) {
  t.tracking = true;
  t.lastPosition = position;
  // With nothing hit, both references stay null but the pointer is still tracked; its drags and
  // release then reach nobody.
  SceneObject* hit = hitTest(position);
  t.handlerObject = handlingObject(hit);
  t.button = buttonAbove(hit);
  if (t.button && t.button->interactable) t.button->setPressed(true);
  deliver(t.handlerObject.get(), &PointerHandler::onPointerDown, position, id);
}

void UiEvents::drag(Tracked& t, int id, Vector2 position) {
  // Done before the unchanged-position return below, so the pressed look also follows UI that
  // moves under a resting pointer.
  if (Button* b = t.button.get())
    b->setPressed(b->interactable && buttonAbove(hitTest(position)) == b);
  if (position == t.lastPosition) return;
  t.lastPosition = position;
  deliver(t.handlerObject.get(), &PointerHandler::onPointerDrag, position, id);
}

void UiEvents::release(Tracked& t, int id, Vector2 position) {
  t.tracking = false;
  // Both references are moved out before any callback runs, so the record is already empty when
  // handlers are called.
  Ref<SceneObject> handler = std::exchange(t.handlerObject, nullptr);
  Ref<Button> button = std::exchange(t.button, nullptr);
  if (button) button->setPressed(false);
  deliver(handler.get(), &PointerHandler::onPointerUp, position, id);
  // Fetched again after the delivery, because an up handler may have destroyed the button.
  Button* b = button.get();
  if (b && b->interactable && b->isActiveAndEnabled() && buttonAbove(hitTest(position)) == b) {
    // Recorded before the call, so code run by the press already sees this button and the new
    // count.
    lastPressed_ = b;
    ++pressCount_;
    b->press();
  }
}

UiEvents& uiEvents(Engine& engine) {
  if (auto* existing = engine.system<UiEvents>()) return *existing;
  auto made = std::make_unique<UiEvents>(engine);
  UiEvents& ref = *made;
  engine.addSystem(std::move(made));
  return ref;
}

}  // namespace engine
