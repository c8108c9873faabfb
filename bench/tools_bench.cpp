/*
 * Measures VeskTools' interpolation and angle helpers in two ways: heap allocations per call, and
 * the time per call of the bias curve with and without a reusable context. The replaced global
 * operator new bumps one counter; the allocation benchmark reads it before its loop, and
 * reportAllocations divides the growth by the number of calls. The figure is only reported, so a
 * non-zero result fails nothing by itself.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "framework/tools/vesk_tools.h"

// Counts every allocation of the program; libstdc++'s array and nothrow forms
// come through this one. Out of line, so that GCC does not pair an inlined
// free with this new and warn.
namespace {
std::atomic<uint64_t> allocations{0};
}

[[gnu::noinline]] void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would pass for exhaustion here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The operator new above takes its memory from malloc, so both delete forms must hand it to free.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr int kInputs = 64;

// Runs from -1.2 at i = 0 through 0 at i = 32 to 1.1625 at i = 63, so factors below 0 and above 1
// are covered too.
float input(int i) { return -1.2f + 2.4f * static_cast<float>(i) / kInputs; }
// Inside (0, 1), where the bias curve needs its exponent.
float unitInput(int i) { return 0.05f + 0.9f * static_cast<float>(i) / kInputs; }

// Call it after the loop, when iterations() is final; `before` must be read just ahead of the
// loop, or setup allocations count as well.
void reportAllocations(benchmark::State& state, uint64_t before, int callsPerIteration) {
  const double calls = static_cast<double>(state.iterations()) * callsPerIteration;
  state.counters["allocs_per_call"] = static_cast<double>(allocations.load() - before) / calls;
}

// Every interpolation and angle operation once per input.
void BM_InterpolationsAllocateNothing(benchmark::State& state) {
  VeskTools::BiasLerpContext context;
  const uint64_t before = allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < kInputs; ++i) {
      const float x = input(i);
      benchmark::DoNotOptimize(VeskTools::ClampAngle(x * 700));
      benchmark::DoNotOptimize(VeskTools::ClampAngle360(x * 700));
      benchmark::DoNotOptimize(VeskTools::Lin2Log(x));
      benchmark::DoNotOptimize(VeskTools::Lin2Log(Vector3(x, 1, 2)));
      benchmark::DoNotOptimize(VeskTools::FastLerp(1, 3, x));
      benchmark::DoNotOptimize(VeskTools::LinearLerp(0, 1, 2, 3, x));
      benchmark::DoNotOptimize(VeskTools::LinearLerp(Vector2(0, 1), Vector2(2, 3), x));
      benchmark::DoNotOptimize(VeskTools::CubicLerp(0, 1, 2, 3, x));
      benchmark::DoNotOptimize(VeskTools::CubicLerp(Vector2(0, 1), Vector2(2, 3), x));
      benchmark::DoNotOptimize(VeskTools::HermiteLerp(0, 1, 2, 3, 0.5f, 1.5f, x));
      benchmark::DoNotOptimize(VeskTools::TangentLerp(0, 1, 2, 3, 0.3f, 0.6f, x));
      benchmark::DoNotOptimize(VeskTools::TangentLerp(Vector2(0, 1), Vector2(2, 3), 0.3f, 0.6f, x));
      benchmark::DoNotOptimize(VeskTools::BiasedLerp(x, 0.3f));
      benchmark::DoNotOptimize(VeskTools::BiasedLerp(x, 0.7f, context));
    }
  }
  // 14 is the number of calls in the loop body; adding or removing one must change it.
  reportAllocations(state, before, kInputs * 14);
}
BENCHMARK(BM_InterpolationsAllocateNothing);

// The same bias over and over: the context saves the logarithm per call.
void BM_BiasedLerpWithoutContext(benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < kInputs; ++i)
      benchmark::DoNotOptimize(VeskTools::BiasedLerp(unitInput(i), 0.3f));
  state.SetItemsProcessed(state.iterations() * kInputs);
  // The inverted rate is time divided by calls: 1000 iterations make 64000 calls, so 0.64 ms comes
  // out as 10 ns each.
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kInputs,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BiasedLerpWithoutContext);

void BM_BiasedLerpWithContext(benchmark::State& state) {
  // Kept outside the loop so that what one call stores is there for the next.
  VeskTools::BiasLerpContext context;
  for (auto _ : state)
    for (int i = 0; i < kInputs; ++i)
      benchmark::DoNotOptimize(VeskTools::BiasedLerp(unitInput(i), 0.3f, context));
  state.SetItemsProcessed(state.iterations() * kInputs);
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kInputs,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BiasedLerpWithContext);

}  // namespace
