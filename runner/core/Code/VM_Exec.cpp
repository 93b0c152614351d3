// The bytecode machine's tables, code bodies, stack blocks, frames and the execution loop.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Debug.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Platform/Timer.h"

// Runs bytecode bodies on a value stack that grows downward inside blocks taken from a pool.
// ExecuteFrame builds a VMExec on the machine stack, copies the arguments in, links the frame into
// g_CurrentVMFrame, picks one of two loops and puts the shared globals back afterwards. VM_Run
// goes through the handler table that VMBuffer::Prepare builds once for a body; VM_RunDebug looks
// the handler up from the word itself. Handlers take the stack pointer and give back the new one,
// while pc, callDepth and aborted in the frame steer the loop. VM_Install must run before others
// can reach the machine through g_CoreServices.
VMExec* g_CurrentVMFrame = nullptr;
int32_t g_VMLocalsSlotCount = 0;
uint32_t g_VMBranchCount = 0;
bool g_VMUnwinding = false;

namespace {

uint8_t* PopNullOrBreak(uint32_t w, uint8_t* sp, uint8_t* op, VMExec* f) { return DoPopNull(w, sp, op, f); }

// Indexed by the low five bits of the opcode, so the order is fixed by the opcode values and
// opcodes 32 apart share an entry. Prepare also tests the positions 5, 7 and 25 by number; moving
// an entry means changing those tests too.
const VMHandler kHandlers[32] = {
    DoPush,   DoPushLocal, DoPushGlobal, DoPushBuiltin, DoPushImmediate, DoPop,   DoDup,      DoConv,
    DoMul,    DoDiv,       DoRem,        DoMod,         DoAdd,           DoSub,   DoAnd,      DoOr,
    DoXor,    DoNeg,       DoNot,        DoShl,         DoShr,           DoSet,   DoBranch,   DoBranchTrue,
    DoBranchFalse, DoCall, DoPushEnv,    DoPopEnv,      DoRet,           DoExit,  DoPopNull,  PopNullOrBreak,
};

struct OpName {
  uint8_t op;
  const char* name;
};
// Keyed by the whole opcode, unlike kHandlers: an opcode missing here still finds a handler, but
// VM_KnownOpcode refuses it and its mnemonic is "?".
const OpName kOpNames[] = {
    {OP_PUSH, "push"},   {OP_PUSHV, "pushv"}, {OP_PUSHL, "push.l"}, {OP_PUSHG, "push.g"}, {OP_PUSHB, "push.b"},
    {OP_PUSHI, "push.i"}, {OP_POP, "pop"},    {OP_POPV, "popv"},    {OP_DUP, "dup"},      {OP_CONV, "conv"},
    {OP_MUL, "mul"},     {OP_DIV, "div"},     {OP_REM, "rem"},      {OP_MOD, "mod"},      {OP_ADD, "add"},
    {OP_SUB, "sub"},     {OP_AND, "and"},     {OP_OR, "or"},        {OP_XOR, "xor"},      {OP_NEG, "neg"},
    {OP_NOT, "not"},     {OP_SHL, "shl"},     {OP_SHR, "shr"},      {OP_SET, "set"},      {OP_B, "b"},
    {OP_BT, "bt"},       {OP_BF, "bf"},       {OP_CALL, "call"},    {OP_CALLV, "callv"},  {OP_PUSHENV, "pushenv"},
    {OP_POPENV, "popenv"}, {OP_RET, "ret"},   {OP_EXIT, "exit"},    {OP_POPZ, "popz"},    {OP_BREAK, "break"},
};

// Free 32 KiB stack blocks; blocks are never given back to the system.
std::vector<uint8_t*>& StackPool() {
  static auto* pool = new std::vector<uint8_t*>;  // lives for the whole run, like its blocks
  return *pool;
}

// Only the standard size goes through the pool. A pooled block still holds the bytes its last user
// left, so slots must be written before they are read.
uint8_t* TakeBlock(int32_t size) {
  if (size == VM_STACK_BLOCK && !StackPool().empty()) {
    uint8_t* b = StackPool().back();
    StackPool().pop_back();
    return b;
  }
  return static_cast<uint8_t*>(MemoryManager::Alloc(uint32_t(size), "Files/Code/VM_Exec", 1, false));
}

// The size must be the one the block was taken with, since it alone decides between the pool and
// the memory manager. A grown stack is freed rather than pooled.
void ReleaseBlock(uint8_t* block, int32_t size) {
  if (size == VM_STACK_BLOCK) StackPool().push_back(block);
  else MemoryManager::Free(block);
}

void DeleteBuffer(VMBuffer* b) { delete b; }

}  // namespace

