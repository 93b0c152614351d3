// The bytecode machine: instruction format, code bodies, frames, the stack and the entry that runs a code entry.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Code/RValue.h"

struct CCode;
struct CInstance;
struct FunctionRecord;
struct QbObjectBase;
struct VMExec;

// A handler: (instruction word, stack pointer, operand, frame) -> new stack pointer.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* frame);

// Type codes of the instruction word.
enum : int32_t {
  VMT_DOUBLE = 0,
  VMT_FLOAT = 1,
  VMT_INT = 2,
  VMT_LONG = 3,
  VMT_BOOL = 4,
  VMT_VAR = 5,
  VMT_STRING = 6,
  VMT_DEBUGSTRING = 7,
  VMT_UNDEFINED = 9,
  VMT_IMMEDIATE = 15,
};

// Opcode bytes.
enum : uint8_t {
  OP_PUSH = 0xC0, OP_PUSHV = 0x80, OP_PUSHL = 0xC1, OP_PUSHG = 0xC2, OP_PUSHB = 0xC3, OP_PUSHI = 0x84,
  OP_POP = 0x45, OP_POPV = 0x05, OP_DUP = 0x86, OP_CONV = 0x07, OP_MUL = 0x08, OP_DIV = 0x09, OP_REM = 0x0A,
  OP_MOD = 0x0B, OP_ADD = 0x0C, OP_SUB = 0x0D, OP_AND = 0x0E, OP_OR = 0x0F, OP_XOR = 0x10, OP_NEG = 0x11,
  OP_NOT = 0x12, OP_SHL = 0x13, OP_SHR = 0x14, OP_SET = 0x15, OP_B = 0xB6, OP_BT = 0xB7, OP_BF = 0xB8,
  OP_CALL = 0xD9, OP_CALLV = 0x99, OP_PUSHENV = 0xBA, OP_POPENV = 0xBB, OP_RET = 0x9C, OP_EXIT = 0x9D,
  OP_POPZ = 0x9E, OP_BREAK = 0xFF,
};

// Word fields.
inline int32_t VM_Type1(uint32_t w) { return int32_t((w >> 16) & 15); }
inline int32_t VM_Type2(uint32_t w) { return int32_t((w >> 20) & 15); }
inline int32_t VM_Mode(uint32_t w) { return int32_t((w >> 8) & 15); }
inline uint8_t VM_Opcode(uint32_t w) { return uint8_t(w >> 24); }
inline bool VM_HasOperand(uint32_t w) { return (w & (1u << 30)) != 0; }
inline int32_t VM_Immediate(uint32_t w) { return int32_t(int16_t(w & 0xFFFF)); }
// Signed branch offset in words (bits 0-22).
inline int32_t VM_BranchOffset(uint32_t w) { return int32_t(w << 9) >> 9; }
// Bytes of the operand that follows a word with bit 30 set (by type 1).
int32_t VM_OperandSize(int32_t type);
// Bytes of a stack slot of a type; pointer-holding slots (".s") are pointer-sized. 0 for types above 6.
int32_t VM_SlotSize(int32_t type);
// Length of the instruction whose word is given.
inline int32_t VM_InstructionLength(uint32_t w) { return 4 + (VM_HasOperand(w) ? VM_OperandSize(VM_Type1(w)) : 0); }
// True for an opcode byte of the instruction set.
bool VM_KnownOpcode(uint8_t op);
// Mnemonic of an opcode byte ("?" when unknown).
const char* VM_Mnemonic(uint8_t op);

// Unaligned stack access.
template <class T>
inline T VM_Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
inline void VM_Store(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}
inline RValue VM_LoadValue(const uint8_t* p) { return VM_Load<RValue>(p); }
inline void VM_StoreValue(uint8_t* p, const RValue& v) { std::memcpy(p, &v, sizeof v); }

// A code body with its pre-resolved handlers.
struct VMBuffer {
  int32_t size = 0;
  int32_t localCount = 0;
  int32_t argWord = 0;
  uint8_t* code = nullptr;  // owned copy of the instruction words
  VMHandler* handlers = nullptr;
  int32_t* offsetMap = nullptr;

  VMBuffer(const uint8_t* bytes, int32_t size, int32_t localCount, int32_t argWord);
  virtual ~VMBuffer();
  VMBuffer(const VMBuffer&) = delete;
  VMBuffer& operator=(const VMBuffer&) = delete;
  // Makes the handler array and the offset map once.
  void Prepare();
};

