// Variable reads and writes by id: direct, by target, globals, the global scope chain and built-in variables.
#include "runner/core/Code/Code_Variable.h"

#include <cstdlib>
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Helpers.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Platform/Hash.h"
#include "runner/core/Platform/MemoryManager.h"

// Reads and writes script variables by number: ids below the built-in count go through a table of
// getters and setters, ids from VARIABLE_SLOT_BASE up name a cell of an object. The target
// functions resolve an object index, an instance id or TARGET_ALL to instances, then end in the
// direct functions or, for bare slot numbers, in the slot functions. Globals are cells of
// g_GlobalObject, which is also the first head of the scope chain that the InScope functions
// search. Built-ins have to be registered before their ids work, since an id is simply the order
// of registration.
bool g_InstanceNotFound = false;
// Owned here: made by Variable_Global_Create and deleted by Variable_Global_Destroy.
QbObjectBase* g_GlobalObject = nullptr;
// Head of the scope chain, linked through outerScope; it is not owned separately from the objects
// it points at.
QbObjectBase* g_GlobalScope = nullptr;
int32_t g_GlobalVariableCount = 0;

namespace {
// The index in this table is the variable's id.
BuiltinVariable s_Builtins[BUILTIN_VARIABLE_LIMIT];
int32_t s_BuiltinCount = 0;
// Built-in variables below this index belong to an instance (x, speed, alarm, ...).
int32_t s_InstanceGroupEnd = 0;
// Names are compared as texts, not only by hash.
CHashMapOpen<HashTextKey, int32_t>* s_BuiltinNames = nullptr;

// One byte per global slot, nonzero when defined; allocated apart from g_GlobalObject and released
// with std::free.
uint8_t* s_GlobalDefined = nullptr;
int32_t s_GlobalDefinedCount = 0;

// The value cell of a slot; null for an id that is not a slot id.
RValue* SlotCell(QbObjectBase* o, int32_t slot) { return slot < 0 ? nullptr : o->Cell(slot); }

// The whole range 0 to 9999 counts as built-in, though the table holds at most 500. The unsigned
// cast turns a negative id into a huge number, so it fails the test.
bool IsBuiltinId(int32_t id) { return uint32_t(id) < 10000u; }

// The cell of one of the game's own variables of an instance; null for an id below them or an
// instance without variables.
RValue* OwnCell(CInstance* inst, int32_t id) {
  // Script-model code may run on an object that is no instance (the global object): its cells all the same.
  QbObjectBase* o = reinterpret_cast<QbObjectBase*>(inst);
  // An id between the built-in variables and VARIABLE_SLOT_BASE has no cell, and neither has a
  // negative one.
  if (id < VARIABLE_SLOT_BASE || !o || o->slotCount == 0) return nullptr;
  return o->Cell(id - VARIABLE_SLOT_BASE);
}

// Calls f on each active instance of an object target: recursive list, then the two pending lists.
template <class F>
void ForEachOfObject(int32_t target, bool exactPending, bool searchActivation, F f) {
  // f returns false to end the whole walk. An unknown object index skips this list, but the
  // pending lists are still searched.
  if (CObject* obj = Object_Find(target)) {
    for (ObjectInstanceNode* n = obj->recursive.first; n && n->instance; n = n->next) {
      if (!n->instance->Active()) continue;
      if (!f(n->instance)) return;
    }
  }
  // Returns false once f has asked to stop, so that the second list is not walked after the first
  // one ended the search.
  auto pending = [&](const InstanceArray& list) {
    for (int32_t i = 0; i < list.count; ++i) {
      CInstance* inst = list.items[i];
      if (!inst->Active()) continue;
      // Exact matching takes only instances of the target object itself; otherwise instances of
      // its descendants count too. The slot functions ask for exact matching, the value functions
      // do not.
      bool belongs = exactPending ? inst->objectIndex == target : Object_IsOrDescends(inst->object, target);
      if (belongs && !f(inst)) return false;
    }
    return true;
  };
  if (!pending(g_ObjectChangeList)) return;
  // Variable_SetSlotOfTarget is the caller that leaves this list out.
  if (searchActivation) pending(g_PendingActivationList);
}

// Walks the room's list in nextActive order and skips entries whose Active() is false; null when
// none is left.
CInstance* FirstActiveInRoom() {
  for (CInstance* i = Room_FirstActive(); i; i = i->nextActive)
    if (i->Active()) return i;
  return nullptr;
}
}  // namespace

