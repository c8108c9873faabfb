/*
 * Base for the UI tests: each test gets its own engine, builds canvases and panels in it, and
 * plays pointer input by hand. The gesture helpers first write to the engine's input and then
 * advance one frame, in which the UI reacts, so a test can check the outcome as soon as the helper
 * returns.
 */
#pragma once
// A fresh engine with its standard systems and helpers to build UI trees.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/standard_systems.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"

namespace ui_test {

// Writes "label:moment" for each pointer moment it receives.
struct Handler : engine::Component, engine::PointerHandler {
  Handler(std::vector<std::string>* journal, std::string label)
      : journal(journal), label(std::move(label)) {}
  // Not owned; the test keeps the vector alive for as long as events can arrive.
  std::vector<std::string>* journal;
  std::string label;
  void onPointerDown(const engine::PointerEvent&) override { journal->push_back(label + ":down"); }
  void onPointerUp(const engine::PointerEvent&) override { journal->push_back(label + ":up"); }
  void onPointerDrag(const engine::PointerEvent& e) override {
    journal->push_back(label + ":drag");
  }
};

class UiScene : public ::testing::Test {
 protected:
  // Seconds of game time per gesture frame.
  static constexpr float kFrame = 1.0f / 60;

  UiScene() { engine::installStandardSystems(engine); }

  engine::UiEvents& events() { return engine::uiEvents(engine); }
  engine::Input& in() { return engine::input(engine); }

  engine::SceneObject* canvas(int sortOrder = 0) {
    engine::SceneObject* o = engine.createObject("canvas");
    o->addComponent<engine::Canvas>()->sortOrder = sortOrder;
    return o;
  }
  // A rectangle with its bottom-left corner at `min` in its parent, carrying
  // an image that takes the pointer.
  engine::SceneObject* panel(const char* name, engine::SceneObject* parent, engine::Vector2 min,
                             engine::Vector2 size) {
    engine::SceneObject* o = engine.createObject(name, &parent->transform());
    auto* r = o->addComponent<engine::UiRect>();
    // With both anchors on one point the size is absolute, and with the pivot at the same corner
    // the position is the bottom-left corner itself.
    r->anchorMin = r->anchorMax = r->pivot = {0, 0};
    r->anchoredPosition = min;
    r->size = size;
    o->addComponent<engine::Image>();
    return o;
  }
  // Down and up fall within one frame, so the UI must not lose a press that is already over when
  // the frame runs.
  void tap(engine::Vector2 at) {
    in().pressPointer(at);
    in().releasePointer(at);
    engine.advanceFrame(kFrame);
  }
  void press(engine::Vector2 at) {
    in().pressPointer(at);
    engine.advanceFrame(kFrame);
  }
  void moveTo(engine::Vector2 at) {
    in().setPointer(at);
    engine.advanceFrame(kFrame);
  }
  void release(engine::Vector2 at) {
    in().releasePointer(at);
    engine.advanceFrame(kFrame);
  }

  // Hides no namespace: in engine::Input the name before the :: is looked up without regard to
  // variables.
  engine::Engine engine;
};

}  // namespace ui_test
