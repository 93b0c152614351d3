// Operators of the script object model: abstract equality, relational comparison, instanceof, new, for-in.
#include "runner/core/javascript/JS_Operators.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "runner/core/Support/Support_Number.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Object.h"
#include "runner/core/javascript/JS_Text.h"

namespace {
// Converts one side with ToNumber (primitive false) or ToPrimitive, then compares again.
int32_t ConvertAndCompare(double* out, const RValue* x, const RValue* y, bool convertLeft, bool primitive) {
  const RValue* side = convertLeft ? x : y;
  // Starts as a plain number, so the clears below always meet a valid value, even when the
  // conversion stops early.
  RValue converted = RValue_Real(0.0);
  int32_t code = primitive ? F_JS_ToPrimitive(&converted, side, VALUE_REAL) : JS_ToNumber(&converted, side);
  // Only JS_FAILED gets a new TypeError. Another code that isn't JS_DONE goes back to the caller
  // unchanged, with no message added.
  if (code == JS_FAILED) {
    const char* hand = convertLeft ? "left" : "right";
    char message[96];
    std::snprintf(message, sizeof message, "Failed to convert %s-hand-side of == to a %s.", hand,
                  primitive ? "primitive" : "number");
    JS_ThrowTypeError(message);
  }
  if (code != JS_DONE) {
    RValue_Clear(&converted);
    return code;
  }
  // The converted value stays on its own side and the rules run again. For true == "1", the first
  // round turns true into 1, the second turns "1" into 1, and the third compares two numbers and
  // gives 1.0.
  code = convertLeft ? JS_AbstractEquals(out, &converted, y) : JS_AbstractEquals(out, x, &converted);
  RValue_Clear(&converted);
  return code;
}

// Both values must already have the same kind, because only the kind of x is looked at.
bool SameKindEquals(const RValue* x, const RValue* y) {
  switch (x->Kind()) {
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      return true;
    case VALUE_REAL:
      // NaN is unequal even to itself here, while 0 and -0 are equal.
      return x->real == y->real;
    case VALUE_BOOL:
      return x->real == y->real;
    case VALUE_STRING:
      return std::strcmp(RValue_GetText(x), RValue_GetText(y)) == 0;
    case VALUE_OBJECT:
      // Objects are equal by identity; two objects with the same contents are not.
      return x->obj == y->obj;
    default:
      return false;
  }
}

bool IsUndefinedOrNull(uint32_t k) { return k == VALUE_UNDEFINED || k == VALUE_NULL; }
}  // namespace

// The answer is in out and the return value tells whether it counts: on a code other than JS_DONE,
// out is 0.0 but means nothing.
int32_t JS_AbstractEquals(double* out, const RValue* x, const RValue* y) {
  *out = 0.0;
  uint32_t kx = x->Kind(), ky = y->Kind();
  if (kx == ky) {
    *out = SameKindEquals(x, y) ? 1.0 : 0.0;
    return JS_DONE;
  }
  // Equal kinds were handled above, so this is undefined against null. Either of them against a
  // number, as in null == 0, matches no rule and ends as 0.0.
  if (IsUndefinedOrNull(kx) && IsUndefinedOrNull(ky)) {
    *out = 1.0;
    return JS_DONE;
  }
  if (kx == VALUE_REAL && ky == VALUE_STRING) return ConvertAndCompare(out, x, y, false, false);
  if (kx == VALUE_STRING && ky == VALUE_REAL) return ConvertAndCompare(out, x, y, true, false);
  // Booleans come before the object rules, so true == object first becomes 1 == object, and only
  // the next round asks the object for a primitive.
  if (kx == VALUE_BOOL) return ConvertAndCompare(out, x, y, true, false);
  if (ky == VALUE_BOOL) return ConvertAndCompare(out, x, y, false, false);
  if ((kx == VALUE_REAL || kx == VALUE_STRING) && ky == VALUE_OBJECT) return ConvertAndCompare(out, x, y, false, true);
  if (kx == VALUE_OBJECT && (ky == VALUE_REAL || ky == VALUE_STRING)) return ConvertAndCompare(out, x, y, true, true);
  return JS_DONE;
}

namespace {
// String order: prefixes first, then the first differing code point.
bool TextLess(const char* px, const char* py) {
  size_t lx = std::strlen(px), ly = std::strlen(py);
  // Equal texts leave here too, as neither is less. For "ab" and "abc" this test fails on length
  // and the next one finds the two-byte prefix, so "ab" is less.
  if (ly <= lx && std::memcmp(px, py, ly) == 0) return false;
  if (lx <= ly && std::memcmp(py, px, lx) == 0) return true;
  // Neither text is a prefix of the other now, so in well-formed UTF-8 a differing code point
  // turns up before either cursor reaches its end.
  UTF8Cursor a(px), b(py);
  for (;;) {
    uint32_t ca = UTF8Cursor_Next(&a), cb = UTF8Cursor_Next(&b);
    if (ca == 0 || cb == 0) {
      JS_ReportAndContinue("I don't think we should get here...");
      return true;
    }
    if (ca != cb) return ca < cb;
  }
}

double NumberOf(const RValue* v) {
  // The code of JS_ToNumber is not looked at; a result that isn't a number counts as NaN, which
  // makes the comparison undefined.
  RValue n = RValue_Real(std::nan(""));
  JS_ToNumber(&n, v);
  return n.Kind() == VALUE_REAL ? n.real : std::nan("");
}

int32_t ToPrimitiveSide(RValue* out, const RValue* v) {
  int32_t code = F_JS_ToPrimitive(out, v, VALUE_REAL);
  if (code == JS_FAILED) JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
  return code;
}
}  // namespace

