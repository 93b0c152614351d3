// Code entries and the code table, the bound code-table entries of generated code, and running an entry.
#include "runner/core/Code/Code_Main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys/MachineStack.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Platform/MemoryManager.h"

LinkCodeTable g_LinkCodeTable;
bool g_CodeEnabled = true;
int32_t g_GameCodeCount = 0;

namespace {
CCode** s_Table = nullptr;
int32_t s_Count = 0;
int32_t s_Capacity = 0;
CCode* s_ListHead = nullptr;
int32_t s_ListCount = 0;
}  // namespace

// The code index of a link-record entry (its place in the table); -1 for an entry outside it.
static int32_t LinkCode_Index(const LinkCodeEntry& entry) {
  const LinkCodeEntry* first = g_LinkCodeTable.entries;
  if (!first || &entry < first || &entry >= first + g_LinkCodeTable.count) return -1;
  return int32_t(&entry - first);
}

namespace {
// Stack kept free below the last code started: the deepest built-in and the error report run in it.
constexpr size_t kStackReserve = size_t(1) << 20;
// The most stack code may use, below the stack's top: an unlimited stack reports all the address space
// below it, and a recursion must end with the report long before memory runs out.
constexpr size_t kStackReach = size_t(64) << 20;
// The lowest frame address at which code may still start, per thread; 0 until first asked.
thread_local uintptr_t t_StackFloor = 0;

uintptr_t StackFloor() {
  if (t_StackFloor) return t_StackFloor;
  zb::sys::MachineStack stack = zb::sys::ThreadMachineStack();
  if (!stack.low) {
    t_StackFloor = 1;  // an unknown stack is never short
    return t_StackFloor;
  }
  size_t reach = std::min(stack.size, kStackReach);
  uintptr_t low = stack.low + (stack.size - reach);
  // A small stack keeps a quarter of itself.
  t_StackFloor = low + std::min(kStackReserve, reach / 4);
  return t_StackFloor;
}
}  // namespace

bool Code_MachineStackShort() {
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < StackFloor();
}

void Code_StackOverflow(const char* name) {
  ShowRuntimeError("Stack overflow detected - %s", name && *name ? name : "<code>");
}

void LinkCode_Run(const LinkCodeEntry& entry, CInstance* self, CInstance* other, RValue* result, int32_t argc,
                  RValue** args) {
  if (Code_MachineStackShort()) {
    Code_StackOverflow(entry.name);
    return;
  }
  if (g_ProfilerOn) Profiler_Push(1, LinkCode_Index(entry));
  if (entry.kind == LINK_CODE_SCRIPT) {
    if (entry.script) entry.script(self, other, result, argc, args);
  } else if (entry.event) {
    entry.event(self, other);
  }
  Profiler_Pop();
}

CCode::CCode(int32_t idx, uint8_t secondKind) {
  kind = secondKind == 1 ? CODE_KIND_CODE2 : CODE_KIND_CODE;
  value = RValue_Real(0);
  index = idx;
  text = const_cast<char*>("");
  textCopy = text;
  if (g_CompiledMode && g_LinkCodeTable.entries && idx >= 0) {
    if (idx < g_LinkCodeTable.count) {
      compiled = &g_LinkCodeTable.entries[idx];
      name = compiled->name;
    } else if (g_LinkCodeTable.firstMissing < 0) {
      g_LinkCodeTable.firstMissing = idx;
    }
  }
  // Bytecode game data: the entry takes its code from the loaded table.
  if (!compiled) VMCode_Attach(this);
  if (index >= 0) {
    next = s_ListHead;
    s_ListHead = this;
    ++s_ListCount;
  }
}

CCode::~CCode() {
  if (!shared && index >= 0) {
    for (CCode** p = &s_ListHead; *p; p = &(*p)->next) {
      if (*p == this) {
        *p = next;
        --s_ListCount;
        break;
      }
    }
  }
  if (bytecode && g_CoreServices.vmBufferDelete) g_CoreServices.vmBufferDelete(bytecode);
  if (locals && g_CoreServices.vmBufferDelete) g_CoreServices.vmBufferDelete(locals);
  RValue_Clear(&value);
}

int32_t Code_Add(int32_t index, uint8_t secondKind) {
  if (s_Count + 1 > s_Capacity) {
    int32_t cap = s_Capacity ? (s_Capacity * 3 + 1) / 2 : g_GameCodeCount;
    if (cap < s_Count + 1) cap = s_Count + 1;
    s_Table = static_cast<CCode**>(MemoryManager_SystemReallocOrReport(s_Table, size_t(cap) * sizeof(CCode*)));
    s_Capacity = cap;
  }
  s_Table[s_Count] = (g_CodeEnabled && index != -1) ? new CCode(index, secondKind) : nullptr;
  return s_Count++;
}

CCode* Code_Get(int32_t tableIndex) {
  return tableIndex >= 0 && tableIndex < s_Count ? s_Table[tableIndex] : nullptr;
}

int32_t Code_Count() { return s_Count; }
CCode* Code_ListHead() { return s_ListHead; }
int32_t Code_ListCount() { return s_ListCount; }

void Code_FreeAll() {
  for (int32_t i = 0; i < s_Count; ++i) delete s_Table[i];
  std::free(s_Table);
  s_Table = nullptr;
  s_Count = s_Capacity = 0;
}

// Out of line: code that runs code nests a frame of Code_ExecuteInner per level.
[[gnu::noinline]] static void NoMachineFor(const CCode* code) {
  char text[256];
  std::snprintf(text, sizeof text, "%s is bytecode, which this build cannot run yet", code->name ? code->name : "<code>");
  Code_SetPendingError(text);
}

bool Code_ExecuteInner(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argc) {
  if (!g_CodeRunning) return true;
  g_ErrorFlag = false;
  Code_SetPendingError("");
  if (!code || code->kind < 1) return true;
  if (code->kind == CODE_KIND_CODE || code->kind == CODE_KIND_CODE2) {
    // Entries run this way (events, creation code, global initialisation) take no arguments.
    if (code->compiled && LinkCode_Bound(*code->compiled)) {
      LinkCode_Run(*code->compiled, self, other, result, 0, nullptr);
      return true;
    }
    if (code->bytecode && code->bytecodeLength >= 1) {
      if (!g_CoreServices.vmExecute) {
        NoMachineFor(code);
        return false;
      }
      Profiler_Push(1, code->index);
      g_CoreServices.vmExecute(code, self, other, result, argc);
      Profiler_Pop();
    }
    return true;
  }
  if (code->kind == CODE_KIND_CONSTANT) {
    if (RValue_KindOwns(result->kind)) RValue::Free(result);
    RValue::CopyConstruct(result, code->value);
    return true;
  }
  return true;
}

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argc) {
  if (Code_ExecuteInner(self, other, code, result, argc)) return true;
  g_CoreServices.showErrorTrace(Code_PendingError(), 0);
  g_ErrorFlag = false;
  return false;
}

bool Code_ExecuteDiscarding(CInstance* self, CInstance* other, CCode* code) {
  RValue result = RValue_Undefined();
  bool ok = Code_Execute(self, other, code, &result, 0);
  RValue_Clear(&result);
  return ok;
}

bool Code_Evaluate(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argc) {
  if (Code_ExecuteInner(self, other, code, result, argc)) return true;
  RValue::SetString(result, "ERROR");
  return false;
}

void Code_EmptyFinaliser() {}
