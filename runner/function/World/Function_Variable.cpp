// Variable reflection, alarm, game speed and debug built-ins.
#include <cstdio>
#include <cstring>
#include <string>

#include "runner/assets/Object_Lists.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Value_Text.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/function/Function_Services.h"
#include "runner/function/World/Function_World.h"
#include "runner/function/World/World_Support.h"
#include "runner/graphics/Graphics_Services.h"
#include "runner/room/Variable_BuiltIn.h"

using namespace world;

// Lets scripts read, write and list variables by name, and handles alarms, game speed and debug
// output. A name is looked up among the built-in variables first and among the game's own slots
// after that, so a built-in hides a game variable of the same name. Reads use an unset value to
// mean that nothing was found; the exists functions test for it, and Store turns it into undefined
// before a script sees it. Debug_Event flips global switches, this one among them, by command
// word.
bool g_MultithreadGC = false;

namespace {

bool IsUnset(const RValue& v) { return v.Kind() == VALUE_UNSET; }

// The cell of a game variable that the object already has; null when it has none (nothing is added).
RValue* ExistingCell(QbObjectBase* o, int32_t slot) {
  if (!o || slot < 0) return nullptr;
  // A slot inside the array's capacity is never looked up in the map. The cell may still hold an
  // unset value, so callers check the value as well as the pointer.
  if (o->slots && slot < o->slotCapacity) return &o->slots[slot];
  if (!o->propertyMap) return nullptr;
  RValue** found = o->propertyMap->FindValue(slot);
  return found ? *found : nullptr;
}

// The global group, and the game's values registered among the instance variables (delta_time, async_load).
bool IsGlobalBuiltin(int32_t index) { return !Variable_BuiltIn_IsInstance(index); }

// The global object's slot of a name, the cell that global.name of the game's code names: a global
// variable of the code first; else (script model) a property by name, added when asked. -1: none.
int32_t GlobalSlot(const char* name, bool add) {
  int32_t slot = Variable_FindGlobal(name);
  // Without a global object the result is -1 even when add is true, so callers have to rule that
  // out before they use the slot.
  if (slot >= 0 || !g_GlobalObject) return slot;
  return add ? Variable_FindOrAddSlot(g_GlobalObject, name) : Variable_FindSlot(g_GlobalObject, name);
}

// Reads a built-in on an instance (null: the global object); unset when it cannot be read.
RValue ReadBuiltin(CInstance* inst, int32_t index) {
  RValue v = RValue_Unset();
  if (!Variable_GetValue_Direct(inst, index, ARRAY_INDEX_WHOLE, &v)) v = RValue_Unset();
  return v;
}

// The caller owns the returned value and must either clear it or hand it to Store. Looking up a
// name never adds a variable.
RValue ReadInstanceVariable(CInstance* inst, const char* name) {
  int32_t builtin = Variable_BuiltIn_Find(name);
  if (builtin >= 0) return ReadBuiltin(inst, builtin);
  RValue v = RValue_Unset();
  if (RValue* cell = ExistingCell(inst, Variable_FindInstanceSlot(name))) RValue_ArrayGet(&v, cell, ARRAY_INDEX_WHOLE);
  return v;
}

// Takes over v, so callers do not clear it afterwards. The old result is cleared first because the
// assignment overwrites it.
void Store(RValue& r, RValue v) {
  RValue_Clear(&r);
  r = v;
  if (IsUnset(r)) r = RValue_Undefined();
}

void F_GlobalExists(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  const char* name = Arg_GetString(a, argc, 0);
  RValue v = RValue_Unset();
  int32_t builtin = Variable_BuiltIn_Find(name);
  int32_t slot = builtin >= 0 ? -1 : GlobalSlot(name, false);
  if (builtin >= 0) v = ReadBuiltin(nullptr, builtin);
  else if (slot >= 0 && ExistingCell(g_GlobalObject, slot)) Variable_GetGlobal(slot + VARIABLE_SLOT_BASE, ARRAY_INDEX_WHOLE, &v);
  bool exists = !IsUnset(v);
  // Only the kind of the value matters here, so the value itself is released once tested.
  RValue_Clear(&v);
  SetBool(r, exists);
}

void F_GlobalGet(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  const char* name = Arg_GetString(a, argc, 0);
  RValue v = RValue_Unset();
  int32_t builtin = Variable_BuiltIn_Find(name);
  if (builtin >= 0) {
    // A built-in that belongs to instances is not read; v stays unset and the script gets
    // undefined.
    if (IsGlobalBuiltin(builtin)) v = ReadBuiltin(nullptr, builtin);
  } else {
    int32_t slot = GlobalSlot(name, false);
    if (slot >= 0) Variable_GetGlobal(slot + VARIABLE_SLOT_BASE, ARRAY_INDEX_WHOLE, &v);
  }
  Store(r, v);
}

void F_GlobalSet(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  const char* name = Arg_GetString(a, argc, 0);
  RValue_Clear(&r);
  if (argc < 2) return;
  int32_t builtin = Variable_BuiltIn_Find(name);
  if (builtin >= 0) {
    // Writing an instance built-in through the global form is silently ignored, to match the read.
    if (IsGlobalBuiltin(builtin)) Variable_SetValue_Direct(nullptr, builtin, ARRAY_INDEX_WHOLE, &a[1]);
    return;
  }
  if (!g_GlobalObject) return;
  int32_t slot = GlobalSlot(name, true);
  // Variable_SetGlobal takes variable numbers, which lie VARIABLE_SLOT_BASE above the slots that
  // GlobalSlot returns.
  Variable_SetGlobal(slot + VARIABLE_SLOT_BASE, ARRAY_INDEX_WHOLE, &a[1]);
}

void F_InstanceExists(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  int32_t target = Arg_GetInt32(a, argc, 0);
  const char* name = Arg_GetString(a, argc, 1);
  bool found = false;
  // The target may cover several instances; the search stops at the first live, active one that
  // has the variable.
  for (CInstanceIterator it(target, self, other); it.Current() && !found; it.Next()) {
    CInstance* i = it.Current();
    if (i->marked || i->deactivated) continue;
    RValue v = ReadInstanceVariable(i, name);
    found = !IsUnset(v);
    RValue_Clear(&v);
  }
  SetBool(r, found);
}

// Negative ids give null without a lookup, so get, set and get_names treat them as no instance.
// Only variable_instance_exists resolves its target through the iterator.
CInstance* ById(int32_t id) { return id >= 0 ? CInstance_FindByIdFast(id) : nullptr; }

void F_InstanceGet(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CInstance* inst = ById(Arg_GetInt32(a, argc, 0));
  const char* name = Arg_GetString(a, argc, 1);
  Store(r, inst ? ReadInstanceVariable(inst, name) : RValue_Unset());
}

void F_InstanceSet(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CInstance* inst = ById(Arg_GetInt32(a, argc, 0));
  const char* name = Arg_GetString(a, argc, 1);
  RValue_Clear(&r);
  if (!inst || argc < 3) return;
  int32_t builtin = Variable_BuiltIn_Find(name);
  if (builtin >= 0) {
    Variable_SetValue_Direct(inst, builtin, ARRAY_INDEX_WHOLE, &a[2]);
    return;
  }
  // The slot is added when the name is new, so setting is how a script creates a variable on an
  // instance.
  RValue_ArraySet(inst->GetSlot(Variable_FindOrAddSlot(inst, name)), &a[2], ARRAY_INDEX_WHOLE);
}

void F_InstanceGetNames(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CInstance* inst = ById(Arg_GetInt32(a, argc, 0));
  RValue_Clear(&r);
  // The result becomes an array before the instance is checked, so a missing instance yields an
  // empty array and not undefined.
  r.arr = RefArray_New(&r);
  r.flags = 0;
  r.kind = VALUE_ARRAY;
  if (!inst || !inst->propertyMap) return;
  int32_t cursor = 0, n = 0;
  int key = 0;
  while (RValue** cell = inst->propertyMap->FindNext(&cursor, &key)) {
    // Skipped entries do not advance n, so the names fill the array without gaps: with the second
    // of three cells unset, the other two land at 0 and 1.
    if (!*cell || IsUnset(**cell)) continue;
    RValue name = RValue_Undefined();
    RValue::SetString(&name, Variable_NameOfSlot(nullptr, TARGET_SELF, key + VARIABLE_SLOT_BASE));
    RValue_ArraySet(&r, &name, n++);
    RValue_Clear(&name);
  }
}

void F_AlarmSet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  int32_t index = Arg_GetInt32(a, argc, 0), value = Arg_GetInt32(a, argc, 1);
  if (self) self->SetAlarm(index, value);
  SetReal(r, 0);
}

