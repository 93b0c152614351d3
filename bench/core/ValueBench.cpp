// Values: copy and release, string concatenation, array element writes, pooled allocation.
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Arith.h"
#include "runner/core/Platform/MemoryManager.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ValueCopyFreeReal(benchmark::State& state) {
  RValue src = RValue_Real(1.5);
  for (auto _ : state) {
    RValue dst;
    RValue::CopyConstruct(&dst, src);
    benchmark::DoNotOptimize(dst);
    if (RValue_KindOwns(dst.kind)) RValue::Free(&dst);
  }
}
BENCHMARK(BM_ValueCopyFreeReal);

void BM_ValueCopyFreeString(benchmark::State& state) {
  MemoryManager::Init();
  RValue src;
  RValue::InitString(&src, "a shared text");
  RValue dst = RValue_Undefined();
  for (auto _ : state) {
    dst.CopyFrom(src);
    benchmark::DoNotOptimize(dst);
    RValue_Clear(&dst);
  }
  RValue_Clear(&src);
}
BENCHMARK(BM_ValueCopyFreeString);

void BM_SetString(benchmark::State& state) {
  MemoryManager::Init();
  RValue v = RValue_Undefined();
  for (auto _ : state) {
    RValue::SetString(&v, "a new text of some length");
    benchmark::DoNotOptimize(v);
  }
  RValue_Clear(&v);
}
BENCHMARK(BM_SetString);

void BM_StringConcatenation(benchmark::State& state) {
  MemoryManager::Init();
  RValue piece;
  RValue::InitString(&piece, "abcdefgh");
  for (auto _ : state) {
    RValue text;
    RValue::InitString(&text, "");
    for (int i = 0; i < state.range(0); ++i) text.AddAssign(piece);
    benchmark::DoNotOptimize(text);
    RValue_Clear(&text);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  RValue_Clear(&piece);
}
BENCHMARK(BM_StringConcatenation)->Arg(16)->Arg(256);

void BM_ArrayElementWrites(benchmark::State& state) {
  MemoryManager::Init();
  for (auto _ : state) {
    RValue a = RValue_Undefined();
    for (int32_t i = 0; i < state.range(0); ++i) {
      RValue* slot = RValue_ArrayElementForWrite(&a, i);
      if (RValue_KindOwns(slot->kind)) RValue::Free(slot);
      *slot = RValue_Real(i);
    }
    benchmark::DoNotOptimize(a);
    RValue_Clear(&a);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrayElementWrites)->Arg(64)->Arg(1024);

void BM_ArraySetInPlace(benchmark::State& state) {
  MemoryManager::Init();
  RValue a = RValue_Undefined();
  RValue v = RValue_Real(2);
  RValue_ArraySet(&a, &v, 999);
  int32_t i = 0;
  for (auto _ : state) {
    RValue_ArraySet(&a, &v, i);
    i = (i + 1) % 1000;
  }
  RValue_Clear(&a);
}
BENCHMARK(BM_ArraySetInPlace);

void BM_PooledAllocFree(benchmark::State& state) {
  MemoryManager::Init();
  auto size = uint32_t(state.range(0));
  for (auto _ : state) {
    void* p = MemoryManager::Alloc(size, "bench", 1, false);
    benchmark::DoNotOptimize(p);
    MemoryManager::Free(p);
  }
}
BENCHMARK(BM_PooledAllocFree)->Arg(16)->Arg(200)->Arg(4000);

}  // namespace
