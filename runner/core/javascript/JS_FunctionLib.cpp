// Function.prototype (toString, apply, call, bind) and the Function constructor.
#include "runner/core/javascript/JS_FunctionLib.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"

// Provides the methods that function objects inherit and sets up the Function constructor.
// JS_Function_Setup hangs them on g_JSFunctionPrototype, which JS_InitModel must have made before.
// Each method finds its function in self and raises a TypeError when there is none. apply and call
// work out this and the arguments and go straight to JS_Call, while bind stores them in a new
// function object, where JS_Call picks them up later.
CScriptRef* g_JSFunctionConstructor = nullptr;

namespace {
// The enumerable bit is left out, so methods can be replaced or removed but are not marked for
// listing.
constexpr uint32_t kMethodBits = PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;

// The function object that self names, or null.
CScriptRef* FunctionOfSelf(CInstance* self) {
  QbObjectBase* obj = JS_SelfObject(self);
  // The kind must match before the cast, as any object can arrive as self.
  if (!obj || obj->objectKind != OBJECT_KIND_FUNCTION) return nullptr;
  return static_cast<CScriptRef*>(obj);
}

// The this of apply, call and bind: an object as it is, a primitive wrapped, anything else the global object.
// made keeps a wrapper alive for the call.
RValue ResolveThis(int32_t argc, RValue* args, RValue* made) {
  if (argc > 0 && args[0].Kind() == VALUE_OBJECT && args[0].obj) return JS_ObjectValue(args[0].obj);
  // A primitive whose conversion does not end in an object falls through to the global object.
  if (argc > 0 && JS_IsPrimitive(&args[0]) && F_JS_ToObject(made, &args[0]) == JS_DONE && made->Kind() == VALUE_OBJECT)
    return JS_ObjectValue(made->obj);
  return JS_ObjectValue(g_GlobalObject);
}

// Serves the Function constructor as both its body and its construct hook, so calling or
// constructing it leaves the result as it was.
void Nothing(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
void ReturnUndefined(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_Clear(&result);
  result = RValue_Undefined();
}

// The element count of apply's array: its "length" as a number, truncated, negative as 0.
double LengthOf(QbObjectBase* obj) {
  RValue length;
  JS_Get(obj, &length, "length");
  double n = 0;
  uint32_t k = length.Kind();
  // Only number and boolean kinds count: a length of 3.9 gives 3, while the text "3" gives 0.
  if (k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL) n = RValue_ToReal(&length);
  RValue_Clear(&length);
  // NaN fails the comparison and gives 0. Infinity passes through and is stopped by the limit in
  // apply.
  return n > 0 ? std::trunc(n) : 0;
}

void AddMethod(QbObjectBase* obj, const char* name, NativeFunction fn, int32_t length) {
  obj->AddObject(name, JS_NewFunctionObject(fn, length, false), kMethodBits);
}
}  // namespace

void JS_Function_prototype_toString(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* obj = JS_SelfObject(self);
  // The class name is compared as well as the kind, so Function.prototype, named "[[Function]]" in
  // JS_Function_Setup, and native accessor functions, which have no class name, raise the error
  // too.
  if (!obj || !obj->className || std::strcmp(obj->className, "Function") != 0 || obj->objectKind != OBJECT_KIND_FUNCTION) {
    JS_ThrowTypeError("NoMessage");
    return;
  }
  auto* f = static_cast<CScriptRef*>(obj);
  char text[1024];
  if (f->code) {
    // A name too long for the buffer is cut, and the text still ends properly.
    std::snprintf(text, sizeof text, "function %s() {}", f->code->name ? f->code->name : "");
  } else {
    std::snprintf(text, sizeof text, "function %p() {}", reinterpret_cast<void*>(f->native));
  }
  RValue_Clear(&result);
  RValue::InitString(&result, text);
}

void JS_Function_prototype_apply(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  CScriptRef* f = FunctionOfSelf(self);
  if (!f) {
    JS_ThrowTypeError("Using Function.prototype.apply on a non-callable object");
    return;
  }
  // A missing, undefined or null second argument means a call without arguments, not an error.
  bool noArray = argc < 2 || args[1].Kind() == VALUE_UNDEFINED || args[1].Kind() == VALUE_NULL ||
                 args[1].Kind() == VALUE_UNSET;
  if (!noArray && (args[1].Kind() != VALUE_OBJECT || !args[1].obj)) {
    JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
    return;
  }
  RValue made = RValue_Undefined();
  RValue thisValue = ResolveThis(argc, args, &made);
  if (noArray) {
    JS_Call(&thisValue, &result, f, 0, nullptr);
    return;
  }
  QbObjectBase* array = args[1].obj;
  // Any object with a "length" will do, not just an array.
  double length = LengthOf(array);
  // The arguments of a call are the first values of its frame's stack: no more than that can take.
  if (length > double(VM_MAX_ARGUMENTS)) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Function.prototype.apply argument list is too long: %.15g values, at most %lld can be passed",
                  length, static_cast<long long>(VM_MAX_ARGUMENTS));
    JS_ThrowRangeError(text);
    return;
  }
  // The limit test above must come first: it keeps huge and infinite lengths away from this
  // conversion.
  int32_t n = int32_t(length);
  // At least one element is made, so data() points at real storage even for an empty array.
  std::vector<RValue> values(size_t(n > 0 ? n : 1), RValue_Undefined());
  for (int32_t i = 0; i < n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%d", i);
    JS_Get(array, &values[size_t(i)], name);
    // A gap in the array is passed as undefined, so the function never receives an unset value
    // from here.
    if (values[size_t(i)].Kind() == VALUE_UNSET) values[size_t(i)] = RValue_Undefined();
  }
  JS_Call(&thisValue, &result, f, n, values.data());
  // The values read from the array belong to this method and are released once the call is done.
  for (int32_t i = 0; i < n; ++i) RValue_Clear(&values[size_t(i)]);
}

