// Kind tests, typeof, the bool/int64/ptr conversions and the array built-ins.
#include <algorithm>
#include <climits>
#include <cmath>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Compare.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/function/General/Function_General.h"

namespace {

// The old content is cleared before kind and number are written, so callers must have finished
// reading anything they still need from the result.
void SetReal(RValue& result, double d) {
  RValue_Clear(&result);
  result.kind = VALUE_REAL;
  result.real = d;
}

// One instance per kind is registered in Function_Types_Init. The match is exact: an int32 or a
// bool is not a real here, and a call without arguments answers 0.
template <uint32_t Kind>
void F_IsKind(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(result, argc > 0 && args[0].kind == Kind ? 1.0 : 0.0);
}

// The returned text is a string literal, so it stays valid after the value it describes has been
// cleared. A kind without a case gives "unknown".
const char* KindName(const RValue& v) {
  switch (v.Kind()) {
    case VALUE_REAL: return "number";
    case VALUE_STRING: return "string";
    case VALUE_ARRAY: return "array";
    case VALUE_PTR: return "ptr";
    case VALUE_VEC3: return "vec3";
    case VALUE_UNDEFINED: return "undefined";
    // The null test comes first because QbObject_Kind is handed the object itself; an object value
    // without an object is reported as "object".
    case VALUE_OBJECT: return v.obj && QbObject_Kind(v.obj) == OBJECT_KIND_FUNCTION ? "method" : "object";
    case VALUE_INT32: return "int32";
    case VALUE_VEC4: return "vec4";
    case VALUE_VEC44: return "vec44";
    case VALUE_INT64: return "int64";
    case VALUE_ACCESSOR: return "accessor";
    case VALUE_NULL: return "null";
    case VALUE_BOOL: return "bool";
    case VALUE_ITERATOR: return "iterator";
    default: return "unknown";
  }
}

// The name is taken before the result is cleared, so the order holds even if both are the same
// slot. Without an argument the answer is "undefined".
void F_Typeof(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue undefined = RValue_Undefined();
  const char* name = KindName(argc > 0 ? args[0] : undefined);
  RValue_Clear(&result);
  RValue::InitString(&result, name);
}

// A missing argument is converted as undefined, so RValue_ToBool decides what an empty call
// yields. The conversion ends before the result is touched.
void F_Bool(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue undefined = RValue_Undefined();
  bool b = RValue_ToBool(argc > 0 ? &args[0] : &undefined);
  RValue_Clear(&result);
  result = RValue_Bool(b);
}

void F_Int64(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue undefined = RValue_Undefined();
  int64_t i = RValue_ToInt64(argc > 0 ? &args[0] : &undefined);
  RValue_Clear(&result);
  result = RValue_Int64(i);
}

void F_Ptr(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue undefined = RValue_Undefined();
  intptr_t p = RValue_ToPtr(argc > 0 ? &args[0] : &undefined);
  RValue_Clear(&result);
  result.int64Value = 0;
  result.ptr = reinterpret_cast<void*>(p);
  result.flags = 0;
  result.kind = VALUE_PTR;
}

// The array a value refers to, or null for other kinds and arrays without storage.
RefArray* ArrayOf(const RValue* args, int32_t argc, int32_t index) {
  // The bounds test must stay first, since it keeps the read inside args. Callers that accept an
  // array without storage, such as array_equals and array_copy, test the kind themselves, because
  // null here does not tell that case from a value of another kind.
  if (index >= argc || args[index].Kind() != VALUE_ARRAY) return nullptr;
  return args[index].arr;
}

// A null array and a row outside 0 to rowCount - 1 both count as length 0, so the length built-ins
// need no error path.
int32_t RowLength(const RefArray* a, int32_t row) {
  if (!a || row < 0 || row >= a->rowCount) return 0;
  return a->rows[row].length;
}

// An index argument in 64 bits, so that a number past 32 bits cannot fold onto an element or onto
// the whole-value marker. Far values are pulled in to +-2^40, still far past any element, so that
// adding an offset cannot overflow. Infinity and NaN are far too: they name no element.
int64_t IndexArg(const RValue* args, int32_t argc, int32_t i) {
  constexpr int64_t kFar = int64_t(1) << 40;
  int64_t index = 0;
  const RValue* v = i < argc ? &args[i] : nullptr;
  // A bool's number is read from the same field as a real's. NaN compares false with 0 and so goes
  // to kFar together with positive infinity; only negative infinity goes to -kFar.
  if (v && (v->Kind() == VALUE_REAL || v->Kind() == VALUE_BOOL))
    index = std::isfinite(v->real) ? Real_TruncateToInt64(v->real) : v->real < 0 ? -kFar : kFar;
  else if (v && v->Kind() == VALUE_INT64)
    index = v->int64Value;
  else
    index = Arg_GetInt32(args, argc, i);
  // The int64 and int32 paths are limited here as well: an int64 of 2^50 becomes 2^40, which
  // Packed1D then refuses instead of cutting it down to 32 bits.
  return std::clamp(index, -kFar, kFar);
}

// A one-dimensional index as the packed index it is; false when 32 bits cannot hold it.
bool Packed1D(int64_t index, int32_t* packed) {
  // The largest index accepted is 2147483647; 2147483648 is refused. On refusal the output is left
  // as it was, so callers must test the return value before using it.
  if (index <= ARRAY_INDEX_WHOLE || index > INT32_MAX) return false;
  *packed = int32_t(index);
  return true;
}

// The packed index of element (row, column); false when the packing cannot hold it: the index
// leaves 32 bits, is the whole-value marker, or reads back as another element.
bool Packed(int64_t row, int64_t column, int32_t* packed) {
  // Both parts are held to 32 bits before the multiplication, which keeps the 64-bit product and
  // sum from overflowing even for the far values of IndexArg.
  if (row < INT32_MIN || row > INT32_MAX || column < INT32_MIN || column > INT32_MAX) return false;
  int32_t index = 0;
  if (!Packed1D(row * ARRAY_INDEX_STRIDE + column, &index)) return false;
  // Column ARRAY_INDEX_STRIDE of row 0 packs to the same number as column 0 of row 1. Unpacking
  // and comparing catches this, so a column that is too large cannot reach into the next row.
  if (ArrayIndex_Row(index) != row || ArrayIndex_Column(index) != column) return false;
  *packed = index;
  return true;
}

// The element read of an index the packing cannot hold: out of range, the result the number 0.
void OutOfRange(RValue& result) {
  // No error is raised here; a caller that wants one reports it itself, as array_get does.
  RValue_Clear(&result);
  result = RValue_Real(0);
}

void F_ArrayLength1d(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(result, RowLength(ArrayOf(args, argc, 0), 0));
}

void F_ArrayLength2d(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RefArray* a = ArrayOf(args, argc, 0);
  // The row argument is read only when argument 0 is an array with storage; otherwise the length
  // is 0.
  SetReal(result, a ? RowLength(a, Arg_GetInt32(args, argc, 1)) : 0);
}

void F_ArrayHeight2d(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Any argument count other than one gives height 0, without an error.
  RefArray* a = argc == 1 ? ArrayOf(args, argc, 0) : nullptr;
  SetReal(result, a ? a->rowCount : 0);
}

// There are three outcomes: an argument 0 without array storage leaves a cleared result and no
// error, an index the packing refuses gives 0 and an error, and the rest goes to RValue_ArrayGet,
// whose failure is reported too.
void F_ArrayGet(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (!ArrayOf(args, argc, 0)) {
    RValue_Clear(&result);
    return;
  }
  const int64_t asked = IndexArg(args, argc, 1);
  int32_t index = 0;
  if (!Packed1D(asked, &index)) {
    // The result is set before the error is raised, so it already holds 0 whatever the error
    // report does next.
    OutOfRange(result);
    const RefArray* a = args[0].arr;
    // Quotient and remainder split the index back into row and column for the message. They stay
    // 64-bit because a far index can have a row past 32 bits. A row the array does not have is
    // shown with length -1.
    const int64_t row = asked / ARRAY_INDEX_STRIDE;
    const int32_t rowCount = a ? a->rowCount : 0;
    ShowRuntimeError("array_get :: Index [%lld,%lld] out of range [%d,%d]", static_cast<long long>(row),
                     static_cast<long long>(asked % ARRAY_INDEX_STRIDE), rowCount,
                     row >= 0 && row < rowCount ? a->rows[row].length : -1);
    return;
  }
  if (!RValue_ArrayGet(&result, &args[0], index)) {
    // The failed read leaves its details in this global, so it is read at once, before another
    // array access can replace them.
    const ArrayIndexError& e = g_ArrayIndexError;
    ShowRuntimeError("array_get :: Index [%d,%d] out of range [%d,%d]", e.row, e.column, e.rowCount, e.rowLength);
  }
}

// Unlike array_get, this raises no error of its own: a wrong call returns with the result
// untouched, and an index the packing refuses gives 0.
void F_ArrayGet2D(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (argc != 3 || !ArrayOf(args, argc, 0)) return;
  int32_t index = 0;
  if (!Packed(IndexArg(args, argc, 1), IndexArg(args, argc, 2), &index)) return OutOfRange(result);
  RValue_ArrayGet(&result, &args[0], index);
}

// The count and kind checks of array_set and array_set_pre; true when the write may go on.
bool CheckSet(const RValue* args, int32_t argc) {
  bool isArray = argc > 0 && args[0].Kind() == VALUE_ARRAY;
  if (argc == 3 && isArray && args[0].arr) return true;
  // The count is blamed only when argument 0 is an array. Two arguments with a number first, or
  // three with an array that has no storage, report argument 0 instead.
  if (argc != 3 && isArray) ShowRuntimeError("array_set :: takes 3 arguments");
  else ShowRuntimeError("array_set :: argument 0 is not an array");
  return false;
}

// All three array_set_2D variants share this check and its message prefix. The count is tested
// first, so callers may read args[1] to args[3] once it returns true.
bool CheckSet2D(const RValue* args, int32_t argc) {
  if (argc != 4) {
    ShowRuntimeError("array_set_2d :: takes 4 arguments");
    return false;
  }
  if (!ArrayOf(args, argc, 0)) {
    ShowRuntimeError("array_set_2d :: argument 0 is not an array");
    return false;
  }
  return true;
}

void F_ArraySet(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (!CheckSet(args, argc)) return;
  int32_t index = 0;
  // An index the packing refuses writes nothing and raises no error here.
  if (Packed1D(IndexArg(args, argc, 1), &index)) RefArray_SetValue(&args[0], &args[2], index);
}

void F_ArraySetPre(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (!CheckSet(args, argc)) return;
  int32_t index = 0;
  if (Packed1D(IndexArg(args, argc, 1), &index)) RefArray_SetValue(&args[0], &args[2], index);
  // The result is the new value, even when the index was refused and nothing was written.
  result.CopyFrom(args[2]);
}

// This variant does not use CheckSet: missing arguments are replaced by undefined, and the array
// calls below deal with a target that is not an array.
void F_ArraySetPost(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue undefined = RValue_Undefined();
  RValue* target = argc > 0 ? &args[0] : &undefined;
  RValue* value = argc > 2 ? &args[2] : &undefined;
  int32_t index = 0;
  if (!Packed1D(IndexArg(args, argc, 1), &index)) {
    if (target->Kind() != VALUE_ARRAY) ShowRuntimeError("trying to index a variable which is not an array");
    return OutOfRange(result);
  }
  // The old value must be read before the write, since it is the result; swapping the two calls
  // would return the new value.
  RValue_ArrayGet(&result, target, index);
  RefArray_SetValue(target, value, index);
}

void F_ArraySet2D(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (!CheckSet2D(args, argc)) return;
  int32_t index = 0;
  // Arguments 1 and 2 are row and column, so the value sits in args[3], one place later than in
  // the one-dimensional setters.
  if (Packed(IndexArg(args, argc, 1), IndexArg(args, argc, 2), &index)) RefArray_SetValue(&args[0], &args[3], index);
}

void F_ArraySet2DPre(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (!CheckSet2D(args, argc)) return;
  int32_t index = 0;
  if (Packed(IndexArg(args, argc, 1), IndexArg(args, argc, 2), &index)) RefArray_SetValue(&args[0], &args[3], index);
  result.CopyFrom(args[3]);
}

void F_ArraySet2DPost(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (!CheckSet2D(args, argc)) return;
  int32_t index = 0;
  // A refused position ends the call here: the result is 0 and the array stays unchanged.
  if (!Packed(IndexArg(args, argc, 1), IndexArg(args, argc, 2), &index)) return OutOfRange(result);
  RValue_ArrayGet(&result, &args[0], index);
  RefArray_SetValue(&args[0], &args[3], index);
}

bool ArraysEqual(const RefArray* a, const RefArray* b) {
  // A null array counts as zero rows, so it equals an empty one, and the loop below never follows
  // a null pointer.
  int32_t rowsA = a ? a->rowCount : 0, rowsB = b ? b->rowCount : 0;
  if (rowsA != rowsB) return false;
  for (int32_t r = 0; r < rowsA; ++r) {
    const RefArrayRow& ra = a->rows[r];
    const RefArrayRow& rb = b->rows[r];
    // Lengths are compared row by row, because rows may differ in length: [1,2] and [1,2,3] differ
    // before any element is looked at.
    if (ra.length != rb.length) return false;
    for (int32_t c = 0; c < ra.length; ++c)
      if (RValue_Compare(&ra.items[c], &rb.items[c], g_MathEpsilon) != 0) return false;
  }
  return true;
}

void F_ArrayEquals(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&result);
  // False is stored first, so each error exit below leaves a defined answer.
  result = RValue_Bool(false);
  if (argc != 2) {
    ShowRuntimeError("array_equals :: takes 2 arguments");
    return;
  }
  if (args[0].Kind() != VALUE_ARRAY) {
    ShowRuntimeError("array_equals :: argument 0 is not an array");
    return;
  }
  if (args[1].Kind() != VALUE_ARRAY) {
    ShowRuntimeError("array_equals :: argument 1 is not an array");
    return;
  }
  result = RValue_Bool(ArraysEqual(args[0].arr, args[1].arr));
}

