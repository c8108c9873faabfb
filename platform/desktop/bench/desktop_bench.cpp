// Frame times of the desktop front end with Mesa's software renderer: a
// 1280 × 720 window on a private Xvfb (or SDL's offscreen driver) showing 50
// ships with turrets over the sea and a HUD. Prints the median and the 99th
// percentile of the time from one frame's start to the next at the high and
// the low graphics quality, the resident memory, and the processor share of
// a menu left alone in the real frame loop.
//
//   desktop_bench [--frames N] [--ships N] [--idle-seconds S] [--json FILE] [--png FILE]

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/standard_systems.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/store/key_value_store.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/frontend.h"
#include "platform/desktop/virtual_display.h"
#include "platform/player_settings.h"
#include "platform/render/bench_scene.h"

namespace {

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// In the real frame loop: after `settle` seconds untouched, counts the
// processor time for `measure` seconds, then quits.
class IdleMeter : public engine::Component {
 public:
  double settle = 3, measure = 5;
  double* cores = nullptr;

 protected:
  void onFrame() override {
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
      started_ = true;
      begin_ = now;
    }
    const double t = std::chrono::duration<double>(now - begin_).count();
    if (!measuring_ && t >= settle) {
      measuring_ = true;
      cpu_ = processorSeconds();
      wall_ = t;
    }
    if (measuring_ && t >= settle + measure) {
      *cores = (processorSeconds() - cpu_) / (t - wall_);
      engine::application(engine()).quit();
    }
  }

 private:
  bool started_ = false, measuring_ = false;
  std::chrono::steady_clock::time_point begin_;
  double cpu_ = 0, wall_ = 0;
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300, ships = 50;
  double idleSeconds = 5;
  std::string json, png;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--frames")) frames = std::max(10, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--ships")) ships = std::max(0, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--idle-seconds"))
      idleSeconds = std::max(0.0, std::atof(argv[i + 1]));
    if (!std::strcmp(argv[i], "--json")) json = argv[i + 1];
    if (!std::strcmp(argv[i], "--png")) png = argv[i + 1];
  }
  setenv("ALSOFT_DRIVERS", "null", 0);
  desktop::VirtualDisplay display(1280, 720);
  if (!display.usable()) {
    std::fprintf(stderr, "desktop_bench: %s\n", display.description().c_str());
    return 2;
  }
  engine::log::setMuted(true);
  struct Result {
    const char* quality;
    double median, p99;
    double cpu;  // processor milliseconds a frame, all threads: steadier on a busy machine
  };
  std::vector<Result> results;
  double resident = 0;
  std::string renderer;
  {
    engine::Engine e;
    engine::installStandardSystems(e);
    desktop::buildBenchScene(e, ships);
    desktop::Options options;
    options.vsync = false;
    options.noAudio = true;
    options.rememberWindow = false;
    desktop::Frontend frontend(e, options);
    if (!frontend.open()) return 1;
    renderer = frontend.rendererName();
    for (const auto quality : {platform::GraphicsQuality::High, platform::GraphicsQuality::Low}) {
      e.store().setInt(platform::settings_keys::kGraphicsQuality, static_cast<int>(quality));
      frontend.reloadSettings();
      std::vector<double> ms;
      const int warmUp = 30;
      double cpuStart = 0;
      for (int i = 0; i < warmUp + frames; ++i) {
        if (i == warmUp) cpuStart = processorSeconds();
        const auto start = std::chrono::steady_clock::now();
        frontend.pumpEvents();
        frontend.advance(1.0f / 60.0f);
        frontend.present();
        frontend.finishDrawing();
        const auto end = std::chrono::steady_clock::now();
        if (i >= warmUp)
          ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      }
      if (!png.empty() && quality == platform::GraphicsQuality::High) {
        frontend.advance(1.0f / 60.0f);
        frontend.readBack();
        desktop::savePng(frontend.capture(), png);
      }
      results.push_back({quality == platform::GraphicsQuality::High ? "high" : "low",
                         percentile(ms, 0.5), percentile(ms, 0.99),
                         (processorSeconds() - cpuStart) * 1000.0 / frames});
    }
    resident = residentMegabytes();
  }

  // A menu left alone, through the real loop with its frame spacing.
  double idleCores = -1;
  if (idleSeconds > 0) {
    engine::Engine e;
    engine::installStandardSystems(e);
    e.scenes().add("Menu", [ships, idleSeconds, &idleCores](engine::Engine& m) {
      desktop::buildBenchScene(m, std::min(ships, 5));
      auto* meter = m.createObject("IdleMeter")->addComponent<IdleMeter>();
      meter->measure = idleSeconds;
      meter->cores = &idleCores;
    });
    e.scenes().load("Menu");
    desktop::Options options;
    options.noAudio = true;
    options.rememberWindow = false;
    options.menuScenes = {"Menu"};
    desktop::run(e, options);
  }

  std::printf("display   %s\nrenderer  %s\nships     %d\nframes    %d at 1280x720\n",
              display.description().c_str(), renderer.c_str(), ships, frames);
  for (const Result& r : results)
    std::printf("%-5s     median %.2f ms, p99 %.2f ms, processor %.2f ms a frame\n", r.quality,
                r.median, r.p99, r.cpu);
  std::printf("resident  %.0f MB\n", resident);
  if (idleCores >= 0) std::printf("idle menu %.2f cores\n", idleCores);
  if (!json.empty()) {
    std::ofstream out(json);
    out << "{\"display\": \"" << display.description() << "\", \"ships\": " << ships
        << ", \"frames\": " << frames;
    for (const Result& r : results)
      out << ", \"" << r.quality << "_median_ms\": " << r.median << ", \"" << r.quality
          << "_p99_ms\": " << r.p99 << ", \"" << r.quality << "_processor_ms\": " << r.cpu;
    out << ", \"resident_mb\": " << resident << ", \"idle_menu_cores\": " << idleCores << "}\n";
  }
  return 0;
}
