// string_replace_all on a 1 MB text with 100,000 evenly spread matches: the one-pass build against the
// former way (erase the front of what is left after each match, about n x m / 2 bytes moved), in one run.
#include <string>

#include <benchmark/benchmark.h>

#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Text.h"
#include "runner/function/General/Function_General.h"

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

const char* CharAt(const char* p, int32_t n) {
  for (int32_t i = 0; i < n && *p; ++i) UTF8_GetChar(&p);
  return p;
}

// The former String_ReplaceCore, as the baseline.
std::string ReplaceByErasing(const char* str, const char* substr, const char* newstr) {
  std::string rest = str, out;
  int32_t substrLength = UTF8_Length(substr);
  while (!rest.empty()) {
    int32_t p = String_PosIndex(substr, rest.c_str());
    if (p < 0) {
      out += rest;
      break;
    }
    out.append(rest.c_str(), size_t(CharAt(rest.c_str(), p) - rest.c_str()));
    out += newstr;
    rest.erase(0, size_t(CharAt(rest.c_str(), p + substrLength) - rest.c_str()));
  }
  return out;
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
    std::string out = ReplaceByErasing(Text().c_str(), "x", "YZ");
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["result_bytes"] = double(size);
}
BENCHMARK(BM_ReplaceAllByErasing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
