// The Object constructor, Object.keys, create, defineProperty, freeze and the rest, and Object.prototype's functions.
#include "runner/core/javascript/JS_ObjectLib.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"

// Supplies the Object constructor, its static functions and the methods of Object.prototype.
// JS_Object_Setup ties them together: it fills the prototype object, which must already exist,
// creates the constructor and links the two to each other. The static functions take their target
// from argument 0 and the prototype methods from self; both then work through the property
// functions and hooks of the object model. Functions that treat many properties first collect the
// keys with OwnKeys and then handle them one by one. Raising a TypeError does not leave the C++
// function, so an explicit return or a failure flag has to follow it.
CScriptRef* g_JSObjectConstructor = nullptr;

namespace {
// Without the enumerable bit, built-in methods stay out of Object.keys.
constexpr uint32_t kMethodBits = PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;
constexpr uint32_t kAllBits = PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;

void SetText(RValue& result, const char* text) {
  // The old content is released first, since InitString then fills result with a new string.
  RValue_Clear(&result);
  RValue::InitString(&result, text);
}

// The object of argument i, or null when it is missing or not an object.
QbObjectBase* ObjectArg(int32_t argc, RValue* args, int32_t i) {
  if (i >= argc || args[i].Kind() != VALUE_OBJECT) return nullptr;
  // An object value with a null pointer also gives null here, so callers need a single test.
  return args[i].obj;
}

// Argument 0 as an object; raises TypeError "NoMessage" when it is none.
QbObjectBase* RequireObject(int32_t argc, RValue* args) {
  QbObjectBase* obj = ObjectArg(argc, args, 0);
  // Control comes back after the error is raised, so every caller must stop on a null result.
  if (!obj) JS_ThrowTypeError("NoMessage");
  return obj;
}

// The text of argument i through ToString ("undefined" when missing); the code of the conversion.
int32_t NameArg(int32_t argc, RValue* args, int32_t i, std::string* name) {
  RValue undefined = RValue_Undefined();
  RValue text = RValue_Unset();
  int32_t code = JS_ToString(&text, i < argc ? &args[i] : &undefined);
  // name is written only on success; on any other code it keeps what it held, and the caller must
  // look at the code first.
  if (code == JS_DONE) *name = RValue_GetText(&text);
  RValue_Clear(&text);
  return code;
}

// The own property of name through the object's hook (unset when absent).
RValue OwnProperty(QbObjectBase* obj, const char* name) {
  RValue own;
  JS_GetOwnProperty(obj, &own, name);
  return own;
}

// Own keys of obj (mask 0: all, 1: enumerable), internal names skipped.
std::vector<std::string> OwnKeys(QbObjectBase* obj, uint32_t mask) {
  PropertyIterator it;
  PropertyIterator_Init(&it, obj, mask);
  // The keys are copied out before the walk ends, so callers may redefine properties while looping
  // over them without disturbing an iterator.
  std::vector<std::string> keys;
  RValue key;
  while (PropertyIterator_Next(&it, &key)) {
    keys.push_back(RValue_GetText(&key));
    // Each key arrives as a new string value and has to be released once its text is copied.
    RValue_Clear(&key);
  }
  return keys;
}

// result becomes a new array of the key strings, each stored with the attribute bits 7.
void KeysArray(RValue& result, const std::vector<std::string>& keys) {
  RValue arrayValue;
  QbObjectBase* array = JS_Array_New(&arrayValue, int32_t(keys.size()));
  // The array stays on the context stack while the strings are made and stored, and must be popped
  // before returning.
  ContextStack_Push(array);
  QbObjectBase* store = JS_ElementStore(array);
  for (size_t i = 0; i < keys.size(); ++i) {
    RValue text = RValue_Unset();
    RValue::InitString(&text, keys[i].c_str());
    JS_ArrayStore_Set(store, uint32_t(i), &text);
    // The bits go on after the element is stored, because the text itself carries no attributes.
    store->slots[i].flags = kAllBits;
    RValue_Clear(&text);
  }
  ContextStack_Pop();
  // The old result is released only when the array is complete.
  RValue_Clear(&result);
  result = arrayValue;
}

// Defines Properties' own enumerable properties on obj; false after raising TypeError "NoMessage".
bool DefineProperties(QbObjectBase* obj, const RValue* properties) {
  RValue source;
  if (JS_ToObjectNoWrap(&source, properties) != JS_DONE || source.Kind() != VALUE_OBJECT) {
    JS_ThrowTypeError("NoMessage");
    return false;
  }
  // Every descriptor is checked before any is defined; the list holds each key and its descriptor.
  std::vector<RValue> values;
  PropertyDefinitionList list;
  bool ok = true;
  // Mask 1 limits this to enumerable keys, so hidden properties of the source are ignored.
  for (const std::string& key : OwnKeys(source.obj, 1)) {
    RValue value;
    // JS_Get runs a getter if there is one, so the descriptor object may be newly made and owned
    // by value.
    JS_Get(source.obj, &value, key.c_str());
    if (value.Kind() == VALUE_UNSET) continue;
    // The descriptor built next may hold views into this value, so it is kept until the
    // definitions are done.
    values.push_back(value);
    RValue descriptor;
    if (JS_ToPropertyDescriptor(&descriptor, &value) != JS_DONE) {
      // A bad descriptor ends the collecting, and the false flag then keeps the second loop from
      // defining anything.
      ok = false;
      break;
    }
    auto* record = static_cast<PropertyDefinitionPair*>(PropertyDefinitionList::NewRecord(list.recordKind));
    RValue::InitString(&record->name, key.c_str());
    RValue::CopyConstruct(&record->descriptor, descriptor);
    list.Push(record);
  }
  for (PropertyDefinitionRecord* r = list.head; ok && r; r = r->next) {
    auto* pair = static_cast<PropertyDefinitionPair*>(r);
    // Passing true makes a refusal come back as 2. The loop stops there, but the properties
    // defined before it stay on obj.
    if (JS_DefineOwnPropertyByValue(obj, &pair->name, &pair->descriptor, true) == 2) ok = false;
  }
  // The records go first, then the values their descriptors were taken from.
  list.Clear();
  for (RValue& v : values) RValue_Clear(&v);
  // Both kinds of failure meet here, so one error is raised after everything has been released.
  if (!ok) JS_ThrowTypeError("NoMessage");
  return ok;
}

// Clears the given attribute bits on every own property, then the extensible bit.
void Restrict(RValue& result, int32_t argc, RValue* args, uint32_t cleared) {
  QbObjectBase* obj = RequireObject(argc, args);
  if (!obj) return;
  // Mask 0 brings in the non-enumerable properties as well, as these must be restricted too.
  for (const std::string& key : OwnKeys(obj, 0)) {
    RValue d = OwnProperty(obj, key.c_str());
    if (d.Kind() == VALUE_UNSET) continue;
    // Works on a copy of the property; the cell changes only through the definition below.
    // Freezing a property with all three bits leaves just enumerable.
    d.flags &= ~cleared;
    // The default definition is called directly, so a define hook of the object's own is not
    // asked.
    if (JS_DefaultDefineOwnProperty(obj, key.c_str(), &d, true) == 2) {
      JS_ThrowTypeError("NoMessage");
      return;
    }
  }
  // This has to come after the loop: the default definition treats a property holding undefined as
  // a new one and would refuse it on an object that is no longer extensible. If a key is refused,
  // the object stays extensible with the earlier keys already restricted.
  obj->flags &= ~1u;
  result = JS_ObjectValue(obj);
}

// Sealed (and, with frozen, without writable data) over the enumerable own properties, and not extensible.
void TestRestricted(RValue& result, int32_t argc, RValue* args, bool frozen) {
  QbObjectBase* obj = RequireObject(argc, args);
  if (!obj) return;
  bool yes = true;
  for (const std::string& key : OwnKeys(obj, 1)) {
    RValue d = OwnProperty(obj, key.c_str());
    if (d.flags & PROPERTY_CONFIGURABLE) yes = false;
    // Accessors are left out of the writable test, because that bit has no meaning for them.
    if (frozen && d.Kind() != VALUE_UNSET && !JS_IsAccessorPair(&d) && (d.flags & PROPERTY_WRITABLE)) yes = false;
  }
  // An empty object is neither sealed nor frozen while it is extensible, and becomes both once
  // extensions are prevented.
  if (obj->IsExtensible()) yes = false;
  result = RValue_Bool(yes);
}

// ---------------------------------------------------------------- Object.prototype

void ProtoToString(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* obj = JS_SelfObject(self);
  // A plain object gives "[object Object]"; a missing this or a null class name gives "[object
  // Undefined]".
  std::string text = std::string("[object ") + (obj && obj->className ? obj->className : "Undefined") + "]";
  SetText(result, text.c_str());
}

void ProtoToLocaleString(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* obj = JS_SelfObject(self);
  RValue method = RValue_Unset();
  // The method is looked up on the object, so a toString defined by script is the one that runs.
  if (obj) JS_Get(obj, &method, "toString");
  if (!JS_IsCallable(&method)) {
    RValue_Clear(&method);
    JS_ThrowTypeError("NoMessage");
    return;
  }
  RValue thisValue = JS_ObjectValue(obj);
  JS_Call(&thisValue, &result, static_cast<CScriptRef*>(method.obj), 0, nullptr);
  // JS_Get gave method a value of its own, so it is released here and on the error path above.
  RValue_Clear(&method);
}

void ProtoValueOf(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* obj = JS_SelfObject(self);
  if (!obj) {
    JS_ThrowTypeError("NoMessage");
    return;
  }
  result = JS_ObjectValue(obj);
}

// The own property of argument 0's name on the this object (unset when absent or no this).
RValue OwnOfSelf(CInstance* self, int32_t argc, RValue* args) {
  QbObjectBase* obj = JS_SelfObject(self);
  std::string name;
  // A name that cannot be converted looks like an absent property, so hasOwnProperty answers
  // false.
  if (!obj || NameArg(argc, args, 0, &name) != JS_DONE) return RValue_Unset();
  return OwnProperty(obj, name.c_str());
}

void ProtoHasOwnProperty(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  // Only unset counts as absent, so a property that holds undefined still gives true.
  result = RValue_Bool(OwnOfSelf(self, argc, args).Kind() != VALUE_UNSET);
}

void ProtoPropertyIsEnumerable(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  RValue own = OwnOfSelf(self, argc, args);
  result = RValue_Bool(!JS_IsUnsetOrUndefined(&own) && (own.flags & PROPERTY_ENUMERABLE));
}

void ProtoIsPrototypeOf(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* obj = JS_SelfObject(self);
  QbObjectBase* v = ObjectArg(argc, args, 0);
  bool found = false;
  // Starts above v, so an object is not its own prototype. With no this object obj is null and
  // never matches, because o is non-null inside the loop.
  for (QbObjectBase* o = v ? v->prototype : nullptr; o && !found; o = o->prototype) found = o == obj;
  result = RValue_Bool(found);
}

void AddMethod(QbObjectBase* obj, const char* name, NativeFunction fn, int32_t length) {
  obj->AddObject(name, JS_NewFunctionObject(fn, length, false), kMethodBits);
}
}  // namespace