// Only the low four bits count, so a wider type field may be passed in: 0x13 is read as 3 and
// gives 8.
int32_t VM_OperandSize(int32_t type) {
  switch (type & 15) {
    case 0:
    case 3:
      return 8;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
      return 4;
    default:
      return 0;
  }
}

// Here the whole type must match, and 0 means that the type takes no slot; TakeResult relies on
// that to leave its result untouched.
int32_t VM_SlotSize(int32_t type) {
  switch (type) {
    case VMT_DOUBLE:
    case VMT_LONG:
      return 8;
    case VMT_FLOAT:
    case VMT_INT:
    case VMT_BOOL:
      return 4;
    case VMT_VAR:
      return 16;
    case VMT_STRING:
      return int32_t(sizeof(RefString*));
    default:
      return 0;
  }
}

bool VM_KnownOpcode(uint8_t op) {
  for (const OpName& o : kOpNames)
    if (o.op == op) return true;
  return false;
}

const char* VM_Mnemonic(uint8_t op) {
  for (const OpName& o : kOpNames)
    if (o.op == op) return o.name;
  return "?";
}

// The negated test also catches NaN, and it keeps the cast within range, which C++ leaves
// undefined otherwise. The lower bound is one below INT32_MIN because the cast truncates:
// -2147483648.5 still fits and gives -2147483648.
int32_t VM_RealToInt32(double d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return int32_t(d);
}

// The upper bound is 2^63, which a double holds exactly but an int64 does not, hence the strict
// comparison. NaN fails both tests and gives INT64_MIN.
int64_t VM_RealToInt64(double d) {
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
  return int64_t(d);
}

// ---------------------------------------------------------------- code bodies

VMBuffer::VMBuffer(const uint8_t* bytes, int32_t n, int32_t locals, int32_t args)
    : size(n), localCount(locals), argWord(args) {
  // The body owns a copy of the bytes. An empty body still allocates one byte, as an allocation of
  // zero bytes may give null.
  code = static_cast<uint8_t*>(MemoryManager_SystemAllocOrReport(size_t(n > 0 ? n : 1)));
  if (n > 0) std::memcpy(code, bytes, size_t(n));
}

VMBuffer::~VMBuffer() {
  std::free(handlers);
  std::free(offsetMap);
  std::free(code);
}

// One pass counts the instructions to size the tables, the second fills them; later calls return
// at once. offsetMap turns a byte offset into a handler index: instructions of 4, 8 and 4 bytes
// start at 0, 4 and 12, so entries 0, 1 and 3 hold 0, 1 and 2. Entry 2, the operand word, keeps
// the zero of the calloc.
void VMBuffer::Prepare() {
  if (handlers) return;
  int32_t count = 0;
  for (int32_t at = 0; at + 4 <= size; ++count) at += VM_InstructionLength(VM_Load<uint32_t>(code + at));
  handlers = static_cast<VMHandler*>(MemoryManager_SystemCallocOrReport(size_t(count) + 1, sizeof(VMHandler)));
  offsetMap = static_cast<int32_t*>(MemoryManager_SystemCallocOrReport(size_t((size + 3) / 4) + 1, sizeof(int32_t)));
  int32_t n = 0;
  for (int32_t at = 0; at + 4 <= size; ++n) {
    uint32_t w = VM_Load<uint32_t>(code + at);
    offsetMap[at / 4] = n;
    int32_t index = VM_Opcode(w) & 31;
    VMHandler h = kHandlers[index];
    // A narrower handler replaces the general one where the instruction word settles the case in
    // advance. The debug loop bypasses this table, so a specialised handler has to behave as the
    // general one does.
    if (index == 5 && ((w >> 16) & 0xFF) == 0x55 && VM_Immediate(w) == -7 && VM_HasOperand(w)) {
      h = DoPopLocal;
    } else if (index == 7 && ((w >> 16) & 0xFF) == 0x52 && VM_Mode(w) == 0) {
      h = DoConvIntToVar;
    } else if (index == 25 && VM_Type1(w) == VMT_INT && VM_HasOperand(w) && at + 8 <= size) {
      // The function id is the word after the instruction; the size test above keeps this read
      // inside the code.
      int32_t fn = VM_Load<int32_t>(code + at + 4);
      if (fn < FUNCTION_SCRIPT_BASE) h = DoCallBuiltin;
      else if (fn > FUNCTION_EXTENSION_BASE || fn == FUNCTION_SCRIPT_EXECUTE) h = DoCall;
      else h = DoCallScript;
    }
    handlers[n] = h;
    at += VM_InstructionLength(w);
  }
  // The end of the code needs an entry as well: VM_Run looks up pc before it compares pc with the
  // size, and VM_EndFrame sets pc to exactly that offset.
  offsetMap[size / 4] = n;
}

