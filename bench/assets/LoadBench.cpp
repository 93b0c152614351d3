// Game-data load time: the chunk walk over the game's own data, reported per megabyte.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "runner/assets/Runner_Form.h"
#include "tools/builder/FormWriter.h"
#include "tools/builder/SourceReader.h"

namespace {

// Builds the game data in memory once from the sources in ZB_ASSETS_DIR, then times LoadGameData
// on those bytes. The buffer is a function-local static, so the pointer given to
// GameData_SetSource stays valid through each run. If the sources cannot be read it stays empty,
// and the benchmark ends with an error.
const std::vector<uint8_t>& GameBytes() {
  static std::vector<uint8_t> bytes = [] {
    zbb::Game g;
    std::string err;
    std::vector<uint8_t> b;
    if (!zbb::ReadSources(ZB_ASSETS_DIR, g, err) || !zbb::WriteGameData(g, b, err))
      std::fprintf(stderr, "assets_bench: %s\n", err.c_str());
    return b;
  }();
  return bytes;
}

void BM_LoadGameData(benchmark::State& state) {
  const auto& bytes = GameBytes();
  if (bytes.empty()) {
    state.SkipWithError("no game data");
    return;
  }
  GameData_SetSource(bytes.data(), bytes.size(), "bench.win");
  for (auto _ : state) {
    if (!LoadGameData()) state.SkipWithError(GameData_LastError().c_str());
  }
  double mb = double(bytes.size()) / (1024.0 * 1024.0);
  state.counters["MB"] = mb;
  // kIsRate divides by the measured time and kInvert flips the quotient: 10 iterations of 2 MB in
  // 4 s give 4 / 20 = 0.2 s per MB.
  state.counters["s_per_MB"] = benchmark::Counter(double(state.iterations()) * mb,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  UnloadGameData();
}
BENCHMARK(BM_LoadGameData)->Unit(benchmark::kMillisecond);

}  // namespace
