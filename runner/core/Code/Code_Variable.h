// Variable access by id for generated code, built-in variables, globals and the variable-name tables.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Variable_Access.h"

struct CInstance;
struct QbObjectBase;
struct IBuffer;

constexpr int32_t VARIABLE_SLOT_BASE = 100000;
constexpr int32_t BUILTIN_VARIABLE_LIMIT = 500;

// Instance targets.
enum : int32_t {
  TARGET_SELF = -1,
  TARGET_OTHER = -2,
  TARGET_ALL = -3,
  TARGET_NOONE = -4,
  TARGET_GLOBAL = -5,
  TARGET_UNSCOPED = -6,
  TARGET_LOCAL = -7,
};

using BuiltinGetter = bool (*)(CInstance* inst, int32_t arrayIndex, RValue* out);
using BuiltinSetter = bool (*)(CInstance* inst, int32_t arrayIndex, RValue* value);

struct BuiltinVariable {
  char* name;
  BuiltinGetter getter;
  BuiltinSetter setter;
  uint8_t canSet;
  // Registered among an instance's variables but holding a value of the game (delta_time, async_load):
  // readable on any self.
  uint8_t globalValue;
};

extern bool g_InstanceNotFound;
extern QbObjectBase* g_GlobalObject;
extern QbObjectBase* g_GlobalScope;

// By target (object index, instance id or all); the common accesses are in Variable_Access.h.
bool Variable_GetValueOfId(int32_t instanceId, int32_t id, int32_t arrayIndex, RValue* out);
bool Variable_GetValueOfObject(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* out);
bool Variable_GetSlotOfTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out);
bool Variable_GetSlotOfObject(int32_t objectIndex, int32_t slot, int32_t arrayIndex, RValue* out);
bool Variable_GetSlotOfId(int32_t instanceId, int32_t slot, int32_t arrayIndex, RValue* out);
bool Variable_SetSlotOfTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* value);
const char* Variable_TargetObjectName(int32_t target);

// Globals.
void Variable_Global_Create(int32_t globalCount, int32_t instanceCount);
void Variable_Global_Destroy();
// The variable counts of bytecode read after the global object was made (its values live in its property map).
void Variable_Global_SetCounts(int32_t globalCount, int32_t instanceCount);
// After the load has bound the game's names: instances and the global object (and their saves) hold
// every slot id handed out, the positional ones included, so the global object always has variables.
void Variable_CoverBoundSlots();
bool Variable_Global_IsDefined(int32_t id);
void Variable_Global_Init();
// Replaces the defined-flags (save-game load); takes the malloc'd array.
void Variable_Global_ReplaceFlags(uint8_t* flags, int32_t count);
int32_t Variable_Global_FlagCount();
// The number of values a save's record of the scope (TARGET_GLOBAL, TARGET_SELF) holds, the count the data
// declares: value k is that of Variable_DeclaredId(scope, k).
int32_t Variable_SavedCount(int32_t scope);
void Variable_Global_Save(IBuffer* buffer);
// Global-variable count of the game data.
extern int32_t g_GlobalVariableCount;

// Global scope chain of the script model.
bool Variable_GetInScope(int32_t id, int32_t arrayIndex, RValue* out);
void Variable_SetInScope(int32_t id, int32_t arrayIndex, RValue* value);
bool Variable_DeleteInScope(int32_t id, int32_t arrayIndex);

// Accessor pairs of the script model are read and written through these (null: model absent).
extern bool (*g_AccessorGetHook)(QbObjectBase* pair, QbObjectBase* scope, RValue* out);
extern void (*g_AccessorSetHook)(QbObjectBase* pair, QbObjectBase* scope, RValue* value);