// ---------------------------------------------------------------- stack

QbObjectBase* VM_NewLocals(int32_t slots) {
  QbObjectBase* l = AllocLocalsObject(slots);
  // A slot array of its own keeps local access off the property map.
  if (slots > 0 && !l->slots) {
    l->slots = QbObject_NewSlots(slots);
    l->slotCapacity = slots;
    for (int32_t i = 0; i < slots; ++i) l->slots[i].kind = VALUE_UNSET;
  }
  return l;
}

// The frame may be null or only partly built: ExecuteFrame calls this with nothing but the name
// filled in.
void VM_StackOverflow(VMExec* frame) {
  Code_StackOverflow(frame ? frame->codeName : nullptr);
  VM_EndFrame(frame);
}

// Moves the frame's stack into a block of newSize bytes, keeping every distance from the end.
static uint8_t* MoveStack(uint8_t* sp, VMExec* f, int32_t newSize) {
  // Live values sit at the high end, so the old bytes go to the high end of the new block. Growing
  // from 32 KiB to 48 KiB puts them at offset 16384, and one shift then corrects the pointers.
  uint8_t* old = f->stack;
  int32_t oldSize = f->stackSize;
  uint8_t* block = TakeBlock(newSize);
  std::memcpy(block + (newSize - oldSize), old, size_t(oldSize));
  ptrdiff_t shift = (block + newSize) - (old + oldSize);
  auto inOld = [&](const void* p) { return p >= old && p <= old + oldSize; };
  f->callRecord += shift;
  // The global argument pointer may belong to another frame's block, so it moves only when it lies
  // in this one; the frame's own pointer gets the same test.
  if (inOld(g_CurrentArguments)) g_CurrentArguments = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(g_CurrentArguments) + shift);
  if (inOld(f->arguments)) f->arguments = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(f->arguments) + shift);
  f->stack = block;
  f->stackSize = newSize;
  ReleaseBlock(old, oldSize);
  return sp + shift;
}

// Gives the stack pointer to go on with, which differs from sp when the block moved; pointers the
// caller took into the old block are then stale. Null means that the frame has already been ended
// and nothing may be written.
uint8_t* VM_Reserve(uint8_t* sp, int32_t bytes, VMExec* f) {
  int64_t free = sp - f->stack;
  if (free - bytes >= VM_STACK_MARGIN) return sp;
  int64_t need = int64_t(f->stackSize) + (VM_STACK_MARGIN + bytes - free);
  if (need > VM_MAX_STACK) {
    VM_StackOverflow(f);
    return nullptr;
  }
  // Steps of 16 KiB, or of half the stack once that is larger: a deep recursion copies its stack a
  // bounded number of times over.
  int64_t step = std::max<int64_t>(VM_STACK_GROWTH, f->stackSize / 2 / VM_STACK_GROWTH * VM_STACK_GROWTH);
  // With the 32 KiB start the sizes run 48, 64, 96, 144 KiB: half of 48 is 24, rounded down to a
  // step of 16, while half of 64 gives a step of 32.
  int64_t newSize = f->stackSize;
  while (newSize < need) newSize += step;
  return MoveStack(sp, f, int32_t(std::min<int64_t>(newSize, VM_MAX_STACK)));
}

