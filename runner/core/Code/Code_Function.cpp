// Built-in function registry and the call of a built-in by index from generated code.
#include "runner/core/Code/Code_Function.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Platform/MemoryManager.h"

const FunctionRecord* g_CurrentBuiltin = nullptr;
RValue* g_CurrentArguments = nullptr;
int32_t g_CurrentArgumentCount = 0;

namespace {
FunctionRecord* s_Table = nullptr;
int32_t s_Count = 0;
int32_t s_Capacity = 0;
// The routines of the built-ins that need an instance, sorted: function values hold a routine, not a record.
std::vector<TRoutine> s_InstanceRoutines;
// Names given to Function_RequireInstance that no built-in has.
std::vector<std::string> s_UnknownRequired;
// Releases the result value that a call replaced. It was moved bytewise out of the result
// slot, so an array it owned still names the slot as owner: that slot now holds something
// else, so the ownership is dropped first.
void ReleaseMovedResult(RValue* old, const RValue* slot) {
  if (old->Kind() == VALUE_ARRAY && old->arr && old->arr->owner == slot) old->arr->owner = old;
  RValue_Clear(old);
}
}  // namespace

void Function_Add(const char* name, TRoutine function, int32_t argumentCount, uint8_t flag) {
  if (s_Count >= s_Capacity) {
    int32_t cap = s_Capacity + 500;
    s_Table = static_cast<FunctionRecord*>(MemoryManager_SystemReallocOrReport(s_Table, size_t(cap) * sizeof(FunctionRecord)));
    std::memset(s_Table + s_Capacity, 0, size_t(cap - s_Capacity) * sizeof(FunctionRecord));
    s_Capacity = cap;
  }
  FunctionRecord& r = s_Table[s_Count++];
  // Longer names keep their first 63 characters.
  std::strncpy(r.name, name ? name : "", sizeof r.name - 1);
  r.name[sizeof r.name - 1] = 0;
  r.function = function;
  r.argumentCount = argumentCount;
  r.flag = flag;
  r.needsInstance = 0;
  r.useWord = -1;
}

void Function_RequireInstance(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    bool found = false;
    for (int32_t i = 0; i < s_Count; ++i)
      if (std::strcmp(s_Table[i].name, name) == 0) {
        found = true;
        s_Table[i].needsInstance = 1;
        auto at = std::lower_bound(s_InstanceRoutines.begin(), s_InstanceRoutines.end(), s_Table[i].function);
        if (at == s_InstanceRoutines.end() || *at != s_Table[i].function) s_InstanceRoutines.insert(at, s_Table[i].function);
      }
    if (!found) s_UnknownRequired.push_back(name);
  }
}

std::string Function_TakeUnknownRequired() {
  std::string names;
  for (const std::string& n : s_UnknownRequired) names += (names.empty() ? "" : ", ") + n;
  s_UnknownRequired.clear();
  return names;
}

bool Function_SelfRefused(const FunctionRecord* record, CInstance* self) {
  if (!self || Instance_Is(self)) return false;
  ShowRuntimeError("%s : self is not an instance", record->name);
  return true;
}

namespace {
// A built-in reached through a function value: the record of its routine when that needs an instance.
const FunctionRecord* InstanceRecordOf(TRoutine function) {
  if (!std::binary_search(s_InstanceRoutines.begin(), s_InstanceRoutines.end(), function)) return nullptr;
  for (int32_t i = 0; i < s_Count; ++i)
    if (s_Table[i].function == function && s_Table[i].needsInstance) return &s_Table[i];
  return nullptr;
}
}  // namespace

void Function_Replace(const char* name, TRoutine function) {
  for (int32_t i = 0; i < s_Count; ++i) {
    if (std::strcmp(s_Table[i].name, name) == 0) {
      s_Table[i].function = function;
      if (s_Table[i].needsInstance) {
        s_Table[i].needsInstance = 0;
        Function_RequireInstance({s_Table[i].name});
      }
      return;
    }
  }
}

bool Function_Find(const char* name, int32_t* index) {
  *index = -1;
  if (!name || !*name) return false;
  if (g_CoreServices.gameData.scriptFind) {
    int32_t s = g_CoreServices.gameData.scriptFind(name);
    if (s >= 0) {
      *index = s + FUNCTION_SCRIPT_BASE;
      return true;
    }
  }
  if (g_CoreServices.extensionFind) {
    int32_t e = g_CoreServices.extensionFind(name);
    if (e >= 0) {
      *index = e + FUNCTION_EXTENSION_BASE;
      return true;
    }
  }
  for (int32_t i = 0; i < s_Count; ++i) {
    if (std::strcmp(s_Table[i].name, name) == 0) {
      *index = i;
      return true;
    }
  }
  return false;
}