// ---------------------------------------------------------------- direct

namespace {
// Ids past the built-in variables: the game's own variables of the instance. Out of line, so that a
// built-in variable's read and write keep their short path.
[[gnu::noinline]] bool GetOwnVariable(CInstance* inst, int32_t id, int32_t arrayIndex, RValue* out) {
  // An id without a cell makes the read fail, and out is left as it was.
  RValue* cell = OwnCell(inst, id);
  if (!cell) return false;
  // A whole real over a value that owns nothing: RValue_ArrayGet's copy, made here.
  if (arrayIndex == ARRAY_INDEX_WHOLE && cell->Kind() == VALUE_REAL && !RValue_KindOwns(out->kind)) {
    *out = *cell;
    return true;
  }
  return RValue_ArrayGet(out, cell, arrayIndex);
}

[[gnu::noinline]] bool SetOwnVariable(CInstance* inst, int32_t id, int32_t arrayIndex, RValue* value) {
  // An id in the built-in range that reached this point was never registered, so the write reports
  // failure. A missing cell further down is ignored and reports success, unlike in GetOwnVariable.
  if (IsBuiltinId(id)) return false;
  RValue* cell = OwnCell(inst, id);
  if (!cell) return true;
  // A whole real over a value that owns nothing: RValue_ArraySet's copy, made here.
  if (arrayIndex == ARRAY_INDEX_WHOLE && value->Kind() == VALUE_REAL && !RValue_KindOwns(cell->kind)) *cell = *value;
  else RValue_ArraySet(cell, value, arrayIndex);
  return true;
}
}  // namespace

namespace {
// An instance's built-in variable on code that runs on a script object: refused, nothing read or written.
[[gnu::noinline]] bool NotAnInstance(int32_t id) {
  // id indexes the table unchecked: both callers have already tested it against s_BuiltinCount.
  ShowRuntimeError("%s : self is not an instance", s_Builtins[id].name);
  return false;
}
}  // namespace

bool Variable_GetValue_Direct(CInstance* inst, int32_t id, int32_t arrayIndex, RValue* out) {
  // The unsigned compare sends negative ids to GetOwnVariable, where OwnCell refuses them.
  if (uint32_t(id) < uint32_t(s_BuiltinCount)) {
    // Instance getters would treat inst as a CInstance, so an object of another type is refused
    // here. A null inst passes through to the getter, and global values can be read on any self.
    if (id < s_InstanceGroupEnd && inst && !Instance_Is(inst) && !s_Builtins[id].globalValue) return NotAnInstance(id);
    BuiltinGetter getter = s_Builtins[id].getter;
    return getter ? getter(inst, arrayIndex, out) : false;
  }
  return GetOwnVariable(inst, id, arrayIndex, out);
}

// Reads a number without going through RValue_ArrayGet. It works only for the game's own
// variables; a built-in id has no cell and gives false. Any other kind also gives false and leaves
// out untouched.
bool Variable_PeekReal(CInstance* inst, int32_t id, double* out) {
  const RValue* cell = OwnCell(inst, id);
  if (!cell) return false;
  uint32_t kind = cell->Kind();
  if (kind == VALUE_REAL || kind == VALUE_BOOL) {
    *out = cell->real;
    return true;
  }
  if (kind == VALUE_INT32) {
    *out = double(cell->int32Value);
    return true;
  }
  // A double holds integers exactly only up to 2^53, so larger values are rounded.
  if (kind == VALUE_INT64) {
    *out = double(cell->int64Value);
    return true;
  }
  return false;
}

bool Variable_SetValue_Direct(CInstance* inst, int32_t id, int32_t arrayIndex, RValue* value) {
  if (uint32_t(id) < uint32_t(s_BuiltinCount)) {
    if (id < s_InstanceGroupEnd && inst && !Instance_Is(inst) && !s_Builtins[id].globalValue) return NotAnInstance(id);
    const BuiltinVariable& b = s_Builtins[id];
    // canSet is derived from the setter at registration, so a read-only variable returns false
    // here and no null pointer is called.
    return b.canSet ? b.setter(inst, arrayIndex, value) : false;
  }
  return SetOwnVariable(inst, id, arrayIndex, value);
}