// Gives the address just after the slot, so slots can be read in a row. A type without a case here
// leaves *out as it was.
uint8_t* VM_ReadSlot(RValue* out, int32_t type, uint8_t* slot) {
  switch (type) {
    case VMT_DOUBLE:
      *out = RValue_Real(VM_Load<double>(slot));
      return slot + 8;
    case VMT_FLOAT:
      *out = RValue_Real(VM_Load<float>(slot));
      return slot + 4;
    case VMT_INT:
      *out = RValue_Real(VM_Load<int32_t>(slot));
      return slot + 4;
    // A 64-bit integer passes through a double, so values beyond 2^53 may be rounded:
    // 9007199254740993 becomes 9007199254740992.
    case VMT_LONG:
      *out = RValue_Real(double(VM_Load<int64_t>(slot)));
      return slot + 8;
    case VMT_BOOL:
      *out = RValue_Bool(VM_Load<int32_t>(slot) != 0);
      return slot + 4;
    case VMT_VAR:
      *out = VM_LoadValue(slot);
      return slot + 16;
    case VMT_STRING:
      // The payload is cleared before the pointer goes in, since a pointer may be narrower than
      // the eight bytes they share. The pointer is copied without taking a reference.
      out->int64Value = 0;
      out->str = VM_Load<RefString*>(slot);
      out->flags = 0;
      out->kind = VALUE_STRING;
      return slot + sizeof(RefString*);
    case VMT_UNDEFINED:
      *out = RValue_Undefined();
      return slot;
    default:
      return slot;
  }
}

// ---------------------------------------------------------------- frames

void VM_EndFrame(VMExec* frame) {
  if (!frame) return;
  // Moving pc to the end stops the loop once the current handler returns; aborted then keeps the
  // result from being taken and makes ExecuteFrame give false.
  frame->pc = frame->codeSize;
  frame->aborted = true;
}

// Takes the top slot as the frame's result, by the type the ending instruction gave.
static void TakeResult(VMExec* f, uint8_t* sp, RValue* result) {
  int32_t type = f->resultType;
  int32_t size = VM_SlotSize(type);
  // Pushed values lie between sp and the call record. If fewer bytes than the type needs are
  // there, as with an empty stack, the caller's result stays as it was.
  if (size == 0 || f->callRecord - sp < size) return;
  RValue v;
  VM_ReadSlot(&v, type, sp);
  if (type == VMT_VAR && v.Kind() > VALUE_ITERATOR && v.Kind() != VALUE_UNSET) return;
  // What the old result owns must be released before it is overwritten.
  if (RValue_KindOwns(result->kind)) RValue::Free(result);
  *result = v;
}

// The value of a script call that ran to the end of its code. When no room is left the frame has
// been ended, and the loop sees aborted on its next round.
static uint8_t* PushZero(uint8_t* sp, VMExec* f) {
  uint8_t* p = VM_Reserve(sp, 16, f);
  if (!p) return sp;
  p -= 16;
  VM_StoreValue(p, RValue_Real(0));
  return p;
}

static void VM_Run(VMExec* f, RValue* result) {
  g_CurrentVMFrame = f;
  int32_t savedCount = g_CurrentArgumentCount;
  uint8_t* sp = f->callRecord;
  for (;;) {
    // Reached at the start and again after a return from a script call, when pc belongs to the
    // caller and must be turned into a handler index anew.
    f->cursor = f->offsetMap[f->pc / 4];
    while (f->pc < f->codeSize) {
      VMHandler h = f->handlers[f->cursor++];
      // Branches count from the start of their own instruction, so it is kept before pc moves on.
      // pc advances before the handler runs, which lets a jump or VM_EndFrame overwrite it.
      f->current = f->pc;
      uint32_t w = VM_Load<uint32_t>(f->code + f->pc);
      f->pc += VM_InstructionLength(w);
      sp = h(w, sp, f->code + f->current + 4, f);
      // During an unwind the frame goes on only if VM_EnterHandler accepts, possibly with another
      // stack pointer; otherwise it ends here.
      if (g_VMUnwinding && !VM_EnterHandler(f, &sp)) VM_EndFrame(f);
    }
    // An ended frame leaves its pending script calls one by one, with no result pushed for them.
    if (f->aborted) {
      while (f->callDepth > 0) sp = VM_ReturnFromCall(sp, f);
      break;
    }
    if (f->callDepth == 0) break;
    sp = VM_ReturnFromCall(sp, f);
    sp = PushZero(sp, f);
  }
  g_CurrentArgumentCount = savedCount;
  if (result && !f->aborted) TakeResult(f, sp, result);
}

// ---------------------------------------------------------------- the debug loop