// ---------------------------------------------------------------- the constructor

void JS_Object_Call(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  if (argc > 0 && args[0].Kind() != VALUE_UNDEFINED && args[0].Kind() != VALUE_NULL) {
    // Only a failed conversion raises here; a pending one returns without a second error.
    if (JS_ToObjectBuiltin(result, self, other, argc, args) == JS_FAILED) JS_ThrowTypeError("NoMessage");
    return;
  }
  JS_NewPlainObject(&result);
}

void JS_Object_Construct(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // A missing argument is treated as undefined and ends in a new plain object, as null does.
  uint32_t k = argc > 0 ? args[0].Kind() : VALUE_UNDEFINED;
  switch (k) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      if (F_JS_ToObject(&result, &args[0]) != JS_DONE) JS_ThrowTypeError("Could not convert argument to new Object");
      return;
    case VALUE_OBJECT:
      if (args[0].obj) {
        // An object argument is returned itself, not copied: new Object(x) and x are the same
        // object.
        result = JS_ObjectValue(args[0].obj);
        return;
      }
      break;
    default:
      break;
  }
  JS_NewPlainObject(&result);
}

void JS_Object_getPrototypeOf(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* obj = RequireObject(argc, args);
  if (!obj) return;
  if (obj->prototype) {
    result = JS_ObjectValue(obj->prototype);
  } else {
    result = RValue_Undefined();
    // The null value is made from undefined by changing its kind; it marks the end of the chain
    // for script.
    result.kind = VALUE_NULL;
  }
}

