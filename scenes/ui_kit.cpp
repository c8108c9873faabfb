/*
 * Builds UI objects in code: a canvas as the root, then panels, labels, images and buttons under a
 * parent the caller passes in. Each non-canvas builder goes through element(), which creates the
 * object and places its rect, and then adds its own components. The object builders return the new
 * object, while label(), image() and button() return the component, ready for further setup.
 */
#include "scenes/ui_kit.h"

namespace scenes {

using engine::SceneObject;

engine::SceneObject* UiKit::canvas(const std::string& name, int sortOrder) {
  SceneObject* o = engine_.createObject(name);
  o->addComponent<engine::Canvas>()->sortOrder = sortOrder;
  // The same layer number as in element(); change the two together.
  o->setLayer(5);
  return o;
}

engine::SceneObject* UiKit::element(SceneObject* parent, const std::string& name,
                                    const Place& place) {
  SceneObject* o = engine_.createObject(name, parent ? &parent->transform() : nullptr);
  o->setLayer(5);
  auto* rect = o->addComponent<engine::UiRect>();
  // Both anchors share one point, so the rect doesn't stretch with its parent and size is its full
  // extent.
  rect->anchorMin = rect->anchorMax = place.anchor;
  rect->anchoredPosition = place.position;
  rect->size = place.size;
  rect->pivot = place.pivot;
  return o;
}

engine::SceneObject* UiKit::fullPanel(SceneObject* parent, const std::string& name,
                                      engine::Color color) {
  SceneObject* o = element(parent, name, Place{});
  auto* rect = o->getComponent<engine::UiRect>();
  // Replaces the single-point anchors from element() with opposite corners. Size now adds to the
  // anchored span, so it must be zero for the panel to match its parent.
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->size = {0, 0};
  auto* background = o->addComponent<engine::Image>();
  background->sprite = "panel";
  background->color = color;
  return o;
}

engine::SceneObject* UiKit::panel(SceneObject* parent, const std::string& name,
                                  const Place& place, engine::Color color) {
  SceneObject* o = element(parent, name, place);
  auto* background = o->addComponent<engine::Image>();
  background->sprite = "panel";
  background->color = color;
  return o;
}

engine::Text* UiKit::label(SceneObject* parent, const std::string& name, const std::string& text,
                           const Place& place, int fontSize, engine::Color color,
                           engine::TextAlignment alignment) {
  SceneObject* o = element(parent, name, place);
  auto* t = o->addComponent<engine::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = alignment;
  return t;
}

engine::Image* UiKit::image(SceneObject* parent, const std::string& name,
                            const std::string& sprite, const Place& place, engine::Color color) {
  SceneObject* o = element(parent, name, place);
  auto* i = o->addComponent<engine::Image>();
  i->sprite = sprite;
  i->color = color;
  return i;
}

engine::Button* UiKit::button(SceneObject* parent, const std::string& name,
                              const std::string& caption, const Place& place,
                              engine::Color color, int fontSize) {
  SceneObject* o = element(parent, name, place);
  auto* background = o->addComponent<engine::Image>();
  background->sprite = "button";
  background->color = color;
  auto* b = o->addComponent<engine::Button>();
  // An empty caption creates no "Label" child at all. Otherwise the label is centred on the button
  // with the same size: a 200 by 60 button gets a 200 by 60 label.
  if (!caption.empty())
    label(o, "Label", caption, Place{{0.5f, 0.5f}, {0, 0}, place.size, {0.5f, 0.5f}}, fontSize,
          palette::kTextDark);
  return b;
}

}  // namespace scenes
