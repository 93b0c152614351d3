// JSON of a level-sized document: json_decode against json-c's parse of the same text, and json_encode.
#include <json-c/json.h>

#include <string>

#include <benchmark/benchmark.h>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/Json/Function_Json.h"

namespace {

// About 1 MB in the writer's own form: a level map with settings and a list of object maps.
const std::string& LevelText() {
  static const std::string text = [] {
    std::string source = "{\"WIDTH\": 12800, \"HEIGHT\": 432, \"name\": \"World 1-1\", \"music\": \"overworld\", \"objects\": [";
    for (int i = 0; i < 7000; ++i) {
      if (i) source += ",";
      source += "{\"obj\": \"obj_block_" + std::to_string(i % 37) + "\", \"x\": " + std::to_string(i * 16 % 12800) +
                ", \"y\": " + std::to_string(i * 7 % 432) + ".5, \"flags\": " + std::to_string(i % 5) +
                ", \"content\": \"coin\", \"layer\": [1, 2, 3]}";
    }
    source += "]}";
    int32_t map = Json_DecodeToMap(source.c_str(), -1);
    std::string written;
    Json_EncodeMap(map, &written);
    DsMap_Destroy(map);
    return written;
  }();
  return text;
}

struct Call {
  int32_t index = -1;
  explicit Call(const char* name) {
    MemoryManager::Init();
    if (!Function_Find("json_encode", &index)) Function_Json_Init();
    Function_Find(name, &index);
  }
  RValue operator()(RValue arg) {
    RValue* pointer = &arg;
    RValue result = RValue_Undefined();
    CallBuiltinByIndex(nullptr, nullptr, &result, 1, index, &pointer);
    return result;
  }
};

void BM_JsonDecode(benchmark::State& state) {
  Call decode("json_decode");
  RValue text;
  RValue::InitString(&text, LevelText().c_str());
  for (auto _ : state) {
    RValue map = decode(text);
    state.PauseTiming();
    DsMap_Destroy(int32_t(map.real));
    state.ResumeTiming();
  }
  RValue_Clear(&text);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LevelText().size()));
  state.counters["bytes"] = double(LevelText().size());
}
BENCHMARK(BM_JsonDecode)->Unit(benchmark::kMillisecond);

// The baseline: json-c's parse of the same text into its own objects, then their release.
void BM_JsonCParseAlone(benchmark::State& state) {
  const std::string& text = LevelText();
  for (auto _ : state) {
    json_object* parsed = json_tokener_parse(text.c_str());
    benchmark::DoNotOptimize(parsed);
    json_object_put(parsed);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_JsonCParseAlone)->Unit(benchmark::kMillisecond);

void BM_JsonEncode(benchmark::State& state) {
  Call encode("json_encode");
  int32_t map = Json_DecodeToMap(LevelText().c_str(), -1);
  for (auto _ : state) {
    RValue text = encode(RValue_Real(map));
    benchmark::DoNotOptimize(text.str);
    RValue_Clear(&text);
  }
  DsMap_Destroy(map);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LevelText().size()));
}
BENCHMARK(BM_JsonEncode)->Unit(benchmark::kMillisecond);

// For comparison: json-c's own plain printer over its parsed tree of the same text.
void BM_JsonCPrint(benchmark::State& state) {
  json_object* parsed = json_tokener_parse(LevelText().c_str());
  for (auto _ : state) {
    const char* text = json_object_to_json_string_ext(parsed, JSON_C_TO_STRING_PLAIN);
    benchmark::DoNotOptimize(text);
  }
  json_object_put(parsed);
}
BENCHMARK(BM_JsonCPrint)->Unit(benchmark::kMillisecond);

}  // namespace
