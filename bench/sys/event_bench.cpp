// Cost of the event primitives on the worker loops' hot path.
#include <benchmark/benchmark.h>

#include "platform/sys/event.h"

static void BM_EventSetWait(benchmark::State& state) {
  sys::Event e(sys::Event::ResetMode::Auto);
  for (auto _ : state) {
    e.Set();
    benchmark::DoNotOptimize(e.Wait(0));
  }
}
BENCHMARK(BM_EventSetWait);

static void BM_WaitAnyPolled(benchmark::State& state) {
  sys::Event a, b;
  for (auto _ : state) benchmark::DoNotOptimize(sys::Event::WaitAny({&a, &b}, 0));
}
BENCHMARK(BM_WaitAnyPolled);

BENCHMARK_MAIN();
