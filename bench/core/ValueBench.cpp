// Values: copy and release, string concatenation, array element writes and appends, pooled allocation.
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Arith.h"
#include "runner/core/Platform/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Times the basic work on RValue: copying, text building, array writes and pooled allocation.
// Values that own memory are released by hand with RValue::Free or RValue_Clear, inside the loop
// where the release is part of the cost. Benchmarks that use pooled memory call
// MemoryManager::Init themselves, so none depends on another having run first. The two
// 100,000-append benchmarks are paired with standard library versions that do the same number of
// appends.
void BM_ValueCopyFreeReal(benchmark::State& state) {
  RValue src = RValue_Real(1.5);
  for (auto _ : state) {
    RValue dst;
    RValue::CopyConstruct(&dst, src);
    benchmark::DoNotOptimize(dst);
    // Only kinds that own memory need Free; a real takes just the cost of this test.
    if (RValue_KindOwns(dst.kind)) RValue::Free(&dst);
  }
}
BENCHMARK(BM_ValueCopyFreeReal);

void BM_ValueCopyFreeString(benchmark::State& state) {
  MemoryManager::Init();
  RValue src;
  RValue::InitString(&src, "a shared text");
  // CopyFrom works on an existing value, so dst must hold a valid one before the first pass.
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
    // v is not cleared between passes, so from the second pass on the call replaces a text that is
    // already there.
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
    // The text starts empty in each iteration and grows by 8 characters a step: 16 steps end at
    // 128 characters, 256 at 2,048.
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
      // The slot is overwritten by plain assignment below, so anything it owns has to be released
      // first.
      if (RValue_KindOwns(slot->kind)) RValue::Free(slot);
      *slot = RValue_Real(i);
    }
    benchmark::DoNotOptimize(a);
    RValue_Clear(&a);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrayElementWrites)->Arg(64)->Arg(1024);

// 100,000 appends to one array, element by element (packed index i fills rows of 32,000).
// BM_VectorPushBack100k is the baseline of the same work.
constexpr int32_t kAppends = 100000;

// 100,000 elements fill three rows of 32,000 and put 4,000 in a fourth, so the figure includes
// starting new rows as well as growing them.
void BM_ArrayAppend100k(benchmark::State& state) {
  MemoryManager::Init();
  for (auto _ : state) {
    RValue a = RValue_Undefined();
    for (int32_t i = 0; i < kAppends; ++i) {
      RValue* slot = RValue_ArrayElementForWrite(&a, i);
      *slot = RValue_Real(i);  // a new element is the number 0: nothing to release
    }
    benchmark::DoNotOptimize(a.arr);
    RValue_Clear(&a);
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_ArrayAppend100k);

void BM_VectorPushBack100k(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<RValue> v;
    // Nothing is reserved beforehand, so the vector's regrowth is timed too, as the array's growth
    // is.
    for (int32_t i = 0; i < kAppends; ++i) v.push_back(RValue_Real(i));
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_VectorPushBack100k);

// s += "x" 100,000 times; BM_StdStringAppend100k is the baseline.
void BM_TextPlusEquals100k(benchmark::State& state) {
  MemoryManager::Init();
  RValue piece;
  RValue::InitString(&piece, "x");
  for (auto _ : state) {
    RValue text;
    RValue::InitString(&text, "");
    // The piece is one character, so the number of appends is also the final length.
    for (int32_t i = 0; i < kAppends; ++i) text.AddAssign(piece);
    benchmark::DoNotOptimize(text.str);
    RValue_Clear(&text);
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
  RValue_Clear(&piece);
}
BENCHMARK(BM_TextPlusEquals100k);

void BM_StdStringAppend100k(benchmark::State& state) {
  for (auto _ : state) {
    std::string text;
    for (int32_t i = 0; i < kAppends; ++i) text += "x";
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_StdStringAppend100k);

void BM_ArraySetInPlace(benchmark::State& state) {
  MemoryManager::Init();
  RValue a = RValue_Undefined();
  RValue v = RValue_Real(2);
  // Writing index 999 first gives the array its full length, so the timed writes to 0 through 999
  // stay inside it and never extend it.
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
    // Each block is freed before the next is requested, so this times a lone allocate and free
    // pair, not a pool under load.
    void* p = MemoryManager::Alloc(size, "bench", 1, false);
    benchmark::DoNotOptimize(p);
    MemoryManager::Free(p);
  }
}
BENCHMARK(BM_PooledAllocFree)->Arg(16)->Arg(200)->Arg(4000);

}  // namespace
