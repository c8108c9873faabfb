/*
 * Measures three costs of the engine core: frame updates, routine resumes and message delivery.
 * Each benchmark builds its own engine and fills it before the timed loop, so setup stays out of
 * the figures. The component callbacks do next to nothing, which leaves mostly the engine's
 * dispatch to be timed.
 */
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace {

struct Ticker : engine::Component {
  int ticks = 0;
  void onFrame() override { ++ticks; }
};

struct Receiver : engine::Component {
  int received = 0;
  bool receiveMessage(std::string_view message, const engine::MessageArg& arg) override {
    if (message == "ApplyDamage") {
      received += arg.asInt();
      return true;
    }
    return Component::receiveMessage(message, arg);
  }
};

// One frame with N components that have a frame update; time per component.
void BM_FrameUpdatePerComponent(benchmark::State& state) {
  engine::Engine e;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) e.createObject("t")->addComponent<Ticker>();
  e.advanceFrame(0.001f);
  for (auto _ : state) e.advanceFrame(0.001f);  // below the physics step
  state.SetItemsProcessed(state.iterations() * n);
  // Rate plus invert gives elapsed seconds divided by this count: 10,000 updates in a 50 µs frame
  // come out as 5e-9, that is 5 ns.
  state.counters["ns_per_component"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameUpdatePerComponent)->Arg(10000);

engine::Routine waitForever() {
  // The wait is shorter than the 0.001 s frame, so it has run out by the next one; a longer wait
  // would skip frames, and the count of n resumes per frame would be too high.
  for (;;) co_await engine::waitSeconds(0.0005);
}

// N routines waiting on game-time seconds, every one resumed each frame.
void BM_RoutineResume(benchmark::State& state) {
  engine::Engine e;
  const int n = static_cast<int>(state.range(0));
  auto* host = e.createObject("host")->addComponent<Ticker>();
  for (int i = 0; i < n; ++i) host->startRoutine(waitForever());
  e.advanceFrame(0.001f);
  for (auto _ : state) e.advanceFrame(0.001f);
  state.counters["ns_per_resume"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(10000);

// An engine message to an object with 10 receiving components.
void BM_MessageToTenComponents(benchmark::State& state) {
  engine::Engine e;
  auto* o = e.createObject("target");
  for (int i = 0; i < 10; ++i) o->addComponent<Receiver>();
  for (auto _ : state) o->sendMessage("ApplyDamage", 1);
  // The 10 must match the number of receivers added above.
  state.counters["ns_per_receiver"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 10,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MessageToTenComponents);

}  // namespace