// Built-in variable registry.
void Variable_BuiltIn_Init();
bool Variable_BuiltIn_Add(const char* name, BuiltinGetter getter, BuiltinSetter setter);
// Registers a variable whose value is the game's, not the instance's, among the instance variables.
bool Variable_BuiltIn_AddGlobalValue(const char* name, BuiltinGetter getter, BuiltinSetter setter);
// True for a variable of an instance: registered before the instance group's end and not a global value.
bool Variable_BuiltIn_IsInstance(int32_t index);
int32_t Variable_BuiltIn_Find(const char* name);
const char* Variable_BuiltIn_Name(int32_t index);
int32_t Variable_BuiltIn_Count();
// The variables registered before `end` are an instance's (except the global values among them): on a
// self that is not one they are refused with an error.
void Variable_BuiltIn_SetInstanceGroupEnd(int32_t end);
// The instance variable whose getter or setter is `accessor`, or -1.
int32_t Variable_BuiltIn_InstanceAccessorIndex(const void* accessor);
const BuiltinVariable* Variable_BuiltIn_Get(int32_t index);
void Variable_BuiltIn_Free();

// Variable names and ids. Slot ids 0 and 1 are addressed by position (a function's prototype object,
// an array's element store), so no name ever gets them.
constexpr int32_t VARIABLE_POSITIONAL_SLOTS = 2;
// Empties the tables; the positional slot ids are reserved at once.
void Variable_InitNameTables(int32_t globalCount, int32_t instanceCount);
void Variable_ReservePositionalSlots();
int32_t Variable_RegisterName(const char* name, int32_t scope, int32_t slot);
// The loader's binding of a game variable (scope TARGET_SELF or TARGET_GLOBAL) to its id: one name has
// one slot id, whichever scope names it, so a global and a property of the global object can never share
// a cell. `slot` is the data's own number, used only by the other scopes (Variable_RegisterName).
int32_t Variable_BindName(const char* name, int32_t scope, int32_t slot);
// Number of slot ids handed out so far (the positional ones included).
int32_t Variable_BoundSlotCount();
// The data's own numbering of its variables, which saves keep. Per scope (TARGET_GLOBAL, TARGET_SELF): the
// count the data declares, whatever was bound by name since; the slot id bound to a declared slot (-1: none;
// when the loader bound no name by declared slot, a declared slot's id is the slot itself); whether an id is
// a declared instance variable's.
int32_t Variable_DeclaredCount(int32_t scope);
int32_t Variable_DeclaredId(int32_t scope, int32_t slot);
bool Variable_IsDeclaredInstanceId(int32_t id);
int32_t Variable_FindGlobal(const char* name);
int32_t Variable_FindInstanceSlot(const char* name);
int32_t Variable_FindSlot(QbObjectBase* object, const char* name);
int32_t Variable_FindOrAddSlot(QbObjectBase* object, const char* name);
int32_t Variable_FindOrAddId(const char* name);
int32_t Variable_FindIdByName(const char* name, int32_t kind);
// Reads the code-locals part of the FUNC chunk; false when it leaves the data.
bool Variable_LoadCodeLocals(const uint8_t* chunk, size_t chunkSize, const uint8_t* form, size_t formSize);
const char* Variable_GetName(const char* codeName, int32_t scope, int32_t id);
const char* Variable_NameOfSlot(const char* codeName, int32_t scope, int32_t id);
void Variable_FreeNameTables();
// The name tables as the debugger lists them: named slots of a scope (TARGET_GLOBAL or an instance scope)
// and the name of one slot (null when unnamed); the code-local tables, their code names and names.
int32_t Variable_NamedSlotCount(int32_t scope);
const char* Variable_SlotNameAt(int32_t scope, int32_t slot);
int32_t Variable_CodeLocalsCount();
const char* Variable_CodeLocalsName(int32_t table);
int32_t Variable_CodeLocalsSize(int32_t table);
const char* Variable_CodeLocalName(int32_t table, int32_t local);
// Name of the code entry now running (for local-name lookups); null when none.
extern const char* g_RunningCodeName;
