// string_replace_all on a 1 MB text with 100,000 evenly spread matches: the one-pass build against the
// former way (erase the front of what is left after each match, about n x m / 2 bytes moved), in one run.
#include <string>

#include <benchmark/benchmark.h>

#include "runner/core/Platform/MemoryManager.h"
#include "runner/function/General/Function_General.h"
#include "tests/runner/function/General/ErasingReplace.h"

namespace {

constexpr int kMatches = 100000;

// 100,000 pieces of ten bytes, each ending in the match "x": 1,000,000 bytes.
const std::string& Text() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; i < kMatches; ++i) t += "abcdefghix";
    return t;
  }();
  return text;
}

void BM_ReplaceAllOnePass(benchmark::State& state) {
  MemoryManager::Init();
  size_t size = 0;
  for (auto _ : state) {
    std::string out = String_ReplaceCore(Text().c_str(), "x", "YZ", true, "string_replace_all");
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["result_bytes"] = double(size);
}
BENCHMARK(BM_ReplaceAllOnePass)->Unit(benchmark::kMillisecond);

void BM_ReplaceAllByErasing(benchmark::State& state) {
  size_t size = 0;
  for (auto _ : state) {
    std::string out = ReplaceByErasing(Text().c_str(), "x", "YZ", true);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["result_bytes"] = double(size);
}
BENCHMARK(BM_ReplaceAllByErasing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