void F_ArrayCreate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // The size is read before the result is cleared and turned into the array.
  int32_t n = Arg_GetInt32(args, argc, 0);
  RValue_Clear(&result);
  result.int64Value = 0;
  result.flags = 0;
  result.kind = VALUE_ARRAY;
  result.arr = RefArray_New(&result);
  if (n <= 0) return;
  if (argc < 2) {
    RValue zero = RValue_Real(0);
    // One write at the last index is enough, for instance index 4 for a size of 5; it relies on
    // RefArray_SetValue to grow the array over the lower elements.
    RefArray_SetValue(&result, &zero, n - 1);
    return;
  }
  // Going down makes the first write the highest one, so the array reaches its full size at once:
  // size 3 writes 2, 1, 0.
  for (int32_t i = n - 1; i >= 0; --i) RefArray_SetValue(&result, &args[1], i);
}

// The packed index of an array's last element, -1 when it has none. Columns past the packing's
// stride cannot be named by a packed index, so a row counts up to the stride.
int64_t LastPackedElement(const RefArray* a) {
  if (!a) return -1;
  // The walk starts at the last row and passes over empty ones. With row lengths 3, 2 and 0 the
  // answer is in row 1: ARRAY_INDEX_STRIDE + 1.
  for (int32_t row = a->rowCount - 1; row >= 0; --row) {
    int32_t length = std::min(a->rows[row].length, ARRAY_INDEX_STRIDE);
    if (length > 0) return int64_t(row) * ARRAY_INDEX_STRIDE + length - 1;
  }
  return -1;
}