void F_AlarmGet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  int32_t index = Arg_GetInt32(a, argc, 0);
  // Without an instance the answer is -1, and alarm_set does nothing.
  SetReal(r, self ? self->GetAlarm(index) : -1);
}

void F_GameSetSpeed(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  double value = Arg_GetReal(a, argc, 0);
  int32_t type = Arg_GetInt32(a, argc, 1);
  SetReal(r, 0);
  if (value < 0) {
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace("game_set_speed() - game time can't run backwards", 0);
    return;
  }
  // Zero is handled before the type is looked at, which keeps it out of the division below. Type 0
  // is frames per second and type 1 microseconds per frame: 20000 gives a rate of 50. Other types
  // change nothing.
  if (value == 0) g_TimingSource.SetFixedRate(0);
  else if (type == 0) g_TimingSource.SetFixedRate(value);
  else if (type == 1) g_TimingSource.SetFixedRate(1000000.0 / value);
}

void F_GameGetSpeed(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int32_t type = Arg_GetInt32(a, argc, 0);
  // With no positive rate set the answer is 0, which also avoids dividing by it. Past this point
  // any type other than 0 gets microseconds per frame, so 50 fps reads as 20000.
  if (!(g_TimingSource.fixedRate > 0)) return SetReal(r, 0);
  double fps = g_TimingSource.GetFPS();
  SetReal(r, type == 0 ? fps : 1000000.0 / fps);
}

