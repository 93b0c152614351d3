// Array objects of the script object model: the element store, its hooks, "length" and literals.
#include "runner/core/javascript/JS_Array.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runner/core/Code/Value_Args.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Object.h"

namespace {
// An empty name passes as well, so a caller that needs at least one digit has to test *name
// itself.
bool IsDecimalName(const char* name) {
  for (const char* p = name; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// An array is known by the text of its class name, not by its prototype or hooks. A null object or
// class name gives false.
bool IsArray(QbObjectBase* obj) { return obj && obj->className && std::strcmp(obj->className, "Array") == 0; }

// Reads back the store that JS_Array_New puts in positional slot 1; null when that slot is missing
// or holds no object.
QbObjectBase* StoreOf(QbObjectBase* array) {
  RValue* cell = JS_PositionalSlot(array, 1);
  return cell && cell->Kind() == VALUE_OBJECT ? cell->obj : nullptr;
}

}  // namespace

// Changes only the block and its capacity. slotCount is left alone and cut-off cells are not
// released, so a caller that shrinks the store has to release them and set the count first, as
// JS_Array_LengthSet does.
bool JS_ArrayStore_Resize(QbObjectBase* store, int64_t capacity) {
  if (capacity < 0 || capacity * int64_t(sizeof(RValue)) > int64_t(UINT32_MAX)) return false;
  // The game chooses the size: memory that cannot be had is the game's error, not the end of the run.
  uint32_t bytes = uint32_t(capacity > 0 ? capacity : 1) * uint32_t(sizeof(RValue));
  // Capacity 0 still asks for the bytes of one slot, while slotCapacity records 0.
  auto* slots = static_cast<RValue*>(MemoryManager::TryRealloc(store->slots, bytes, "Files/Code/JS_Array", 1));
  // The store's fields are written only after this test, so after a failure they still describe
  // the old slots.
  if (!slots) return false;
  for (int64_t i = store->slotCapacity; i < capacity; ++i) slots[i] = RValue_Unset();
  store->slots = slots;
  store->slotCapacity = int32_t(capacity);
  return true;
}

namespace {
bool ResizeStore(QbObjectBase* store, int64_t capacity) { return JS_ArrayStore_Resize(store, capacity); }
}  // namespace

QbObjectBase* JS_Array_New(RValue* out, int32_t capacity) {
  QbObjectBase* array = JS_NewPlainObject(out);
  array->prototype = g_JSArrayPrototype;
  array->className = "Array";
  array->getOwnPropertyHook = reinterpret_cast<ObjectHookFn>(&JS_Array_GetOwnProperty);
  array->defineOwnPropertyHook = reinterpret_cast<ObjectHookFn>(&JS_Array_DefineOwnProperty);
  // Slot count 2: the key iterator goes on to the elements.
  array->slotCount = 2;
  // The array stays on the context stack while its accessor pair, prototype object and store are
  // made; the pop at the end has to match this push.
  ContextStack_Push(array);
  // "length" is an accessor over the store's slotCount, so there is no second copy of the length
  // to keep in step.
  RValue pair = JS_ObjectValue(JS_NewAccessorPair(JS_Array_LengthGet, JS_Array_LengthSet));
  pair.flags = PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;
  array->AddValue("length", &pair, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  RValue protoValue;
  QbObjectBase* proto = JS_NewPlainObject(&protoValue);
  proto->AddObject("constructor", array, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  JS_SetPositionalSlot(array, 0, &protoValue, 0);
  QbObjectBase* store = QbObjectBase_Alloc(capacity, VALUE_UNSET, true);
  // The slots exist but none counts as an element yet, so a new array has length 0 whatever its
  // capacity.
  store->slotCount = 0;
  RValue storeValue = JS_ObjectValue(store);
  JS_SetPositionalSlot(array, 1, &storeValue, 0);
  ContextStack_Pop();
  return array;
}

// Stores a copy of value at index and grows the store when needed. False means that a RangeError
// has been raised and nothing was stored. Each way out pops the store from the context stack.
bool JS_ArrayStore_Set(QbObjectBase* store, uint32_t index, const RValue* value) {
  ContextStack_Push(store);
  if (int64_t(index) >= store->slotCapacity) {
    // Growing by half keeps repeated appends from reallocating each time: capacity 8 and index 8
    // give 12. A farther index takes just what it needs, so index 20 gives 21.
    int64_t capacity = int64_t(store->slotCapacity) * 3 / 2;
    if (capacity <= int64_t(index)) capacity = int64_t(index) + 1;
    if (!ResizeStore(store, capacity)) {
      JS_ThrowRangeError("Unable to resize array");
      ContextStack_Pop();
      return false;
    }
  }
  if (int64_t(index) >= store->slotCount) {
    // Slots skipped over become undefined elements, not holes: with count 2, a store at index 5
    // fills 2 to 4 and makes the count 6.
    for (int64_t i = store->slotCount; i < int64_t(index); ++i)
      if (store->slots[i].Kind() == VALUE_UNSET) store->slots[i] = RValue_Undefined();
    store->slotCount = int32_t(index + 1);
  }
  Cell_Release(&store->slots[index]);
  RValue::CopyConstruct(&store->slots[index], *value);
  // Set after the copy, so that flags carried by the value do not stay on the element.
  store->slots[index].flags = JS_ELEMENT_FLAGS;
  ContextStack_Pop();
  return true;
}

// True only when an array's store took the value. An object that is not an array gets a property
// for a text key, yet the answer is still false.
bool JS_Array_SetElement(const RValue* o, const RValue* k, const RValue* v) {
  if (o->Kind() != VALUE_OBJECT || !o->obj) return false;
  if (IsArray(o->obj)) {
    QbObjectBase* store = StoreOf(o->obj);
    // The bound is 2^32 - 2, so index + 1 still fits in 32 bits. NaN fails the comparisons, and a
    // fraction fails the floor test.
    if (k->Kind() == VALUE_REAL && store && k->real >= 0 && k->real <= 4294967294.0 && std::floor(k->real) == k->real)
      return JS_ArrayStore_Set(store, uint32_t(k->real), v);
    return false;
  }
  if (k->Kind() == VALUE_STRING) o->obj->AddValue(RValue_GetText(k), v, 0);
  return false;
}

bool JS_Array_GetElement(const RValue* o, const RValue* k, RValue* out) {
  if (o->Kind() != VALUE_OBJECT || !o->obj) return false;
  if (IsArray(o->obj)) {
    QbObjectBase* store = StoreOf(o->obj);
    *out = RValue_Undefined();
    // An undefined key is answered with undefined before any conversion to an index.
    if (k->Kind() == VALUE_UNDEFINED || !store) return true;
    int32_t index = Arg_GetInt32(k, 1, 0);
    if (index >= 0 && index < store->slotCount) {
      *out = RValue_Unset();
      RValue::CopyConstruct(out, store->slots[index]);
    }
    return true;
  }
  // For other objects a missing property gives false and leaves out untouched, whereas an array
  // gives true and undefined for an index outside its count.
  if (k->Kind() != VALUE_STRING) return false;
  RValue own;
  JS_DefaultGetOwnProperty(o->obj, &own, RValue_GetText(k));
  if (own.Kind() == VALUE_UNSET) return false;
  RValue::CopyConstruct(out, own);
  return true;
}

void JS_Array_GetOwnProperty(QbObjectBase* array, RValue* out, const char* name) {
  if (!IsDecimalName(name)) {
    JS_DefaultGetOwnProperty(array, out, name);
    return;
  }
  QbObjectBase* store = StoreOf(array);
  // Past the end: an existing, writable undefined element, so [[Put]] may store there.
  *out = RValue_Undefined();
  out->flags = JS_ELEMENT_FLAGS;
  if (!store) return;
  // The name is all digits, so the index cannot be negative. Too many digits saturate at the
  // largest long long, which lies past the count and keeps the undefined answer.
  long long index = *name ? std::strtoll(name, nullptr, 10) : 0;
  // A view, as the other property hooks give.
  if (index < store->slotCount) *out = store->slots[index];
}

// Index names go to the element store, where the attribute bits of d are replaced by
// JS_ELEMENT_FLAGS; other names, the empty one included, take the default path.
int32_t JS_Array_DefineOwnProperty(QbObjectBase* array, const char* name, RValue* d, bool throwFlag) {
  if (!IsDecimalName(name) || !*name) return JS_DefaultDefineOwnProperty(array, name, d, throwFlag);
  RValue self = JS_ObjectValue(array);
  RValue key = RValue_Real(std::strtod(name, nullptr));
  JS_Array_SetElement(&self, &key, d);
  return 1;
}

int32_t JS_Array_Put(QbObjectBase* array, const RValue* d, const char* name) {
  if (*name && IsDecimalName(name)) {
    RValue self = JS_ObjectValue(array);
    // A double holds each index up to 2^32 - 2 exactly; a longer digit run is turned down by
    // JS_Array_SetElement.
    RValue key = RValue_Real(std::strtod(name, nullptr));
    return JS_Array_SetElement(&self, &key, d) ? 1 : 0;
  }
  // The hook takes a descriptor it may change, so it gets a copy and the caller's stays as it was.
  RValue copy = *d;
  if (JSDefineOwnPropertyFn hook = JS_FindDefineOwnPropertyHook(array)) return hook(array, name, &copy, false);
  return JS_DefaultDefineOwnProperty(array, name, &copy, false);
}

void JS_Array_LengthGet(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* obj = JS_SelfObject(self);
  QbObjectBase* store = IsArray(obj) ? StoreOf(obj) : nullptr;
  result = RValue_Real(store ? double(uint32_t(store->slotCount)) : 0.0);
}

void JS_Array_LengthSet(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* obj = JS_SelfObject(self);
  QbObjectBase* store = IsArray(obj) ? StoreOf(obj) : nullptr;
  if (!store) return;
  uint32_t n = Arg_GetUInt32(args, argc, 0);
  // The test is against the capacity, not the count. With capacity 8 and count 5, length 3
  // releases slots 3 to 7 and leaves both count and capacity at 3.
  if (int64_t(n) < store->slotCapacity) {
    for (int32_t i = int32_t(n); i < store->slotCapacity; ++i) {
      // The cells have to be released before the resize, which drops the cut slots without looking
      // at them.
      Cell_Release(&store->slots[i]);
      store->slots[i].kind = VALUE_UNSET;
    }
    store->slotCount = int32_t(n);
    ResizeStore(store, n);
    return;
  }
  // Taken before the resize, which overwrites slotCapacity; the slots from here on are the new
  // ones to fill with undefined.
  int32_t old = store->slotCapacity;
  if (int64_t(n) > store->slotCapacity) {
    // A length the store cannot hold leaves the array as it was.
    if (!ResizeStore(store, n)) {
      JS_ThrowRangeError("Unable to resize array");
      return;
    }
    for (int64_t i = old; i < int64_t(n); ++i) store->slots[i] = RValue_Undefined();
  }
  store->slotCount = int32_t(n);
}

void F_JS_NewArray(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // At least 8 slots, so a short literal can take a few more elements before the store grows.
  QbObjectBase* array = JS_Array_New(&result, argc > 8 ? argc : 8);
  QbObjectBase* store = StoreOf(array);
  ContextStack_Push(store);
  store->slotCount = argc;
  for (int32_t i = 0; i < argc; ++i) {
    RValue::CopyConstruct(&store->slots[i], args[i]);
    store->slots[i].flags = JS_ELEMENT_FLAGS;
  }
  ContextStack_Pop();
}

namespace {
// A new array of n holes; RangeError "NoMessage" unless n is a whole number from 0 to 2^32 - 1.
void ConstructWithLength(RValue& result, double n) {
  // The range test is written as a negation so that NaN is turned away too.
  if (!(n >= 0 && n <= 4294967295.0) || std::floor(n) != n) {
    JS_ThrowRangeError("NoMessage");
    return;
  }
  // A store that cannot be had (beyond 32-bit bytes, or memory short) is the resize error.
  QbObjectBase* store = StoreOf(JS_Array_New(&result, 0));
  // The slots stay unset, so the new elements are holes. Starting from capacity 0 lets a failed
  // allocation come back as false here and become a RangeError.
  if (!JS_ArrayStore_Resize(store, int64_t(n))) {
    RValue_Clear(&result);
    JS_ThrowRangeError("Unable to resize array");
    return;
  }
  store->slotCount = int32_t(n);
}
}  // namespace

void JS_Array_Construct(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // A single number is a length and anything else is a list of elements: Array(3) has three holes,
  // Array("3") one element and Array(3, 4) two.
  if (argc == 1 && args[0].Kind() == VALUE_REAL) {
    ConstructWithLength(result, Arg_GetReal(args, argc, 0));
    return;
  }
  if (argc == 1 && (args[0].Kind() == VALUE_INT32 || args[0].Kind() == VALUE_INT64)) {
    int64_t n = args[0].Kind() == VALUE_INT32 ? int64_t(args[0].int32Value) : args[0].int64Value;
    // Checked as an integer first, so the conversion to double below is exact.
    if (n < 0 || n > int64_t(UINT32_MAX)) {
      JS_ThrowRangeError("NoMessage");
      return;
    }
    ConstructWithLength(result, double(n));
    return;
  }
  QbObjectBase* store = StoreOf(JS_Array_New(&result, argc));
  ContextStack_Push(store);
  store->slotCount = argc;
  for (int32_t i = 0; i < argc; ++i) {
    RValue::CopyConstruct(&store->slots[i], args[i]);
    store->slots[i].flags = JS_ELEMENT_FLAGS;
  }
  ContextStack_Pop();
}

void JS_Array_isArray(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  result = RValue_Bool(argc >= 1 && args[0].Kind() == VALUE_OBJECT && IsArray(args[0].obj));
}
