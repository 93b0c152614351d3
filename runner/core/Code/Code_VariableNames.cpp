// Variable names behind ids: global and instance names, the name-to-slot map and code locals.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Code_Helpers.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Platform/Hash.h"
#include "runner/core/Platform/MemoryManager.h"

const char* g_RunningCodeName = nullptr;

namespace {
// A growable array of owned names. Its entries come from the memory manager: room the system cannot give
// ends the run with the out-of-memory report.
struct NameArray {
  char** items = nullptr;
  int32_t length = 0;
  int32_t used = 0;
  // No empty entry lies below it: entries are filled and never emptied, so the search for the first
  // empty one goes on from where the last one ended, and adding n names costs n steps in all.
  int32_t firstEmpty = 0;

  void Reset(int32_t n) {
    Free();
    length = n > 0 ? n : 0;
    items = n > 0 ? static_cast<char**>(MemoryManager::Alloc(size_t(n) * sizeof(char*), "Code_VariableNames", 1, true))
                  : nullptr;
  }
  void Free() {
    for (int32_t i = 0; i < length; ++i) std::free(items[i]);
    MemoryManager::Free(items);
    items = nullptr;
    length = used = firstEmpty = 0;
  }
  // Room for `need` entries, growing by half again so that adding names one by one copies a bounded multiple
  // of them; the new entries are empty.
  void Grow(int64_t need) {
    if (need <= length) return;
    if (need > INT32_MAX) MemoryManager_OutOfMemory(size_t(need) * sizeof(char*));
    int64_t n = std::min<int64_t>(std::max<int64_t>({need, int64_t(length) + length / 2, 32}), INT32_MAX);
    items = static_cast<char**>(MemoryManager::Realloc(items, size_t(n) * sizeof(char*), "Code_VariableNames", 2));
    length = int32_t(n);
  }
  void SetAt(int32_t slot, const char* name) {
    Grow(int64_t(slot) + 1);
    std::free(items[slot]);
    items[slot] = String_Duplicate(name);
    if (slot + 1 > used) used = slot + 1;
    if (!items[slot] && slot < firstEmpty) firstEmpty = slot;
  }
  // First empty entry below the used count, else appended; gives the position.
  int32_t Add(const char* name) {
    while (firstEmpty < used && items[firstEmpty]) ++firstEmpty;
    if (firstEmpty < used) {
      items[firstEmpty] = String_Duplicate(name);
      return firstEmpty++;
    }
    SetAt(used, name);
    firstEmpty = used;
    return used - 1;
  }
  int32_t Find(const char* name) const {
    for (int32_t i = 0; i < used; ++i)
      if (items[i] && std::strcmp(items[i], name) == 0) return i;
    return -1;
  }
  const char* At(int32_t i) const { return i >= 0 && i < used && i < length ? items[i] : nullptr; }
};

struct CodeLocals {
  char* codeName;
  int32_t count;
  char** names;
};

NameArray s_GlobalNames;
NameArray s_InstanceNames;
NameArray s_NamedVariables;
using NameMapType = CHashMapOpen<HashTextKey, int32_t>;
NameMapType* s_NameToSlot = nullptr;
CodeLocals* s_CodeLocals = nullptr;
int32_t s_CodeLocalsCount = 0;

// The data's own numbering of a scope's variables (its declared slots) and the id each was bound to:
// saves keep that numbering, so that a save stays readable whatever ids the names get.
struct DeclaredSlots {
  int32_t count = 0;
  bool bound = false;      // some declared slot was bound by name
  std::vector<int32_t> ids;  // per declared slot: its slot id, or -1