// A script message for the debugger (kept where the game data wants tags).
void DebuggerTag(const char* text) {
  if (g_GRServices.debugTag) g_GRServices.debugTag(kDebugTagMessage, text);
}

void Output(const char* text) {
  if (g_FunctionServices.outputConsole) g_FunctionServices.outputConsole(text);
  else std::fputs(text, stdout);
}

}  // namespace

// The text must not be null, since its length is taken at once; F_ShowDebugMessage passes an empty
// string instead.
void Debug_WriteMessage(const char* text) {
  constexpr size_t kPiece = 1023;
  size_t length = std::strlen(text);
  if (length <= 1024) {
    std::string line = std::string(text) + "\n";
    return Output(line.c_str());
  }
  // Taking 1 off the length leaves 1 to 1023 bytes for the last piece, never none: 2046 bytes make
  // one full piece and a rest of 1023, while 2047 make two and a rest of 1. Only the last piece
  // ends the line.
  size_t pieces = (length - 1) / kPiece, at = 0;
  for (size_t k = 0; k < pieces; ++k, at += kPiece) Output(std::string(text + at, kPiece).c_str());
  Output((std::string(text + at) + "\n").c_str());
}

namespace {

void F_ShowDebugMessage(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  RValue_Clear(&r);
  if (argc > 0 && a[0].Kind() == VALUE_STRING) {
    const char* text = Arg_GetString(a, argc, 0);
    Debug_WriteMessage(text ? text : "");
    return DebuggerTag(text ? text : "");
  }
  int32_t capacity = 256;
  char* start = static_cast<char*>(MemoryManager::Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
  // Ends the text at once, so a call without arguments prints an empty line.
  start[0] = 0;
  char* cursor = start;
  // The buffer, cursor and capacity go in by address so that the call can change them; start must
  // therefore be read again afterwards, and it is the pointer to free.
  if (argc > 0) RValue_AppendText(&cursor, &start, &capacity, &a[0]);
  Debug_WriteMessage(start);
  DebuggerTag(start);
  MemoryManager::Free(start);
}

void F_ShowDebugOverlay(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  bool show = Arg_GetBool(a, argc, 0);
  if (g_FunctionServices.setDebugOverlay) g_FunctionServices.setDebugOverlay(show);
  RValue_Clear(&r);
}

bool Starts(const char* text, const char* word, size_t n) { return std::strncmp(text, word, n) == 0; }

}  // namespace

// Each text is recorded and tagged for the debugger, even when no command word matches. Words are
// compared by their first characters only, so trailing text is accepted; On and Off of
// MultithreadGC already differ at character 15.
void Debug_Event(const char* text) {
  if (!text) text = "";
  if (g_FunctionServices.recordDebugEvent) g_FunctionServices.recordDebugEvent(text);
  if (Starts(text, "DumpMemory", 6)) MemoryManager::PrintTotal();
  else if (Starts(text, "VMTraceOn", 9)) g_VMTraceSwitch = true;
  else if (Starts(text, "VMTraceOff", 10)) g_VMTraceSwitch = false;
  else if (Starts(text, "VMBadRefsIgnore", 15)) g_VMBadRefsIgnore = true;
  else if (Starts(text, "VMBadRefsCrash", 14)) g_VMBadRefsIgnore = false;
  else if (Starts(text, "MultithreadGCOn", 15)) g_MultithreadGC = true;
  else if (Starts(text, "MultithreadGCOff", 15)) g_MultithreadGC = false;
  DebuggerTag(text);
}

namespace {

void F_DebugEvent(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  Debug_Event(Arg_GetString(a, argc, 0));
  RValue_Clear(&r);
}

}  // namespace

void Function_Variable_Init() {
  Function_Add("show_debug_message", F_ShowDebugMessage, 1, 1);
  Function_Add("show_debug_overlay", F_ShowDebugOverlay, 1, 1);
  Function_Add("debug_event", F_DebugEvent, 1, 1);
  Function_Add("alarm_set", F_AlarmSet, 2, 1);
  Function_Add("alarm_get", F_AlarmGet, 1, 1);
  Function_Add("variable_global_exists", F_GlobalExists, 1, 1);
  Function_Add("variable_global_get", F_GlobalGet, 1, 1);
  Function_Add("variable_global_set", F_GlobalSet, 2, 1);
  Function_Add("variable_instance_exists", F_InstanceExists, 2, 1);
  Function_Add("variable_instance_get", F_InstanceGet, 2, 1);
  Function_Add("variable_instance_set", F_InstanceSet, 3, 1);
  Function_Add("variable_instance_get_names", F_InstanceGetNames, 1, 1);
  Function_Add("game_set_speed", F_GameSetSpeed, 2, 1);
  Function_Add("game_get_speed", F_GameGetSpeed, 2, 1);
  // Only the alarm functions work on self alone; the variable_instance functions take their
  // instance from the first argument.
  Function_RequireInstance({"alarm_set", "alarm_get"});
}
