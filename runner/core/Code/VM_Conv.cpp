// Typed bytecode conversion (conv): the matrix between the seven slot types.
#include <cstdarg>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Code/Value_Text.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Platform/MemoryManager.h"

namespace {

// Converts the operand on top of the bytecode stack to another slot type, in place. DoConv takes
// both types from the instruction word, Resolve loads the operand into a Source, one converter
// computes the target form, and the result is stored so that its slot ends where the operand's
// slot ended. A variant is first reduced to the type code of its content, so typed slots and
// variants share the same converters. Arrays, pointers and malformed variants have no such code:
// they are reported and then go through the general getters.
struct Source {
  // Type code that picks the converter case: 0 double, 1 float, 2 int, 3 long, 4 bool, 6 string.
  // -1 means there is nothing to convert, and VMT_VAR means the operand is in value instead of the
  // typed fields.
  int32_t digit = -1;
  double d = 0;
  float fl = 0;
  int32_t i = 0;
  int64_t l = 0;
  // Carries the stack slot's own reference; DoConv ends by passing it on or releasing it.
  RefString* s = nullptr;
  RValue value = RValue_Undefined();  // a reported value, converted by the general getters
};

const char* TextOf(const RefString* s) { return s && s->text ? s->text : ""; }

// strtol in base 10, clamped to 32 bits.
int32_t ParseInt(const char* text) {
  // Parsing stops at the first character that is no digit, so "12abc" gives 12 and a text without
  // a leading number gives 0.
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

RefString* Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
RefString* Format(const char* format, ...) {
  // Large enough for the formats used below: the longest 64-bit decimal is 20 characters.
  // vsnprintf would cut a longer text, not overrun the array.
  char text[64];
  va_list a;
  va_start(a, format);
  std::vsnprintf(text, sizeof text, format, a);
  va_end(a);
  return RefString::New(text);
}

void ReleaseString(RefString* s) {
  if (s) s->Release();
}

// Resolves the source slot; an unset value is reported and leaves digit -1.
void Resolve(int32_t type, uint8_t* sp, Source* s, int32_t* advance, VMExec* f) {
  // Final for typed slots. For a variant it stays VMT_VAR unless the second switch replaces it,
  // which is how DoConv recognises a reported value.
  s->digit = type;
  *advance = 0;
  switch (type) {
    case VMT_DOUBLE: s->d = VM_Load<double>(sp); *advance = 8; return;
    case VMT_FLOAT: s->fl = VM_Load<float>(sp); *advance = 4; return;
    case VMT_INT:
    case VMT_BOOL: s->i = VM_Load<int32_t>(sp); *advance = 4; return;
    case VMT_LONG: s->l = VM_Load<int64_t>(sp); *advance = 8; return;
    case VMT_STRING: s->s = VM_Load<RefString*>(sp); *advance = int32_t(sizeof(RefString*)); return;
    case VMT_VAR: break;
    // An unknown type consumes nothing and keeps its own code, which DoConv then rejects as out of
    // range.
    default: return;
  }
  RValue v = VM_LoadValue(sp);
  *advance = 16;
  switch (v.kind) {
    case VALUE_REAL:
    // A bool variant takes the double path, so its text is "1" or "0"; only a typed bool slot
    // gives "true" or "false".
    case VALUE_BOOL: s->digit = 0; s->d = v.real; return;
    case VALUE_STRING: s->digit = 6; s->s = v.str; return;
    case VALUE_INT32: s->digit = 2; s->i = v.int32Value; return;
    case VALUE_INT64: s->digit = 3; s->l = v.int64Value; return;
    case VALUE_UNDEFINED:
    case VALUE_NULL: s->digit = 4; s->i = v.int32Value; return;
    case VALUE_UNSET:
      VM_Error(f, "DoConv :1: Could not find variable");
      s->digit = -1;  // the target slot is still made (zero), as the load check counted it
      return;
    // These cases break instead of returning, so the value is kept for ConvertReported.
    case VALUE_ARRAY: VM_Error(f, "DoConv :1: illegal array use"); break;
    case VALUE_PTR: VM_Error(f, "DoConv :1: illegal pointer use"); break;
    default: VM_Error(f, "DoConv :1: Malformed variable"); break;
  }
  s->value = v;
  return;
}

double ToDouble(const Source& s) {
  switch (s.digit) {
    case 0: return s.d;
    case 1: return double(VM_RealToInt32(s.fl));
    case 2: return s.i;
    case 3: return double(s.l);
    case 4: return s.i != 0 ? 1.0 : 0.0;
    default: return std::atof(TextOf(s.s));
  }
}

float ToFloat(const Source& s) {
  switch (s.digit) {
    case 0: return float(s.d);
    case 1: return s.fl;
    case 2: return float(s.i);
    case 3: return float(s.l);
    case 4: return s.i != 0 ? 1.0f : 0.0f;
    default: return float(std::atof(TextOf(s.s)));
  }
}

int32_t ToInt(const Source& s) {
  switch (s.digit) {
    case 0: return VM_RealToInt32(s.d);
    case 1: return VM_RealToInt32(s.fl);
    case 2: return s.i;
    // Keeps the low 32 bits: 4294967297 becomes 1. Text is clamped instead, by ParseInt.
    case 3: return int32_t(uint32_t(uint64_t(s.l)));
    case 4: return s.i != 0 ? 1 : 0;
    default: return ParseInt(TextOf(s.s));
  }
}

int64_t ToLong(const Source& s) {
  switch (s.digit) {
    case 0: return VM_RealToInt64(s.d);
    case 1: return VM_RealToInt64(s.fl);
    case 2: return s.i;
    case 3: return s.l;
    case 4: return s.i != 0 ? 1 : 0;
    default: return ParseInt(TextOf(s.s));
  }
}

bool ToBool(const Source& s) {
  switch (s.digit) {
    // The threshold is strict and one-sided: 0.5 and -3 are false, 0.51 is true. The integer cases
    // likewise treat negatives as false.
    case 0: return s.d > 0.5;
    case 1: return s.fl > 0.5f;
    case 2: return s.i > 0;
    case 3: return s.l > 0;
    case 4: return s.i != 0;
    // Only the exact lower-case word counts; "True" and "1" are false.
    default: return std::strcmp(TextOf(s.s), "true") == 0;
  }
}

RValue ToValue(const Source& s) {
  switch (s.digit) {
    case 0: return RValue_Real(s.d);
    case 1: return RValue_Real(double(s.fl));
    case 2: return RValue_Real(s.i);
    case 3: return RValue_Int64(s.l);
    case 4: return RValue_Bool(s.i != 0);
    default: {
      RValue v = RValue_Undefined();
      // The pointer moves in without a new reference, so the caller must not release the string
      // afterwards.
      v.str = s.s;
      v.kind = VALUE_STRING;
      return v;
    }
  }
}

RefString* ToText(const Source& s) {
  switch (s.digit) {
    // %g keeps six significant digits: 1234567 becomes "1.23457e+06" and 2.0 becomes "2".
    case 0: return Format("%g", s.d);
    case 1: return Format("%g", double(s.fl));
    case 2: return Format("%d", s.i);
    case 3: return Format("%" PRId64, s.l);
    case 4: return RefString::New(s.i != 0 ? "true" : "false");
    default: return s.s;
  }
}

// A value that was reported is still converted through the general getters.
void ConvertReported(int32_t target, Source* s, uint8_t* at, VMExec* f) {
  // A copy of the slot's value, so storing at the target may overwrite the bytes it was loaded
  // from.
  RValue& v = s->value;
  switch (target) {
    case VMT_DOUBLE: { double d = Arg_GetReal(&v, 1, 0); RValue_Clear(&v); VM_Store(at, d); return; }
    case VMT_FLOAT: { float x = Arg_GetFloat(&v, 1, 0); RValue_Clear(&v); VM_Store(at, x); return; }
    case VMT_INT: { int32_t x = Arg_GetInt32(&v, 1, 0); RValue_Clear(&v); VM_Store(at, x); return; }
    case VMT_LONG: { int64_t x = Arg_GetInt64(&v, 1, 0); RValue_Clear(&v); VM_Store(at, x); return; }
    case VMT_BOOL: { int32_t x = Arg_GetBool(&v, 1, 0) ? 1 : 0; RValue_Clear(&v); VM_Store(at, x); return; }
    case VMT_STRING: {
      char* start = nullptr;
      char* cursor = nullptr;
      int32_t capacity = 0;
      RValue_AppendText(&cursor, &start, &capacity, &v);
      // start is still null if no text was appended. The buffer can be freed after this, as the
      // new string has its own copy.
      RefString* text = RefString::New(start ? start : "");
      MemoryManager::Free(start);
      VM_Store(at, text);
      return;
    }
    default:
      VM_Error(f, "DoConv :: Execution Error");
      return;
  }
}

}  // namespace

uint8_t* DoConv(uint32_t word, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_IsModelConv(word)) return VM_ModelConv(word, sp, f);
  int32_t source = VM_Type1(word), target = VM_Type2(word);
  Source s;
  int32_t advance = 0;
  Resolve(source, sp, &s, &advance, f);
  int32_t size = target <= VMT_STRING ? VM_SlotSize(target) : 0;
  // End of the operand, from which the result slot is measured back. Double to int: advance 8,
  // size 4, so the result lies at sp + 4 and the stack shrinks by 4 bytes.
  uint8_t* p = sp + advance;
  if (size > advance) {
    // Int to double needs 4 more bytes than the operand gave up. The position is rebuilt from the
    // returned pointer, which takes the place of sp.
    uint8_t* room = VM_Reserve(sp, size - advance, f);
    // Nothing has been stored yet, so the operand is still whole at sp.
    if (!room) return sp;
    p = room + advance;
  }
  uint8_t* at = p - size;
  if (s.digit == VMT_VAR) {
    if (size > 0) ConvertReported(target, &s, at, f);
    else VM_Error(f, "DoConv :: Execution Error");
    return at;
  }
  if (s.digit > VMT_STRING || target > VMT_STRING || s.digit < 0) {
    // A digit of -1 was already reported by Resolve. The target slot is still made and zeroed, so
    // the stack depth matches the target type.
    if (s.digit >= 0) VM_Error(f, "DoConv :: Execution Error");
    if (size > 0) std::memset(at, 0, size_t(size));
    return at;
  }
  bool fromString = s.digit == 6;
  switch (target) {
    case VMT_DOUBLE: VM_Store(at, ToDouble(s)); break;
    case VMT_FLOAT: VM_Store(at, ToFloat(s)); break;
    case VMT_INT: VM_Store(at, ToInt(s)); break;
    case VMT_LONG: VM_Store(at, ToLong(s)); break;
    // Bool slots are four bytes wide, so the type is given explicitly.
    case VMT_BOOL: VM_Store<int32_t>(at, ToBool(s) ? 1 : 0); break;
    case VMT_VAR: VM_StoreValue(at, ToValue(s)); break;
    default: VM_Store(at, ToText(s)); break;
  }
  // The string's reference moves into a ".v" or ".s" target; every other target releases it.
  if (fromString && target != VMT_VAR && target != VMT_STRING) ReleaseString(s.s);
  return at;
}