int32_t VM_DebugDepth() {
  // Script calls inside a frame count like frames: two frames with call depths 2 and 0 give 3 + 1
  // = 4.
  int32_t depth = 0;
  for (VMExec* f = g_CurrentVMFrame; f; f = f->previous) depth += 1 + f->callDepth;
  return depth;
}

// Whether the step the debugger asked for stops before the frame's current instruction.
static bool StepBreakDue(VMExec* f) {
  const DebugStepState& s = g_DebugStep;
  if (s.mode < 0 || !f->sourceText) return false;
  int32_t line = CodeDebug_GetLineNumber(CodeDebug_FindScript(f->debugInfo, f->current), f->sourceText, nullptr);
  // The many instructions of one source line make a single step.
  if (f->sourceText == s.sourceText && line == s.line) return false;
  int32_t depth = VM_DebugDepth();
  // Mode 0 stops at the next new line at any depth. Mode 2 waits for other source text at the same
  // depth or shallower; the remaining modes accept a new line there. A step begun at depth 3 thus
  // runs through a call at depth 4 and stops back at 3.
  if (s.mode == 0) return true;
  if (s.mode == 2) return depth <= s.depth && f->sourceText != s.sourceText;
  return depth <= s.depth;
}

// Services the link during long code, then gives the word to run: the break word when a stop is due.
static uint32_t DebugBeforeInstruction(VMExec* f, uint32_t word) {
  // The clock is read once per 20000 or so instructions, and the link is serviced only if half a
  // second has passed as well.
  if (g_DebugMainLoopStarted && ++g_DebugInstructionCount > 20000) {
    g_DebugInstructionCount = 0;
    if (TimeNowMicros() - g_DebugLastService > 500000 && g_CoreServices.debugUpdate) g_CoreServices.debugUpdate();
  }
  if (!StepBreakDue(f) && !g_DebugStep.breakRequested) return word;
  // Both requests are cleared so that one step or pause request stops once. The code bytes stay
  // unchanged; only the word handed back differs.
  g_DebugStep.breakRequested = false;
  g_DebugStep.mode = -1;
  return 0xFF0F0000u;
}

void VM_RunDebug(VMExec* f, RValue* result, bool freeLocals) {
  g_CurrentVMFrame = f;
  int32_t savedCount = g_CurrentArgumentCount;
  uint8_t* sp = f->callRecord;
  for (;;) {
    while (f->pc < f->codeSize) {
      f->current = f->pc;
      uint32_t w = VM_Load<uint32_t>(f->code + f->pc);
      if (g_DebuggerConnected) w = DebugBeforeInstruction(f, w);
      f->pc += VM_InstructionLength(w);
      g_CurrentVMFrame = f;
      // The handler comes from the word just obtained, not from the prepared table, so a
      // substituted break word takes effect. The current frame is set again afterwards because the
      // handler may have run other frames.
      sp = kHandlers[VM_Opcode(w) & 31](w, sp, f->code + f->current + 4, f);
      g_CurrentVMFrame = f;
      if (g_VMUnwinding && !VM_EnterHandler(f, &sp)) VM_EndFrame(f);
    }
    if (f->aborted) {
      while (f->callDepth > 0) sp = VM_ReturnFromCall(sp, f);
      break;
    }
    if (f->callDepth == 0) break;
    sp = VM_ReturnFromCall(sp, f);
    sp = PushZero(sp, f);
  }
  g_CurrentArgumentCount = savedCount;
  if (result && !f->aborted) TakeResult(f, sp, result);
  if (freeLocals && f->localsGiven == 0) {
    delete f->locals;
    // Cleared so that the delete at the end of ExecuteFrame finds null.
    f->locals = nullptr;
  }
}

// A breakpoint's condition: a pause unless it gives 0.5 or less or raises an error.
static bool ConditionAllowsPause(const Breakpoint* b) {
  if (!b || !b->condition || !g_CoreServices.debugVersion2 || !g_CoreServices.debugVersion2()) return true;
  if (!g_CoreServices.debugEvaluateCondition) return true;
  RValue value = RValue_Undefined();
  // Cleared before, so that an earlier error does not count against the condition, and again
  // after, so that the condition's own error does not reach the running code.
  g_ErrorFlag = false;
  g_CoreServices.debugEvaluateCondition(b->condition, b->conditionSize, &value);
  // Kinds not listed, such as strings and undefined, count as 0 and do not pause.
  double n = value.Kind() == VALUE_INT32 ? value.int32Value
             : value.Kind() == VALUE_INT64 ? double(value.int64Value)
             : value.Kind() == VALUE_REAL || value.Kind() == VALUE_BOOL ? value.real
                                                                        : 0;
  bool pause = !g_ErrorFlag && n > 0.5;
  g_ErrorFlag = false;
  RValue_Clear(&value);
  return pause;
}