void JS_Object_getOwnPropertyDescriptor(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* obj = RequireObject(argc, args);
  if (!obj) return;
  std::string name;
  int32_t code = NameArg(argc, args, 1, &name);
  // A pending conversion returns with no error raised here; the other failures get their own
  // message.
  if (code == JS_PENDING) return;
  if (code != JS_DONE) {
    JS_ThrowTypeError("Could not convert property name to a string");
    return;
  }
  RValue own = OwnProperty(obj, name.c_str());
  // An absent property arrives as unset, which the conversion turns into undefined.
  JS_FromPropertyDescriptor(&result, &own);
}

void JS_Object_getOwnPropertyNames(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (QbObjectBase* obj = RequireObject(argc, args)) KeysArray(result, OwnKeys(obj, 0));
}

void JS_Object_keys(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (QbObjectBase* obj = RequireObject(argc, args)) KeysArray(result, OwnKeys(obj, 1));
}

void JS_Object_create(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  bool isNull = argc > 0 && args[0].Kind() == VALUE_NULL;
  QbObjectBase* proto = ObjectArg(argc, args, 0);
  // null is accepted as a prototype, but a missing argument is not: Object.create() raises the
  // error and Object.create(null) succeeds.
  if (!proto && !isNull) {
    JS_ThrowTypeError("NoMessage");
    return;
  }
  RValue made;
  QbObjectBase* obj = JS_NewPlainObject(&made);
  // Replaces the Object.prototype that JS_NewPlainObject gave it; with null the object inherits
  // nothing.
  obj->prototype = proto;
  // Set before the properties are defined, so result holds the object even when one of them is
  // refused and the error is raised.
  result = made;
  if (argc > 1 && args[1].Kind() != VALUE_UNDEFINED) {
    ContextStack_Push(obj);
    DefineProperties(obj, &args[1]);
    ContextStack_Pop();
  }
}

