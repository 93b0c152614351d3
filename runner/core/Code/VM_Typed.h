// The skeleton the typed arithmetic and bit handlers share: operand resolution, result slots and results.
#pragma once

#include <cstdint>

#include "runner/core/Code/VM.h"

// An operand after resolution: digit is the working type (a value's content replaces 5).
struct TypedOperand {
  int32_t digit = -1;
  double d = 0;
  int32_t i = 0;
  int64_t l = 0;
  RefString* s = nullptr;
  bool ownsString = false;  // a string taken off the stack, released unless the result used it
  RValue refused = RValue_Undefined();  // a refused value, released once the slot is overwritten
};

// Texts of one handler; index 0 is the right (top) operand, 1 the left. A null string text means
// the handler accepts strings there.
struct TypedTexts {
  const char* execError;
  const char* rawString[2];
  const char* valueString[2];
  const char* array[2];
  const char* pointer[2];
  const char* undefinedValue[2];
  const char* malformed[2];
};

enum TypedSlot { SLOT_NONE, SLOT_4, SLOT_8, SLOT_STRING, SLOT_VALUE };
enum TypedResultKind { RES_NONE, RES_REAL, RES_INT, RES_LONG, RES_STRING, RES_BOOL };

struct TypedResult {
  TypedResultKind kind = RES_NONE;
  double d = 0;
  int32_t i = 0;
  int64_t l = 0;
  RefString* s = nullptr;
  static TypedResult Real(double v) { TypedResult r; r.kind = RES_REAL; r.d = v; return r; }
  static TypedResult Int(int32_t v) { TypedResult r; r.kind = RES_INT; r.i = v; return r; }
  static TypedResult Long(int64_t v) { TypedResult r; r.kind = RES_LONG; r.l = v; return r; }
  static TypedResult Bool(bool v) { TypedResult r; r.kind = RES_BOOL; r.i = v ? 1 : 0; return r; }
  static TypedResult String(RefString* v) { TypedResult r; r.kind = RES_STRING; r.s = v; return r; }
};

// Resolves the operand of slot type `type` at p (side 0 right, 1 left); gives the position after it.
uint8_t* Typed_Resolve(int32_t type, uint8_t* p, int side, const TypedTexts& t, TypedOperand* o, VMExec* f);
// Writes a result into its slot at `at` (the address of the slot).
void Typed_Write(uint8_t* at, TypedSlot slot, const TypedResult& r);
int32_t Typed_SlotBytes(TypedSlot slot);
// The result slot of a typed arithmetic (add, sub, mul, div, rem, mod) or bitwise
// (and, or, xor, shl, shr) instruction, by its declared types.
TypedSlot VM_ArithResultSlot(uint32_t w);
TypedSlot VM_BitsResultSlot(uint32_t w);
// Real and integer views of a numeric operand (digits 0, 2, 3).
double Typed_Real(const TypedOperand& o);
int64_t Typed_Long(const TypedOperand& o);
inline int32_t Typed_Pair(int32_t left, int32_t right) { return left * 16 + right; }
// Pairs computed as reals (a real with a real or an integer) and as 64-bit integers (a 64-bit integer with
// a 32- or 64-bit one).
inline bool Typed_IsRealPair(int32_t pair) {
  return pair == 0x00 || pair == 0x02 || pair == 0x20 || pair == 0x03 || pair == 0x30;
}
inline bool Typed_IsLongPair(int32_t pair) { return pair == 0x23 || pair == 0x32 || pair == 0x33; }

// Runs a binary typed handler: resolve right then left, compute, write the declared slot.
using TypedCompute = TypedResult (*)(int32_t pair, const TypedOperand& l, const TypedOperand& r, VMExec* f,
                                     uint32_t word);
using TypedSlotOf = TypedSlot (*)(int32_t declaredPair);
uint8_t* Typed_Binary(uint32_t word, uint8_t* sp, VMExec* f, const TypedTexts& t, TypedSlotOf slotOf,
                      TypedCompute compute);

// 32- and 64-bit quotients and remainders without the machine's trap on the most negative by -1.
inline int32_t Quot32(int32_t a, int32_t b) { return b == -1 ? int32_t(0u - uint32_t(a)) : a / b; }
inline int32_t Rem32(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
inline int64_t Quot64(int64_t a, int64_t b) { return b == -1 ? int64_t(0ull - uint64_t(a)) : a / b; }
inline int64_t Rem64(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }
