// The script library's start-up, the global object's own properties, parseInt, parseFloat and the engine namespace.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Global.h"
#include "runner/core/javascript/JS_Init.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"

// Fills the script global object with its constants, number parsers and other functions, then
// places a namespace of engine functions, constants and built-in variables behind the global
// scope. JS_InitPrototypes is the entry: it runs the model set-up and then the library set-ups in
// a fixed order, JS_Global_Setup among them. Properties go in through Put, so a later name
// replaces an earlier one. parseInt and parseFloat share their first steps: take argument 0 as
// text, skip leading spaces, then check for a digit before converting.
QbObjectBase* g_JSNamespaceObject = nullptr;

namespace {
constexpr uint32_t kMethodBits = PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;

// Made from fixed bits so that the NaNs produced here share one pattern with the sign bit clear;
// memcpy moves the bits without breaking the aliasing rules.
double QuietNaN() {
  uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The terminating zero is not in the set, so the skipping loops stop at the end of the text. Code
// 11 and non-ASCII spaces are not skipped either, and text starting with one gives NaN.
bool IsSkippedSpace(char c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// Argument 0 as text; false when the conversion failed (raising message on code 1).
bool TextArgument(int32_t argc, RValue* args, const char* message, std::string* text) {
  RValue s = RValue_Unset();
  // args[0] is read before argc is looked at, so callers must rule out argc below 1 first, as both
  // parsers do.
  int32_t code = JS_ToString(&s, &args[0]);
  if (code == JS_DONE) *text = RValue_GetText(&s);
  RValue_Clear(&s);
  if (code == JS_FAILED) JS_ThrowTypeError(message);
  return code == JS_DONE && argc > 0;
}

void SetNumber(RValue& result, double d) {
  RValue_Clear(&result);
  result = RValue_Real(d);
}

// Replaces name on obj with value (attribute bits given); a later one of the same name wins.
void Put(QbObjectBase* obj, const char* name, const RValue& value, uint32_t bits) {
  RValue* cell = obj->FindOrAddCell(name);
  if (!cell) return;
  // The old content is released before the copy overwrites the cell, and the flags are written
  // last so that bits decides them whatever the copy left there.
  Cell_Release(cell);
  RValue::CopyConstruct(cell, value);
  cell->flags = bits;
}

void AddFunction(QbObjectBase* obj, const char* name, NativeFunction fn, int32_t length, uint32_t bits) {
  Put(obj, name, JS_ObjectValue(JS_NewFunctionObject(fn, length, false)), bits);
}

// The engine's functions, constants and global built-in variables, each enumerable.
QbObjectBase* BuildNamespace() {
  RValue nsValue;
  QbObjectBase* ns = JS_NewPlainObject(&nsValue);
  // The loops below create objects while ns is on the context stack. The pop at the end must stay
  // paired with this push, so an early return in between would need its own pop.
  ContextStack_Push(ns);
  for (int32_t i = 0; i < Function_Count(); ++i) {
    const FunctionRecord* r = Function_Record(i);
    if (!r || !r->function || !r->name[0]) continue;
    CScriptRef* f = JS_NewFunctionObject(r->function, r->argumentCount, false);
    f->nativeArguments = r->argumentCount;
    f->nativeIndex = i;
    Put(ns, r->name, JS_ObjectValue(f), PROPERTY_ENUMERABLE);
  }
  const GameDataServices& data = g_CoreServices.gameData;
  // Both services are optional; without either one the namespace simply gets no constants.
  int32_t constants = data.constantCount && data.constantAt ? data.constantCount() : 0;
  for (int32_t i = 0; i < constants; ++i) {
    const char* name = nullptr;
    const RValue* value = nullptr;
    // A constant called "global" is skipped, because JS_Global_Setup puts that name on the global
    // object itself.
    if (!data.constantAt(i, &name, &value) || !name[0] || std::strcmp(name, "global") == 0) continue;
    Put(ns, name, *value, PROPERTY_ENUMERABLE);
  }
  for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i) {
    const BuiltinVariable* v = Variable_BuiltIn_Get(i);
    if (!v || !v->name || !JS_IsGlobalBuiltinVariableName(v->name)) continue;
    // An accessor pair makes each read call the getter at that moment instead of freezing today's
    // value. This loop runs last, so a built-in variable replaces a function or constant of the
    // same name.
    QbObjectBase* pair = JS_NewNativeAccessorPair(v->getter, v->canSet ? v->setter : nullptr);
    Put(ns, v->name, JS_ObjectValue(pair), PROPERTY_ENUMERABLE);
  }
  ContextStack_Pop();
  return ns;
}
}  // namespace

void JS_Unimplemented(RValue&, CInstance*, CInstance*, int32_t, RValue*) { JS_ThrowReferenceError("unimplemented function"); }

void F_JS_parseInt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  std::string text;
  if (argc < 1) {
    SetNumber(result, QuietNaN());
    return;
  }
  if (!TextArgument(argc, args, "parseInt expects a string as the first argument", &text)) return;
  const char* p = text.c_str();
  while (IsSkippedSpace(*p)) ++p;
  int32_t sign = 1;
  if (*p == '-') {
    sign = -1;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  RValue r = RValue_Real(0);
  // Without a second argument r stays 0, which means no radix was given. A failed conversion
  // returns with result untouched.
  if (argc > 1 && JS_ToInt32(&r, &args[1]) != JS_DONE) return;
  int32_t radix = int32_t(RValue_ToReal(&r));
  // Only radix 0 or 16 accepts a 0x prefix: "0x1F" gives 31 with either, but 0 with radix 10,
  // where reading stops at the x. A leading 0 alone does not change the base, so "010" gives 10.
  bool prefix = radix == 0 || radix == 16;
  if (radix == 0) radix = 10;
  if (radix < 2 || radix > 36) {
    SetNumber(result, QuietNaN());
    return;
  }
  if (prefix && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    radix = 16;
  }
  // Checked after the prefix is skipped, so "0x" with nothing behind it gives NaN and the loop
  // below has at least one digit.
  if (!JS_IsDigitInRadix(static_cast<unsigned char>(*p), radix)) {
    SetNumber(result, QuietNaN());
    return;
  }
  uint32_t v = 0;
  for (; JS_IsDigitInRadix(static_cast<unsigned char>(*p), radix); ++p)
    v = v * uint32_t(radix) + uint32_t(JS_DigitValue(static_cast<unsigned char>(*p), radix));
  // The sign is applied in unsigned arithmetic: for "-5", 5 times 4294967295 wraps to the bits
  // that read as -5 in int32_t.
  SetNumber(result, double(int32_t(v * uint32_t(sign))));
}

namespace {
// Length of the decimal number at p: sign, digits with an optional point (one digit at least),
// an optional exponent with at least one digit; 0 when there is none.
size_t DecimalPrefix(const char* p) {
  size_t i = 0;
  if (p[i] == '+' || p[i] == '-') ++i;
  size_t digits = 0;
  while (p[i] >= '0' && p[i] <= '9') ++i, ++digits;
  if (p[i] == '.') {
    ++i;
    while (p[i] >= '0' && p[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (p[i] == 'e' || p[i] == 'E') {
    // j looks ahead and i follows only when a digit is found, so "1.5e+" counts 3 characters and
    // "1.5e+2" counts 6.
    size_t j = i + 1;
    if (p[j] == '+' || p[j] == '-') ++j;
    if (p[j] >= '0' && p[j] <= '9') {
      while (p[j] >= '0' && p[j] <= '9') ++j;
      i = j;
    }
  }
  return i;
}
}  // namespace

void F_JS_parseFloat(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  std::string text;
  if (argc < 1) {
    SetNumber(result, QuietNaN());
    return;
  }
  if (!TextArgument(argc, args, "parseFloat expects a string as the first argument", &text)) return;
  const char* p = text.c_str();
  while (IsSkippedSpace(*p)) ++p;
  size_t n = DecimalPrefix(p);
  if (n == 0) {
    SetNumber(result, QuietNaN());
    return;
  }
  // Only the checked decimal form reaches the C conversion.
  std::string number(p, n);
  double d = std::strtod(number.c_str(), nullptr);
  // A number too large for a double, such as "1e999", comes back from strtod as infinity and is
  // turned into NaN here.
  SetNumber(result, std::isinf(d) ? QuietNaN() : d);
}

void JS_Global_Setup() {
  QbObjectBase* g = g_GlobalObject;
  if (!g) return;
  Put(g, "undefined", RValue_Undefined(), 0);
  Put(g, "NaN", RValue_Real(QuietNaN()), 0);
  Put(g, "Infinity", RValue_Real(std::numeric_limits<double>::infinity()), 0);
  AddFunction(g, "isNaN", F_JS_isNaN, 0, kMethodBits);
  AddFunction(g, "isFinite", F_JS_isFinite, 0, kMethodBits);
  AddFunction(g, "parseInt", F_JS_parseInt, 0, kMethodBits);
  AddFunction(g, "parseFloat", F_JS_parseFloat, 0, kMethodBits);
  for (const char* name : {"decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent"})
    AddFunction(g, name, JS_Unimplemented, 0, kMethodBits);
  g->prototype = g_JSObjectPrototype;
  g->className = "Object";
  g->flags |= 1;
  JS_SetDefaultHooks(g);
  QbObjectBase* ns = BuildNamespace();
  g_JSNamespaceObject = ns;
  Put(g, "zb", JS_ObjectValue(ns), PROPERTY_ENUMERABLE);
  Put(g, "global", JS_ObjectValue(g), PROPERTY_ENUMERABLE);
  // A global-scope name the global object lacks is looked up in the namespace; the scope walk
  // reads only objects that have slots.
  ns->outerScope = nullptr;
  ns->slotCount = 1;
  // Scope lookup then runs from the global scope to the namespace and ends there, because the
  // namespace's own outerScope is null.
  if (g_GlobalScope) g_GlobalScope->outerScope = ns;
}

void JS_InitPrototypes() {
  // The prototype objects must exist before the set-ups below: JS_Global_Setup stores
  // g_JSObjectPrototype and JS_String_Setup writes to g_JSStringPrototype without a null check.
  JS_InitModel();
  JS_Function_Setup();
  JS_Global_Setup();
  JS_Object_Setup();
  JS_Array_Setup();
  JS_String_Setup();
  JS_Math_Setup();
  JS_Boolean_Setup();
  JS_Error_Setup();
  JS_Number_Setup();
  JS_Date_Setup();
  JS_RegExp_Setup();
  JS_JSON_Setup();
}