uint8_t* VM_DebugBreak(uint8_t* sp, VMExec* f, bool rewind) {
  // Back to the break itself, whatever its length.
  if (rewind) f->pc = f->current;
  // The breakpoint is looked up, and its condition evaluated, before the original words are put
  // back.
  bool pause = ConditionAllowsPause(Breakpoint_Find(reinterpret_cast<const uint32_t*>(f->code + f->pc)));
  Breakpoints_Restore();
  if (pause && g_DebuggerConnected && g_CoreServices.debugWaitWhilePaused) g_CoreServices.debugWaitWhilePaused();
  // The pause can leave the frame at its end; the breakpoints removed above still have to go back
  // in.
  if (f->pc >= f->codeSize) {
    Breakpoints_Insert();
    return sp;
  }
  f->current = f->pc;
  uint32_t w = VM_Load<uint32_t>(f->code + f->pc);
  f->pc += VM_InstructionLength(w);
  // A break compiled into the code (not a breakpoint's) has nothing under it to run.
  if (VM_Opcode(w) != OP_BREAK || (w & 0xFFFF) != 0) {
    g_CurrentVMFrame = f;
    sp = kHandlers[VM_Opcode(w) & 31](w, sp, f->code + f->current + 4, f);
    g_CurrentVMFrame = f;
  }
  // Inserted only after the covered instruction has run; put back earlier, the breakpoint would be
  // met again instead of that instruction.
  Breakpoints_Insert();
  return sp;
}