// ---------------------------------------------------------------- by target

bool Variable_GetValueOfId(int32_t instanceId, int32_t id, int32_t arrayIndex, RValue* out) {
  // A marked instance counts as missing. The flag is only raised here, not cleared, so a direct
  // caller that reads it has to clear it first, as Variable_GetValue does.
  CInstance* inst = CInstance_FindByIdFast(instanceId);
  if (!inst || inst->marked) {
    g_InstanceNotFound = true;
    return false;
  }
  return Variable_GetValue_Direct(inst, id, arrayIndex, out);
}

bool Variable_GetValueOfObject(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* out) {
  CInstance* found = nullptr;
  // Returning false stops the walk at the first active instance, so a pending instance is used
  // only when the recursive list gives none.
  ForEachOfObject(objectIndex, false, true, [&](CInstance* i) { found = i; return false; });
  if (!found) {
    g_InstanceNotFound = true;
    return false;
  }
  return Variable_GetValue_Direct(found, id, arrayIndex, out);
}

bool Variable_GetValue(int32_t target, int32_t id, int32_t arrayIndex, RValue* out) {
  // Cleared first so that after a false result the flag separates a missing target from a variable
  // that could not be read.
  g_InstanceNotFound = false;
  if (target == TARGET_ALL) {
    CInstance* inst = FirstActiveInRoom();
    if (!inst) {
      g_InstanceNotFound = true;
      return false;
    }
    return Variable_GetValue_Direct(inst, id, arrayIndex, out);
  }
  // TARGET_SELF, TARGET_OTHER and the other negative targets are not resolved here; a caller has
  // to turn them into an instance beforehand.
  if (target < 0) {
    g_InstanceNotFound = true;
    return false;
  }
  // Targets share one number range: 5 is an object index, 100005 an instance id, since ids start
  // at VARIABLE_SLOT_BASE.
  if (target < VARIABLE_SLOT_BASE) return Variable_GetValueOfObject(target, id, arrayIndex, out);
  return Variable_GetValueOfId(target, id, arrayIndex, out);
}

// Writes to every active match, and the result is that of the last write: with three instances, a
// failure on the first is hidden by a success on the third. An object index or TARGET_ALL that
// matches nothing raises a runtime error and returns false.
bool Variable_SetValueAll(int32_t target, int32_t id, int32_t arrayIndex, RValue* value) {
  bool result = false;
  bool any = false;
  if (target == TARGET_ALL) {
    for (CInstance* i = Room_FirstActive(); i; i = i->nextActive) {
      if (!i->Active()) continue;
      result = Variable_SetValue_Direct(i, id, arrayIndex, value);
      any = true;
    }
    if (!any) ShowRuntimeError("Unable to find any instance for object index '%d'", target);
    return result;
  }
  // Other negative targets fail without an error message.
  if (target < 0) return false;
  if (target < VARIABLE_SLOT_BASE) {
    ForEachOfObject(target, false, true, [&](CInstance* i) {
      result = Variable_SetValue_Direct(i, id, arrayIndex, value);
      any = true;
      // Returning true keeps the walk going, so all matching instances are written, not just the
      // first.
      return true;
    });
    if (!any) {
      CObject* obj = Object_Find(target);
      ShowRuntimeError("Unable to find any instance for object index '%d' name '%s'", target,
                       obj && obj->name ? obj->name : "(null)");
    }
    return result;
  }
  CInstance* inst = CInstance_FindByIdFast(target);
  if (!inst || inst->marked) {
    ShowRuntimeError("Unable to find any instance for object index '%d'", target);
    return false;
  }
  return Variable_SetValue_Direct(inst, id, arrayIndex, value);
}

// slot counts from 0 and is not an id: id 100003 is slot 3. A negative slot reads as failure.
static bool ReadSlotOf(CInstance* inst, int32_t slot, int32_t arrayIndex, RValue* out) {
  RValue* cell = SlotCell(inst, slot);
  return cell ? RValue_ArrayGet(out, cell, arrayIndex) : false;
}

// Only exact matches are taken from the pending lists, and a missing instance gives false without
// raising g_InstanceNotFound.
bool Variable_GetSlotOfObject(int32_t objectIndex, int32_t slot, int32_t arrayIndex, RValue* out) {
  CInstance* found = nullptr;
  ForEachOfObject(objectIndex, true, true, [&](CInstance* i) { found = i; return false; });
  return found ? ReadSlotOf(found, slot, arrayIndex, out) : false;
}

bool Variable_GetSlotOfId(int32_t instanceId, int32_t slot, int32_t arrayIndex, RValue* out) {
  CInstance* inst = CInstance_FindByIdFast(instanceId);
  if (!inst || inst->marked) return false;
  return ReadSlotOf(inst, slot, arrayIndex, out);
}

bool Variable_GetSlotOfTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out) {
  if (target == TARGET_ALL) {
    CInstance* inst = FirstActiveInRoom();
    return inst ? ReadSlotOf(inst, slot, arrayIndex, out) : false;
  }
  if (target < 0) return false;
  if (target < VARIABLE_SLOT_BASE) return Variable_GetSlotOfObject(target, slot, arrayIndex, out);
  return Variable_GetSlotOfId(target, slot, arrayIndex, out);
}

static void WriteSlotOf(CInstance* inst, int32_t slot, int32_t arrayIndex, RValue* value) {
  if (RValue* cell = SlotCell(inst, slot)) RValue_ArraySet(cell, value, arrayIndex);
}

// True means only that the target had a valid form: it is also returned when no instance matched
// or the slot was negative. Just the negative targets other than TARGET_ALL give false.
bool Variable_SetSlotOfTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* value) {
  if (target == TARGET_ALL) {
    for (CInstance* i = Room_FirstActive(); i; i = i->nextActive)
      if (i->Active()) WriteSlotOf(i, slot, arrayIndex, value);
    return true;
  }
  if (target < 0) return false;
  if (target < VARIABLE_SLOT_BASE) {
    ForEachOfObject(target, true, false, [&](CInstance* i) {
      WriteSlotOf(i, slot, arrayIndex, value);
      return true;
    });
    return true;
  }
  CInstance* inst = CInstance_FindByIdFast(target);
  if (inst && !inst->marked) WriteSlotOf(inst, slot, arrayIndex, value);
  return true;
}

// Gives text even on failure, so the result can go straight into a message. An object index is
// named without looking for an instance of it; an id or TARGET_ALL takes the name from the
// instance found.
const char* Variable_TargetObjectName(int32_t target) {
  if (target == TARGET_ALL) {
    CInstance* inst = FirstActiveInRoom();
    if (!inst) {
      g_InstanceNotFound = true;
      return "<unknown_object>";
    }
    return Object_Name(inst->objectIndex);
  }
  if (target < 0) return "<unknown_object>";
  if (target < VARIABLE_SLOT_BASE) return Object_Name(target);
  CInstance* inst = CInstance_FindByIdFast(target);
  if (!inst || inst->marked) return "<unknown_object>";
  return Object_Name(inst->objectIndex);
}

// ---------------------------------------------------------------- globals

void Variable_Global_Create(int32_t globalCount, int32_t instanceCount) {
  // Any earlier global object goes first, so calling this again starts with fresh globals.
  Variable_Global_Destroy();
  g_GlobalVariableCount = globalCount;
  // The global object is sized for the larger count: 40 globals and 60 instance variables give 60
  // slots.
  int32_t cap = globalCount > instanceCount ? globalCount : instanceCount;
  g_GlobalObject = new QbObjectBase(cap, VALUE_UNSET);
  g_GlobalObject->gcGeneration = 3;
  g_GlobalObject->tableIndex = ObjectTable_Add(g_GlobalObject);
  g_GlobalScope = g_GlobalObject;
}

void Variable_Global_SetCounts(int32_t globalCount, int32_t instanceCount) {
  g_GlobalVariableCount = globalCount;
  // slotCount changes only while no slot array exists, so it cannot drift from the size of an
  // allocated one.
  if (g_GlobalObject && !g_GlobalObject->slots)
    g_GlobalObject->slotCount = globalCount > instanceCount ? globalCount : instanceCount;
}

