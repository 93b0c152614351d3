// Script objects: property hooks, lookup, definition, deletion, descriptors, the key iterator and [[Put]].
#pragma once

#include <cstdint>

#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/RValue.h"

// Typed forms of the three per-object property hooks.
using JSGetOwnPropertyFn = void (*)(QbObjectBase* obj, RValue* out, const char* name);
using JSDeletePropertyFn = void (*)(QbObjectBase* obj, RValue* result, const char* name, bool strict);
using JSDefineOwnPropertyFn = int32_t (*)(QbObjectBase* obj, const char* name, RValue* descriptor, bool throwFlag);
using JSHasInstanceFn = int32_t (*)(CScriptRef* function, const RValue* value);

// Result codes of operations that can run script code.
constexpr int32_t JS_DONE = 0;
constexpr int32_t JS_FAILED = 1;
constexpr int32_t JS_PENDING = 2;

// Prototype objects of the model; null until the library builds them.
extern QbObjectBase* g_JSObjectPrototype;
extern QbObjectBase* g_JSFunctionPrototype;
extern QbObjectBase* g_JSArrayPrototype;
extern QbObjectBase* g_JSBooleanPrototype;
extern QbObjectBase* g_JSNumberPrototype;
extern QbObjectBase* g_JSStringPrototype;

// Slot id of a property name; a new name is registered when `add` is set (-1 when unknown).
// Ids 0 and 1 are kept for the positional slots and never given to a new name.
int32_t JS_SlotOfName(const char* name, bool add);
// While ids 0 and 1 are free, placeholder names (skipped as internal) take them.
void JS_ReservePositionalIds();

// Sets the three default hooks on an object.
void JS_SetDefaultHooks(QbObjectBase* obj);
// A new bare object: the given prototype, class name, default hooks, extensible.
QbObjectBase* JS_NewObject(QbObjectBase* prototype, const char* className);
// out becomes a new plain object (prototype Object.prototype, class "Object").
QbObjectBase* JS_NewPlainObject(RValue* out);
// A new accessor pair: object kind 2, slots 0 (getter) and 1 (setter) unset.
QbObjectBase* JS_NewAccessorPairObject();
// A view of an object value (kind 6) that takes no reference.
inline RValue JS_ObjectValue(QbObjectBase* obj) {
  RValue v;
  v.obj = obj;
  v.flags = 0;
  v.kind = VALUE_OBJECT;
  return v;
}
inline bool JS_IsAccessorPair(const RValue* v) {
  return v->Kind() == VALUE_OBJECT && v->obj && v->obj->objectKind == OBJECT_KIND_ACCESSOR;
}
inline bool JS_IsUnsetOrUndefined(const RValue* v) {
  return v->Kind() == VALUE_UNSET || v->Kind() == VALUE_UNDEFINED;
}
// The positional cell of an object (slot 0 prototype object, slot 1 element store); null when absent.
RValue* JS_PositionalSlot(QbObjectBase* obj, int32_t slot);
// Writes a positional cell (old value released), with the given attribute bits.
void JS_SetPositionalSlot(QbObjectBase* obj, int32_t slot, const RValue* value, uint32_t attributes);
// The element store of an "Array" or "Arguments" object, or null.
QbObjectBase* JS_ElementStore(QbObjectBase* obj);

// Hook lookup up the prototype chain; null when no object in the chain has one.
JSGetOwnPropertyFn JS_FindGetOwnPropertyHook(QbObjectBase* obj);
JSDefineOwnPropertyFn JS_FindDefineOwnPropertyHook(QbObjectBase* obj);
JSDeletePropertyFn JS_FindDeletePropertyHook(QbObjectBase* obj);

void JS_GetOwnProperty(QbObjectBase* obj, RValue* out, const char* name);
void JS_DefaultGetOwnProperty(QbObjectBase* obj, RValue* out, const char* name);
void JS_GetProperty(QbObjectBase* obj, RValue* out, const char* name);
// [[Get]]: out owns what it receives (a copy of a data value, or the getter's result).
void JS_Get(QbObjectBase* obj, RValue* out, const char* name);
bool JS_CanPut(QbObjectBase* obj, const char* name);
void JS_Put(QbObjectBase* obj, const RValue* value, const char* name, bool throwFlag);
int32_t JS_DefineOwnProperty(QbObjectBase* obj, const char* name, RValue* descriptor, bool throwFlag);
int32_t JS_DefineOwnPropertyByValue(QbObjectBase* obj, const RValue* name, RValue* descriptor, bool throwFlag);
int32_t JS_DefaultDefineOwnProperty(QbObjectBase* obj, const char* name, RValue* descriptor, bool throwFlag);
void JS_DefaultDeleteProperty(QbObjectBase* obj, RValue* result, const char* name, bool strict);

bool JS_IsDataDescriptor(const RValue* descriptor);
bool JS_IsGenericDescriptor(const RValue* descriptor);
int32_t JS_ToPropertyDescriptor(RValue* out, const RValue* value);
void JS_FromPropertyDescriptor(RValue* out, const RValue* descriptor);
bool JS_SameValue(const RValue* a, const RValue* b);
int32_t JS_DefaultHasInstance(CScriptRef* function, const RValue* value);

// Reports a fault of the model through the error-trace reporter and lets the operation go on.
void JS_ReportAndContinue(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One walk over the keys of an object.
struct PropertyIterator {
  QbObjectBase* object = nullptr;
  int32_t state = 2;
  int32_t index = 0;
  uint32_t mask = 0;
  bool walkPrototypes = false;
  bool includeInternal = false;
  QbObjectBase* origin = nullptr;
  PropertyIterator* prototypeIterator = nullptr;
  int32_t mapCursor = 0;

  PropertyIterator() = default;
  ~PropertyIterator();
  PropertyIterator(const PropertyIterator&) = delete;
  PropertyIterator& operator=(const PropertyIterator&) = delete;
};
void PropertyIterator_Init(PropertyIterator* it, QbObjectBase* obj, uint32_t mask);
void PropertyIterator_InitEnumerable(PropertyIterator* it, QbObjectBase* obj);
// Next key as a new string value in out; false at the end.
bool PropertyIterator_Next(PropertyIterator* it, RValue* key);

// Owned records that Object.defineProperties keeps while it validates descriptors.
struct PropertyDefinitionRecord {
  PropertyDefinitionRecord* next;
};
struct PropertyDefinitionList {
  PropertyDefinitionRecord* head = nullptr;
  int32_t count = 0;
  int32_t recordKind = 1;
  // Kind 1 and 3 records carry two values after the link.
  static PropertyDefinitionRecord* NewRecord(int32_t kind);
  // Appends; the list keeps the order of its records.
  void Push(PropertyDefinitionRecord* record);
  void Clear();
  ~PropertyDefinitionList() { Clear(); }
};
struct PropertyDefinitionPair : PropertyDefinitionRecord {
  RValue name;
  RValue descriptor;
};

bool JS_IsGlobalBuiltinVariableName(const char* name);

// Builds the "resource" object from the game data's resource names (through the core's
// game-data services) and adds it to the global object (script model only).
void JS_ResourceNameObject();
