// Error prototypes, their constructors, Error.prototype.toString and the four error throwers.
#include "runner/core/javascript/JS_Error.h"

#include <cstring>
#include <string>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Exception.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"

// Seven kinds of script error are set up here, each as a prototype object paired with a
// constructor, and native code raises four of them. The kKinds table drives the setup: MakeKind
// builds one entry and stores its prototype in the matching global, with Error as the parent of
// the other six. The throwers read those globals, build an error object and pass it to F_JS_Throw,
// so setup must come before the first throw if the error is to have its prototype.
QbObjectBase* g_JSErrorPrototype = nullptr;
QbObjectBase* g_JSEvalErrorPrototype = nullptr;
QbObjectBase* g_JSRangeErrorPrototype = nullptr;
QbObjectBase* g_JSReferenceErrorPrototype = nullptr;
QbObjectBase* g_JSSyntaxErrorPrototype = nullptr;
QbObjectBase* g_JSTypeErrorPrototype = nullptr;
QbObjectBase* g_JSURIErrorPrototype = nullptr;

namespace {
// The message is wrapped in a script string because JS_NewErrorObject takes it as its first script
// argument. F_JS_Throw records its own copy of err and returns normally; no C++ exception is
// involved.
void Throw(const char* name, QbObjectBase* prototype, const char* message) {
  RValue text = RValue_Unset();
  RValue::InitString(&text, message);
  RValue err = RValue_Undefined();
  JS_NewErrorObject(name, prototype, err, nullptr, nullptr, 1, &text);
  RValue ignored = RValue_Undefined();
  F_JS_Throw(ignored, nullptr, nullptr, 1, &err);
  RValue_Clear(&text);
}

// The text of a property through [[Get]] and ToString ("undefined" when it has none).
std::string PropertyText(QbObjectBase* obj, const char* name) {
  RValue value;
  JS_Get(obj, &value, name);
  if (value.Kind() == VALUE_UNSET) value = RValue_Undefined();
  RValue text;
  std::string out;
  // A failed conversion leaves out empty, which the caller treats like an empty property. The text
  // is copied into out before the value is cleared.
  if (JS_ToString(&text, &value) == JS_DONE) out = RValue_GetText(&text);
  RValue_Clear(&text);
  RValue_Clear(&value);
  return out;
}

struct ErrorKind {
  const char* name;
  // Points at the global and not at the prototype itself, because the prototypes do not exist yet
  // when this table is initialised.
  QbObjectBase** prototype;
  NativeFunction construct;
};
// Error must stay first, since JS_InitErrorPrototypes gives index 0 the plain object parent. That
// function also uses a fixed count of 7, which has to change together with this table.
const ErrorKind kKinds[] = {
    {"Error", &g_JSErrorPrototype, JS_Error_Construct},
    {"EvalError", &g_JSEvalErrorPrototype, JS_EvalError_Construct},
    {"RangeError", &g_JSRangeErrorPrototype, JS_RangeError_Construct},
    {"ReferenceError", &g_JSReferenceErrorPrototype, JS_ReferenceError_Construct},
    {"SyntaxError", &g_JSSyntaxErrorPrototype, JS_SyntaxError_Construct},
    {"TypeError", &g_JSTypeErrorPrototype, JS_TypeError_Construct},
    {"URIError", &g_JSURIErrorPrototype, JS_URIError_Construct},
};

CScriptRef* MakeKind(const ErrorKind& kind, QbObjectBase* parent) {
  QbObjectBase* proto = JS_NewObject(parent, "[[Error]]");
  *kind.prototype = proto;
  RValue text = RValue_Unset();
  RValue::InitString(&text, kind.name);
  proto->AddValue("name", &text, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  RValue_Clear(&text);
  RValue::InitString(&text, "");
  proto->AddValue("message", &text, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  RValue_Clear(&text);
  proto->AddObject("toString", JS_NewFunctionObject(JS_Error_prototype_toString, 0, false),
                   PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  // The same function serves the plain call and construction, so both produce an error object.
  CScriptRef* constructor = JS_NewFunctionObject(kind.construct, 0, false);
  constructor->constructHook = reinterpret_cast<ObjectHookFn>(kind.construct);
  proto->AddObject("constructor", constructor, 0);
  RValue protoValue = JS_ObjectValue(proto);
  JS_SetPositionalSlot(constructor, 0, &protoValue, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  return constructor;
}
}  // namespace

void JS_ThrowTypeError(const char* message) { Throw("TypeError", g_JSTypeErrorPrototype, message); }
void JS_ThrowSyntaxError(const char* message) { Throw("SyntaxError", g_JSSyntaxErrorPrototype, message); }
void JS_ThrowRangeError(const char* message) { Throw("RangeError", g_JSRangeErrorPrototype, message); }
void JS_ThrowReferenceError(const char* message) { Throw("ReferenceError", g_JSReferenceErrorPrototype, message); }

// Has the signature of a native script function, so it can be installed wherever a call must raise
// TypeError.
void JS_ThrowTypeErrorFunction(RValue&, CInstance*, CInstance*, int32_t, RValue*) { JS_ThrowTypeError("NoMessage"); }

void JS_Error_prototype_toString(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* obj = JS_SelfObject(self);
  // JS_NewErrorObject gives the class name "Error" to each kind, so a TypeError object passes too;
  // the kind shows only in its "name" property.
  if (!obj || !obj->className || std::strcmp(obj->className, "Error") != 0) {
    JS_ThrowTypeError("NoMessage");
    return;
  }
  std::string name = PropertyText(obj, "name");
  std::string message = PropertyText(obj, "message");
  // The colon appears only between two non-empty parts: "TypeError" and "bad" give "TypeError:
  // bad", while an empty message gives just "TypeError".
  std::string text = name.empty() ? message : message.empty() ? name : name + ": " + message;
  RValue_Clear(&result);
  RValue::InitString(&result, text.c_str());
}

void JS_InitErrorPrototypes() {
  CScriptRef* constructors[7];
  // The first pass sets g_JSErrorPrototype, which the later passes read as their parent, so the
  // order matters.
  for (int32_t i = 0; i < 7; ++i) constructors[i] = MakeKind(kKinds[i], i == 0 ? g_JSObjectPrototype : g_JSErrorPrototype);
  // Without a global object the constructors are still held by their prototypes, from where
  // JS_Error_Setup can publish them later.
  if (!g_GlobalObject) return;
  for (int32_t i = 0; i < 7; ++i) g_GlobalObject->AddObject(kKinds[i].name, constructors[i], 0);
}

void JS_Error_Setup() {
  if (!g_JSErrorPrototype) {
    JS_InitErrorPrototypes();
    return;
  }
  // Made with the model's records: each constructor goes on the global object if it is not there.
  if (!g_GlobalObject) return;
  for (const ErrorKind& kind : kKinds) {
    // A name already on the global object is left as it is, so a repeated call does not replace
    // it.
    if (g_GlobalObject->HasOwnProperty(kind.name) || !*kind.prototype) continue;
    RValue ctor;
    JS_GetOwnProperty(*kind.prototype, &ctor, "constructor");
    if (ctor.Kind() == VALUE_OBJECT) g_GlobalObject->AddObject(kind.name, ctor.obj, 0);
  }
}
