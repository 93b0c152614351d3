// Conversions of the script model: ToPrimitive through methods, ToBoolean, ToString, ToObject, strict equality, number forms.
#include <cmath>
#include <string>

#include "runner/core/Support/Support_Number.h"
#include "runner/core/javascript/JS_Function.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
// ToText and WithMethods let the tables below state a conversion as plain text and a return code.
// Code 0 means that the conversion succeeded, 1 that it failed.
class ConvertTest : public JSFixture {
 protected:
  std::string ToText(const RValue& v, int32_t* code = nullptr) {
    RValue out;
    int32_t c = JS_ToString(&out, &v);
    if (code) *code = c;
    std::string text = out.Kind() == VALUE_STRING ? RValue_GetText(&out) : "<none>";
    RValue_Clear(&out);
    return text;
  }
  // An object whose toString and valueOf give the given values (unset: the method is absent).
  QbObjectBase* WithMethods(NativeFunction toString, NativeFunction valueOf) {
    // The object keeps the prototype that NewObject gave it. A test that needs a method to be
    // truly absent must also clear the prototype, or an inherited one could be found.
    QbObjectBase* obj = NewObject();
    if (toString) obj->AddObject("toString", JS_NewFunctionObject(toString, 0, false), 7);
    if (valueOf) obj->AddObject("valueOf", JS_NewFunctionObject(valueOf, 0, false), 7);
    return obj;
  }
};