  void Reset(int32_t n) {
    count = n > 0 ? n : 0;
    bound = false;
    ids.assign(size_t(count), -1);
  }
  void Bind(int32_t slot, int32_t id) {
    if (slot < 0 || slot >= count) return;
    ids[size_t(slot)] = id;
    bound = true;
  }
};
DeclaredSlots s_DeclaredGlobals;
DeclaredSlots s_DeclaredInstance;
std::vector<uint8_t> s_IsDeclaredInstanceId;  // by slot id

DeclaredSlots* DeclaredOf(int32_t scope) {
  if (scope == TARGET_GLOBAL) return &s_DeclaredGlobals;
  if (scope == TARGET_SELF) return &s_DeclaredInstance;
  return nullptr;
}

void ResetDeclared(int32_t globalCount, int32_t instanceCount) {
  s_DeclaredGlobals.Reset(globalCount);
  s_DeclaredInstance.Reset(instanceCount);
  s_IsDeclaredInstanceId.clear();
}

NameMapType& NameMap() {
  if (!s_NameToSlot) s_NameToSlot = new NameMapType(128);
  return *s_NameToSlot;
}

void EnterSlotName(const char* name, int32_t slot) {
  // The map keeps its own copy of the key for the run.
  if (int32_t* v = NameMap().FindValue(name)) {
    *v = slot;
    return;
  }
  NameMap().Insert2(String_Duplicate(name), slot);
}

// Slot ids 0 and 1 are used by position (a function's prototype object, an array's element store):
// they are held by these internal names, so that no game or property name ever gets them.
const char* const kPositionalSlotNames[VARIABLE_POSITIONAL_SLOTS] = {"[[slot 0]]", "[[slot 1]]"};

// The one slot id of a name, shared by instances, script objects and the global object; a new name
// takes the first free id, and the positional ids are taken before any name is numbered.
int32_t SharedSlot(const char* name) {
  Variable_ReservePositionalSlots();
  int32_t slot = Variable_FindInstanceSlot(name);
  if (slot >= 0) return slot;
  slot = s_InstanceNames.Add(name);
  EnterSlotName(name, slot);
  return slot;
}

const CodeLocals* FindCodeLocals(const char* codeName) {
  if (!codeName) return nullptr;
  for (int32_t i = 0; i < s_CodeLocalsCount; ++i)
    if (s_CodeLocals[i].codeName && std::strcmp(s_CodeLocals[i].codeName, codeName) == 0) return &s_CodeLocals[i];
  return nullptr;
}

void FreeNameMap() {
  if (!s_NameToSlot) return;
  int32_t cursor = 0;
  const char* key = nullptr;
  while (s_NameToSlot->FindNext(&cursor, &key)) std::free(const_cast<char*>(key));
  delete s_NameToSlot;
  s_NameToSlot = nullptr;
}

void FreeCodeLocals() {
  for (int32_t i = 0; i < s_CodeLocalsCount; ++i) {
    std::free(s_CodeLocals[i].codeName);
    for (int32_t j = 0; j < s_CodeLocals[i].count; ++j) std::free(s_CodeLocals[i].names[j]);
    std::free(s_CodeLocals[i].names);
  }
  std::free(s_CodeLocals);
  s_CodeLocals = nullptr;
  s_CodeLocalsCount = 0;
}
}  // namespace

void Variable_InitNameTables(int32_t globalCount, int32_t instanceCount) {
  s_GlobalNames.Reset(globalCount);
  s_GlobalNames.used = globalCount;
  s_InstanceNames.Reset(instanceCount);
  s_NamedVariables.Free();
  FreeNameMap();
  s_NameToSlot = new NameMapType(128);
  ResetDeclared(globalCount, instanceCount);
  Variable_ReservePositionalSlots();
}

void Variable_ReservePositionalSlots() {
  for (const char* reserved : kPositionalSlotNames)
    if (Variable_FindInstanceSlot(reserved) < 0) EnterSlotName(reserved, s_InstanceNames.Add(reserved));
}

int32_t Variable_BindName(const char* name, int32_t scope, int32_t slot) {
  if (scope != TARGET_SELF && scope != TARGET_GLOBAL) return Variable_RegisterName(name, scope, slot);
  int32_t shared = SharedSlot(name);
  DeclaredOf(scope)->Bind(slot, shared);
  if (scope == TARGET_SELF && slot >= 0 && slot < s_DeclaredInstance.count) {
    if (size_t(shared) >= s_IsDeclaredInstanceId.size()) s_IsDeclaredInstanceId.resize(size_t(shared) + 1, 0);
    s_IsDeclaredInstanceId[size_t(shared)] = 1;
  }
  // A global is the global object's cell of the same id: its name is listed at that id.
  if (scope == TARGET_GLOBAL && shared < s_InstanceNames.length && s_GlobalNames.At(shared) == nullptr)
    s_GlobalNames.SetAt(shared, name);
  return shared + VARIABLE_SLOT_BASE;
}

int32_t Variable_BoundSlotCount() { return s_InstanceNames.used; }

int32_t Variable_DeclaredCount(int32_t scope) {
  const DeclaredSlots* d = DeclaredOf(scope);
  return d ? d->count : 0;
}

int32_t Variable_DeclaredId(int32_t scope, int32_t slot) {
  const DeclaredSlots* d = DeclaredOf(scope);
  if (!d || slot < 0 || slot >= d->count) return -1;
  return d->bound ? d->ids[size_t(slot)] : slot;
}

bool Variable_IsDeclaredInstanceId(int32_t id) {
  if (!s_DeclaredInstance.bound) return id >= 0 && id < s_DeclaredInstance.count;
  return id >= 0 && size_t(id) < s_IsDeclaredInstanceId.size() && s_IsDeclaredInstanceId[size_t(id)] != 0;
}