// Runs a code entry in a frame of its own: given arguments (copied onto the frame's stack), given
// locals (kept by their owner; null: the frame makes its own) and the call's Arguments object; a
// watch runs in the debug loop.
static bool ExecuteFrame(CCode* code, CInstance* self, CInstance* other, RValue* result, QbObjectBase* locals,
                         int32_t argc, RValue* givenArgs, QbObjectBase* argumentsObject, bool watch) {
  VMBuffer* buffer = code ? code->bytecode : nullptr;
  if (!buffer) return false;
  if (g_TraceSwitch) DebugConsole("script = %s\n", code->name ? code->name : "");
  VMExec f;
  f.codeName = code->name ? code->name : "<code>";
  // Each frame takes machine stack (a built-in between frames more): nested frames end when it runs short.
  if (Code_MachineStackShort()) {
    VM_StackOverflow(&f);
    return false;
  }
  // Without an argument array the count is ignored.
  if (argc < 0 || !givenArgs) argc = 0;
  // The arguments are the stack's first values: more than its bound end the run as a recursion does.
  int64_t needed = int64_t(argc) * 16 + 16 + int64_t(sizeof(VMCallRecord)) + 2 * VM_STACK_MARGIN;
  if (argc > VM_MAX_ARGUMENTS) {
    VM_StackOverflow(&f);
    return false;
  }
  int32_t size = VM_STACK_BLOCK;
  while (size < needed) size += VM_STACK_GROWTH;
  f.stack = TakeBlock(size);
  f.stackSize = size;
  // Downward from the end of the block lie 16 spare bytes, the arguments with the first one
  // lowest, the bottom call record, and then the working stack. With two arguments in a 32768-byte
  // block, top is at 32752 and the arguments start at 32720.
  uint8_t* top = f.stack + size - 16;
  auto* args = reinterpret_cast<RValue*>(top - argc * 16);
  // A plain byte copy, which takes no references.
  if (argc > 0) std::memcpy(static_cast<void*>(args), givenArgs, size_t(argc) * 16);
  RValue* savedArgs = g_CurrentArguments;
  int32_t savedCount = g_CurrentArgumentCount;
  g_CurrentArguments = args;
  g_CurrentArgumentCount = argc;
  uint8_t* record = reinterpret_cast<uint8_t*>(args) - sizeof(VMCallRecord);
  VMCallRecord bottom{};
  bottom.callerRecordPos = -1;
  std::memcpy(record, &bottom, sizeof bottom);

  f.previous = g_CurrentVMFrame;
  // The frame is a local variable, so this link must be cleared before the function returns.
  if (f.previous) f.previous->next = &f;
  f.self = self;
  f.other = other;
  f.arguments = args;
  f.argCount = argc;
  f.buffer = buffer;
  f.entry = code;
  f.code = buffer->code;
  f.codeSize = buffer->size;
  f.debugInfo = code->locals;
  f.sourceText = code->text;
  f.callRecord = record;
  // Must come before the two table pointers are read, since the first run of a body allocates
  // them.
  buffer->Prepare();
  f.handlers = buffer->handlers;
  f.offsetMap = buffer->offsetMap;
  int32_t slots = g_VMLocalsSlotCount > buffer->localCount ? g_VMLocalsSlotCount : buffer->localCount;
  if (locals) {
    f.locals = locals;
    f.localsGiven = 1;
    if (g_ScriptModelMode) VM_SetArgumentsSlot(locals, argumentsObject);
  } else {
    f.locals = VM_NewLocals(slots);
    f.localsGiven = 0;
  }
  VMExec* savedFrame = g_CurrentVMFrame;
  g_CurrentVMFrame = &f;
  // The debugger's names of locals follow the code that runs (calls inside the frame switch it too).
  const char* savedCodeName = g_RunningCodeName;
  g_RunningCodeName = f.codeName;
  // Code run from inside a built-in (an event of instance_create, script_execute) is not that built-in:
  // messages and reports that name the running built-in name none until the code calls one.
  const FunctionRecord* savedBuiltin = g_CurrentBuiltin;
  const char* savedBuiltinName = g_CurrentBuiltinName;
  int32_t savedBuiltinArgs = g_CurrentBuiltinArgCount;
  g_CurrentBuiltin = nullptr;
  g_CurrentBuiltinName = "<unknown>";
  g_CurrentBuiltinArgCount = 0;
  if (g_VMListingSwitch) VM_ListCode(f.codeName, buffer, g_DebugConsole);
  // The loop is chosen once per frame: a debugger that connects later affects frames started from
  // then on.
  if (g_DebuggerConnected || watch) VM_RunDebug(&f, result, false);
  else VM_Run(&f, result);
  // Code may run from inside a built-in of an outer frame, which expects to find its own name,
  // arguments and frame again.
  g_CurrentBuiltin = savedBuiltin;
  g_CurrentBuiltinName = savedBuiltinName;
  g_CurrentBuiltinArgCount = savedBuiltinArgs;
  if (f.previous) f.previous->next = nullptr;
  g_CurrentVMFrame = savedFrame;
  g_RunningCodeName = savedCodeName;
  g_CurrentArguments = savedArgs;
  g_CurrentArgumentCount = savedCount;
  VMCallRecord last;
  std::memcpy(&last, record, sizeof last);
  VM_FreeTryRecords(last.tryHandlers);
  ReleaseBlock(f.stack, f.stackSize);
  // Locals handed in stay with their owner.
  if (f.localsGiven == 0) delete f.locals;
  return !f.aborted;
}

// The arguments current in the caller are handed on: the first argc of them are copied into the
// new frame.
bool VM_Execute(CCode* code, CInstance* self, CInstance* other, RValue* result, int32_t argc) {
  return ExecuteFrame(code, self, other, result, nullptr, argc, g_CurrentArguments, nullptr, false);
}

bool VM_ExecuteWith(CCode* code, CInstance* self, CInstance* other, RValue* result, QbObjectBase* locals,
                    int32_t argc, RValue* givenArgs, QbObjectBase* argumentsObject) {
  return ExecuteFrame(code, self, other, result, locals, argc, givenArgs, argumentsObject, false);
}

bool VM_ExecuteWatch(CCode* code, CInstance* self, CInstance* other, RValue* result, QbObjectBase* locals) {
  return ExecuteFrame(code, self, other, result, locals, 0, g_CurrentArguments, nullptr, true);
}

static void EndFrameSeam(VMExec* frame) { VM_EndFrame(frame); }
static bool ExecuteSeam(CCode* code, CInstance* self, CInstance* other, RValue* result, int32_t argc) {
  return VM_Execute(code, self, other, result, argc);
}

// The rest of the core reaches the machine through these pointers.
void VM_Install() {
  g_CoreServices.vmExecute = ExecuteSeam;
  g_CoreServices.vmBufferDelete = DeleteBuffer;
  g_CoreServices.vmEndFrame = EndFrameSeam;
}
