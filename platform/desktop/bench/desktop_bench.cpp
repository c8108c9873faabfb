// Frame times of the desktop front end with Mesa's software renderer: a
// 1280 × 720 window on a private Xvfb (or SDL's offscreen driver) showing 50
// ships with turrets over the sea and a HUD. Prints the median and the 99th
// percentile of the time from one frame's start to the next.
//
//   desktop_bench [--frames N] [--ships N] [--json FILE] [--png FILE]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/standard_systems.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer_model.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "platform/desktop/frontend.h"
#include "platform/desktop/virtual_display.h"

namespace {

// Turns its object about Y, as a turret tracking a target would.
class Turn : public engine::Component {
 public:
  float degreesPerSecond = 30;

 protected:
  void onFrame() override {
    transform().rotate({0, degreesPerSecond * engine().time().deltaTime(), 0});
  }
};

void buildScene(engine::Engine& e, int ships) {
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
    ship->transform().setPosition({(static_cast<float>(column) - 4.5f) * 11.0f, 1.2f,
                                   10.0f + static_cast<float>(row) * 16.0f});
    ship->transform().setEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
    ship->addComponent<engine::BoxCollider>()->setSize({3, 2.5f, 12});
    for (int t = 0; t < 2; ++t) {
      engine::SceneObject* turret = e.createObject("Turret", &ship->transform());
      turret->transform().setLocalPosition({0, 1.5f, t == 0 ? 3.5f : -4.0f});
      auto* mesh = turret->addComponent<engine::MeshRenderer>();
      mesh->mesh = engine::MeshKind::Turret;
      mesh->size = {1.6f, 1.2f, 2.2f};
      turret->addComponent<Turn>()->degreesPerSecond = 20.0f + static_cast<float>(i % 7) * 5;
    }
  }

  engine::SceneObject* canvas = e.createObject("HUD");
  canvas->addComponent<engine::Canvas>();
  for (int i = 0; i < 6; ++i) {
    engine::SceneObject* box = e.createObject("Bar", &canvas->transform());
    auto* r = box->addComponent<engine::UiRect>();
    r->anchorMin = r->anchorMax = {0, 1};
    r->pivot = {0, 1};
    r->anchoredPosition = {20.0f + static_cast<float>(i) * 200, -20};
    r->size = {180, 50};
    box->addComponent<engine::Image>()->color = {0.1f, 0.1f, 0.15f, 0.7f};
    engine::SceneObject* label = e.createObject("Label", &box->transform());
    auto* lr = label->addComponent<engine::UiRect>();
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

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300, ships = 50;
  std::string json, png;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--frames")) frames = std::max(10, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--ships")) ships = std::max(0, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--json")) json = argv[i + 1];
    if (!std::strcmp(argv[i], "--png")) png = argv[i + 1];
  }
  setenv("ALSOFT_DRIVERS", "null", 0);
  desktop::VirtualDisplay display(1280, 720);
  if (!display.usable()) {
    std::fprintf(stderr, "desktop_bench: %s\n", display.description().c_str());
    return 2;
  }
  engine::Engine e;
  engine::installStandardSystems(e);
  buildScene(e, ships);
  desktop::Options options;
  options.vsync = false;
  options.noAudio = true;
  desktop::Frontend frontend(e, options);
  if (!frontend.open()) return 1;

  std::vector<double> ms;
  const int warmUp = 30;
  for (int i = 0; i < warmUp + frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    frontend.pumpEvents();
    frontend.advance(1.0f / 60.0f);
    frontend.present();
    frontend.finishDrawing();
    const auto end = std::chrono::steady_clock::now();
    if (i >= warmUp) ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  if (!png.empty()) {
    frontend.requestCapture();
    frontend.advance(1.0f / 60.0f);
    desktop::savePng(frontend.capture(), png);
  }
  const double median = percentile(ms, 0.5), p99 = percentile(ms, 0.99);
  const std::string renderer = frontend.rendererName();
  std::printf("display   %s\nrenderer  %s\nships     %d\nframes    %d at 1280x720\n",
              display.description().c_str(), renderer.c_str(), ships, frames);
  std::printf("median    %.2f ms\np99       %.2f ms\n", median, p99);
  if (!json.empty()) {
    std::ofstream out(json);
    out << "{\"display\": \"" << display.description() << "\", \"ships\": " << ships
        << ", \"frames\": " << frames << ", \"median_ms\": " << median << ", \"p99_ms\": " << p99
        << "}\n";
  }
  return 0;
}
