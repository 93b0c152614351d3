// Array.prototype's functions, the element sort and the Array constructor's set-up.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;
struct QbObjectBase;

// Sort results: done, or aborted with an exception pending (-4) or a value that cannot be compared (-5).
constexpr int32_t JS_SORT_PENDING = -4;
constexpr int32_t JS_SORT_FAILED = -5;

using JSSortCompareFn = int32_t (*)(const RValue* context, const RValue* x, const RValue* y);
int32_t JS_SortCompareDefault(const RValue* context, const RValue* x, const RValue* y);
// context is the comparison function.
int32_t JS_SortCompareUser(const RValue* context, const RValue* x, const RValue* y);
// Sorts elements lo .. hi of the store in place; the pending ranges live on a heap stack.
int32_t JS_QuickSortValues(QbObjectBase* store, int32_t lo, int32_t hi, const RValue* context, JSSortCompareFn compare);

// Builds Array.prototype, its functions and the constructor (the global object's "Array").
void JS_InitArrayPrototype();

#define JS_ARRAY_BUILTIN(name) \
  void JS_Array_prototype_##name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
JS_ARRAY_BUILTIN(toString);
JS_ARRAY_BUILTIN(toLocaleString);
JS_ARRAY_BUILTIN(concat);
JS_ARRAY_BUILTIN(join);
JS_ARRAY_BUILTIN(pop);
JS_ARRAY_BUILTIN(push);
JS_ARRAY_BUILTIN(reverse);
JS_ARRAY_BUILTIN(shift);
JS_ARRAY_BUILTIN(slice);
JS_ARRAY_BUILTIN(sort);
JS_ARRAY_BUILTIN(splice);
JS_ARRAY_BUILTIN(unshift);
JS_ARRAY_BUILTIN(indexOf);
JS_ARRAY_BUILTIN(lastIndexOf);
JS_ARRAY_BUILTIN(every);
JS_ARRAY_BUILTIN(some);
JS_ARRAY_BUILTIN(forEach);
JS_ARRAY_BUILTIN(map);
JS_ARRAY_BUILTIN(filter);
JS_ARRAY_BUILTIN(reduce);
JS_ARRAY_BUILTIN(reduceRight);
#undef JS_ARRAY_BUILTIN