// The arguments are destination, destination index, source, source index and length. Indices are
// packed, so a copy can run across rows.
void F_ArrayCopy(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (argc != 5) {
    ShowRuntimeError("array_copy :: takes 5 arguments");
    return;
  }
  if (args[0].Kind() != VALUE_ARRAY) {
    ShowRuntimeError("array_copy :: argument 0 is not an array");
    return;
  }
  if (args[2].Kind() != VALUE_ARRAY) {
    ShowRuntimeError("array_copy :: argument 2 is not an array");
    return;
  }
  int64_t destIndex = IndexArg(args, argc, 1);
  int64_t srcIndex = IndexArg(args, argc, 3);
  // Elements past the source's last one, and before its first, are missing and would be skipped:
  // the walk covers only the source's own range.
  int64_t last = LastPackedElement(args[2].arr);
  // With 5 elements in one row, source index 3 and length 10, last is 4 and top is min(9, 1) = 1,
  // so only elements 4 and 3 are copied. An empty source has last -1, which puts top below bottom
  // and skips the loop.
  int64_t top = std::min<int64_t>(int64_t(Arg_GetInt32(args, argc, 4)) - 1, last - srcIndex);
  // A source index of -2 starts at k = 2: element 0 lands at destIndex + 2, so the offset between
  // the two ranges is kept.
  int64_t bottom = std::max<int64_t>(0, -srcIndex);
  // Going down lets a range move to higher indices within one array, since each element is read
  // before a write reaches it.
  for (int64_t k = top; k >= bottom; --k) {
    int32_t from = 0, to = 0;
    // This skips rather than stops, because a destination index too large for the packing can fit
    // again at a lower k.
    if (!Packed1D(srcIndex + k, &from) || !Packed1D(destIndex + k, &to)) continue;
    RValue* element = RValue_ArrayElementPtr(&args[2], from);
    // Rows shorter than the stride leave packed indices without an element between them. Those are
    // skipped, and the destination keeps what it has there.
    if (element) RefArray_SetValue(&args[0], element, to);
  }
}

}  // namespace