// An execution frame.
struct VMExec {
  VMExec* next = nullptr;
  VMExec* previous = nullptr;
  uint8_t* stack = nullptr;
  int32_t localsGiven = 1;
  QbObjectBase* locals = nullptr;
  CInstance* self = nullptr;
  CInstance* other = nullptr;
  RValue* arguments = nullptr;
  int32_t argCount = 0;
  uint8_t* code = nullptr;
  uint8_t* callRecord = nullptr;
  VMBuffer* buffer = nullptr;
  const char* codeName = nullptr;
  VMBuffer* debugInfo = nullptr;
  const char* sourceText = nullptr;
  int32_t stackSize = 0;
  int32_t pc = 0;
  int32_t cursor = 0;
  int32_t callDepth = 0;
  int32_t codeSize = 0;
  int32_t current = 0;
  VMHandler* handlers = nullptr;
  int32_t* offsetMap = nullptr;
  // Set when an error or the stack guard ended the frame: the loop leaves every call level.
  bool aborted = false;
  // Type of the slot a depth-0 ret left as the result (".v" when the code ran off its end).
  int32_t resultType = VMT_VAR;
  CCode* entry = nullptr;  // the code entry of the current body
  // The built-in a call instruction of this frame is running, and where its arguments end
  // (distance from the stack block's end): a try block starts there.
  const FunctionRecord* directBuiltin = nullptr;
  int64_t directArgsEnd = 0;
};

// Record laid on the VM stack under a bytecode call's arguments; stack positions are distances
// from the end of the stack block so that they survive a move to a larger block.
struct VMCallRecord {
  int32_t returnPc;
  int32_t argCount;
  int64_t callerRecordPos;  // -1: none
  CInstance* self;
  CInstance* other;
  VMBuffer* buffer;  // null: the bottom record
  VMBuffer* debugInfo;
  const char* sourceText;
  const char* codeName;
  void* tryHandlers;
  int32_t localsGiven;
  QbObjectBase* locals;
  int64_t argumentsPos;
  CCode* entry;
  int32_t alignShift;  // bytes the arguments moved down to align them
};

constexpr int32_t VM_STACK_BLOCK = 32768;
constexpr int32_t VM_STACK_GROWTH = 16384;
constexpr int32_t VM_STACK_MARGIN = 1024;
// The bytes one frame's stack may reach: its call levels (a script calling itself directly runs
// some 100,000 levels deep in it) and its values. Nested frames take machine stack and stop when it
// runs short (Code_MachineStackShort).
constexpr int32_t VM_MAX_STACK = 16 << 20;
// The most arguments a frame can be given: they are its stack's first values, above its bottom call
// record and the margins.
constexpr int64_t VM_MAX_ARGUMENTS =
    (int64_t(VM_MAX_STACK) - 16 - int64_t(sizeof(VMCallRecord)) - 2 * VM_STACK_MARGIN) / 16;

extern VMExec* g_CurrentVMFrame;
// Program-wide locals slot count (third word of the variable chunk's header).
extern int32_t g_VMLocalsSlotCount;
// Branches executed; the message pump runs every 4096.
extern uint32_t g_VMBranchCount;
// Set while a script exception unwinds; the script model sets it. Until then nothing does,
// and a set flag ends the running frame.
extern bool g_VMUnwinding;

// Runs a code entry's bytecode with the current arguments (argc of g_CurrentArguments).
bool VM_Execute(CCode* code, CInstance* self, CInstance* other, RValue* result, int32_t argc);
// Runs a debugger's code in the debug loop with these locals (null: a new locals object of its own).
bool VM_ExecuteWatch(CCode* code, CInstance* self, CInstance* other, RValue* result, QbObjectBase* locals);
// Runs bytecode with given arguments (copied onto the frame's stack), a given locals object (kept
// by the caller; null: the frame makes its own) and the call's Arguments object.
bool VM_ExecuteWith(CCode* code, CInstance* self, CInstance* other, RValue* result, QbObjectBase* locals,
                    int32_t argc, RValue* args, QbObjectBase* argumentsObject);
// Script model: slot 0 of a given locals object holds the call's Arguments object (flags 5).
void VM_SetArgumentsSlot(QbObjectBase* locals, QbObjectBase* argumentsObject);
// Script model: moves the frame to the exception handler found for it, the stack back to the
// depth of its try block with the thrown value pushed (sp updated); false when the handler is in
// another frame and this one must be left.
bool VM_EnterHandler(VMExec* frame, uint8_t** sp);
// The nearest open try block of the frame, searched from its current call outward over try-less
// calls: the call depth that holds it and its target (catch, else finally). False when none has one.
bool VM_FindTryHandler(VMExec* frame, int32_t* depth, int32_t* target);
// Frees a call's list of open try blocks (a call's records end with it).
void VM_FreeTryRecords(void* list);
// Where the arguments of the running built-in end on the frame's stack (distance from the
// block's end), when that built-in is `routine` called by a call instruction of the frame itself,
// whose stack the load check worked out; false when it was reached another way.
bool VM_DirectCallDepth(VMExec* frame, void (*routine)(RValue&, CInstance*, CInstance*, int32_t, RValue*),
                        int64_t* depth);
