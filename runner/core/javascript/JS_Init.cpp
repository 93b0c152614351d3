// Start-up of the script object model: the records its operations need, instance accessors and seams.
#include "runner/core/javascript/JS_Init.h"

#include <algorithm>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Value_Text.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Exception.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_FunctionLib.h"
#include "runner/core/javascript/JS_Global.h"
#include "runner/core/javascript/JS_NumberLib.h"
#include "runner/core/javascript/JS_Object.h"
#include "runner/core/javascript/JS_ObjectLib.h"

// Creates the shared prototype objects, takes them down again, and gives the engine its entry
// points into script objects. JS_InitModel makes Object.prototype first because the other
// prototypes point to it, and it has to run before JS_Function_Setup, which fills in the function
// prototype made here. New instances get their built-in variables as accessor pairs through
// JS_InstanceInit, installed as a hook. The text, dispose and scope functions turn engine requests
// into script calls by way of JS_CallIfFunction, JS_CallGetter and JS_CallSetter.
void JS_InitModel() {
  JS_ReservePositionalIds();
  g_JSObjectPrototype = JS_NewObject(nullptr, "Object");
  // Function.prototype is itself a function object; its prototype is Object.prototype.
  g_JSFunctionPrototype = JS_NewFunctionObject(nullptr, 0, false);
  g_JSFunctionPrototype->prototype = g_JSObjectPrototype;
  g_JSArrayPrototype = JS_NewObject(g_JSObjectPrototype, "Array");
  g_JSBooleanPrototype = JS_NewObject(g_JSObjectPrototype, "Boolean");
  g_JSBooleanPrototype->AddBool("[[PrimitiveValue]]", false, 0);
  g_JSNumberPrototype = JS_NewObject(g_JSObjectPrototype, "Number");
  g_JSNumberPrototype->AddReal("[[PrimitiveValue]]", 0.0, 0);
  g_JSStringPrototype = JS_NewObject(g_JSObjectPrototype, "[[String]]");
  if (g_GlobalObject) {
    g_GlobalObject->prototype = g_JSObjectPrototype;
    g_GlobalObject->className = "Object";
    g_GlobalObject->flags |= 1;
    JS_SetDefaultHooks(g_GlobalObject);
  }
  JS_InitErrorPrototypes();
  g_ScriptModelInstanceInit = JS_InstanceInit;
}

void JS_ResetModel() {
  JS_ResetException();
  g_ScriptModelInstanceInit = nullptr;
  // This has to run while g_JSNamespaceObject is still set, as the comparison needs it. A scope
  // linked to some other object is left alone.
  if (g_GlobalScope && g_GlobalScope->outerScope == g_JSNamespaceObject) g_GlobalScope->outerScope = nullptr;
  g_JSNamespaceObject = nullptr;
  g_JSFunctionConstructor = nullptr;
  g_JSObjectConstructor = nullptr;
  g_JSNumberConstructor = nullptr;
  // The globals are only set to null here; the objects themselves are not deleted.
  g_JSObjectPrototype = g_JSFunctionPrototype = g_JSArrayPrototype = nullptr;
  g_JSBooleanPrototype = g_JSNumberPrototype = g_JSStringPrototype = nullptr;
  g_JSErrorPrototype = g_JSEvalErrorPrototype = g_JSRangeErrorPrototype = nullptr;
  g_JSReferenceErrorPrototype = g_JSSyntaxErrorPrototype = g_JSTypeErrorPrototype = g_JSURIErrorPrototype = nullptr;
}

void JS_InstanceInit(CInstance* inst) {
  for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i) {
    const BuiltinVariable* v = Variable_BuiltIn_Get(i);
    // Variables that are global are skipped, so an instance gets cells just for the remaining
    // ones.
    if (!v || !v->name || JS_IsGlobalBuiltinVariableName(v->name)) continue;
    // Without canSet the pair gets no setter function, even if the table names one.
    QbObjectBase* pair = JS_NewNativeAccessorPair(v->getter, v->canSet ? v->setter : nullptr);
    RValue* cell = inst->FindOrAddCell(v->name);
    // The cell may already exist with a value, which is released before being overwritten. The
    // attributes are set last because the assignment replaces them.
    Cell_Release(cell);
    *cell = JS_ObjectValue(pair);
    cell->flags = PROPERTY_ENUMERABLE;
  }
}

namespace {
// Objects whose text is being made, innermost last: a cycle appends nothing.
std::vector<QbObjectBase*>& Printing() {
  // One list serves all nested calls, which is how an inner call sees the objects that outer ones
  // are still printing.
  static std::vector<QbObjectBase*> stack;
  return stack;
}
}  // namespace

void JS_ObjectToText(char** cursor, char** start, int32_t* capacity, QbObjectBase* obj) {
  auto& printing = Printing();
  // If a holds b and b holds a, printing a reaches b and then a again, and that second visit stops
  // here instead of recursing without end.
  if (std::find(printing.begin(), printing.end(), obj) != printing.end()) return;
  RValue method;
  JS_GetProperty(obj, &method, "toString");
  if (!JS_IsCallable(&method)) return;
  printing.push_back(obj);
  RValue self = JS_ObjectValue(obj);
  RValue result = RValue_Unset();
  JS_CallIfFunction(&self, &result, &method, 0, nullptr);
  // The pop follows the call directly, so the same object can be printed again later, for example
  // twice in one array.
  printing.pop_back();
  // A toString that gives anything but a non-empty string adds nothing to the buffer.
  if (result.Kind() == VALUE_STRING && RValue_GetText(&result)[0]) TextBuffer_Append(cursor, start, capacity, RValue_GetText(&result));
  RValue_Clear(&result);
}

// True means that a callable "dispose" was found and called; what it returned is dropped. False
// means the object has none.
bool JS_DisposeObject(QbObjectBase* object) {
  RValue method;
  JS_GetProperty(object, &method, "dispose");
  if (!JS_IsCallable(&method)) return false;
  RValue self = JS_ObjectValue(object);
  RValue result = RValue_Unset();
  JS_CallIfFunction(&self, &result, &method, 0, nullptr);
  RValue_Clear(&result);
  return true;
}

bool JS_ScopeAccessorGet(QbObjectBase* pair, QbObjectBase* scope, RValue* out) {
  RValue self = JS_ObjectValue(scope), pairValue = JS_ObjectValue(pair);
  // The scope object acts as this for the getter. The function returns true even when the pair has
  // no getter, in which case out is undefined.
  JS_CallGetter(&self, out, &pairValue);
  return true;
}

void JS_ScopeAccessorSet(QbObjectBase* pair, QbObjectBase* scope, RValue* value) {
  RValue self = JS_ObjectValue(scope), pairValue = JS_ObjectValue(pair);
  JS_CallSetter(&self, value, &pairValue);
}