void Variable_FreeNameTables() {
  s_GlobalNames.Free();
  s_InstanceNames.Free();
  s_NamedVariables.Free();
  FreeNameMap();
  FreeCodeLocals();
  ResetDeclared(0, 0);
}

int32_t Variable_RegisterName(const char* name, int32_t scope, int32_t slot) {
  switch (scope) {
    case TARGET_GLOBAL:
      if (slot >= 0) s_GlobalNames.SetAt(slot, name);
      return slot + VARIABLE_SLOT_BASE;
    case TARGET_SELF:
      if (slot >= 0 && slot < s_InstanceNames.length) s_InstanceNames.SetAt(slot, name);
      EnterSlotName(name, slot);
      return slot + VARIABLE_SLOT_BASE;
    case TARGET_UNSCOPED: {
      int32_t g = Variable_FindGlobal(name);
      if (g >= 0) return g + VARIABLE_SLOT_BASE;
      int32_t s = Variable_FindInstanceSlot(name);
      if (s >= 0) return s + VARIABLE_SLOT_BASE;
      return Variable_BuiltIn_Find(name);
    }
    default:
      return slot + VARIABLE_SLOT_BASE;
  }
}

int32_t Variable_FindGlobal(const char* name) { return name ? s_GlobalNames.Find(name) : -1; }

int32_t Variable_FindInstanceSlot(const char* name) {
  if (!name || !s_NameToSlot) return -1;
  int32_t* v = s_NameToSlot->FindValue(name);
  return v ? *v : -1;
}

int32_t Variable_FindSlot(QbObjectBase* object, const char* name) {
  if (object && object == g_GlobalObject && !g_ScriptModelMode) return Variable_FindGlobal(name);
  return Variable_FindInstanceSlot(name);
}

int32_t Variable_FindOrAddSlot(QbObjectBase* object, const char* name) {
  int32_t slot = Variable_FindSlot(object, name);
  if (slot >= 0) return slot;
  if (object && object == g_GlobalObject && !g_ScriptModelMode) return Variable_BindName(name, TARGET_GLOBAL, -1) - VARIABLE_SLOT_BASE;
  return SharedSlot(name);
}

int32_t Variable_FindOrAddId(const char* name) {
  int32_t b = Variable_BuiltIn_Find(name);
  if (b >= 0) return b;
  int32_t slot = SharedSlot(name);
  // The named-variable list names the id for messages and the debugger.
  if (slot < s_InstanceNames.length && s_NamedVariables.At(slot) == nullptr) s_NamedVariables.SetAt(slot, name);
  return slot + VARIABLE_SLOT_BASE;
}

int32_t Variable_FindIdByName(const char* name, int32_t kind) {
  int32_t b = Variable_BuiltIn_Find(name);
  if (b >= 0) return b;
  if (kind == 1 || kind == 3) {
    int32_t s = Variable_FindInstanceSlot(name);
    if (s >= 0) return s + VARIABLE_SLOT_BASE;
  }
  if (kind == 0 || kind == 3) {
    int32_t g = Variable_FindGlobal(name);
    if (g >= 0) return g + VARIABLE_SLOT_BASE;
  }
  if ((kind == 2 || kind == 3) && g_RunningCodeName) {
    if (const CodeLocals* cl = FindCodeLocals(g_RunningCodeName)) {
      for (int32_t i = 0; i < cl->count; ++i)
        if (cl->names[i] && std::strcmp(cl->names[i], name) == 0) return i + VARIABLE_SLOT_BASE;
    }
  }
  return -1;
}

// A zeroed C-heap table of at least one entry; one the system cannot give ends the run with the report.
static void* ClearedTable(uint32_t entries, size_t entryBytes) {
  void* table = std::calloc(entries ? entries : 1, entryBytes);
  if (!table) MemoryManager_OutOfMemory(size_t(entries ? entries : 1) * entryBytes);
  return table;
}

// Reads a u32 at an offset; false when it leaves the data.
static bool ReadU32(const uint8_t* data, size_t size, size_t offset, uint32_t* out) {
  if (offset > size || size - offset < 4) return false;
  std::memcpy(out, data + offset, 4);
  return true;
}

// Copies a zero-terminated name at a FORM offset (0: none); false when it leaves the data.
static bool FormName(const uint8_t* form, size_t formSize, uint32_t offset, char** out) {
  *out = nullptr;
  if (offset == 0) return true;
  if (offset >= formSize) return false;
  const void* end = std::memchr(form + offset, 0, formSize - offset);
  if (!end) return false;
  *out = String_Duplicate(reinterpret_cast<const char*>(form + offset));
  return true;
}

