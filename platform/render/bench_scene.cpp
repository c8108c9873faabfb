/*
 * Fills an engine with a scene that depends only on the ship count, with nothing random, so runs
 * can be compared. Ships stand in rows of ten, each with two turrets that a small component keeps
 * turning; a camera looks along the rows and six labelled bars form the HUD.
 */
#include "platform/render/bench_scene.h"

#include "engine/camera/camera.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer_model.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace desktop {

namespace {

// Turns its object about Y, as a turret tracking a target would.
class Turn : public engine::Component {
 public:
  float degreesPerSecond = 30;

 protected:
  void onFrame() override {
    // Scaled by the frame's duration, so the speed holds at any frame rate.
    transform().rotate({0, degreesPerSecond * engine().time().deltaTime(), 0});
  }
};

}  // namespace

void buildBenchScene(engine::Engine& e, int ships) {
  engine::SceneObject* cam = e.createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 28, -40});
  cam->transform().lookAt({0, 0, 40});
  cam->addComponent<engine::Camera>();

  const int columns = 10;
  for (int i = 0; i < ships; ++i) {
    const int row = i / columns, column = i % columns;
    engine::SceneObject* ship = e.createObject("Enemy Ship");
    ship->setTag(i == 0 ? "Player" : "Enemy");
    // Columns are 11 apart and centred on x = 0, rows 16 apart from z = 10: ship 23 is row 2,
    // column 3, at x = (3 - 4.5) * 11 = -16.5 and z = 42.
    ship->transform().setPosition({(static_cast<float>(column) - 4.5f) * 11.0f, 1.2f,
                                   10.0f + static_cast<float>(row) * 16.0f});
    // Spreads the headings repeatably: ship 10 gets 370 % 360 = 10 degrees.
    ship->transform().setEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
    ship->addComponent<engine::BoxCollider>()->setSize({3, 2.5f, 12});
    for (int t = 0; t < 2; ++t) {
      engine::SceneObject* turret = e.createObject("Turret", &ship->transform());
      turret->transform().setLocalPosition({0, 1.5f, t == 0 ? 3.5f : -4.0f});
      auto* mesh = turret->addComponent<engine::MeshRenderer>();
      mesh->mesh = engine::MeshKind::Turret;
      mesh->size = {1.6f, 1.2f, 2.2f};
      // From 20 to 50 degrees per second in steps of 5, so neighbouring ships' turrets drift out
      // of step.
      turret->addComponent<Turn>()->degreesPerSecond = 20.0f + static_cast<float>(i % 7) * 5;
    }
  }

  engine::SceneObject* canvas = e.createObject("HUD");
  canvas->addComponent<engine::Canvas>();
  for (int i = 0; i < 6; ++i) {
    engine::SceneObject* box = e.createObject("Bar", &canvas->transform());
    auto* r = box->addComponent<engine::UiRect>();
    // Both anchors sit on the canvas's top left corner, so the offsets below run right and, being
    // negative in y, down.
    r->anchorMin = r->anchorMax = {0, 1};
    r->pivot = {0, 1};
    r->anchoredPosition = {20.0f + static_cast<float>(i) * 200, -20};
    r->size = {180, 50};
    box->addComponent<engine::Image>()->color = {0.1f, 0.1f, 0.15f, 0.7f};
    engine::SceneObject* label = e.createObject("Label", &box->transform());
    auto* lr = label->addComponent<engine::UiRect>();
    // Anchors at opposite corners with a size of zero make the label cover its bar exactly.
    lr->anchorMin = {0, 0};
    lr->anchorMax = {1, 1};
    lr->size = {0, 0};
    auto* text = label->addComponent<engine::Text>();
    text->text = "Kills 12 / 20";
    text->fontSize = 22;
    text->color = engine::Color::white();
    text->alignment = engine::TextAlignment::MiddleCentre;
  }
}

}  // namespace desktop
