// The push and pop of the script object model's instance types: stacktop, element, globalscope, outerlocal, argscope.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct VMExec;

// When set (debug command "VMBadRefsIgnore"), an undefined or unset stacktop or element operand
// gives undefined instead of an error.
extern bool g_VMBadRefsIgnore;

constexpr int32_t VM_TARGET_STACKTOP = -9;
constexpr int32_t VM_TARGET_ELEMENT = -10;
constexpr int32_t VM_TARGET_GLOBALSCOPE = -11;
constexpr int32_t VM_TARGET_OUTERLOCAL = -12;
constexpr int32_t VM_TARGET_ARGSCOPE = -13;

inline bool VM_IsModelInstance(int32_t instance) { return instance <= -9 && instance >= -13; }

// A decoded variable operand.
struct VMVarRef {
  int32_t id = -1;
  int32_t instance = 0;
  int32_t index = ARRAY_INDEX_WHOLE;
};

// Values a stacktop (the object) or element (the container, then the key) operand takes off the
// stack; released by the destructor.
struct VMModelOperands {
  RValue object = RValue_Unset();
  RValue key = RValue_Unset();
  ~VMModelOperands();
};
uint8_t* VM_TakeModelOperands(int32_t instance, uint8_t* sp, VMModelOperands* o);

// Reads a model variable into out; 0 found, 1 not found, 2 the instruction ended (an exception).
int32_t VM_ModelRead(VMExec* f, const VMVarRef& r, VMModelOperands* o, RValue* out);
// Stores v (kept by the caller); false when nothing was stored because the instruction ended.
void VM_ModelStore(VMExec* f, const VMVarRef& r, VMModelOperands* o, RValue* v);
// Deletes; true with the value to push in result, false when the instruction ended.
bool VM_ModelDelete(VMExec* f, const VMVarRef& r, VMModelOperands* o, RValue* result);
// Declare through outerlocal: the frame's locals slot becomes undefined.
void VM_ModelDeclare(VMExec* f, const VMVarRef& r);