// Raises the counts to the number of slot ids handed out and never lowers them: with 120 ids
// bound, a count of 100 becomes 120 and one of 150 stays.
void Variable_CoverBoundSlots() {
  int32_t n = Variable_BoundSlotCount();
  if (g_InstanceVariableCount < n) g_InstanceVariableCount = n;
  if (g_GlobalVariableCount < n) g_GlobalVariableCount = n;
  if (g_GlobalObject && !g_GlobalObject->slots && g_GlobalObject->slotCount < n) g_GlobalObject->slotCount = n;
}

void Variable_Global_Destroy() {
  if (g_GlobalObject) {
    // Taken out of the object table before the delete, so the table keeps no pointer to freed
    // memory.
    ObjectTable_Remove(g_GlobalObject);
    delete g_GlobalObject;
  }
  g_GlobalObject = nullptr;
  // The scope chain starts at the deleted object, so its head is cleared as well; the InScope
  // functions then find nothing.
  g_GlobalScope = nullptr;
}

bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, RValue* out) {
  QbObjectBase* g = g_GlobalObject;
  if (!g || g->slotCount == 0) return false;
  RValue* cell = SlotCell(g, id - VARIABLE_SLOT_BASE);
  if (!cell) return false;
  bool ok = RValue_ArrayGet(out, cell, arrayIndex);
  // An unset global may bear the name of a built-in function. The read then yields a reference to
  // that function, while indices from FUNCTION_SCRIPT_BASE up are left alone.
  if ((out->kind & VALUE_KIND_MASK) == VALUE_UNSET) {
    int32_t index = -1;
    if (Function_Find(Variable_GetName(nullptr, TARGET_GLOBAL, id), &index) && index >= 0 &&
        index < FUNCTION_SCRIPT_BASE) {
      // Made anew on each such read and not stored in the cell, so the global itself stays unset.
      CScriptRef* ref = new CScriptRef(0, VALUE_UNSET);
      ref->native = Function_GetRoutine(index);
      ref->nativeArguments = Function_Record(index)->argumentCount;
      ref->nativeIndex = index;
      out->obj = ref;
      out->flags = 0;
      out->kind = VALUE_OBJECT;
      return true;
    }
  }
  return ok;
}

// Writes a value while keeping the cell's property flags. The old flags are taken before the write
// because storing a value can replace them; a cell that was unset gets the enumerable,
// configurable and writable flags instead.
static void StoreKeepingFlags(QbObjectBase* scope, RValue* cell, RValue* value, int32_t arrayIndex) {
  ContextStack_Push(scope);
  bool wasUnset = (cell->kind & VALUE_KIND_MASK) == VALUE_UNSET;
  uint32_t oldFlags = cell->flags;
  RValue_ArraySet(cell, value, arrayIndex);
  cell->flags = wasUnset ? (PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE) : oldFlags;
  ContextStack_Pop();
}

// Without a global object, without slots or with an id below VARIABLE_SLOT_BASE, the write is
// dropped silently.
void Variable_SetGlobal(int32_t id, int32_t arrayIndex, RValue* value) {
  QbObjectBase* g = g_GlobalObject;
  if (!g || g->slotCount == 0) return;
  RValue* cell = SlotCell(g, id - VARIABLE_SLOT_BASE);
  if (cell) StoreKeepingFlags(g, cell, value, arrayIndex);
}

void Variable_Global_Init() {
  std::free(s_GlobalDefined);
  // Covers the ids 100000 to 109999; the zeroed bytes make all of them undefined at first.
  s_GlobalDefinedCount = 10000;
  s_GlobalDefined = static_cast<uint8_t*>(MemoryManager_SystemCallocOrReport(size_t(s_GlobalDefinedCount), 1));
}

int32_t Variable_Global_FlagCount() { return s_GlobalDefinedCount; }

// Id 100005 reads byte 5. Ids outside the array, or a call before the array exists, give false.
bool Variable_Global_IsDefined(int32_t id) {
  int32_t s = id - VARIABLE_SLOT_BASE;
  if (s < 0 || s >= s_GlobalDefinedCount || !s_GlobalDefined) return false;
  return s_GlobalDefined[s] != 0;
}

