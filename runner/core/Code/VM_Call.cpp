// Bytecode calls: built-ins, scripts in the running frame, calls by index, returns and exits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/StackTrace.h"
#include "runner/core/Code/VM.h"

namespace {

int64_t DistanceFromEnd(const VMExec* f, const void* p) {
  return int64_t((f->stack + f->stackSize) - static_cast<const uint8_t*>(p));
}
uint8_t* AtDistance(const VMExec* f, int64_t d) { return f->stack + f->stackSize - d; }

VMCallRecord ReadRecord(const uint8_t* p) {
  VMCallRecord r;
  std::memcpy(&r, p, sizeof r);
  return r;
}

// Releases count values stored from p on (each made undefined).
void FreeValues(uint8_t* p, int32_t count) {
  for (int32_t i = count - 1; i >= 0; --i) {
    RValue v = VM_LoadValue(p + 16 * i);
    RValue_Clear(&v);
    VM_StoreValue(p + 16 * i, v);
  }
}

// The argc arguments at sp give way to one result (pushed when there are none): every call
// leaves one value, as the load check counts it.
uint8_t* PutResult(uint8_t* sp, int32_t argc, const RValue& result, VMExec* f) {
  if (argc == 0) {
    uint8_t* room = VM_Reserve(sp, 16, f);
    if (!room) return sp;
    sp = room;
  }
  FreeValues(sp, argc);
  sp += argc * 16 - 16;
  VM_StoreValue(sp, result);
  return sp;
}

// Switches the frame to a code body at pc; the handler cursor follows.
void EnterBody(VMExec* f, VMBuffer* b, int32_t pc) {
  f->buffer = b;
  f->code = b->code;
  f->codeSize = b->size;
  b->Prepare();
  f->handlers = b->handlers;
  f->offsetMap = b->offsetMap;
  f->pc = pc;
  f->cursor = f->offsetMap[pc / 4];
}

// Runs a built-in over argc values at args; the values stay where they are.
void RunBuiltin(const FunctionRecord* rec, RValue* result, VMExec* f, int32_t argc, uint8_t* args) {
  const char* savedName = g_CurrentBuiltinName;
  int32_t savedArgc = g_CurrentBuiltinArgCount;
  const FunctionRecord* savedRecord = g_CurrentBuiltin;
  int32_t textMark = Arg_TextMark();
  g_CurrentBuiltin = rec;
  g_CurrentBuiltinName = rec->name;
  g_CurrentBuiltinArgCount = argc;
  // Stack slots are 4-byte aligned; a built-in reads whole values, so it gets an aligned copy,
  // and one padded to its registered count when fewer were passed.
  bool aligned = reinterpret_cast<uintptr_t>(args) % alignof(RValue) == 0;
  int32_t slots = Function_ArgumentSlots(rec, argc);
  bool copied = slots > 0 && (!aligned || slots > argc);
  std::vector<RValue> copy;
  RValue* values = reinterpret_cast<RValue*>(args);
  if (copied) {
    copy.resize(size_t(slots));
    if (argc > 0) std::memcpy(static_cast<void*>(copy.data()), args, size_t(argc) * 16);
    Function_PadArguments(copy.data(), argc, slots);
    values = copy.data();
  }
  if (Function_SelfFits(rec, f->self)) rec->function(*result, f->self, f->other, argc, slots > 0 ? values : nullptr);
  if (copied && argc > 0) std::memcpy(args, static_cast<void*>(copy.data()), size_t(argc) * 16);
  Arg_TextRelease(textMark);
  g_CurrentBuiltin = savedRecord;
  g_CurrentBuiltinName = savedName;
  g_CurrentBuiltinArgCount = savedArgc;
}

// A built-in call of the call instruction; withContext puts a null entry on the context stack around it.
uint8_t* CallBuiltin(uint32_t word, uint8_t* sp, int32_t index, VMExec* f, bool withContext) {
  int32_t argc = int32_t(word & 0xFFFF);
  const FunctionRecord* rec = Function_Record(index);
  if (!rec || !rec->function) {
    VM_Error(f, "Unable to find function index %d", index);
    return PutResult(sp, argc, RValue_Real(0), f);
  }
  uint8_t* room = VM_Reserve(sp, 16, f);
  if (!room) return sp;
  sp = room;
  RValue result = RValue_Real(0);
  Profiler_Push(0, index);
  StackTraceFrame trace{StackTrace_Head(), rec->name, -1};
  if (g_StackTraceHeadAddress) *g_StackTraceHeadAddress = &trace;
  if (withContext) ContextStack_Push(nullptr);
  const FunctionRecord* savedDirect = f->directBuiltin;
  int64_t savedArgsEnd = f->directArgsEnd;
  f->directBuiltin = rec;
  f->directArgsEnd = DistanceFromEnd(f, sp + int64_t(argc) * 16);
  RunBuiltin(rec, &result, f, argc, sp);
  f->directBuiltin = savedDirect;
  f->directArgsEnd = savedArgsEnd;
  if (withContext) ContextStack_Pop();
  g_CurrentVMFrame = f;
  Profiler_Pop();
  if (g_StackTraceHeadAddress) *g_StackTraceHeadAddress = trace.previous;
  if (g_VMUnwinding) {
    RValue_Clear(&result);
    return sp;
  }
  return PutResult(sp, argc, result, f);
}

// Leaves the innermost call level; gives the address just above the callee's arguments and,
// through *resultSlotEnd, the same address (where a result ends).
uint8_t* LeaveCall(uint8_t* sp, VMExec* f) {
  --f->callDepth;
  Profiler_Pop();
  VMCallRecord r = ReadRecord(f->callRecord);
  VM_FreeTryRecords(r.tryHandlers);
  if (!r.buffer) return f->callRecord + sizeof(VMCallRecord);
  f->self = r.self;
  f->other = r.other;
  f->debugInfo = r.debugInfo;
  f->sourceText = r.sourceText;
  f->codeName = r.codeName;
  g_RunningCodeName = f->codeName;
  f->entry = r.entry;
  f->callRecord = r.callerRecordPos < 0 ? nullptr : AtDistance(f, r.callerRecordPos);
  if (f->localsGiven == 0) delete f->locals;
  f->locals = r.locals;
  f->localsGiven = r.localsGiven;
  EnterBody(f, r.buffer, r.returnPc);
  uint8_t* args = reinterpret_cast<uint8_t*>(g_CurrentArguments);
  int32_t count = g_CurrentArgumentCount;
  FreeValues(args, count);
  g_CurrentArguments = reinterpret_cast<RValue*>(AtDistance(f, r.argumentsPos));
  g_CurrentArgumentCount = r.argCount;
  (void)sp;
  return args + r.alignShift + count * 16;
}

}  // namespace

