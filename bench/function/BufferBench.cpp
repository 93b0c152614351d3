// Buffer typed writes and reads of 16,384 u32 values against memcpy of the same 64 KB.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runner/function/Buffer/Buffer.h"

namespace {

// Measures the per-value cost of the buffer's typed access by moving one value per call through an
// RValue, with a single bulk copy as the yardstick. Each benchmark allocates its storage once,
// before the timed loop, and reports kBytes per iteration, so the throughputs compare directly.
constexpr int32_t kValues = 16384;
constexpr int32_t kBytes = kValues * 4;

void BM_BufferTypedWrite(benchmark::State& state) {
  Buffer_Standard b(kBytes, eBufferKind_Fixed, 4);
  for (auto _ : state) {
    // Each pass covers 16,384 x 4 = 65,536 bytes, the buffer's whole fixed size, so the next pass
    // has to start from the beginning again.
    b.Seek(0, 0);
    for (int32_t i = 0; i < kValues; ++i) {
      RValue v = RValue_Real(i);
      b.Write(eBuffer_U32, &v);
    }
    benchmark::DoNotOptimize(b.m_Data);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_BufferTypedWrite);

void BM_BufferTypedRead(benchmark::State& state) {
  Buffer_Standard b(kBytes, eBufferKind_Fixed, 4);
  RValue out = RValue_Real(0);
  for (auto _ : state) {
    b.Seek(0, 0);
    double sum = 0;
    for (int32_t i = 0; i < kValues; ++i) {
      b.Read(eBuffer_U32, &out);
      sum += double(out.int64Value);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_BufferTypedRead);

// The baseline: the same bytes moved with memcpy.
void BM_BufferMemcpy(benchmark::State& state) {
  std::vector<uint8_t> from(kBytes, 1), to(kBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::DoNotOptimize(to.data());
    // Makes the compiler treat the copied bytes as observed, so it can't drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_BufferMemcpy);

}  // namespace
