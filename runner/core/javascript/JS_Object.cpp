// Script objects: property hooks, lookup, definition, deletion, descriptors and [[Put]].
#include "runner/core/javascript/JS_Object.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Helpers.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"

// Implements the property model behind script objects. A property is a cell in an object's
// propertyMap, keyed by the slot id of its name, with its attribute bits in the cell's flags.
// Reads climb the prototype chain and ask each object's hook, while writes pass JS_CanPut and then
// a define hook that checks the attributes before storing. JS_Get and JS_Put sit on top and divert
// to a getter or setter when the cell holds an accessor pair. An unset value means "no such
// property". The prototype globals start null, so a plain object made before they are filled has
// no prototype.
QbObjectBase* g_JSObjectPrototype = nullptr;
QbObjectBase* g_JSFunctionPrototype = nullptr;
QbObjectBase* g_JSArrayPrototype = nullptr;
QbObjectBase* g_JSBooleanPrototype = nullptr;
QbObjectBase* g_JSNumberPrototype = nullptr;
QbObjectBase* g_JSStringPrototype = nullptr;

namespace {

// A deleted property keeps its cell with kind unset, so a non-null result does not yet prove that
// the property exists.
RValue* FindOwnCell(QbObjectBase* obj, int32_t slot) {
  if (!obj->propertyMap) return nullptr;
  RValue** cell = obj->propertyMap->FindValue(slot);
  return cell ? *cell : nullptr;
}

RValue* CellForWrite(QbObjectBase* obj, int32_t slot) {
  // The map is made on the first write; an object that is only read keeps it null, which the
  // readers accept.
  if (!obj->propertyMap) obj->propertyMap = new PropertyMap(8);
  return obj->GetSlot(slot);
}

void StoreCopy(RValue* cell, const RValue* value, uint32_t attributes) {
  // The old content goes before the copy is made, so value must not point at this same cell. The
  // flags are set last so that the given attributes win over any the value carried.
  Cell_Release(cell);
  RValue::CopyConstruct(cell, *value);
  cell->flags = attributes;
}

bool IsDecimalName(const char* name) {
  // An empty name passes this loop and counts as decimal, which is why the caller tests for it
  // first. "12" passes, "-1" and "1.5" do not.
  for (const char* p = name; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

bool IsArrayLike(QbObjectBase* obj) {
  // className may be null, as it is on accessor pairs, and must be tested before the compare.
  return obj->className && (std::strcmp(obj->className, "Array") == 0 || std::strcmp(obj->className, "Arguments") == 0);
}

bool IsUnset(const RValue* v) { return v->Kind() == VALUE_UNSET; }
}  // namespace

void JS_ReservePositionalIds() { Variable_ReservePositionalSlots(); }

int32_t JS_SlotOfName(const char* name, bool add) {
  // A function's prototype object sits in positional slot 0; its property name reaches it there.
  if (std::strcmp(name, "prototype") == 0) return 0;
  int32_t slot = Variable_FindSlot(nullptr, name);
  if (slot >= 0 || !add) return slot;
  // Ids 0 and 1 must be taken before a name is added. Otherwise an early name could receive one of
  // them and its value would overwrite a prototype object or an element store.
  JS_ReservePositionalIds();
  return Variable_FindOrAddSlot(nullptr, name);
}

void JS_ReportAndContinue(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The flag is raised even when errors are ignored, so code that checks it still learns of the
  // fault. The hook, when there is one, replaces the trace output.
  g_ErrorFlag = true;
  if (g_ErrorsIgnored) return;
  if (g_CoreServices.runtimeErrorHook) {
    g_CoreServices.runtimeErrorHook(text);
    return;
  }
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 1);
}

// ---------------------------------------------------------------- making objects

void JS_SetDefaultHooks(QbObjectBase* obj) {
  // The hooks are kept under one generic function type. The lookup functions cast each back to its
  // real signature before it is called, so a hook stored here must match the typed form for its
  // field.
  obj->getOwnPropertyHook = reinterpret_cast<ObjectHookFn>(&JS_DefaultGetOwnProperty);
  obj->deletePropertyHook = reinterpret_cast<ObjectHookFn>(&JS_DefaultDeleteProperty);
  obj->defineOwnPropertyHook = reinterpret_cast<ObjectHookFn>(&JS_DefaultDefineOwnProperty);
}

QbObjectBase* JS_NewObject(QbObjectBase* prototype, const char* className) {
  RValue made;
  QbObjectBase* obj = RValue_NewObject(&made);
  obj->propertyMap = obj->propertyMap ? obj->propertyMap : new PropertyMap(8);
  obj->prototype = prototype;
  // Only the pointer is kept, so the class name must outlive the object; a string literal does.
  obj->className = className;
  // Bit 1 is the extensible bit, the one Object.preventExtensions clears.
  obj->flags |= 1;
  JS_SetDefaultHooks(obj);
  return obj;
}

QbObjectBase* JS_NewPlainObject(RValue* out) {
  QbObjectBase* obj = JS_NewObject(g_JSObjectPrototype, "Object");
  *out = JS_ObjectValue(obj);
  return obj;
}

QbObjectBase* JS_NewAccessorPairObject() {
  QbObjectBase* pair = QbObjectBase_Alloc(2, VALUE_UNSET, true);
  pair->objectKind = OBJECT_KIND_ACCESSOR;
  pair->className = nullptr;
  return pair;
}

RValue* JS_PositionalSlot(QbObjectBase* obj, int32_t slot) {
  // The slots array is tried first and the map only when the slot lies beyond its capacity. slot
  // must not be negative, as only the upper bound is tested.
  if (obj->slots && slot < obj->slotCapacity) return &obj->slots[slot];
  return FindOwnCell(obj, slot);
}

void JS_SetPositionalSlot(QbObjectBase* obj, int32_t slot, const RValue* value, uint32_t attributes) {
  StoreCopy(CellForWrite(obj, slot), value, attributes);
}

QbObjectBase* JS_ElementStore(QbObjectBase* obj) {
  if (!obj || !IsArrayLike(obj)) return nullptr;
  RValue* cell = JS_PositionalSlot(obj, 1);
  // An array whose slot 1 holds no object yet gives null, so callers must test the result.
  return cell && cell->Kind() == VALUE_OBJECT ? cell->obj : nullptr;
}

// ---------------------------------------------------------------- hooks

JSGetOwnPropertyFn JS_FindGetOwnPropertyHook(QbObjectBase* obj) {
  // An object without a hook of its own borrows the nearest one up its chain. The caller still
  // passes the original object, so a borrowed hook works on that object and not on its owner.
  for (QbObjectBase* o = obj; o; o = o->prototype)
    if (o->getOwnPropertyHook) return reinterpret_cast<JSGetOwnPropertyFn>(o->getOwnPropertyHook);
  return nullptr;
}

JSDefineOwnPropertyFn JS_FindDefineOwnPropertyHook(QbObjectBase* obj) {
  for (QbObjectBase* o = obj; o; o = o->prototype)
    if (o->defineOwnPropertyHook) return reinterpret_cast<JSDefineOwnPropertyFn>(o->defineOwnPropertyHook);
  return nullptr;
}

JSDeletePropertyFn JS_FindDeletePropertyHook(QbObjectBase* obj) {
  for (QbObjectBase* o = obj; o; o = o->prototype)
    if (o->deletePropertyHook) return reinterpret_cast<JSDeletePropertyFn>(o->deletePropertyHook);
  return nullptr;
}

// ---------------------------------------------------------------- reading

void JS_GetOwnProperty(QbObjectBase* obj, RValue* out, const char* name) {
  if (JSGetOwnPropertyFn hook = JS_FindGetOwnPropertyHook(obj)) {
    hook(obj, out, name);
    return;
  }
  *out = RValue_Unset();
}

void JS_DefaultGetOwnProperty(QbObjectBase* obj, RValue* out, const char* name) {
  *out = RValue_Unset();
  if (!obj->propertyMap) return;
  // A name nobody registered is held by no object: the read leaves the name table as it was.
  int32_t slot = JS_SlotOfName(name, false);
  if (slot < 0) return;
  // The cell is handed over with its flags, which is where callers such as JS_CanPut read the
  // attributes.
  if (RValue* cell = FindOwnCell(obj, slot)) *out = *cell;
}

void JS_GetProperty(QbObjectBase* obj, RValue* out, const char* name) {
  *out = RValue_Unset();
  for (QbObjectBase* o = obj; o; o = o->prototype) {
    JSGetOwnPropertyFn hook = JS_FindGetOwnPropertyHook(o);
    if (!hook) {
      *out = RValue_Unset();
    } else {
      hook(o, out, name);
    }
    // Only unset continues the walk. A property that holds undefined ends it and so hides one of
    // the same name further up.
    if (!IsUnset(out)) return;
  }
}

void JS_Get(QbObjectBase* obj, RValue* out, const char* name) {
  JS_GetProperty(obj, out, name);
  if (JS_IsUnsetOrUndefined(out)) return;
  if (!JS_IsAccessorPair(out)) {
    // The lookup left a view of the stored cell in out, and this turns it into a copy that out
    // owns. The temporary keeps source and destination apart.
    RValue view = *out;
    RValue::CopyConstruct(out, view);
    return;
  }
  // The pair is saved before out is reset, because the getter is still needed. A pair without a
  // getter leaves undefined as the result.
  RValue pair = *out;
  RValue* getter = &pair.obj->slots[0];
  *out = RValue_Undefined();
  if (!JS_IsUnsetOrUndefined(getter)) {
    // The getter runs with the object the read started from, even when the pair was found on a
    // prototype.
    RValue self = JS_ObjectValue(obj);
    JS_CallGetter(&self, out, &pair);
  }
}

bool JS_CanPut(QbObjectBase* obj, const char* name) {
  RValue own;
  JS_GetOwnProperty(obj, &own, name);
  if (!JS_IsUnsetOrUndefined(&own)) {
    // An accessor has no use for the writable bit; having a setter in slot 1 decides.
    if (JS_IsAccessorPair(&own)) return !JS_IsUnsetOrUndefined(&own.obj->slots[1]);
    return (own.flags & PROPERTY_WRITABLE) != 0;
  }
  if (obj->prototype) {
    RValue inherited;
    JS_GetProperty(obj, &inherited, name);
    // A read-only data property on a prototype also blocks creating one of the same name on obj.
    if (!IsUnset(&inherited) && !JS_IsAccessorPair(&inherited)) return (inherited.flags & PROPERTY_WRITABLE) != 0;
  }
  return obj->IsExtensible();
}

// ---------------------------------------------------------------- definition

bool JS_IsDataDescriptor(const RValue* d) { return !IsUnset(d) && !JS_IsAccessorPair(d); }
// Defining with an unset descriptor leaves an existing property as it is and reports success.
bool JS_IsGenericDescriptor(const RValue* d) { return IsUnset(d); }

bool JS_SameValue(const RValue* a, const RValue* b) {
  // Kinds are compared first, so a real 1 and an int32 1 are not the same value. Strings match by
  // text, objects by identity.
  if (a->Kind() != b->Kind()) return false;
  switch (a->Kind()) {
    case VALUE_REAL:
      return a->real == b->real;
    case VALUE_INT32:
      return a->int32Value == b->int32Value;
    case VALUE_INT64:
      return a->int64Value == b->int64Value;
    case VALUE_STRING:
      return std::strcmp(RValue_GetText(a), RValue_GetText(b)) == 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      return true;
    case VALUE_BOOL:
      // Booleans keep their truth value in the real field, as 0.0 or 1.0.
      return a->real == b->real;
    case VALUE_OBJECT:
      return a->obj == b->obj;
    default:
      // Kinds not listed above never match, so a redefinition with one of them is treated as a
      // change.
      return false;
  }
}

int32_t JS_DefineOwnProperty(QbObjectBase* obj, const char* name, RValue* descriptor, bool throwFlag) {
  if (JSDefineOwnPropertyFn hook = JS_FindDefineOwnPropertyHook(obj)) return hook(obj, name, descriptor, throwFlag);
  return JS_DefaultDefineOwnProperty(obj, name, descriptor, throwFlag);
}

int32_t JS_DefineOwnPropertyByValue(QbObjectBase* obj, const RValue* name, RValue* descriptor, bool throwFlag) {
  return JS_DefineOwnProperty(obj, RValue_GetText(name), descriptor, throwFlag);
}

namespace {
// No error is raised here: 2 tells the caller to raise one, 0 is a silent refusal.
int32_t Reject(bool throwFlag) { return throwFlag ? 2 : 0; }

// Steps 5 to 9 of the definition: 0 or 2 when rejected, else 1 with the attributes to store.
int32_t CheckRedefinition(const RValue* current, const RValue* d, bool throwFlag, uint32_t* attributes) {
  uint32_t cur = current->flags;
  // Once configurable is gone it cannot come back, nor can a hidden property be made enumerable.
  if (!(cur & PROPERTY_CONFIGURABLE)) {
    if (d->flags & PROPERTY_CONFIGURABLE) return Reject(throwFlag);
    if ((d->flags & PROPERTY_ENUMERABLE) && !(cur & PROPERTY_ENUMERABLE)) return Reject(throwFlag);
  }
  *attributes = d->flags;
  if (JS_IsDataDescriptor(current) != JS_IsDataDescriptor(d)) {
    // Turning a data property into an accessor, or the reverse, is allowed only while it is
    // configurable.
    if (!(cur & PROPERTY_CONFIGURABLE)) return Reject(throwFlag);
    uint32_t kept = cur & (PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE);
    *attributes = (d->flags & ~(PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE)) | (d->flags & kept);
  } else if (JS_IsAccessorPair(current)) {
    JS_ReportAndContinue("these are both accessors i guess??");
  } else if (!(cur & PROPERTY_CONFIGURABLE) && !(cur & PROPERTY_WRITABLE)) {
    // A property that is neither configurable nor writable accepts only its present value, and
    // cannot regain the writable bit.
    if (d->flags & PROPERTY_WRITABLE) return Reject(throwFlag);
    if (!JS_SameValue(current, d)) return Reject(throwFlag);
  }
  return 1;
}
}  // namespace

int32_t JS_DefaultDefineOwnProperty(QbObjectBase* obj, const char* name, RValue* d, bool throwFlag) {
  // The push needs the pop at the end on every path, so refusals are carried in result instead of
  // returning early.
  ContextStack_Push(obj);
  RValue current;
  JS_GetOwnProperty(obj, &current, name);
  int32_t result = 1;
  if (JS_IsUnsetOrUndefined(&current)) {
    if (!obj->IsExtensible()) {
      result = Reject(throwFlag);
    } else {
      // The name is registered only now that a property will be stored; a refused definition adds
      // nothing to the name table.
      StoreCopy(CellForWrite(obj, JS_SlotOfName(name, true)), d, d->flags);
    }
  } else if (!JS_IsGenericDescriptor(d) && !(JS_SameValue(&current, d) && current.flags == d->flags)) {
    // Reached only when something would change: an equal value with equal flags has already kept
    // its result of 1 without touching the cell.
    uint32_t attributes = 0;
    result = CheckRedefinition(&current, d, throwFlag, &attributes);
    if (result == 1) {
      int32_t slot = JS_SlotOfName(name, false);
      // The default hook finds nothing for an unregistered name, so the current value came from
      // another hook.
      if (slot < 0) {
        obj->AddValue(name, d, attributes);
      } else {
        StoreCopy(CellForWrite(obj, slot), d, attributes);
      }
    }
  }
  ContextStack_Pop();
  return result;
}

// ---------------------------------------------------------------- deletion

void JS_DefaultDeleteProperty(QbObjectBase* obj, RValue* result, const char* name, bool strict) {
  *result = RValue_Bool(false);
  if (*name && IsDecimalName(name) && IsArrayLike(obj)) {
    QbObjectBase* store = JS_ElementStore(obj);
    long long index = std::strtoll(name, nullptr, 10);
    if (!store || index < 0 || index >= store->slotCount || !store->slots) return;
    // Only the element's content goes. slotCount stays, so later elements keep their indexes:
    // deleting index 1 of 3 leaves index 2 where it was.
    Cell_Release(&store->slots[index]);
    // result was made as a boolean false, so setting real is enough to turn it into true.
    result->real = 1.0;
    return;
  }
  int32_t slot = JS_SlotOfName(name, false);
  RValue* cell = slot < 0 ? nullptr : FindOwnCell(obj, slot);
  // Deleting what is not there counts as success.
  if (!cell || IsUnset(cell)) {
    result->real = 1.0;
    return;
  }
  if (cell->flags & PROPERTY_CONFIGURABLE) {
    Cell_Release(cell);
    // The cell stays in the map and is marked unset, which readers take as absent; a later
    // definition of the name reuses it.
    cell->kind = VALUE_UNSET;
    result->real = 1.0;
    return;
  }
  // The result is false in both modes; strict only adds the error.
  if (strict) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
}

// ---------------------------------------------------------------- descriptors

namespace {
// A getter or setter field of an attributes object: 1 when it may not be used.
int32_t CheckAccessorField(const RValue* field, bool hasData) {
  bool callable = JS_IsCallable(field);
  // get and set must be callable or undefined, and cannot be mixed with value or writable, which
  // is what hasData records.
  if ((!callable && field->Kind() != VALUE_UNDEFINED) || hasData) return 1;
  return 0;
}

void PutAccessorHalf(RValue* out, int32_t slot, const RValue* field) {
  // The first half to arrive replaces out with a new pair; the second finds that pair and fills
  // the other slot.
  if (!JS_IsAccessorPair(out)) *out = JS_ObjectValue(JS_NewAccessorPairObject());
  RValue* cell = &out->obj->slots[slot];
  // The raw payload carries the function's object pointer across; HalfAsObject later reads it back
  // through obj.
  cell->int64Value = field->int64Value;
  cell->flags = 0;
  cell->kind = VALUE_ACCESSOR;
}
}  // namespace

int32_t JS_ToPropertyDescriptor(RValue* out, const RValue* value) {
  if (value->Kind() != VALUE_OBJECT || !value->obj) return 1;
  QbObjectBase* attrs = value->obj;
  // value and writable must be read before get and set, so that hasData is known when these are
  // checked. Missing attributes count as false: {value: 5, writable: true} becomes 5 with only the
  // writable bit.
  uint32_t bits = 0;
  bool hasData = false;
  *out = RValue_Undefined();
  RValue field;
  JS_GetProperty(attrs, &field, "value");
  if (!IsUnset(&field)) {
    *out = field;
    hasData = true;
  }
  JS_GetProperty(attrs, &field, "enumerable");
  if (!IsUnset(&field) && JS_ToBoolean(&field)) bits |= PROPERTY_ENUMERABLE;
  JS_GetProperty(attrs, &field, "configurable");
  if (!IsUnset(&field) && JS_ToBoolean(&field)) bits |= PROPERTY_CONFIGURABLE;
  JS_GetProperty(attrs, &field, "writable");
  if (!IsUnset(&field)) {
    if (JS_ToBoolean(&field)) bits |= PROPERTY_WRITABLE;
    hasData = true;
  }
  out->flags = bits;
  JS_GetProperty(attrs, &field, "get");
  if (!IsUnset(&field)) {
    if (CheckAccessorField(&field, hasData)) return 1;
    PutAccessorHalf(out, 0, &field);
  }
  JS_GetProperty(attrs, &field, "set");
  if (IsUnset(&field)) {
    out->flags = bits;
    return 0;
  }
  if (CheckAccessorField(&field, hasData)) return 1;
  PutAccessorHalf(out, 1, &field);
  // The bits are written again because a new pair replaced out, and its flags began at 0.
  out->flags = bits;
  return 0;
}

namespace {
void DefineField(QbObjectBase* obj, const char* name, const RValue& value) {
  RValue d = value;
  d.flags = PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;
  JS_DefineOwnProperty(obj, name, &d, false);
}

RValue HalfAsObject(const RValue* half) {
  if (IsUnset(half) || half->Kind() == VALUE_UNDEFINED) return RValue_Undefined();
  return JS_ObjectValue(half->obj);
}
}  // namespace

void JS_FromPropertyDescriptor(RValue* out, const RValue* d) {
  if (JS_IsUnsetOrUndefined(d)) {
    *out = RValue_Undefined();
    return;
  }
  RValue result;
  // The object is built in a local and assigned to out at the end, so out may be the same cell as
  // d.
  QbObjectBase* obj = JS_NewPlainObject(&result);
  ContextStack_Push(obj);
  if (JS_IsAccessorPair(d)) {
    DefineField(obj, "get", HalfAsObject(&d->obj->slots[0]));
    DefineField(obj, "set", HalfAsObject(&d->obj->slots[1]));
  } else {
    RValue v = *d;
    v.flags = 0;
    DefineField(obj, "value", v);
    DefineField(obj, "writable", RValue_Bool((d->flags & PROPERTY_WRITABLE) != 0));
  }
  DefineField(obj, "enumerable", RValue_Bool((d->flags & PROPERTY_ENUMERABLE) != 0));
  DefineField(obj, "configurable", RValue_Bool((d->flags & PROPERTY_CONFIGURABLE) != 0));
  ContextStack_Pop();
  *out = result;
}

int32_t JS_DefaultHasInstance(CScriptRef* function, const RValue* value) {
  if (value->Kind() != VALUE_OBJECT || !value->obj) return 0;
  RValue* proto = JS_PositionalSlot(function, 0);
  // 2 sets a function whose prototype is not an object apart from a plain "no" (0).
  if (!proto || proto->Kind() != VALUE_OBJECT || !proto->obj) return 2;
  // The walk starts at the value's prototype, so a prototype object is not an instance of its own
  // function.
  for (QbObjectBase* o = value->obj->prototype; o; o = o->prototype)
    if (o == proto->obj) return 1;
  return 0;
}

// ---------------------------------------------------------------- [[Put]]

void JS_Put(QbObjectBase* obj, const RValue* value, const char* name, bool throwFlag) {
  if (!JS_CanPut(obj, name)) {
    if (throwFlag) JS_ThrowTypeError("NoMessage");
    return;
  }
  RValue own;
  JS_GetOwnProperty(obj, &own, name);
  // With no own data property the chain is searched again for a setter. Without one a new own
  // property is made: writing 5 over an inherited 3 leaves the 3 on the prototype.
  if (IsUnset(&own) || JS_IsAccessorPair(&own)) {
    RValue found;
    JS_GetProperty(obj, &found, name);
    if (JS_IsAccessorPair(&found)) {
      RValue self = JS_ObjectValue(obj);
      JS_CallSetter(&self, value, &found);
      return;
    }
    RValue d = *value;
    d.flags = PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;
    JS_DefineOwnProperty(obj, name, &d, throwFlag);
    return;
  }
  RValue d = *value;
  // An existing property keeps its attributes: with equal flags, the definition sees only a change
  // of value.
  d.flags = own.flags;
  if (obj->className && std::strcmp(obj->className, "Array") == 0) {
    JS_Array_Put(obj, &d, name);
  } else if (obj->className && std::strcmp(obj->className, "Arguments") == 0) {
    JS_Arguments_Put(obj, &d, name);
  } else {
    JS_DefineOwnProperty(obj, name, &d, throwFlag);
  }
}
