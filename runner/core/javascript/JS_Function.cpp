// Function objects of the script object model and their calls.
#include "runner/core/javascript/JS_Function.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Helpers.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Code/VM.h"
#include "runner/core/javascript/JS_Exception.h"
#include "runner/core/javascript/JS_Object.h"

namespace {
// Builds function objects and carries out calls on them. A function object runs script code, a
// native function, or an accessor pointer held in its "[[Call_Cpp_Builtin]]" property. Ordinary
// calls go through JS_Call, which first swaps in a bound this and bound arguments; property reads
// and writes go through JS_CallGetter and JS_CallSetter, which end in CallAccessorHalf.
// Construction runs the object's constructHook, and for script functions that hook makes the new
// object and comes back to JS_Call. Pushes on the context stack and the profiler must be matched
// by a pop on the same path.
CScriptRef* NewFunctionRecord(QbObjectBase* prototype, const char* className) {
  RValue made;
  RValue_NewFunctionRef(&made);
  auto* f = static_cast<CScriptRef*>(made.obj);
  f->propertyMap = new PropertyMap(8);
  f->prototype = prototype;
  f->className = className;
  f->flags |= 1;
  JS_SetDefaultHooks(f);
  f->hasInstanceHook = reinterpret_cast<ObjectHookFn>(&JS_DefaultHasInstance);
  return f;
}

// Both profiler hooks are optional, so each is tested before use; a push here must be followed by
// one ProfilerPop when the code returns.
void ProfilerPush(CCode* code) {
  if (g_CoreServices.profiler.push) g_CoreServices.profiler.push(1, code->index);
}
void ProfilerPop() {
  if (g_CoreServices.profiler.pop) g_CoreServices.profiler.pop();
}

// Locals that a function made in the call captured go to the collector; others end with the call.
void ReleaseLocals(QbObjectBase* locals, CCode* code) {
  if (code->codeFlags & CODE_FLAG_LOCALS_OUTLIVE) {
    // A negative tableIndex means not yet registered. F_JS_ScriptRef may already have added these
    // locals during the call, and the test keeps them from being entered twice.
    if (locals->tableIndex < 0) locals->tableIndex = ObjectTable_Add(locals);
    return;
  }
  delete locals;
}

// Runs a script function's code on this, with the given arguments, into result.
void RunScript(CScriptRef* f, const RValue* self, RValue* result, int32_t argc, RValue* args) {
  CCode* code = f->code;
  // At least one slot is asked for, even when no script has declared a local.
  QbObjectBase* locals = VM_NewLocals(g_VMLocalsSlotCount > 0 ? g_VMLocalsSlotCount : 1);
  // The scope is the locals object of the frame that made the function, set in F_JS_ScriptRef;
  // linking it here connects this call's locals to the captured ones. A function made outside a
  // frame has a null scope object and gets no link.
  if (f->scope.Kind() == VALUE_OBJECT && f->scope.obj) locals->outerScope = f->scope.obj;
  RValue lengthValue;
  JS_GetProperty(f, &lengthValue, "length");
  int32_t declared = lengthValue.Kind() == VALUE_UNSET ? 0 : int32_t(RValue_ToReal(&lengthValue));
  // The Arguments object counts what the caller gave; its elements run to the declared length.
  RValue argumentsObject = RValue_Unset();
  // This must come before the filling below, which raises argc. With 3 declared and 1 given, the
  // Arguments object still reports length 1 while the code receives 3 values.
  if (code->codeFlags & CODE_FLAG_ARGUMENTS) JS_CreateArgumentsObject(&argumentsObject, f, argc, args, false);
  RValue* filled = nullptr;
  if (declared > argc) {
    filled = static_cast<RValue*>(std::malloc(size_t(declared) * sizeof(RValue)));
    // A bytewise copy takes no references of its own, which is why the array is later freed
    // without clearing its values.
    if (argc > 0) std::memcpy(static_cast<void*>(filled), args, size_t(argc) * sizeof(RValue));
    for (int32_t i = argc; i < declared; ++i) filled[i] = RValue_Undefined();
    args = filled;
    argc = declared;
  }
  ProfilerPush(code);
  // A this that is not an object reaches the code as null, in the place of both self and other.
  QbObjectBase* thisObj = self->Kind() == VALUE_OBJECT ? self->obj : nullptr;
  VM_ExecuteWith(code, JS_AsSelf(thisObj), JS_AsSelf(thisObj), result, locals, argc, args,
                 argumentsObject.Kind() == VALUE_OBJECT ? argumentsObject.obj : nullptr);
  ProfilerPop();
  // When nothing was filled the pointer is null and free does nothing.
  std::free(filled);
  ReleaseLocals(locals, code);
}

// A script getter or setter: no filling of arguments; locals kept only when they outlive the call.
void RunAccessorScript(CScriptRef* f, const RValue* self, RValue* result, int32_t argc, RValue* args) {
  CCode* code = f->code;
  QbObjectBase* locals = VM_NewLocals(g_VMLocalsSlotCount > 0 ? g_VMLocalsSlotCount : 1);
  if (f->scope.Kind() == VALUE_OBJECT && f->scope.obj) locals->outerScope = f->scope.obj;
  RValue argumentsObject = RValue_Unset();
  if (code->codeFlags & CODE_FLAG_ARGUMENTS) JS_CreateArgumentsObject(&argumentsObject, f, argc, args, false);
  QbObjectBase* thisObj = self->Kind() == VALUE_OBJECT ? self->obj : nullptr;
  // Unlike RunScript, this puts the object on the context stack itself, as the native branches of
  // CallAccessorHalf do.
  ContextStack_Push(thisObj);
  ProfilerPush(code);
  VM_ExecuteWith(code, JS_AsSelf(thisObj), JS_AsSelf(thisObj), result, locals, argc, args,
                 argumentsObject.Kind() == VALUE_OBJECT ? argumentsObject.obj : nullptr);
  ProfilerPop();
  ContextStack_Pop();
  ReleaseLocals(locals, code);
}

// Native functions that reach each other through values (the join of an array that holds itself)
// recurse on the machine stack alone: bounded as new frames are. False, reported, when it is short.
bool NativeCallMayStart() {
  if (!Code_MachineStackShort()) return true;
  // Outside a VM frame there is no code name to report, so null is passed.
  Code_StackOverflow(g_CurrentVMFrame ? g_CurrentVMFrame->codeName : nullptr);
  return false;
}

// Calls one half of an accessor pair.
void CallAccessorHalf(const RValue* self, RValue* out, const RValue* half, int32_t argc, RValue* args) {
  // PutHalf stores halves as VALUE_ACCESSOR, but a plain object value is accepted too. Any other
  // kind returns at once and leaves out untouched.
  if (half->Kind() != VALUE_ACCESSOR && half->Kind() != VALUE_OBJECT) return;
  auto* f = static_cast<CScriptRef*>(half->obj);
  if (!f) return;
  QbObjectBase* thisObj = self->Kind() == VALUE_OBJECT ? self->obj : nullptr;
  if (f->code) {
    RunAccessorScript(f, self, out, argc, args);
  } else if (f->native) {
    // On a short machine stack the error is already reported and out keeps the value it came with.
    if (!NativeCallMayStart()) return;
    ContextStack_Push(thisObj);
    Function_RunPadded(f->native, f->nativeArguments, f->nativeIndex, *out, JS_AsSelf(thisObj), JS_AsSelf(thisObj), argc, args);
    ContextStack_Pop();
  } else {
    RValue accessor;
    // This is the form made by JS_NewNativeAccessorFunction, which keeps its pointer in a property
    // and not in native.
    JS_DefaultGetOwnProperty(f, &accessor, "[[Call_Cpp_Builtin]]");
    if (accessor.Kind() != VALUE_PTR || !accessor.ptr) return;
    // A this that is no instance is refused only when the accessor is listed as an instance
    // variable's; for others the index is negative and the call goes on.
    if (!Instance_Is(JS_AsSelf(thisObj))) {
      int32_t index = Variable_BuiltIn_InstanceAccessorIndex(accessor.ptr);
      if (index >= 0) {
        ShowRuntimeError("%s : self is not an instance", Variable_BuiltIn_Name(index));
        return;
      }
    }
    ContextStack_Push(thisObj);
    // One cell serves both directions: a getter call has argc 0, so the accessor writes into out,
    // while a setter call has argc 1, so it reads args[0]. The array index is always 0 here.
    reinterpret_cast<JSNativeAccessor>(accessor.ptr)(JS_AsSelf(thisObj), 0, argc > 0 ? &args[0] : out);
    ContextStack_Pop();
  }
}

// A sign, point or space makes the name non-decimal, so "-1" and "1.5" are ordinary property names
// and the index parsed from an accepted name is never negative.
bool IsDecimalName(const char* name) {
  for (const char* p = name; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}
}  // namespace

void JS_AttachConstructorSlot(QbObjectBase* obj) {
  RValue protoValue;
  QbObjectBase* proto = JS_NewPlainObject(&protoValue);
  // The two objects point at each other: the new object's "constructor" is obj, and obj's slot 0
  // is the new object.
  proto->AddObject("constructor", obj, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  JS_SetPositionalSlot(obj, 0, &protoValue, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
}

// The builtin may be null when the caller fills in native or code afterwards, as bind does.
// Without the constructor flag no hook is set here, and JS_Construct returns false unless one is
// added later.
CScriptRef* JS_NewFunctionObject(NativeFunction builtin, int32_t length, bool constructor) {
  CScriptRef* f = NewFunctionRecord(g_JSFunctionPrototype, "Function");
  f->native = builtin;
  if (constructor) f->constructHook = reinterpret_cast<ObjectHookFn>(&JS_DefaultConstruct);
  f->AddReal("length", double(length), 0);
  return f;
}

// The object gets neither prototype nor class name, and native stays unset so that
// CallAccessorHalf reaches its accessor branch.
CScriptRef* JS_NewNativeAccessorFunction(JSNativeAccessor accessor, int32_t length) {
  CScriptRef* f = NewFunctionRecord(nullptr, nullptr);
  f->AddPointer("[[Call_Cpp_Builtin]]", reinterpret_cast<void*>(accessor), 0);
  f->constructHook = reinterpret_cast<ObjectHookFn>(&JS_DefaultConstruct);
  f->AddReal("length", double(length), 0);
  return f;
}

namespace {
// Writes the cell without releasing what it held, so it is meant for a newly made pair. Slot 0 is
// the getter and slot 1 the setter.
void PutHalf(QbObjectBase* pair, int32_t slot, QbObjectBase* function) {
  RValue* cell = &pair->slots[slot];
  cell->obj = function;
  cell->flags = 0;
  cell->kind = VALUE_ACCESSOR;
}
}  // namespace

// A null half is left as the new pair came; JS_InstanceInit uses this for variables that cannot be
// set.
QbObjectBase* JS_NewNativeAccessorPair(JSNativeAccessor getter, JSNativeAccessor setter) {
  QbObjectBase* pair = JS_NewAccessorPairObject();
  if (getter) PutHalf(pair, 0, JS_NewNativeAccessorFunction(getter, 0));
  if (setter) PutHalf(pair, 1, JS_NewNativeAccessorFunction(setter, 1));
  return pair;
}

QbObjectBase* JS_NewAccessorPair(NativeFunction getter, NativeFunction setter) {
  QbObjectBase* pair = JS_NewAccessorPairObject();
  PutHalf(pair, 0, JS_NewFunctionObject(getter, 0, false));
  PutHalf(pair, 1, JS_NewFunctionObject(setter, 0, false));
  return pair;
}

void F_JS_ScriptRef(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Script references start at 100000, so an argument of 100007 asks for script index 7.
  int32_t index = Arg_GetInt32(args, argc, 0) - 100000;
  CCode* code = g_CoreServices.gameData.scriptCode ? g_CoreServices.gameData.scriptCode(index) : nullptr;
  // An index with no code leaves result as the caller passed it.
  if (!code) return;
  CScriptRef* f = NewFunctionRecord(g_JSFunctionPrototype, "Function");
  result = JS_ObjectValue(f);
  if (VMExec* frame = g_CurrentVMFrame) {
    f->scope = JS_ObjectValue(frame->locals);
    // The frame no longer frees its locals: this function keeps them, and the collector owns them.
    frame->localsGiven = 1;
    if (frame->locals && frame->locals->tableIndex < 0) frame->locals->tableIndex = ObjectTable_Add(frame->locals);
  } else {
    // The value is still of object kind but holds null, which is why the readers of scope test
    // both the kind and the pointer.
    f->scope = JS_ObjectValue(nullptr);
  }
  f->code = code;
  // RunScript reads this property back to decide how many missing arguments to fill with
  // undefined.
  f->AddReal("length", double(code->argCount), 0);
  f->constructHook = reinterpret_cast<ObjectHookFn>(&JS_ScriptFunction_Construct);
  // Each reference gets a prototype object of its own. JS_ScriptFunction_Construct reads it from
  // slot 0 and gives it to the objects it makes.
  QbObjectBase* proto = JS_NewObject(g_JSObjectPrototype, "FunctionPrototype");
  proto->AddObject("constructor", f, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  RValue protoValue = JS_ObjectValue(proto);
  JS_SetPositionalSlot(f, 0, &protoValue, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
}

namespace {
// The bound arguments of a bound function followed by the call's own; false when it has none.
bool WithBoundArguments(CScriptRef* f, int32_t argc, const RValue* args, std::vector<RValue>* all) {
  RValue bound;
  JS_DefaultGetOwnProperty(f, &bound, "[[BoundArgs]]");
  QbObjectBase* store = bound.Kind() == VALUE_OBJECT ? JS_ElementStore(bound.obj) : nullptr;
  // An empty list counts as none, so the caller's arguments are then passed on without a copy.
  if (!store || store->slotCount <= 0) return false;
  // Bound values come first: with 1 and 2 bound, a call with 3 passes 1, 2, 3.
  all->assign(store->slots, store->slots + store->slotCount);
  all->insert(all->end(), args, args + argc);
  return true;
}
}  // namespace

int32_t JS_Call(const RValue* self, RValue* result, CScriptRef* f, int32_t argc, RValue* args) {
  RValue thisValue = *self;
  // Holds the joined arguments; args may point into it, so it has to live until the call is over.
  std::vector<RValue> all;
  // A bound this replaces whatever this the caller gave.
  if (f->boundThis.Kind() == VALUE_OBJECT) {
    thisValue = f->boundThis;
    if (WithBoundArguments(f, argc, args, &all)) {
      args = all.data();
      argc = int32_t(all.size());
    }
  }
  QbObjectBase* thisObj = thisValue.Kind() == VALUE_OBJECT ? thisValue.obj : nullptr;
  if (f->code) {
    RunScript(f, &thisValue, result, argc, args);
  } else if (f->native && NativeCallMayStart()) {
    // Only the native path pushes this here; a script run through RunScript does not.
    ContextStack_Push(thisObj);
    Function_RunPadded(f->native, f->nativeArguments, f->nativeIndex, *result, JS_AsSelf(thisObj), JS_AsSelf(thisObj), argc, args);
    ContextStack_Pop();
  }
  // The result is 2 while the VM is unwinding and 0 otherwise. A function with neither code nor
  // native also gives 0 and leaves result untouched.
  return g_VMUnwinding ? 2 : 0;
}

int32_t JS_CallIfFunction(const RValue* self, RValue* result, const RValue* function, int32_t argc, RValue* args) {
  // The kind test has to precede the cast to CScriptRef. The value 1 means nothing was called,
  // distinct from the 0 and 2 of JS_Call.
  if (function->Kind() != VALUE_OBJECT || !function->obj || function->obj->objectKind != OBJECT_KIND_FUNCTION) return 1;
  return JS_Call(self, result, static_cast<CScriptRef*>(function->obj), argc, args);
}

void JS_CallGetter(const RValue* self, RValue* out, const RValue* pair) {
  // A value that is no accessor pair leaves out unchanged, whereas a pair without a getter sets it
  // to undefined.
  if (!JS_IsAccessorPair(pair)) return;
  const RValue* getter = &pair->obj->slots[0];
  if (getter->Kind() == VALUE_UNSET) {
    *out = RValue_Undefined();
    return;
  }
  CallAccessorHalf(self, out, getter, 0, nullptr);
}

void JS_CallSetter(const RValue* self, const RValue* value, const RValue* pair) {
  if (!JS_IsAccessorPair(pair)) return;
  const RValue* setter = &pair->obj->slots[1];
  if (setter->Kind() == VALUE_UNSET) return;
  // The setter is handed the address of this local copy, because value is const and a native
  // accessor takes a writable cell.
  RValue argument = *value;
  // Whatever a setter returns lands here and is released after the call.
  RValue dropped = RValue_Undefined();
  CallAccessorHalf(self, &dropped, setter, 1, &argument);
  RValue_Clear(&dropped);
}

// Ignores the function and its arguments and gives a new plain object.
void JS_DefaultConstruct(RValue& out, CInstance*, CInstance*, int32_t, RValue*) { JS_NewPlainObject(&out); }

bool JS_Construct(RValue* out, CScriptRef* function, int32_t argc, RValue* args, CInstance* other) {
  if (!function->constructHook) return false;
  // The hook is stored under a general pointer type and must be cast back to its real shape before
  // the call. The function object itself travels as self, and this is how the hook learns what it
  // constructs.
  reinterpret_cast<JSConstructFn>(function->constructHook)(*out, JS_AsSelf(function), other, argc, args);
  return true;
}

void JS_ScriptFunction_Construct(RValue& result, CInstance* function, CInstance*, int32_t argc, RValue* args) {
  RValue* out = &result;
  // The object is made before any test, so result holds one even when self is no function or has
  // no code.
  QbObjectBase* obj = JS_NewPlainObject(out);
  QbObjectBase* fo = JS_SelfObject(function);
  if (!fo || fo->objectKind != OBJECT_KIND_FUNCTION) return;
  auto* f = static_cast<CScriptRef*>(fo);
  RValue* proto = JS_PositionalSlot(f, 0);
  // A slot 0 that is missing or not an object leaves the new object with a null prototype.
  obj->prototype = proto && proto->Kind() == VALUE_OBJECT ? proto->obj : nullptr;
  if (!f->code) return;
  RValue self = *out;
  // The script's return value goes here and is dropped; the constructed object stays the result
  // whatever the script returns.
  RValue temporary = RValue_Undefined();
  ContextStack_Push(obj);
  JS_Call(&self, &temporary, f, argc, args);
  ContextStack_Pop();
  RValue_Clear(&temporary);
}

void JS_CreateArgumentsObject(RValue* out, CScriptRef* callee, int32_t argc, RValue* args, bool strict) {
  QbObjectBase* obj = JS_NewPlainObject(out);
  ContextStack_Push(obj);
  obj->getOwnPropertyHook = reinterpret_cast<ObjectHookFn>(&JS_Arguments_GetOwnProperty);
  obj->className = "Arguments";
  // Two positional slots are counted; the element store goes into slot 1 below.
  obj->slotCount = 2;
  obj->AddReal("length", double(argc), PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  int32_t n = argc;
  RValue declared;
  JS_GetProperty(callee, &declared, "length");
  if (declared.Kind() != VALUE_UNSET) {
    double d = RValue_ToReal(&declared);
    // The store grows to the declared length while "length" stays at argc. With 1 given and 3
    // declared, it has 3 elements and elements 1 and 2 are undefined.
    if (d > double(argc)) n = int32_t(d);
  }
  QbObjectBase* store = QbObjectBase_Alloc(n, VALUE_UNDEFINED, true);
  for (int32_t i = 0; i < n; ++i) store->slots[i] = RValue_Undefined();
  for (int32_t i = argc - 1; i >= 0; --i) {
    RValue::CopyConstruct(&store->slots[i], args[i]);
    store->slots[i].flags = PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;
  }
  RValue storeValue = JS_ObjectValue(store);
  JS_SetPositionalSlot(obj, 1, &storeValue, 0);
  // Only a non-strict object offers the called function as "callee".
  if (!strict) {
    RValue d = JS_ObjectValue(callee);
    d.flags = PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;
    JS_DefineOwnProperty(obj, "callee", &d, false);
  }
  ContextStack_Pop();
}

void JS_Arguments_GetOwnProperty(QbObjectBase* obj, RValue* out, const char* name) {
  QbObjectBase* store = JS_ElementStore(obj);
  if (store && IsDecimalName(name)) {
    long long index = std::strtoll(name, nullptr, 10);
    // With 3 elements, "2" is read from the store and "3" falls through to the ordinary lookup. A
    // number too long for the type is parsed as its maximum and falls through as well.
    if (index < store->slotCount) {
      *out = store->slots[index];
      return;
    }
  }
  JS_DefaultGetOwnProperty(obj, out, name);
}

void JS_Arguments_Put(QbObjectBase* obj, const RValue* value, const char* name) {
  QbObjectBase* store = JS_ElementStore(obj);
  if (store && IsDecimalName(name)) {
    long long index = std::strtoll(name, nullptr, 10);
    // At or past the element count the name becomes an ordinary property.
    if (index < store->slotCount) {
      // The old value is released first, since copy construction treats the slot as raw storage.
      Cell_Release(&store->slots[index]);
      RValue::CopyConstruct(&store->slots[index], *value);
      // The element takes over the attributes of the value written, not those it had before.
      store->slots[index].flags = value->flags;
      return;
    }
  }
  RValue d = *value;
  JS_DefineOwnProperty(obj, name, &d, false);
}