// Replaces the defined-flags (save-game load).
void Variable_Global_ReplaceFlags(uint8_t* flags, int32_t count) {
  // The old array is freed before the new one is taken, so flags must not be the array already
  // held.
  std::free(s_GlobalDefined);
  s_GlobalDefined = flags;
  s_GlobalDefinedCount = count;
}

// ---------------------------------------------------------------- global scope chain

// Accessor pairs of the script model call through these (null: the model is absent).
bool (*g_AccessorGetHook)(QbObjectBase* pair, QbObjectBase* scope, RValue* out) = nullptr;
// While this is null, Variable_SetInScope overwrites a cell holding a pair like any other value.
void (*g_AccessorSetHook)(QbObjectBase* pair, QbObjectBase* scope, RValue* value) = nullptr;

// v->obj has meaning only for the object kind, so the kind is tested first.
static bool IsAccessorPair(const RValue* v) {
  return (v->kind & VALUE_KIND_MASK) == VALUE_OBJECT && v->obj && v->obj->objectKind == OBJECT_KIND_ACCESSOR;
}

// Searches from g_GlobalScope outwards and takes the first scope whose value is set, so an inner
// variable hides an outer one of the same id. The test is on the value read with arrayIndex, not
// on the cell.
bool Variable_GetInScope(int32_t id, int32_t arrayIndex, RValue* out) {
  *out = RValue_Unset();
  QbObjectBase* foundIn = nullptr;
  for (QbObjectBase* s = g_GlobalScope; s; s = s->outerScope) {
    if (s->slotCount == 0) continue;
    RValue* cell = SlotCell(s, id - VARIABLE_SLOT_BASE);
    if (!cell) continue;
    RValue_ArrayGet(out, cell, arrayIndex);
    if ((out->kind & VALUE_KIND_MASK) != VALUE_UNSET) {
      foundIn = s;
      break;
    }
  }
  if (!foundIn) return false;
  if (IsAccessorPair(out) && g_AccessorGetHook) {
    // The pair is kept in a local because out, which held it, is reset to receive the getter's
    // result.
    QbObjectBase* pair = out->obj;
    *out = RValue_Undefined();
    g_AccessorGetHook(pair, foundIn, out);
  }
  return true;
}

// First scope of the chain where the slot is set; null when none.
static QbObjectBase* ScopeHolding(int32_t slot, RValue** cellOut) {
  // Unlike Variable_GetInScope, this tests the cell itself, whatever element is meant. Writing and
  // deleting both rely on it.
  for (QbObjectBase* s = g_GlobalScope; s; s = s->outerScope) {
    if (s->slotCount == 0) continue;
    RValue* cell = SlotCell(s, slot);
    if (cell && (cell->kind & VALUE_KIND_MASK) != VALUE_UNSET) {
      *cellOut = cell;
      return s;
    }
  }
  return nullptr;
}

void Variable_SetInScope(int32_t id, int32_t arrayIndex, RValue* value) {
  int32_t slot = id - VARIABLE_SLOT_BASE;
  RValue* cell = nullptr;
  QbObjectBase* scope = ScopeHolding(slot, &cell);
  if (!scope) {
    // No scope has the variable yet, so it is created in the innermost one.
    scope = g_GlobalScope;
    if (!scope || scope->slotCount == 0) return;
    cell = SlotCell(scope, slot);
    if (!cell) return;
  }
  // A pair is not replaced: its setter receives the value together with the scope in which the
  // pair was found.
  if (IsAccessorPair(cell) && g_AccessorSetHook) {
    g_AccessorSetHook(cell->obj, scope, value);
    return;
  }
  StoreKeepingFlags(scope, cell, value, arrayIndex);
}

bool Variable_DeleteInScope(int32_t id, int32_t arrayIndex) {
  RValue* cell = nullptr;
  QbObjectBase* scope = ScopeHolding(id - VARIABLE_SLOT_BASE, &cell);
  // Deleting a variable that no scope holds counts as success; false is kept for one whose flags
  // forbid it.
  if (!scope) return true;
  if (!(cell->flags & PROPERTY_CONFIGURABLE)) return false;
  RValue unset = RValue_Unset();
  ContextStack_Push(scope);
  RValue_ArraySet(cell, &unset, arrayIndex);
  ContextStack_Pop();
  return true;
}

