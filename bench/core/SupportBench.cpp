// Benchmarks of the runner's shared services: hash maps, CRC-32, UTF-8 and character lookups.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runner/core/Platform/Hash.h"
#include "runner/core/Support/CharTable.h"
#include "runner/core/Support/Checksum.h"
#include "runner/core/Support/Text.h"

// Times the runner's lookup and text helpers, each benchmark on data it builds itself. The integer
// map benchmark builds its map inside the timed loop, starting from a size of 8, so growth is part
// of its figure. The other two map benchmarks fill theirs beforehand and time lookups alone.
static void BM_OpenMapIntInsertFind(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  for (auto _ : state) {
    CHashMapOpen<HashIntKey, intptr_t> map(8);
    for (int32_t k = 0; k < n; ++k) map.Insert2(k * 3, k);
    intptr_t sum = 0;
    // The result is dereferenced unchecked, which holds because every key k * 3 was inserted just
    // above.
    for (int32_t k = 0; k < n; ++k) sum += *map.FindValue(k * 3);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_OpenMapIntInsertFind)->Arg(64)->Arg(4096);

static void BM_OpenMapTextFind(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back("variable_" + std::to_string(i));
  CHashMapOpen<HashTextKey, intptr_t> map(128);
  // names is complete before the first insert and outlives the map, so these text pointers stay
  // valid throughout.
  for (size_t i = 0; i < names.size(); ++i) map.Insert2(names[i].c_str(), intptr_t(i));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.FindValue(names[i].c_str()));
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_OpenMapTextFind);

static void BM_ChainedMapFind(benchmark::State& state) {
  CHashMap<intptr_t> map(512);
  for (int32_t id = 100000; id < 102000; ++id) map.Insert(id, id);
  int32_t id = 100000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.Find(id));
    // Wraps after the last inserted id, 101999, so each lookup is a hit.
    if (++id == 102000) id = 100000;
  }
  // The values are plain integers, so there is nothing to release with them.
  map.Clear(HASH_KEEP_VALUE);
}
BENCHMARK(BM_ChainedMapFind);

static void BM_Crc32Buffer(benchmark::State& state) {
  std::vector<uint8_t> data(size_t(state.range(0)), 0x5A);
  for (auto _ : state) benchmark::DoNotOptimize(CRC32_Buffer(data.data(), uint32_t(data.size())));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32Buffer)->Arg(64)->Arg(4096);

static void BM_Utf8Length(benchmark::State& state) {
  std::string text;
  // Each piece has characters of one, one, two and three bytes: 7 bytes for 4 characters, so 1,792
  // bytes for 1,024 characters in all.
  for (int i = 0; i < 256; ++i) text += "ab\xC3\xA9\xE2\x82\xAC";
  for (auto _ : state) benchmark::DoNotOptimize(UTF8_Length(text.c_str()));
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_Utf8Length);

static void BM_UnicodeProperties(benchmark::State& state) {
  uint32_t cp = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Unicode_GetProperties(cp));
    // 7919 shares no factor with 0x30000, so the walk jumps about yet reaches each code point
    // below 0x30000 once before it repeats.
    cp = (cp + 7919) % 0x30000;
  }
}
BENCHMARK(BM_UnicodeProperties);