uint8_t* VM_CallScript(CCode* code, const char* name, int32_t argc, uint8_t* sp, VMExec* f) {
  if (!code || !code->bytecode) return PutResult(sp, argc, RValue_Real(0), f);
  if (g_TraceSwitch) DebugConsole("script call = %s\n", name ? name : "");
  int32_t shift = int32_t(reinterpret_cast<uintptr_t>(sp) % alignof(RValue));
  uint8_t* room = VM_Reserve(sp, int32_t(sizeof(VMCallRecord)) + shift, f);
  if (!room) return sp;
  sp = room;
  // Arguments are read as whole values by the argument variables: keep them aligned.
  uint8_t* args = sp - shift;
  if (shift) std::memmove(args, sp, size_t(argc) * 16);
  uint8_t* record = args - sizeof(VMCallRecord);
  VMCallRecord r{};
  r.returnPc = f->pc;
  r.argCount = g_CurrentArgumentCount;
  r.callerRecordPos = f->callRecord ? DistanceFromEnd(f, f->callRecord) : -1;
  r.self = f->self;
  r.other = f->other;
  r.buffer = f->buffer;
  r.debugInfo = f->debugInfo;
  r.sourceText = f->sourceText;
  r.codeName = f->codeName;
  r.tryHandlers = nullptr;
  r.localsGiven = f->localsGiven;
  r.locals = f->locals;
  r.argumentsPos = DistanceFromEnd(f, g_CurrentArguments);
  r.entry = f->entry;
  r.alignShift = shift;
  std::memcpy(record, &r, sizeof r);
  g_CurrentArguments = reinterpret_cast<RValue*>(args);
  EnterBody(f, code->bytecode, 0);
  f->debugInfo = code->locals;
  f->sourceText = code->text;
  f->codeName = code->name ? code->name : name;
  g_RunningCodeName = f->codeName;
  f->entry = code;
  f->callRecord = record;
  g_CurrentArgumentCount = argc;
  if (code->codeFlags & CODE_FLAG_NO_LOCALS) {
    f->locals = nullptr;
    f->localsGiven = 1;
  } else {
    f->locals = VM_NewLocals(code->bytecode->localCount);
    f->localsGiven = 0;
  }
  ++f->callDepth;
  Profiler_Push(1, code->index);
  return record;
}