void JS_Object_defineProperty(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* obj = RequireObject(argc, args);
  if (!obj) return;
  std::string name;
  RValue descriptor;
  RValue undefined = RValue_Undefined();
  // The name is converted before the descriptor is read, and a failure there skips the descriptor.
  // A missing third argument becomes undefined, which is no valid descriptor and raises the error.
  if (NameArg(argc, args, 1, &name) != JS_DONE || JS_ToPropertyDescriptor(&descriptor, argc > 2 ? &args[2] : &undefined) != JS_DONE) {
    JS_ThrowTypeError("NoMessage");
    return;
  }
  RValue key;
  RValue::InitString(&key, name.c_str());
  int32_t defined = JS_DefineOwnPropertyByValue(obj, &key, &descriptor, true);
  RValue_Clear(&key);
  // 2 is the refusal code when the throw flag is true, and raising the error is left to this
  // function.
  if (defined == 2) {
    JS_ThrowTypeError("NoMessage");
    return;
  }
  result = JS_ObjectValue(obj);
}

void JS_Object_defineProperties(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Two arguments are required, because args[1] is read below without another test.
  QbObjectBase* obj = argc > 1 ? ObjectArg(argc, args, 0) : nullptr;
  if (!obj) {
    JS_ThrowTypeError("NoMessage");
    return;
  }
  if (DefineProperties(obj, &args[1])) result = JS_ObjectValue(obj);
}

