#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "framework/coroutines.h"
#include "framework/singleton.h"

namespace {

struct SceneController : Orvik::SingletonScene<SceneController> {};

// `Instance` once the slot holds a live component: one reference read, no
// search. Many objects are loaded so that an accidental search would show.
template <class T>
void BM_InstanceAfterFirstAccess(benchmark::State& state) {
  engine::Engine e;
  for (int i = 0; i < 1000; ++i) e.createObject("filler");
  T::Instance();
  for (auto _ : state) benchmark::DoNotOptimize(T::Instance());
}
BENCHMARK(BM_InstanceAfterFirstAccess<SceneController>);
BENCHMARK(BM_InstanceAfterFirstAccess<Orvik::CoroutineHandler>);

}  // namespace