// ---------------------------------------------------------------- built-in variables

void Variable_BuiltIn_Init() {
  // Starts from an empty table. This also frees the defined-flags of the globals, so
  // Variable_Global_Init has to come after it.
  Variable_BuiltIn_Free();
  s_BuiltinNames = new CHashMapOpen<HashTextKey, int32_t>(128);
}

bool Variable_BuiltIn_Add(const char* name, BuiltinGetter getter, BuiltinSetter setter) {
  if (s_BuiltinCount >= BUILTIN_VARIABLE_LIMIT) {
    if (g_CoreServices.showMessageBox) g_CoreServices.showMessageBox("INTERNAL ERROR: Adding too many variables");
    return false;
  }
  // Lets variables be registered even when Variable_BuiltIn_Init was not called.
  if (!s_BuiltinNames) s_BuiltinNames = new CHashMapOpen<HashTextKey, int32_t>(128);
  BuiltinVariable& r = s_Builtins[s_BuiltinCount];
  std::free(r.name);
  r.name = String_Duplicate(name);
  r.getter = getter;
  r.setter = setter;
  // A null setter makes the variable read-only.
  r.canSet = setter != nullptr;
  r.globalValue = 0;
  // Keys point at the record's own copy so that the map outlives the caller's text.
  s_BuiltinNames->Insert2(r.name, s_BuiltinCount);
  // Raised last, because the old count is the index of the new record in both the table and the
  // name map.
  ++s_BuiltinCount;
  return true;
}

bool Variable_BuiltIn_AddGlobalValue(const char* name, BuiltinGetter getter, BuiltinSetter setter) {
  if (!Variable_BuiltIn_Add(name, getter, setter)) return false;
  // Variable_BuiltIn_Add has just raised the count, so the new record is the one before it.
  s_Builtins[s_BuiltinCount - 1].globalValue = 1;
  return true;
}

bool Variable_BuiltIn_IsInstance(int32_t index) {
  // The group's end is stored as given and may lie past the last record, hence the separate test
  // against the count.
  return index >= 0 && index < s_InstanceGroupEnd && index < s_BuiltinCount && !s_Builtins[index].globalValue;
}

// Gives -1 for an unknown or null name and also before the name map exists.
int32_t Variable_BuiltIn_Find(const char* name) {
  if (!s_BuiltinNames || !name) return -1;
  int32_t* v = s_BuiltinNames->FindValue(name);
  return v ? *v : -1;
}

const char* Variable_BuiltIn_Name(int32_t index) {
  if (index < 0 || index >= s_BuiltinCount) return "<unknown built-in variable>";
  return s_Builtins[index].name;
}

int32_t Variable_BuiltIn_Count() { return s_BuiltinCount; }

void Variable_BuiltIn_SetInstanceGroupEnd(int32_t end) { s_InstanceGroupEnd = end; }

// Linear search that returns the first match. accessor must not be null, since a read-only
// variable has a null setter and would match it.
int32_t Variable_BuiltIn_InstanceAccessorIndex(const void* accessor) {
  for (int32_t i = 0; i < s_InstanceGroupEnd && i < s_BuiltinCount; ++i)
    if (!s_Builtins[i].globalValue && (reinterpret_cast<const void*>(s_Builtins[i].getter) == accessor ||
                                       reinterpret_cast<const void*>(s_Builtins[i].setter) == accessor))
      return i;
  return -1;
}

// The pointer leads into the static table; Variable_BuiltIn_Free resets the record behind it.
const BuiltinVariable* Variable_BuiltIn_Get(int32_t index) {
  return index >= 0 && index < s_BuiltinCount ? &s_Builtins[index] : nullptr;
}

void Variable_BuiltIn_Free() {
  // Goes over the full table, not just the registered part, so no record keeps a name or accessor.
  for (BuiltinVariable& r : s_Builtins) {
    std::free(r.name);
    r = BuiltinVariable{};
  }
  s_BuiltinCount = 0;
  s_InstanceGroupEnd = 0;
  delete s_BuiltinNames;
  s_BuiltinNames = nullptr;
  std::free(s_GlobalDefined);
  s_GlobalDefined = nullptr;
  s_GlobalDefinedCount = 0;
}
