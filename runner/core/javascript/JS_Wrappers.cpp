// Number and String objects that ToObject wraps primitives in.
#include "runner/core/javascript/JS_Wrappers.h"

#include <cstdio>

#include "runner/core/Support/Support_Number.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Object.h"
#include "runner/core/javascript/JS_String.h"
#include "runner/core/javascript/JS_Text.h"

// Builds Number and String objects by converting the first argument and storing it under
// [[PrimitiveValue]] on an object with the matching prototype. A missing or unconvertible number
// becomes 0, while a string that cannot be converted raises a type error. The String object also
// holds a UTF-16 copy, which supplies its length and index names.
void JS_Number_Construct(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue number = RValue_Real(0.0);
  if (argc > 0 && JS_ToNumber(&number, &args[0]) != 0) number = RValue_Real(0.0);
  QbObjectBase* obj = JS_NewObject(g_JSNumberPrototype, "Number");
  obj->AddReal("[[PrimitiveValue]]", number.real, 0);
  result = JS_ObjectValue(obj);
}

void JS_String_Construct(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue text = RValue_Unset();
  if (argc < 1) {
    RValue::InitString(&text, "");
  } else {
    int32_t code = JS_ToString(&text, &args[0]);
    // A pending conversion leaves without a second error and without setting result.
    if (code == JS_PENDING) return;
    if (code != JS_DONE) {
      JS_ThrowTypeError("Could not convert argument to a string in new String");
      return;
    }
  }
  QbObjectBase* obj = JS_NewObject(g_JSStringPrototype, "String");
  obj->getOwnPropertyHook = reinterpret_cast<ObjectHookFn>(&JS_String_GetOwnProperty);
  // Each push needs its pop, so no return may be added in between.
  ContextStack_Push(obj);
  obj->AddValue("[[PrimitiveValue]]", &text, 0);
  auto* units = new C_UTF16String(RValue_GetText(&text));
  RValue owned;
  owned.ptr = units;
  owned.flags = VALUE_FLAG_OWNED;
  owned.kind = VALUE_PTR;
  RValue* cell = obj->FindOrAddCell("[[PrimitiveValue_UTF16]]");
  // The cell takes ownership of units, which stays readable below while obj holds it.
  Cell_Release(cell);
  *cell = owned;
  // "ab" gets the names "0" and "1".
  for (uint32_t i = 0; i < units->length; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%u", i);
    RValue undefined = RValue_Undefined();
    obj->AddValue(name, &undefined, PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  }
  obj->AddReal("length", double(units->length), 0);
  ContextStack_Pop();
  RValue_Clear(&text);
  result = JS_ObjectValue(obj);
}