uint8_t* VM_ReturnFromCall(uint8_t* sp, VMExec* f) { return LeaveCall(sp, f); }

uint8_t* DoCallBuiltin(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* f) {
  return CallBuiltin(word, sp, VM_Load<int32_t>(operand), f, true);
}

// Script `index` (0-based) as a call of the running frame.
static uint8_t* CallScriptIndex(int32_t index, int32_t argc, uint8_t* sp, VMExec* f) {
  CCode* code = g_CoreServices.gameData.scriptCode ? g_CoreServices.gameData.scriptCode(index) : nullptr;
  const char* name = g_CoreServices.gameData.scriptName ? g_CoreServices.gameData.scriptName(index) : nullptr;
  bool exists = g_CoreServices.gameData.scriptName && g_CoreServices.gameData.scriptFind && name && g_CoreServices.gameData.scriptFind(name) >= 0;
  if (!exists && !code) {
    VM_Error(f, "call to non-existent script\n");
    return PutResult(sp, argc, RValue_Real(0), f);
  }
  return VM_CallScript(code, name, argc, sp, f);
}

uint8_t* DoCallScript(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* f) {
  int32_t index = VM_Load<int32_t>(operand) - FUNCTION_SCRIPT_BASE;
  return CallScriptIndex(index, int32_t(word & 0xFFFF), sp, f);
}

uint8_t* DoCall(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* f) {
  if (VM_Type1(word) == VMT_VAR) return VM_CallValue(word, sp, f);
  if (VM_Type1(word) != VMT_INT) {
    VM_Error(f, "DoCall :: Execution Engine type error");
    return sp;
  }
  int32_t index = VM_Load<int32_t>(operand);
  int32_t argc = int32_t(word & 0xFFFF);
  if (index < FUNCTION_SCRIPT_BASE) return CallBuiltin(word, sp, index, f, false);
  if (index == FUNCTION_SCRIPT_EXECUTE) {
    if (argc < 1) {
      VM_Error(f, "call to non-existent script\n");
      return sp;
    }
    RValue first = VM_LoadValue(sp);
    int32_t script = Arg_GetInt32(&first, 1, 0);
    RValue_Clear(&first);
    VM_StoreValue(sp, first);
    return CallScriptIndex(script, argc - 1, sp + 16, f);
  }
  if (index <= FUNCTION_EXTENSION_BASE) return CallScriptIndex(index - FUNCTION_SCRIPT_BASE, argc, sp, f);
  uint8_t* room = VM_Reserve(sp, 16, f);
  if (!room) return sp;
  sp = room;
  RValue result = RValue_Real(0);
  std::vector<RValue> args(size_t(argc > 0 ? argc : 1));
  if (argc > 0) std::memcpy(static_cast<void*>(args.data()), sp, size_t(argc) * 16);
  if (g_CoreServices.gameData.extensionCall) g_CoreServices.gameData.extensionCall(index - FUNCTION_EXTENSION_BASE, argc, args.data(), &result);
  g_CurrentVMFrame = f;
  return PutResult(sp, argc, result, f);
}

uint8_t* DoRet(uint32_t word, uint8_t* sp, uint8_t*, VMExec* f) {
  int32_t type = VM_Type1(word);
  if (type == VMT_IMMEDIATE) {
    uint8_t* room = VM_Reserve(sp, 16, f);
    if (!room) return sp;
    sp = room - 16;
    VM_StoreValue(sp, RValue_Undefined());
    type = VMT_VAR;
  }
  if (f->callDepth == 0) {
    f->resultType = type;
    VM_Jump(f, f->codeSize);
    return sp;
  }
  // The caller gets one value whatever the slot type (its load check counts a call as one value).
  // A body that left no value above its call record returns undefined.
  RValue value = RValue_Undefined();
  if (f->callRecord - sp >= VM_SlotSize(type)) VM_ReadSlot(&value, type, sp);
  uint8_t* end = LeaveCall(sp, f);
  // The result takes the place of the arguments: with three arguments it stands where the
  // first-pushed one stood; with none it is pushed.
  uint8_t* dest = end - 16;
  VM_StoreValue(dest, value);
  return dest;
}

uint8_t* DoExit(uint32_t, uint8_t* sp, uint8_t*, VMExec* f) {
  if (f->callDepth == 0) {
    f->resultType = -1;
    VM_Jump(f, f->codeSize);
    return sp;
  }
  uint8_t* end = LeaveCall(sp, f);
  end -= 16;
  VM_StoreValue(end, RValue_Real(0));
  return end;
}