void JS_Object_seal(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Restrict(result, argc, args, PROPERTY_CONFIGURABLE);
}

void JS_Object_freeze(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Restrict(result, argc, args, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
}

void JS_Object_preventExtensions(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* obj = RequireObject(argc, args);
  if (!obj) return;
  // Clears only the extensible bit; existing properties can still be changed and deleted.
  obj->flags &= ~1u;
  result = JS_ObjectValue(obj);
}

void JS_Object_isSealed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  TestRestricted(result, argc, args, false);
}

void JS_Object_isFrozen(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  TestRestricted(result, argc, args, true);
}

void JS_Object_isExtensible(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (QbObjectBase* obj = RequireObject(argc, args)) result = RValue_Bool(obj->IsExtensible());
}

void JS_Object_Setup() {
  QbObjectBase* proto = g_JSObjectPrototype;
  proto->className = "[[Object]]";
  // A null prototype here is what ends the walks up the chain.
  proto->prototype = nullptr;
  proto->flags |= 1;
  CScriptRef* ctor = JS_NewFunctionObject(JS_Object_Call, 0, false);
  g_JSObjectConstructor = ctor;
  proto->AddObject("constructor", ctor, kMethodBits);
  AddMethod(proto, "toString", ProtoToString, 0);
  AddMethod(proto, "toLocaleString", ProtoToLocaleString, 0);
  AddMethod(proto, "valueOf", ProtoValueOf, 0);
  AddMethod(proto, "hasOwnProperty", ProtoHasOwnProperty, 0);
  AddMethod(proto, "isPrototypeOf", ProtoIsPrototypeOf, 0);
  AddMethod(proto, "propertyIsEnumerable", ProtoPropertyIsEnumerable, 0);
  // The default hooks on this object also serve any object below it that has none of its own,
  // since hook lookup climbs the chain.
  JS_SetDefaultHooks(proto);
  // This lets functions inherit the methods added above. It is skipped while the function
  // prototype is null, so that object must be created before this runs.
  if (g_JSFunctionPrototype) g_JSFunctionPrototype->prototype = proto;
  RValue length = RValue_Real(1);
  // No attribute bits are given, so script can neither change nor delete the constructor's length
  // of 1.
  JS_SetPositionalSlot(ctor, JS_SlotOfName("length", true), &length, 0);
  const struct {
    const char* name;
    NativeFunction fn;
    int32_t length;
  } functions[] = {
      {"getPrototypeOf", JS_Object_getPrototypeOf, 1},
      {"getOwnPropertyDescriptor", JS_Object_getOwnPropertyDescriptor, 2},
      {"getOwnPropertyNames", JS_Object_getOwnPropertyNames, 1},
      {"create", JS_Object_create, 2},
      {"defineProperty", JS_Object_defineProperty, 3},
      {"defineProperties", JS_Object_defineProperties, 2},
      {"seal", JS_Object_seal, 1},
      {"freeze", JS_Object_freeze, 1},
      {"preventExtensions", JS_Object_preventExtensions, 1},
      {"isSealed", JS_Object_isSealed, 1},
      {"isFrozen", JS_Object_isFrozen, 1},
      {"isExtensible", JS_Object_isExtensible, 1},
      {"keys", JS_Object_keys, 1},
  };
  for (const auto& f : functions) AddMethod(ctor, f.name, f.fn, f.length);
  // new Object(x) goes through this hook, while a plain call Object(x) runs JS_Object_Call.
  ctor->constructHook = reinterpret_cast<ObjectHookFn>(&JS_Object_Construct);
  RValue protoValue = JS_ObjectValue(proto);
  // Slot 0 is where the name "prototype" resolves and where the default instance test looks, so
  // this makes Object.prototype readable and instanceof work.
  JS_SetPositionalSlot(ctor, 0, &protoValue, kMethodBits);
  // The constructor is published last, when it is complete, and with no attribute bits.
  if (g_GlobalObject) g_GlobalObject->AddObject("Object", ctor, 0);
}
