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

bool isRaycastTarget(const SceneObject& object) {
  for (const Image* image : object.getComponents<Image>())
    if (image->enabled() && image->raycastTarget) return true;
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

Button* buttonAbove(SceneObject* hit) {
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    for (Button* b : t->object().getComponents<Button>())
      if (b->isActiveAndEnabled()) return b;
  return nullptr;
}

// A canvas inside another covers the whole screen too, at its own scale.
void collect(SceneObject& object, const Rect& area, float scale, Vector2 screen,
             std::vector<UiDrawItem>& out) {
  if (!object.activeInHierarchy() || object.isDestroyed()) return;
  out.push_back({&object, {area.min * scale, area.size * scale}});
  for (Transform* child : object.transform().children()) {
    SceneObject& c = child->object();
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
    bool nested = parent && parent->object().getComponentInParent<Canvas>();
    if (!nested) roots.push_back(canvas);
  }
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
    if (modal && !insideModal(*modal, *it->object)) continue;
    if (it->rect.contains(screenPoint) && isRaycastTarget(*it->object)) return it->object;
  }
  return nullptr;
}

Modal* UiEvents::topModal() const { return topModalIn(drawList()); }

Button* UiEvents::lastPressed() const { return lastPressed_.get(); }

void UiEvents::beforeFrame() {
  // Never made here: adding a system while the engine walks them is unsafe.
  const Input* in = engine_.system<Input>();
  if (!in) return;
  Vector2 p = in->pointerPosition();
  if (in->pointerUp() && tracking_) release(p);
  if (in->pointerDown()) press(p);
  if (in->pointerUp() && tracking_ && !in->pointerHeld())
    release(p);  // down and up within one frame: a tap
  else if (tracking_ && in->pointerHeld() && !in->pointerDown())
    drag(p);
}

void UiEvents::deliver(SceneObject* object, void (PointerHandler::*moment)(const PointerEvent&),
                       Vector2 position) {
  if (!object) return;
  // A handler may destroy or disable others; look each up again before calling.
  std::vector<Ref<Component>> targets;
  for (PointerHandler* h : handlersOn(*object)) targets.emplace_back(dynamic_cast<Component*>(h));
  for (const Ref<Component>& target : targets) {
    Component* c = target.get();
    if (!c || !c->isActiveAndEnabled() || c->isDestroyed()) continue;
    (dynamic_cast<PointerHandler*>(c)->*moment)(PointerEvent{position, 0});
  }
}

void UiEvents::press(Vector2 position) {
  tracking_ = true;
  lastPosition_ = position;
  SceneObject* hit = hitTest(position);
  handlerObject_ = handlingObject(hit);
  button_ = buttonAbove(hit);
  if (button_ && button_->interactable) button_->setPressed(true);
  deliver(handlerObject_.get(), &PointerHandler::onPointerDown, position);
}

void UiEvents::drag(Vector2 position) {
  if (Button* b = button_.get())
    b->setPressed(b->interactable && buttonAbove(hitTest(position)) == b);
  if (position == lastPosition_) return;
  lastPosition_ = position;
  deliver(handlerObject_.get(), &PointerHandler::onPointerDrag, position);
}

void UiEvents::release(Vector2 position) {
  tracking_ = false;
  Ref<SceneObject> handler = std::exchange(handlerObject_, nullptr);
  Ref<Button> button = std::exchange(button_, nullptr);
  if (button) button->setPressed(false);
  deliver(handler.get(), &PointerHandler::onPointerUp, position);
  Button* b = button.get();
  if (b && b->interactable && b->isActiveAndEnabled() && buttonAbove(hitTest(position)) == b) {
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