// Ends a frame: every call level is left and the loop stops.
void VM_EndFrame(VMExec* frame);
// Fills the execution core's bytecode seams.
void VM_Install();

// Makes room for `bytes` more on the stack, moving to a larger block when fewer than the margin
// would stay free. Null when the guard refused (the frame is then ended).
uint8_t* VM_Reserve(uint8_t* sp, int32_t bytes, VMExec* frame);
// Reads a typed slot into a value; gives the address after it.
uint8_t* VM_ReadSlot(RValue* out, int32_t type, uint8_t* slot);
// Jump: pc to a byte offset, the handler cursor follows.
inline void VM_Jump(VMExec* f, int32_t target) {
  f->pc = target;
  f->cursor = f->offsetMap[target / 4];
}
// A locals object of that many unset slots, class name "Locals".
QbObjectBase* VM_NewLocals(int32_t slots);
// Reports a stack overflow of the frame and ends it.
void VM_StackOverflow(VMExec* frame);

// Bytecode of the game data, by code index, kept by the loader for the code entries it makes.
struct VMCodeEntry {
  std::string name;
  std::vector<uint8_t> code;
  int32_t localCount = 0;
  int32_t argWord = 0;
  bool present = false;
};
void VMCode_SetTable(std::vector<VMCodeEntry> entries, std::vector<std::string> strings);
void VMCode_ClearTable();
// Gives the entry its bytecode when the table has code of its index; false otherwise.
bool VMCode_Attach(CCode* code);
// The string table that push reads.
int32_t VMCode_StringCount();
const char* VMCode_String(int32_t index);
// What the instructions of a code body may name.
struct VMCheckLimits {
  int32_t builtinVariables = 0;
  int32_t functions = 0;
  int32_t scripts = 0;
  int32_t extensions = 0;
};
// Checks a code body: opcodes, operands, branch targets and the indices the instructions name.
// False with a one-line text naming the offset.
bool VMCode_Check(const uint8_t* code, int32_t size, const VMCheckLimits& limits, std::string* error);
// The stack part of the check, on code whose instructions and branch targets passed: every
// instruction finds what it takes on the stack, with-statements nest, paths meet at one depth.
bool VMCode_CheckDepth(const uint8_t* code, int32_t size, std::string* error);

// Handlers, by family.
uint8_t* DoAdd(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoSub(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoMul(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoDiv(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoRem(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoMod(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoNeg(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoConv(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoAnd(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoOr(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoXor(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoNot(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoShl(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoShr(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoSet(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPush(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPushLocal(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPushGlobal(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPushBuiltin(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPushImmediate(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPop(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPopLocal(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoConvIntToVar(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoDup(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPopNull(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoBranch(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoBranchTrue(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoBranchFalse(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoCall(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoCallBuiltin(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoCallScript(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoRet(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoExit(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPushEnv(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoPopEnv(uint32_t, uint8_t*, uint8_t*, VMExec*);
uint8_t* DoBreak(uint32_t, uint8_t*, uint8_t*, VMExec*, bool rewind);
// The pause of a break with sub-code 0, then the instruction under it (the debug support's part of DoBreak).
uint8_t* VM_DebugBreak(uint8_t* sp, VMExec* frame, bool rewind);

// Script-model forms, chosen by the mode bits of the word (the load refuses none of them).
bool VM_IsModelArith(uint32_t w);
uint8_t* VM_ModelArith(uint32_t w, uint8_t* sp, VMExec* f);
uint8_t* VM_ModelNeg(uint32_t w, uint8_t* sp, VMExec* f);
bool VM_IsModelConv(uint32_t w);
uint8_t* VM_ModelConv(uint32_t w, uint8_t* sp, VMExec* f);
bool VM_IsModelBits(uint32_t w);
uint8_t* VM_ModelBits(uint32_t w, uint8_t* sp, VMExec* f);
uint8_t* VM_ModelNot(uint32_t w, uint8_t* sp, VMExec* f);
bool VM_IsModelSet(uint32_t w);
uint8_t* VM_ModelSet(uint32_t w, uint8_t* sp, VMExec* f);
// A call through a value (type 1 ".v"): callee on top, then this, then the arguments.
uint8_t* VM_CallValue(uint32_t w, uint8_t* sp, VMExec* f);

// Calls: a script's bytecode in the running frame, and the return without a value.
uint8_t* VM_CallScript(CCode* code, const char* name, int32_t argc, uint8_t* sp, VMExec* frame);
uint8_t* VM_ReturnFromCall(uint8_t* sp, VMExec* frame);

// Number conversions shared by the handlers: NaN and out-of-range reals give the most negative integer.
int32_t VM_RealToInt32(double d);
int64_t VM_RealToInt64(double d);