void GiveSeven(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { r = RValue_Real(7); }
// Returns its own this value, which is an object, so ToPrimitive cannot accept the result and has
// to try the next method.
void GiveObject(RValue& r, CInstance* self, CInstance*, int32_t, RValue*) { r = JS_ObjectValue(JS_SelfObject(self)); }
void GiveText(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { r = Text("text"); }
}  // namespace

TEST_F(ConvertTest, ToStringOfPrimitives) {
  RValue array = RValue_Undefined();
  array.kind = VALUE_ARRAY;
  // With a null array pointer, the text "[[unknown]]" has to come from the kind alone.
  array.arr = nullptr;
  struct Case {
    RValue v;
    const char* text;
  } cases[] = {
      {RValue_Real(-0.0), "0"},
      {RValue_Real(-INFINITY), "-Infinity"},
      {RValue_Real(INFINITY), "Infinity"},
      {RValue_Real(std::nan("")), "NaN"},
      {RValue_Real(0.1), "0.1"},
      {RValue_Real(1e21), "1e+21"},
      {RValue_Int32(-12), "-12"},
      {RValue_Int64(1234567890123LL), "1234567890123"},
      {RValue_Bool(true), "true"},
      {RValue_Bool(false), "false"},
      {RValue_Undefined(), "undefined"},
      {[] { RValue n = RValue_Undefined(); n.kind = VALUE_NULL; return n; }(), "null"},
      {array, "[[unknown]]"},
  };
  // Negative zero loses its sign, 1e21 is already written with an exponent, and the 13-digit Int64
  // row would not survive a cut to 32 bits.
  for (const Case& c : cases) EXPECT_EQ(ToText(c.v), c.text);
}

TEST_F(ConvertTest, ToPrimitiveThroughMethods) {
  // JS_ToString asks for toString first. In the first row that gives an object, so valueOf is
  // tried and 7 becomes "7". In the second both give objects, no primitive is left, and the code
  // is 1 with no text.
  struct Case {
    const char* what;
    NativeFunction toString, valueOf;
    const char* className;
    int32_t code;
    const char* text;
  } cases[] = {
      {"toString gives an object, valueOf 7", GiveObject, GiveSeven, "Object", 0, "7"},
      {"both give objects", GiveObject, GiveObject, "Object", 1, "<none>"},
      {"toString first for strings", GiveText, GiveSeven, "Object", 0, "text"},
      {"no methods", nullptr, nullptr, "Object", 1, "<none>"},
  };
  for (const Case& c : cases) {
    QbObjectBase* obj = WithMethods(c.toString, c.valueOf);
    // Cuts off inherited methods; otherwise the row without methods could still find a toString
    // through the prototype.
    obj->prototype = nullptr;
    obj->className = c.className;
    int32_t code = -1;
    EXPECT_EQ(ToText(JS_ObjectValue(obj), &code), c.text) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
  }
  // Without a hint a Date tries toString first, anything else valueOf.
  QbObjectBase* date = WithMethods(GiveText, GiveSeven);
  // The class name alone makes this a Date for ToPrimitive. Both objects have the same two
  // methods, so the result shows which was called first: "text" from toString or 7 from valueOf.
  date->className = "Date";
  QbObjectBase* plain = WithMethods(GiveText, GiveSeven);
  RValue out;
  RValue dv = JS_ObjectValue(date), pv = JS_ObjectValue(plain);
  ASSERT_EQ(F_JS_ToPrimitive(&out, &dv, -1), 0);
  EXPECT_EQ(out.Kind(), VALUE_STRING);
  RValue_Clear(&out);
  ASSERT_EQ(F_JS_ToPrimitive(&out, &pv, -1), 0);
  EXPECT_EQ(out.real, 7);
  // ToNumber of an object goes through valueOf.
  RValue n = RValue_Real(0);
  // Had toString been asked first, "text" would have turned into NaN instead of 7.
  EXPECT_EQ(JS_ToNumber(&n, &pv), 0);
  EXPECT_EQ(n.real, 7);
}

TEST_F(ConvertTest, ToBooleanAndIsCallable) {
  // Strings count by length, not by their number: "0" is true and "" is false. For numbers, both
  // zeros and NaN are false, and an object is true whatever it holds.
  struct Case {
    RValue v;
    bool expected;
  } cases[] = {
      {Str(""), false},        {Str("0"), true},           {RValue_Int64(-1), true}, {RValue_Real(-0.0), false},
      {RValue_Real(std::nan("")), false}, {RValue_Int32(0), false}, {RValue_Undefined(), false},
      {JS_ObjectValue(NewObject()), true},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(JS_ToBoolean(&cases[i].v), cases[i].expected) << i;
  RValue fn = JS_ObjectValue(JS_NewFunctionObject(GiveSeven, 0, false));
  RValue obj = JS_ObjectValue(NewObject());
  EXPECT_TRUE(JS_IsCallable(&fn));
  EXPECT_FALSE(JS_IsCallable(&obj));
  // A bare pointer is a kind that JS_IsCallable does not handle: it answers false and reports the
  // kind's number. The single entry in Errors() also shows that the two calls before it reported
  // nothing.
  RValue ptr = RValue_Undefined();
  ptr.kind = VALUE_PTR;
  EXPECT_FALSE(JS_IsCallable(&ptr));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "unhandled type for JS_IsCallable 3");
}

TEST_F(ConvertTest, StrictEquals) {
  // Used on both sides of one row, so that the same object equals itself; the row after it
  // compares against a new object and has to be false.
  RValue a = JS_ObjectValue(NewObject());
  struct Case {
    // A Bool is compared as a number, so true equals 1, but a string is not converted, so "1"
    // differs from 1. NaN differs from itself, while 0 and -0 are equal.
    RValue x, y;
    bool expected;
  } cases[] = {
      {RValue_Bool(true), RValue_Real(1), true},     {Str("1"), RValue_Real(1), false},
      {RValue_Real(std::nan("")), RValue_Real(std::nan("")), false},
      {RValue_Int32(3), RValue_Int32(3), true},      {RValue_Real(0.0), RValue_Real(-0.0), true},
      {Str("ab"), Str("ab"), true},                  {RValue_Undefined(), RValue_Undefined(), true},
      {a, a, true},                                  {a, JS_ObjectValue(NewObject()), false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(JS_StrictEquals(&cases[i].x, &cases[i].y), cases[i].expected) << i;
}

TEST_F(ConvertTest, ToObjectWrapsPrimitives) {
  struct Case {
    RValue v;
    const char* className;
  } cases[] = {
      {RValue_Real(4), "Number"}, {RValue_Int32(4), "Number"}, {Str("ab"), "String"}, {RValue_Bool(true), "Boolean"},
  };
  for (const Case& c : cases) {
    RValue out = RValue_Undefined();
    ASSERT_EQ(F_JS_ToObject(&out, &c.v), 0);
    ASSERT_EQ(out.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(out.obj->className, c.className);
    // The wrapped value sits under this name. The check needs it merely to be present, since the
    // kinds differ from row to row.
    RValue primitive;
    JS_GetProperty(out.obj, &primitive, "[[PrimitiveValue]]");
    EXPECT_NE(primitive.Kind(), VALUE_UNSET) << c.className;
  }
  // The bytes are "a" and one four-byte UTF-8 character beyond U+FFFF. Length counts UTF-16 units,
  // so that is 1 + 2 = 3, not 5 bytes or 2 characters.
  RValue string = Str("a\xF0\x9F\x98\x80");
  RValue out;
  F_JS_ToObject(&out, &string);
  RValue length;
  JS_GetProperty(out.obj, &length, "length");
  EXPECT_EQ(length.real, 3);
  // null leaves the out value as it was.
  RValue null = RValue_Undefined();
  null.kind = VALUE_NULL;
  // 42 is a marker: null has no object form, so the call returns 1 and the marker must survive.
  RValue untouched = RValue_Real(42);
  EXPECT_EQ(F_JS_ToObject(&untouched, &null), 1);
  EXPECT_EQ(untouched.real, 42);
  // The Boolean object holds its value and a constructor slot.
  RValue b = RValue_Bool(true);
  JS_Boolean_Construct(out, nullptr, nullptr, 1, &b);
  RValue v;
  JS_GetProperty(out.obj, &v, "[[PrimitiveValue]]");
  EXPECT_EQ(v.Kind(), VALUE_BOOL);
  EXPECT_EQ(v.real, 1);
  // The object in positional slot 0 has a constructor member that points back to the Boolean
  // object itself, so the two refer to each other.
  RValue* slot0 = JS_PositionalSlot(out.obj, 0);
  ASSERT_NE(slot0, nullptr);
  JS_GetProperty(slot0->obj, &v, "constructor");
  EXPECT_EQ(v.obj, out.obj);
}

TEST_F(ConvertTest, Digits) {
  // A letter counts 10 plus its place after A, so Z is 10 + 25 = 35. A digit has to be below the
  // radix: 35 fits radix 36 but not 35, and radix 0 admits no digit.
  EXPECT_EQ(JS_DigitValue('Z', 36), 35);
  EXPECT_EQ(JS_DigitValue('Z', 35), -1);
  EXPECT_EQ(JS_DigitValue('7', 8), 7);
  EXPECT_EQ(JS_DigitValue('8', 8), -1);
  EXPECT_EQ(JS_DigitValue('0', 0), -1);
  EXPECT_TRUE(JS_IsDigitInRadix('f', 16));
}

TEST_F(ConvertTest, IntegerForms) {
  struct Case {
    // The fixed-width forms drop the fraction and then wrap. 2147483648 is 2^31 and becomes -2^31
    // as int32; -1.5 becomes -1, then 2^32 - 1 and 2^16 - 1 unsigned; 65537 leaves 1 in 16 bits.
    // 1e300 is a multiple of 2^32, so it wraps to 0. JS_ToInteger truncates without wrapping.
    double in;
    double int32, uint32, uint16, integer;
  } cases[] = {
      {2147483648.0, -2147483648.0, 2147483648.0, 0, 2147483648.0},
      {4294967295.0, -1, 4294967295.0, 65535, 4294967295.0},
      {-1.5, -1, 4294967295.0, 65535, -1},
      {-1, -1, 4294967295.0, 65535, -1},
      {1e300, 0, 0, 0, 1e300},
      {65537, 65537, 65537, 1, 65537},
      {std::nan(""), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // One out value serves three conversions in turn. Each leaves its result in real, also for the
    // integer forms, so the table can hold doubles throughout.
    RValue in = RValue_Real(c.in), out = RValue_Undefined();
    EXPECT_EQ(JS_ToInt32(&out, &in), 0);
    EXPECT_EQ(out.real, c.int32) << c.in;
    EXPECT_EQ(JS_ToUint32(&out, &in), 0);
    EXPECT_EQ(out.real, c.uint32) << c.in;
    JS_ToUint16(&out, &in);
    EXPECT_EQ(out.real, c.uint16) << c.in;
    EXPECT_EQ(JS_ToInteger(&in), c.integer) << c.in;
  }
  // Truncation gives negative zero. Comparing with 0.0 cannot see the sign, hence the signbit
  // check.
  RValue minus = RValue_Real(-0.7);
  double z = JS_ToInteger(&minus);
  EXPECT_EQ(z, 0.0);
  EXPECT_TRUE(std::signbit(z));
  // A failed ToNumber leaves out as it was and hands its code on.
  QbObjectBase* stubborn = NewObject();
  // With no prototype and no methods of its own the object has no primitive value, which makes
  // ToNumber fail with code 1.
  stubborn->prototype = nullptr;
  RValue sv = JS_ObjectValue(stubborn), kept = RValue_Real(9);
  EXPECT_EQ(JS_ToInt32(&kept, &sv), 1);
  EXPECT_EQ(kept.real, 9);
}

TEST_F(ConvertTest, IsNaNAndIsFinite) {
  RValue null = RValue_Undefined();
  null.kind = VALUE_NULL;
  struct Case {
    // With a count of 0 the argument must be ignored and counts as undefined, which is NaN. Null
    // converts to 0 and "12" to 12, so both are finite; infinity is neither NaN nor finite.
    int32_t argc;
    RValue arg;
    bool isNaN, isFinite;
  } cases[] = {
      {0, RValue_Undefined(), true, false}, {1, Str("12"), false, true}, {1, Str("x"), true, false},
      {1, null, false, true},               {1, RValue_Real(INFINITY), false, false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    RValue r;
    F_JS_isNaN(r, nullptr, nullptr, cases[i].argc, &cases[i].arg);
    EXPECT_EQ(r.Kind(), VALUE_BOOL);
    EXPECT_EQ(r.real != 0, cases[i].isNaN) << i;
    F_JS_isFinite(r, nullptr, nullptr, cases[i].argc, &cases[i].arg);
    EXPECT_EQ(r.real != 0, cases[i].isFinite) << i;
  }
}