void JS_Function_prototype_call(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  CScriptRef* f = FunctionOfSelf(self);
  if (!f) {
    JS_ThrowTypeError("Using Function.prototype.call on a non-callable object");
    return;
  }
  RValue made = RValue_Undefined();
  RValue thisValue = ResolveThis(argc, args, &made);
  // The first argument is this and the rest move down by one: call(t, 1, 2) has argc 3 and passes
  // 2 values starting at args + 1.
  JS_Call(&thisValue, &result, f, argc > 1 ? argc - 1 : 0, argc > 1 ? args + 1 : nullptr);
}

void JS_Function_prototype_bind(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  CScriptRef* target = FunctionOfSelf(self);
  if (!target) {
    JS_ThrowTypeError("Using Function.prototype.bind on a non-callable object");
    return;
  }
  CScriptRef* bound = JS_NewFunctionObject(nullptr, 0, false);
  ContextStack_Push(bound);
  // The new function came with a property map of its own; it is deleted before the target's
  // properties are copied in, or it would leak.
  delete bound->propertyMap;
  bound->CopyProperties(target);
  // The bound function runs the target's code with the bound this and arguments in front.
  bound->code = target->code;
  bound->native = target->native;
  bound->nativeArguments = target->nativeArguments;
  bound->nativeIndex = target->nativeIndex;
  bound->script = target->script;
  // A bound script function sees the same captured locals as its target.
  Cell_CopyInto(&bound->scope, &target->scope);
  bound->constructHook = target->constructHook;
  // Both halves of these pairs are the throwing function, so a read and a write of either name run
  // the same native.
  for (const char* name : {"caller", "arguments"}) {
    RValue pair = JS_ObjectValue(JS_NewAccessorPair(JS_ThrowTypeErrorFunction, JS_ThrowTypeErrorFunction));
    bound->AddValue(name, &pair, 0);
  }
  int32_t boundCount = argc > 1 ? argc - 1 : 0;
  if (RValue* length = bound->FindCell("length")) {
    RValue old = *length;
    // Bound arguments no longer count towards the length: a target of length 3 with 2 bound gives
    // 1, and one of length 1 with 2 bound gives 0.
    double left = double(RValue_ToInt32(&old)) - boundCount;
    Cell_Release(length);
    *length = RValue_Real(left > 0 ? left : 0);
    // The assignment above replaces the whole cell, so the saved attributes are put back.
    length->flags = old.flags;
  }
  RValue made = RValue_Undefined();
  // ResolveThis gives an object kind in every case, and that kind is what makes JS_Call treat this
  // function as bound.
  bound->boundThis = ResolveThis(argc, args, &made);
  RValue arrayValue;
  QbObjectBase* array = JS_Array_New(&arrayValue, boundCount);
  ContextStack_Push(array);
  QbObjectBase* store = JS_ElementStore(array);
  for (int32_t i = 0; i < boundCount; ++i) {
    // args[0] is the bound this, so bind(t, 7, 8) stores 7 as element 0 and 8 as element 1.
    JS_ArrayStore_Set(store, uint32_t(i), &args[i + 1]);
    store->slots[i].flags = PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;
  }
  // WithBoundArguments looks the list up under this exact name. An empty list is stored too and is
  // treated there as none.
  bound->AddObject("[[BoundArgs]]", array, 0);
  // The two pops undo the pushes of the array and then of the bound function.
  ContextStack_Pop();
  ContextStack_Pop();
  RValue_Clear(&result);
  result = JS_ObjectValue(bound);
}

void JS_Function_Setup() {
  CScriptRef* proto = static_cast<CScriptRef*>(g_JSFunctionPrototype);
  proto->className = "[[Function]]";
  // Function.prototype was made with a null native; from here on it can be called and gives
  // undefined.
  proto->native = ReturnUndefined;
  AddMethod(proto, "toString", JS_Function_prototype_toString, 0);
  AddMethod(proto, "apply", JS_Function_prototype_apply, 1);
  AddMethod(proto, "call", JS_Function_prototype_call, 1);
  AddMethod(proto, "bind", JS_Function_prototype_bind, 1);
  CScriptRef* ctor = JS_NewFunctionObject(Nothing, 0, false);
  ctor->constructHook = reinterpret_cast<ObjectHookFn>(&Nothing);
  g_JSFunctionConstructor = ctor;
  proto->AddObject("constructor", ctor, 0);
  RValue protoValue = JS_ObjectValue(proto);
  // Slot 0 of a constructor holds its prototype object, the same place JS_ScriptFunction_Construct
  // reads for script functions.
  JS_SetPositionalSlot(ctor, 0, &protoValue, kMethodBits);
  if (g_GlobalObject) g_GlobalObject->AddObject("Function", ctor, 0);
}
