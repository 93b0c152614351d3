// The runner's tagged value, its kinds and the records that string and array values point at.
#pragma once

#include <cstdint>
#include <cstddef>
#include <cstring>

struct RefString;
struct RefArray;
struct QbObjectBase;

// Base of objects that a VALUE_PTR value with VALUE_FLAG_OWNED owns; releasing the value deletes it.
struct COwnedObject {
  virtual ~COwnedObject() = default;
};

// Object kind of a QbObjectBase (0 plain, 1 instance, 2 accessor pair, 3 function object).
// The object model defines it; a weak default giving 0 stands in until it is linked.
int QbObject_Kind(const QbObjectBase* obj);

enum RValueKind : uint32_t {
  VALUE_REAL = 0,
  VALUE_STRING = 1,
  VALUE_ARRAY = 2,
  VALUE_PTR = 3,
  VALUE_VEC3 = 4,
  VALUE_UNDEFINED = 5,
  VALUE_OBJECT = 6,
  VALUE_INT32 = 7,
  VALUE_VEC4 = 8,
  VALUE_VEC44 = 9,
  VALUE_INT64 = 10,
  VALUE_ACCESSOR = 11,
  VALUE_NULL = 12,
  VALUE_BOOL = 13,
  VALUE_ITERATOR = 14,
  VALUE_UNSET = 0xFFFFFF,
};

constexpr uint32_t VALUE_KIND_MASK = 0xFFFFFF;
constexpr uint32_t VALUE_FLAG_OWNED = 8;

// Packed element index: row * ARRAY_INDEX_STRIDE + column.
constexpr int32_t ARRAY_INDEX_STRIDE = 32000;
constexpr int32_t ARRAY_INDEX_WHOLE = INT32_MIN;

// Kinds 1 to 4 own storage and must be released before being overwritten.
inline bool RValue_KindOwns(uint32_t kind) {
  return (((kind & VALUE_KIND_MASK) - 1u) & 0xFFFFFCu) == 0;
}

struct RValue {
  union {
    double real;
    int64_t int64Value;
    int32_t int32Value;
    void* ptr;
    RefString* str;
    RefArray* arr;
    QbObjectBase* obj;
  };
  uint32_t flags;
  uint32_t kind;

  uint32_t Kind() const { return kind & VALUE_KIND_MASK; }

  // Releases what v owns; kind and flags are left for the caller to overwrite.
  static void Free(RValue* v);
  // Copy assignment: releases the old content, then copies taking references.
  RValue& CopyFrom(const RValue& src);
  // Copy construction into raw storage (no release of the target).
  static void CopyConstruct(RValue* dst, const RValue& src);
  static bool SetString(RValue* v, const char* text);
  static RValue* InitString(RValue* v, const char* text);
  // Element pointer for generated code; errors are reported.
  static RValue* Index(RValue* v, int32_t index);

  RValue& AddAssign(const RValue& rhs);
  RValue& SubAssign(const RValue& rhs);
  RValue& MulAssign(const RValue& rhs);
  RValue& DivAssign(const RValue& rhs);
};
static_assert(sizeof(RValue) == 16, "RValue is 16 bytes");

// Small constructors for plain (non-owning) values.
inline RValue RValue_Real(double d) { RValue v; v.real = d; v.flags = 0; v.kind = VALUE_REAL; return v; }
inline RValue RValue_Int32(int32_t i) { RValue v; v.int64Value = 0; v.int32Value = i; v.flags = 0; v.kind = VALUE_INT32; return v; }
inline RValue RValue_Int64(int64_t i) { RValue v; v.int64Value = i; v.flags = 0; v.kind = VALUE_INT64; return v; }
inline RValue RValue_Bool(bool b) { RValue v; v.real = b ? 1.0 : 0.0; v.flags = 0; v.kind = VALUE_BOOL; return v; }
inline RValue RValue_Undefined() { RValue v; v.int64Value = 0; v.flags = 0; v.kind = VALUE_UNDEFINED; return v; }
inline RValue RValue_Unset() { RValue v; v.int64Value = 0; v.flags = 0; v.kind = VALUE_UNSET; return v; }