bool Variable_LoadCodeLocals(const uint8_t* chunk, size_t size, const uint8_t* form, size_t formSize) {
  FreeCodeLocals();
  uint32_t entries = 0;
  if (!ReadU32(chunk, size, 0, &entries)) return false;
  // Each entry takes at least 8 bytes; a count beyond the data is refused.
  if (entries > (size - 4) / 8) return false;
  s_CodeLocals = static_cast<CodeLocals*>(ClearedTable(entries, sizeof(CodeLocals)));
  size_t pos = 4;
  for (uint32_t e = 0; e < entries; ++e) {
    uint32_t count = 0, nameOffset = 0;
    if (!ReadU32(chunk, size, pos, &count) || !ReadU32(chunk, size, pos + 4, &nameOffset)) return false;
    pos += 8;
    if (count > (size - pos) / 8) return false;
    CodeLocals& cl = s_CodeLocals[s_CodeLocalsCount++];
    if (!FormName(form, formSize, nameOffset, &cl.codeName)) return false;
    cl.names = static_cast<char**>(ClearedTable(count, sizeof(char*)));
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t off = 0;
      ReadU32(chunk, size, pos + 4, &off);
      pos += 8;
      if (!FormName(form, formSize, off, &cl.names[i])) return false;
      cl.count = int32_t(i + 1);
    }
  }
  return true;
}

const char* Variable_GetName(const char* codeName, int32_t scope, int32_t id) {
  if (id < VARIABLE_SLOT_BASE) return Variable_BuiltIn_Name(id);
  return Variable_NameOfSlot(codeName, scope, id);
}

const char* Variable_NameOfSlot(const char* codeName, int32_t scope, int32_t id) {
  static const char* unknown = "<unknown variable>";
  int32_t s = id - VARIABLE_SLOT_BASE;
  if (s < 0) return unknown;
  if (g_BytecodeVersion < 15) {
    const char* n = s_NamedVariables.At(s);
    return n ? n : unknown;
  }
  if (scope == TARGET_GLOBAL) {
    const char* n = s_GlobalNames.At(s);
    return n ? n : unknown;
  }
  if (scope == TARGET_LOCAL || scope == -12) {
    const CodeLocals* cl = FindCodeLocals(codeName);
    if (!cl && g_ScriptModelMode && codeName && g_CoreServices.gameData.scriptFindByCode && g_CoreServices.gameData.scriptName) {
      int32_t index = g_CoreServices.gameData.scriptFindByCode(codeName);
      if (const char* script = index >= 0 ? g_CoreServices.gameData.scriptName(index) : nullptr) {
        char buffer[4096];
        std::snprintf(buffer, sizeof buffer, "zbl_Script_%s", script);
        cl = FindCodeLocals(buffer);
      }
    }
    if (cl && s < cl->count && cl->names[s]) return cl->names[s];
    return unknown;
  }
  if (scope == TARGET_SELF || scope == -9 || scope == -11 || scope > VARIABLE_SLOT_BASE) {
    if (const char* n = s_InstanceNames.At(s)) return n;
    if (s_NameToSlot) {
      for (int32_t i = s_NameToSlot->capacity - 1; i >= 0; --i) {
        auto& e = s_NameToSlot->entries[i];
        if (NameMapType::Used(e) && e.value == s) return e.key;
      }
    }
    return unknown;
  }
  return unknown;
}

// ---------------------------------------------------------------- name tables as the debugger lists them

int32_t Variable_NamedSlotCount(int32_t scope) {
  if (g_BytecodeVersion < 15) return s_NamedVariables.used;
  return scope == TARGET_GLOBAL ? s_GlobalNames.used : s_InstanceNames.used;
}

const char* Variable_SlotNameAt(int32_t scope, int32_t slot) {
  if (g_BytecodeVersion < 15) return s_NamedVariables.At(slot);
  return scope == TARGET_GLOBAL ? s_GlobalNames.At(slot) : s_InstanceNames.At(slot);
}

int32_t Variable_CodeLocalsCount() { return s_CodeLocalsCount; }

const char* Variable_CodeLocalsName(int32_t table) {
  return table >= 0 && table < s_CodeLocalsCount ? s_CodeLocals[table].codeName : nullptr;
}

int32_t Variable_CodeLocalsSize(int32_t table) {
  return table >= 0 && table < s_CodeLocalsCount ? s_CodeLocals[table].count : 0;
}

const char* Variable_CodeLocalName(int32_t table, int32_t local) {
  if (table < 0 || table >= s_CodeLocalsCount || local < 0 || local >= s_CodeLocals[table].count) return nullptr;
  return s_CodeLocals[table].names[local];
}