TRoutine Function_GetRoutine(int32_t index) {
  return index >= 0 && index < s_Count ? s_Table[index].function : nullptr;
}

const FunctionRecord* Function_Record(int32_t index) {
  return index >= 0 && index < s_Count ? &s_Table[index] : nullptr;
}

int32_t Function_ArgumentSlots(const FunctionRecord* record, int32_t argc) {
  return record && record->argumentCount > argc ? record->argumentCount : argc;
}

void Function_PadArguments(RValue* args, int32_t argc, int32_t slots) {
  for (int32_t i = argc; i < slots; ++i) args[i] = RValue_Undefined();
}

namespace {
// The current built-in of a call through a function value, put back when the call returns.
struct ValueCallBuiltin {
  ValueCallBuiltin(const FunctionRecord* record, int32_t argc)
      : savedRecord(g_CurrentBuiltin), savedName(g_CurrentBuiltinName), savedArgc(g_CurrentBuiltinArgCount) {
    if (!record) return;
    g_CurrentBuiltin = record;
    g_CurrentBuiltinName = record->name;
    g_CurrentBuiltinArgCount = argc;
  }
  ~ValueCallBuiltin() {
    g_CurrentBuiltin = savedRecord;
    g_CurrentBuiltinName = savedName;
    g_CurrentBuiltinArgCount = savedArgc;
  }
  ValueCallBuiltin(const ValueCallBuiltin&) = delete;
  ValueCallBuiltin& operator=(const ValueCallBuiltin&) = delete;
  const FunctionRecord* savedRecord;
  const char* savedName;
  int32_t savedArgc;
};
}  // namespace

void Function_RunPadded(TRoutine function, int32_t registered, int32_t index, RValue& result, CInstance* self,
                        CInstance* other, int32_t argc, RValue* args) {
  const FunctionRecord* own = Function_Record(index);
  ValueCallBuiltin current(own && own->function == function ? own : nullptr, argc);
  if (self && !Instance_Is(self))
    if (const FunctionRecord* record = InstanceRecordOf(function)) {
      Function_SelfRefused(record, self);
      return;
    }
  if (registered <= argc) {
    function(result, self, other, argc, args);
    return;
  }
  std::vector<RValue> padded(static_cast<size_t>(registered));
  if (argc > 0) std::memcpy(static_cast<void*>(padded.data()), args, size_t(argc) * sizeof(RValue));
  Function_PadArguments(padded.data(), argc, registered);
  function(result, self, other, argc, padded.data());
  if (argc > 0) std::memcpy(static_cast<void*>(args), padded.data(), size_t(argc) * sizeof(RValue));
}

int32_t Function_Count() { return s_Count; }
int32_t Function_Capacity() { return s_Capacity; }

void Function_Free() {
  std::free(s_Table);
  s_Table = nullptr;
  s_Count = s_Capacity = 0;
  s_InstanceRoutines.clear();
  s_UnknownRequired.clear();
}

namespace {
// A script reached through the function table: its value replaces result only after the call,
// so an argument that is the result slot itself is still read.
RValue* CallScriptByIndex(CInstance* self, CInstance* other, RValue* result, int32_t argc, int32_t index,
                          RValue** args) {
  RValue out = RValue_Undefined();
  if (!g_CoreServices.gameData.scriptCall || !g_CoreServices.gameData.scriptCall(index - FUNCTION_SCRIPT_BASE, self, other, &out, argc, args)) {
    ShowRuntimeError("Unable to find function index %d", index);
  }
  RValue_Clear(result);
  std::memcpy(static_cast<void*>(result), &out, sizeof out);
  RValue_NoteMoved(result, &out);
  return result;
}
}  // namespace

