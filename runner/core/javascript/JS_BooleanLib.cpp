// Boolean.prototype (toString, valueOf) and the Boolean constructor.
#include <cstring>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"

namespace {
// Makes Boolean objects readable as text and as primitives, and installs the constructor. Both
// methods accept an object only when its class name is the text "Boolean", then read the value
// kept under "[[PrimitiveValue]]". JS_Boolean_Setup links prototype, constructor and global
// object, and needs g_JSBooleanPrototype to exist already.
bool IsBoolean(QbObjectBase* obj) { return obj && obj->className && std::strcmp(obj->className, "Boolean") == 0; }

void BooleanToString(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* obj = JS_SelfObject(self);
  if (!IsBoolean(obj)) {
    JS_ThrowTypeError("Boolean.toString : object is not a Boolean");
    return;
  }
  RValue value;
  JS_GetOwnProperty(obj, &value, "[[PrimitiveValue]]");
  const char* text = "unknown-bool";
  // "unknown-bool" remains only when the property lookup left the local value unset.
  if (value.Kind() != VALUE_UNSET) text = value.real == 0 ? "false" : "true";
  RValue_Clear(&result);
  RValue::InitString(&result, text);
}

void BooleanValueOf(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* obj = JS_SelfObject(self);
  if (!IsBoolean(obj)) {
    JS_ThrowTypeError("Boolean.valueOf : object is not a Boolean");
    return;
  }
  RValue value;
  JS_GetOwnProperty(obj, &value, "[[PrimitiveValue]]");
  if (value.Kind() == VALUE_UNSET) return;
  RValue_Clear(&result);
  result = RValue_Bool(value.int64Value != 0);
}
}  // namespace

void JS_Boolean_Setup() {
  QbObjectBase* proto = g_JSBooleanPrototype;
  // The class name lets the prototype itself pass IsBoolean, so with the false stored below its
  // toString gives "false".
  proto->className = "Boolean";
  if (!proto->HasOwnProperty("[[PrimitiveValue]]")) proto->AddBool("[[PrimitiveValue]]", false, 0);
  proto->AddObject("toString", JS_NewFunctionObject(BooleanToString, 0, false), 0);
  proto->AddObject("valueOf", JS_NewFunctionObject(BooleanValueOf, 0, false), 0);
  CScriptRef* ctor = JS_NewFunctionObject(JS_Boolean_Call, 0, false);
  // A plain call runs JS_Boolean_Call and yields a primitive; the hook makes construction yield an
  // object instead.
  ctor->constructHook = reinterpret_cast<ObjectHookFn>(&JS_Boolean_Construct);
  proto->AddObject("constructor", ctor, 0);
  RValue protoValue = JS_ObjectValue(proto);
  JS_SetPositionalSlot(ctor, 0, &protoValue, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  // Without a global object the constructor stays reachable through the prototype's "constructor"
  // property.
  if (g_GlobalObject) g_GlobalObject->AddObject("Boolean", ctor, 0);
}