void Function_Types_Init() {
  Function_Add("is_bool", F_IsKind<VALUE_BOOL>, 1, 0);
  Function_Add("is_real", F_IsKind<VALUE_REAL>, 1, 0);
  Function_Add("is_string", F_IsKind<VALUE_STRING>, 1, 0);
  Function_Add("is_array", F_IsKind<VALUE_ARRAY>, 1, 0);
  Function_Add("is_undefined", F_IsKind<VALUE_UNDEFINED>, 1, 0);
  Function_Add("is_int32", F_IsKind<VALUE_INT32>, 1, 0);
  Function_Add("is_int64", F_IsKind<VALUE_INT64>, 1, 0);
  Function_Add("is_ptr", F_IsKind<VALUE_PTR>, 1, 0);
  Function_Add("is_vec3", F_IsKind<VALUE_VEC3>, 1, 0);
  Function_Add("is_vec4", F_IsKind<VALUE_VEC4>, 1, 0);
  // Scripts see two names for this kind: is_matrix tests it, while typeof calls it "vec44".
  Function_Add("is_matrix", F_IsKind<VALUE_VEC44>, 1, 0);
  Function_Add("typeof", F_Typeof, 1, 0);
  Function_Add("array_length_1d", F_ArrayLength1d, 1, 0);
  Function_Add("array_length_2d", F_ArrayLength2d, 2, 0);
  Function_Add("array_height_2d", F_ArrayHeight2d, 1, 0);
  Function_Add("array_get", F_ArrayGet, 2, 0);
  Function_Add("array_set", F_ArraySet, 3, 0);
  Function_Add("array_set_pre", F_ArraySetPre, 3, 0);
  Function_Add("array_set_post", F_ArraySetPost, 3, 0);
  Function_Add("array_get_2D", F_ArrayGet2D, 2, 0);
  Function_Add("array_set_2D", F_ArraySet2D, 3, 0);
  Function_Add("array_set_2D_pre", F_ArraySet2DPre, 3, 0);
  Function_Add("array_set_2D_post", F_ArraySet2DPost, 3, 0);
  Function_Add("array_equals", F_ArrayEquals, 2, 0);
  Function_Add("array_create", F_ArrayCreate, -1, 0);
  Function_Add("array_copy", F_ArrayCopy, 5, 0);
}

// These names are registered apart from Function_Types_Init, so both functions have to run before
// scripts have the full set.
void Function_Types_Conversions_Init() {
  Function_Add("real", Builtin_Real, 1, 0);
  Function_Add("bool", F_Bool, 1, 0);
  Function_Add("string", Builtin_String, 1, 0);
  Function_Add("int64", F_Int64, 1, 0);
  Function_Add("ptr", F_Ptr, 1, 0);
}