// Gives 1.0 for x < y, 0.0 for not less, and undefined when a side is NaN. leftFirst sets only the
// order of the conversions, which script can observe through valueOf and toString; the comparison
// itself is x < y either way.
int32_t JS_RelationalCompare(RValue* out, const RValue* x, const RValue* y, bool leftFirst) {
  RValue_Clear(out);
  *out = RValue_Real(0.0);
  RValue px = RValue_Unset(), py = RValue_Unset();
  int32_t code = leftFirst ? ToPrimitiveSide(&px, x) : ToPrimitiveSide(&py, y);
  // The second side is not converted if the first one failed, so no further script code runs after
  // an error.
  if (code == JS_DONE) code = leftFirst ? ToPrimitiveSide(&py, y) : ToPrimitiveSide(&px, x);
  if (code == JS_DONE) {
    // Text order applies only when both sides are strings: "10" < "9" is true by its first
    // character, but "10" < 9 compares numbers and is false.
    if (px.Kind() == VALUE_STRING && py.Kind() == VALUE_STRING) {
      out->real = TextLess(RValue_GetText(&px), RValue_GetText(&py)) ? 1.0 : 0.0;
    } else {
      double nx = NumberOf(&px), ny = NumberOf(&py);
      if (std::isnan(nx) || std::isnan(ny)) {
        *out = RValue_Undefined();
      } else {
        out->real = nx < ny ? 1.0 : 0.0;
      }
    }
  }
  RValue_Clear(&px);
  RValue_Clear(&py);
  return code;
}

// The operands arrive reversed: args[0] is the right-hand function and args[1] the value being
// tested.
void F_JS_InstanceOf(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue unset = RValue_Unset();
  const RValue* f = argc > 0 ? &args[0] : &unset;
  const RValue* v = argc > 1 ? &args[1] : &unset;
  if (v->Kind() == VALUE_UNSET) return JS_ThrowReferenceError("lhs of instanceof does not exist");
  if (f->Kind() == VALUE_UNSET) return JS_ThrowReferenceError("rhs of instanceof does not exist");
  RValue_Clear(&result);
  result = RValue_Bool(false);
  if (f->Kind() != VALUE_OBJECT) return JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
  if (!f->obj) return;
  // The kind has to be checked before the cast, since only function objects may be treated as
  // CScriptRef.
  if (f->obj->objectKind != OBJECT_KIND_FUNCTION)
    return JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
  auto* fn = static_cast<CScriptRef*>(f->obj);
  if (!fn->hasInstanceHook) return JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
  // The hook answers 1 for an instance and 2 for a left side that isn't an object; other answers
  // mean false.
  int32_t found = reinterpret_cast<JSHasInstanceFn>(fn->hasInstanceHook)(fn, v);
  if (found == 2) return JS_ThrowTypeError("Left-hand side of instanceof is not an object");
  result.real = found == 1 ? 1.0 : 0.0;
}

void F_JS_New(RValue& result, CInstance*, CInstance* other, int32_t argc, RValue* args) {
  if (argc >= 1 && args[0].Kind() == VALUE_OBJECT) {
    QbObjectBase* c = args[0].obj;
    if (!c || c->objectKind != OBJECT_KIND_FUNCTION)
      return JS_ThrowTypeError("Trying to construct something that isn't a function");
    auto* fn = static_cast<CScriptRef*>(c);
    if (!fn->constructHook) return JS_ThrowTypeError("Trying to construct something that does not have a constructor");
    // Push and pop must stay paired around the construction, with no return between them.
    ContextStack_Push(c);
    // The constructor itself is dropped from the arguments: new F(a, b) arrives with argc 3 and
    // passes on 2.
    JS_Construct(&result, fn, argc - 1, args + 1, other);
    ContextStack_Pop();
    return;
  }
  if (argc >= 1 && args[0].Kind() != VALUE_UNSET)
    return JS_ThrowTypeError("Trying to construct something which isn't an object");
  JS_ThrowReferenceError("Trying to find a constructor which does not exist");
}

void F_JS_ForInIterator(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&result);
  if (argc < 1) return;
  uint32_t k = args[0].Kind();
  // The result stays cleared and holds no iterator, so looping over null or undefined is not an
  // error.
  if (k == VALUE_UNDEFINED || k == VALUE_NULL || k == VALUE_UNSET) return;
  RValue obj = RValue_Undefined();
  if (F_JS_ToObject(&obj, &args[0]) != JS_DONE || obj.Kind() != VALUE_OBJECT) {
    JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
    return;
  }
  auto* it = new PropertyIterator();
  PropertyIterator_InitEnumerable(it, obj.obj);
  it->walkPrototypes = true;
  // The new iterator is handed over through result and is not deleted here; the kind is what marks
  // the pointer as an iterator.
  result.ptr = it;
  result.flags = 0;
  result.kind = VALUE_ITERATOR;
}