namespace {
// Shallow copies of the argument values; the usual few unrolled.
[[gnu::always_inline]] inline void CopyArguments(RValue* to, RValue* const* from, int32_t argc) {
  switch (argc) {
    default:
      for (int32_t i = 8; i < argc; ++i) RValue_CopyFresh(&to[i], from[i]);
      [[fallthrough]];
    case 8: RValue_CopyFresh(&to[7], from[7]); [[fallthrough]];
    case 7: RValue_CopyFresh(&to[6], from[6]); [[fallthrough]];
    case 6: RValue_CopyFresh(&to[5], from[5]); [[fallthrough]];
    case 5: RValue_CopyFresh(&to[4], from[4]); [[fallthrough]];
    case 4: RValue_CopyFresh(&to[3], from[3]); [[fallthrough]];
    case 3: RValue_CopyFresh(&to[2], from[2]); [[fallthrough]];
    case 2: RValue_CopyFresh(&to[1], from[1]); [[fallthrough]];
    case 1: RValue_CopyFresh(&to[0], from[0]); [[fallthrough]];
    case 0: break;
  }
}

// Runs built-in `record` (index `index`) on `copy`, the arguments padded to its registered count.
[[gnu::always_inline]] inline RValue* RunOnCopy(const FunctionRecord* record, int32_t index, CInstance* self,
                                                CInstance* other, RValue* result, int32_t argc, RValue* copy) {
  // The built-in starts from an undefined result, but the old one lives until the call
  // returns: an argument may be the result variable itself (s = f(s)).
  RValue oldResult;
  RValue_CopyFresh(&oldResult, result);
  *result = RValue_Undefined();
  const FunctionRecord* savedRecord = g_CurrentBuiltin;
  const char* savedName = g_CurrentBuiltinName;
  int32_t savedArgc = g_CurrentBuiltinArgCount;
  int32_t textMark = Arg_TextMark();
  g_CurrentBuiltin = record;
  g_CurrentBuiltinName = record->name;
  g_CurrentBuiltinArgCount = argc;
  Profiler_Push(0, index);
  if (Function_SelfFits(record, self)) record->function(*result, self, other, argc, copy);
  Profiler_Pop();
  Arg_TextRelease(textMark);
  g_CurrentBuiltin = savedRecord;
  g_CurrentBuiltinName = savedName;
  g_CurrentBuiltinArgCount = savedArgc;
  if (RValue_KindOwns(oldResult.kind)) ReleaseMovedResult(&oldResult, result);
  return result;
}

// RunBuiltin with more argument slots than its array on the stack holds.
[[gnu::noinline]] RValue* RunBuiltinOnHeap(const FunctionRecord* record, int32_t index, CInstance* self,
                                           CInstance* other, RValue* result, int32_t argc, RValue** args,
                                           int32_t slots) {
  RValue* copy = static_cast<RValue*>(MemoryManager_SystemAllocOrReport(size_t(slots) * sizeof(RValue)));
  CopyArguments(copy, args, argc);
  if (slots > argc) Function_PadArguments(copy, argc, slots);
  RunOnCopy(record, index, self, other, result, argc, copy);
  std::free(copy);
  return result;
}

// Runs built-in `record` (index `index`) with a shallow copy of the arguments, padded to its
// registered count; the caller keeps ownership of the arguments.
[[gnu::always_inline]] inline RValue* RunBuiltin(const FunctionRecord* record, int32_t index, CInstance* self,
                                                 CInstance* other, RValue* result, int32_t argc, RValue** args) {
  constexpr int32_t kOnStack = 64;
  int32_t slots = Function_ArgumentSlots(record, argc);
  if (slots > kOnStack) return RunBuiltinOnHeap(record, index, self, other, result, argc, args, slots);
  RValue copy[kOnStack];
  CopyArguments(copy, args, argc);
  if (slots > argc) Function_PadArguments(copy, argc, slots);
  return RunOnCopy(record, index, self, other, result, argc, copy);
}

// CallBuiltinByIndex past its usual case: scripts, unknown indices and negative counts.
[[gnu::noinline]] RValue* CallOtherByIndex(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                           int32_t index, RValue** args) {
  if (index >= FUNCTION_SCRIPT_BASE && index < FUNCTION_SCRIPT_EXECUTE && argc >= 0)
    return CallScriptByIndex(self, other, result, argc, index, args);
  if (index < 0 || index >= s_Count || !s_Table[index].function) {
    ShowRuntimeError("Unable to find function index %d", index);
    RValue_Clear(result);
    return result;
  }
  const FunctionRecord* record = &s_Table[index];
  if (argc < 0) {
    ShowRuntimeError("Negative argument count %d calling function %s", argc, record->name);
    RValue_Clear(result);
    return result;
  }
  return RunBuiltin(record, index, self, other, result, argc, args);
}
}  // namespace

RValue* CallBuiltinByIndex(CInstance* self, CInstance* other, RValue* result, int32_t argc, int32_t index,
                           RValue** args) {
  if (index >= 0 && index < s_Count && index < FUNCTION_SCRIPT_BASE && argc >= 0 && s_Table[index].function)
    return RunBuiltin(&s_Table[index], index, self, other, result, argc, args);
  return CallOtherByIndex(self, other, result, argc, index, args);
}

QbObjectBase* AllocLocalsObject(int32_t slots) {
  QbObjectBase* locals = new QbObjectBase(slots, VALUE_UNSET);
  locals->className = "Locals";
  return locals;
}