// A bytewise copy of a value in two 8-byte halves. A value is mostly written in parts (its number, then its
// flags and kind), and one 16-byte read of parts still being written waits until they reach the cache; the
// halves are read as written. For copies of values just made (arguments, results).
inline void RValue_CopyFresh(RValue* to, const RValue* from) {
  uint64_t low, high;
  std::memcpy(&low, from, 8);
  std::memcpy(&high, reinterpret_cast<const char*>(from) + 8, 8);
  asm("" : "+r"(low), "+r"(high));  // kept apart: not merged back into one 16-byte move
  std::memcpy(to, &low, 8);
  std::memcpy(reinterpret_cast<char*>(to) + 8, &high, 8);
}

// Releases an owning value and leaves it undefined.
inline void RValue_Clear(RValue* v) {
  if (RValue_KindOwns(v->kind)) RValue::Free(v);
  v->int64Value = 0; v->flags = 0; v->kind = VALUE_UNDEFINED;
}

// A value was moved bytewise from `from` to `v` (a grown slot table): an array it owned
// follows it.
inline void RValue_NoteMoved(RValue* v, const RValue* from);

const char* RValue_KindName(const RValue* v);
const char* RValue_GetText(const RValue* v);

// The longest text a record holds: its length and its block's size (with the terminator) are 32-bit.
constexpr int64_t REFSTRING_MAX_LENGTH = INT32_MAX - 1;
// The bound every text maker checks: REFSTRING_MAX_LENGTH. Test seam: tests set a smaller one.
extern int64_t g_RefStringMaxLength;

// The bound in force: g_RefStringMaxLength within 0 .. REFSTRING_MAX_LENGTH.
uint64_t RefString_MaxLength();
// True when a text of `length` bytes fits the bound. Otherwise reports "<who>: the result would be N
// bytes, longer than the longest text (M bytes)" through the error trace (not fatal) and gives false.
// A null `who` names the maker RefString_MakerName gives.
bool RefString_Fits(uint64_t length, const char* who);
// The running built-in's name ("text" outside a built-in): the maker named when a text past the bound
// reaches the record itself.
const char* RefString_MakerName();
// The makers the operators name: joining two texts (every form of add) and repeating one.
inline constexpr const char* REFSTRING_JOIN_NAME = "string concatenation";
inline constexpr const char* REFSTRING_REPEAT_NAME = "string repetition";

struct RefString {
  char* text;
  int32_t refCount;
  int32_t length;

  // A new record (count 1) holding a copy of text; null text gives a null text, length 0. A text past
  // the bound is reported under RefString_MakerName and the record holds the empty text.
  static RefString* New(const char* text);
  // A new record with an uninitialised text of length + 1 bytes for the caller to fill; past the bound
  // the length is reported under RefString_MakerName and the result is null.
  static RefString* NewSized(uint64_t length);
  void Release();
};
RefString* RefString_ReleasePtr(RefString* s);

struct RefArrayRow {
  int32_t length;
  RValue* items;
  // Values the item block has room for (at least length; 0 when unknown). Rows grow into
  // this room without re-allocating; code that replaces `items` sets it or leaves 0.
  int32_t capacity = 0;
};

struct RefArray {
  int32_t refCount;
  RefArrayRow* rows;
  RValue* owner;
  uint32_t visitStamp;
  int32_t rowCount;
};

struct ArrayIndexError {
  uint8_t failed;
  int32_t row;
  int32_t column;
  int32_t rowCount;
  int32_t rowLength;
};
extern ArrayIndexError g_ArrayIndexError;

RefArray* RefArray_New(RValue* owner);
RefArray* RefArray_Copy(RefArray* old, RValue* newOwner);
RValue* RValue_ArrayElementPtr(const RValue* v, int32_t index);
bool RValue_ArrayGet(RValue* target, RValue* source, int32_t index);
RValue* RValue_ArrayElementForWrite(RValue* v, int32_t index);
void RValue_ArraySet(RValue* target, RValue* value, int32_t index);
void RefArray_SetValue(RValue* arrayValue, RValue* value, int32_t index);

// Reference hooks of the collector; they do no work in this program.
inline void RefCountGuard_Begin() {}
inline void RefCountGuard_End() {}
inline void GC_NoteReference(QbObjectBase* /*top*/, QbObjectBase* /*obj*/) {}

// Splits a packed element index (truncating division: -5 is row 0, column -5).
inline int32_t ArrayIndex_Row(int32_t index) { return index / ARRAY_INDEX_STRIDE; }
inline int32_t ArrayIndex_Column(int32_t index) { return index % ARRAY_INDEX_STRIDE; }

inline void RValue_NoteMoved(RValue* v, const RValue* from) {
  if (v->Kind() == VALUE_ARRAY && v->arr && v->arr->owner == from) v->arr->owner = v;
}
