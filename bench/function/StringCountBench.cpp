// string_count on texts of 100,000 and 400,000 characters, one match every 32 characters: the time of
// each and the ratio of the longer to the shorter (about 4 when the count is linear in the text, about
// 16 when every match measures the rest of the text), for the built-in and for the former way, in one run.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "runner/core/Code/Builtin_Call.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/function/General/Function_General.h"
#include "tests/runner/function/General/RescanningCount.h"

namespace {

constexpr int kShortChars = 100000, kLongChars = 400000;

// Pieces of 32 characters (a two-byte one among them), each ending in the blank that is counted.
std::string CountText(int chars) {
  const std::string piece = "abcdefghijklmn\xC3\xA9opqrstuvwxyz0123 ";
  std::string text;
  for (int i = 0; i < chars / 32; ++i) text += piece;
  return text;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs count(text) on both texts every iteration; reports each one's milliseconds and their ratio.
template <typename Count>
void TimeBothLengths(benchmark::State& state, Count count) {
  const std::string shortText = CountText(kShortChars), longText = CountText(kLongChars);
  double shortSeconds = 0, longSeconds = 0;
  int64_t matches = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    int64_t a = count(shortText.c_str());
    auto t1 = std::chrono::steady_clock::now();
    int64_t b = count(longText.c_str());
    auto t2 = std::chrono::steady_clock::now();
    shortSeconds += Seconds(t1 - t0);
    longSeconds += Seconds(t2 - t1);
    matches = a + b;
    benchmark::DoNotOptimize(matches);
  }
  const double n = double(state.iterations());
  state.counters["ms_100k"] = 1000 * shortSeconds / n;
  state.counters["ms_400k"] = 1000 * longSeconds / n;
  state.counters["ratio_400k_100k"] = shortSeconds > 0 ? longSeconds / shortSeconds : 0;
  state.counters["matches"] = double(matches);
}

void BM_StringCountBuiltin(benchmark::State& state) {
  MemoryManager::Init();
  int32_t index = -1;
  if (!Function_Find("string_count", &index)) Function_Math_Init();
  if (!Function_Find("string_count", &index)) {
    state.SkipWithError("string_count is not registered");
    return;
  }
  TimeBothLengths(state, [index](const char* text) {
    RValue substr, str, result = RValue_Undefined();
    RValue::InitString(&substr, " ");
    RValue::InitString(&str, text);
    RValue* args[] = {&substr, &str};
    CallBuiltinByIndex(nullptr, nullptr, &result, 2, index, args);
    int64_t count = result.kind == VALUE_REAL ? int64_t(result.real) : -1;
    RValue_Clear(&substr);
    RValue_Clear(&str);
    RValue_Clear(&result);
    return count;
  });
}
BENCHMARK(BM_StringCountBuiltin)->Unit(benchmark::kMillisecond);

void BM_StringCountMeasuringTheRest(benchmark::State& state) {
  TimeBothLengths(state, [](const char* text) { return int64_t(CountByMeasuringTheRest(" ", text)); });
}
BENCHMARK(BM_StringCountMeasuringTheRest)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
