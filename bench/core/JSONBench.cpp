// JSON.parse of the script library on a 1 MB document, against json-c's own parse of the same text.
#include <json-c/json.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/GC.h"
#include "runner/core/javascript/JS_Init.h"
#include "runner/core/javascript/JS_JSON.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"

namespace {
// About 1 MB: records with numbers, texts, a nested array and booleans.
const std::string& Document() {
  static const std::string text = [] {
    std::string s = "[";
    for (int i = 0; s.size() < (1u << 20); ++i) {
      if (i) s += ",";
      s += "{\"id\":" + std::to_string(i) + ",\"name\":\"item number " + std::to_string(i) +
           "\",\"x\":" + std::to_string(i * 0.25) + ",\"tags\":[\"red\",\"green\",3],\"on\":true,\"next\":null}";
    }
    return s + "]";
  }();
  return text;
}

void StartModel() {
  static bool started = false;
  if (started) return;
  started = true;
  Variable_InitNameTables(0, 0);
  Variable_Global_Create(0, 0);
  g_ScriptModelMode = true;
  JS_InitModel();
  JS_Array_Setup();
  JS_JSON_Setup();
}

// One parse and release of the text: the tree freed as JSON.parse frees it.
json_object* ParseWithJsonC(const std::string& text) {
  json_tokener* tok = json_tokener_new();
  json_object* tree = json_tokener_parse_ex(tok, text.c_str(), int(text.size() + 1));
  json_tokener_free(tok);
  return tree;
}

void BM_JsonCParse(benchmark::State& state) {
  const std::string& text = Document();
  json_object_put(ParseWithJsonC(text));  // warms the allocator as the other run's set-up does
  for (auto _ : state) {
    json_object* tree = ParseWithJsonC(text);
    benchmark::DoNotOptimize(tree);
    if (!tree) state.SkipWithError("json-c did not parse the document");
    json_object_put(tree);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_JsonCParse)->Unit(benchmark::kMillisecond);

void BM_ScriptJsonParse(benchmark::State& state) {
  StartModel();
  RValue arg = RValue_Unset();
  RValue::InitString(&arg, Document().c_str());
  for (auto _ : state) {
    RValue result = RValue_Unset();
    JS_JSON_parse(result, nullptr, nullptr, 1, &arg);
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    if (result.Kind() != VALUE_OBJECT) state.SkipWithError("JSON.parse did not give an object");
    RValue_Clear(&result);
    GC_Collect(nullptr);
    state.ResumeTiming();
  }
  RValue_Clear(&arg);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}
BENCHMARK(BM_ScriptJsonParse)->Unit(benchmark::kMillisecond);
}  // namespace
