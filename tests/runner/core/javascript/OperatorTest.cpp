// Abstract equality, relational comparison, instanceof, new and the for-in start.
#include <cmath>

#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Operators.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
// Starts from undefined and changes the kind alone, so the remaining fields hold what
// RValue_Undefined sets.
RValue Null() {
  RValue n = RValue_Undefined();
  n.kind = VALUE_NULL;
  return n;
}
// Ignores its arguments and gives 2. It serves as a valueOf method in one test and as a
// constructor body in others.
void GiveTwo(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { r = RValue_Real(2); }

class OperatorTest : public JSFixture {};
}  // namespace

TEST_F(OperatorTest, AbstractEquality) {
  QbObjectBase* two = NewObject();
  // An own valueOf is found before an inherited one, so converting this object to a primitive
  // gives 2. That makes it equal to the string "2" and to the number 2, from either side.
  two->AddObject("valueOf", JS_NewFunctionObject(GiveTwo, 0, false), 7);
  RValue twoValue = JS_ObjectValue(two);
  struct Case {
    RValue x, y;
    bool expected;
  } cases[] = {
      {Null(), RValue_Undefined(), true},  {Null(), RValue_Real(0), false},     {Str(""), RValue_Real(0), true},
      {Str("1"), RValue_Bool(true), true}, {RValue_Real(std::nan("")), RValue_Real(std::nan("")), false},
      {RValue_Int32(1), RValue_Real(1), false}, {RValue_Int32(1), RValue_Int32(1), false},
      {twoValue, Str("2"), true},          {RValue_Real(2), twoValue, true},    {RValue_Unset(), RValue_Unset(), false},
      {twoValue, twoValue, true},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    // Starts at a value that is neither true nor false, so a call that never wrote its answer
    // can't pass for true.
    double out = -1;
    // The return value tells whether the comparison could be made, with 0 for success; the answer
    // itself arrives through out.
    EXPECT_EQ(JS_AbstractEquals(&out, &cases[i].x, &cases[i].y), 0) << i;
    EXPECT_EQ(out == 1.0, cases[i].expected) << i;
  }
  // An object without usable methods cannot become a primitive.
  QbObjectBase* bare = NewObject();
  // Cutting the prototype link takes away the inherited conversion methods, so the comparison
  // fails with 1 and leaves an exception pending. The message speaks of the right-hand side
  // because bareValue is the second operand.
  bare->prototype = nullptr;
  RValue bareValue = JS_ObjectValue(bare), one = RValue_Real(1);
  double out = 0;
  EXPECT_EQ(JS_AbstractEquals(&out, &one, &bareValue), 1);
  EXPECT_EQ(PendingMessage(), "Failed to convert right-hand-side of == to a primitive.");
}

TEST_F(OperatorTest, RelationalComparison) {
  // Two strings compare character by character, so "10" is less than "9", and a prefix such as
  // "ab" is less than "abc". One number makes the comparison numeric: 10 against "9" is not less.
  // NaN on either side leaves the answer undefined.
  struct Case {
    RValue x, y;
    int expected;  // 1 less, 0 not less, -1 undefined
  } cases[] = {
      {Str("abc"), Str("abd"), 1}, {Str("ab"), Str("abc"), 1},  {Str("abc"), Str("ab"), 0},
      {Str("abc"), Str("abc"), 0}, {Str("10"), Str("9"), 1},    {RValue_Real(10), Str("9"), 0},
      {RValue_Real(1), RValue_Real(std::nan("")), -1},          {RValue_Real(-INFINITY), RValue_Real(1), 1},
      {RValue_Real(0.0), RValue_Real(-0.0), 0},                 {Str("\xC3\xA9"), Str("z"), 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    RValue out = RValue_Undefined();
    EXPECT_EQ(JS_RelationalCompare(&out, &cases[i].x, &cases[i].y, true), 0) << i;
    // Folds the three possible answers into one int, so the table needs a single column for them.
    int got = out.Kind() == VALUE_UNDEFINED ? -1 : int(out.real);
    EXPECT_EQ(got, cases[i].expected) << i;
  }
}

TEST_F(OperatorTest, InstanceOfAndNewErrors) {
  CScriptRef* f = JS_NewFunctionObject(nullptr, 0, true);
  // A number is no valid prototype. It is what the last row of the table trips over, where both
  // operands are objects.
  RValue badProto = RValue_Real(1);
  JS_SetPositionalSlot(f, 0, &badProto, 6);
  RValue fv = JS_ObjectValue(f), plain = JS_ObjectValue(NewObject());
  struct Case {
    // The right-hand side comes first, matching the argument order of F_JS_InstanceOf.
    RValue rhs, lhs;
    const char* name;
    const char* message;
  } cases[] = {
      {fv, RValue_Unset(), "ReferenceError", "lhs of instanceof does not exist"},
      {RValue_Unset(), plain, "ReferenceError", "rhs of instanceof does not exist"},
      {RValue_Real(1), plain, "TypeError", "Trying to look for instances of something which isn't an object"},
      {plain, plain, "TypeError", "Trying to find instances of something which isn't a function (2)"},
      {fv, plain, "TypeError", "Left-hand side of instanceof is not an object"},
  };
  for (const Case& c : cases) {
    // Clears the exception of the row before; otherwise a row that raised nothing could pass on an
    // old name or message.
    JS_ResetException();
    RValue args[2] = {c.rhs, c.lhs}, result = RValue_Undefined();
    F_JS_InstanceOf(result, nullptr, nullptr, 2, args);
    EXPECT_EQ(PendingName(), c.name) << c.message;
    EXPECT_EQ(PendingMessage(), c.message);
  }
  struct NewCase {
    // With a count of 0 the argument must not be looked at: the call reports a missing
    // constructor, just as it does for an unset value.
    int32_t argc;
    RValue c;
    const char* name;
    const char* message;
  } news[] = {
      {1, RValue_Real(5), "TypeError", "Trying to construct something which isn't an object"},
      {1, RValue_Unset(), "ReferenceError", "Trying to find a constructor which does not exist"},
      {0, RValue_Undefined(), "ReferenceError", "Trying to find a constructor which does not exist"},
      {1, plain, "TypeError", "Trying to construct something that isn't a function"},
      {1, JS_ObjectValue(JS_NewFunctionObject(GiveTwo, 0, false)), "TypeError",
       "Trying to construct something that does not have a constructor"},
  };
  for (NewCase& c : news) {
    JS_ResetException();
    RValue result = RValue_Undefined();
    F_JS_New(result, nullptr, nullptr, c.argc, &c.c);
    EXPECT_EQ(PendingName(), c.name) << c.message;
    EXPECT_EQ(PendingMessage(), c.message);
  }
}

TEST_F(OperatorTest, InstanceOfAndNewThroughConstructors) {
  // The last argument, true, makes the function usable with new; the same function made with false
  // is refused in the error table above.
  RValue ctor = JS_ObjectValue(JS_NewFunctionObject(GiveTwo, 0, true));
  QbObjectBase* proto = NewObject();
  RValue pv = JS_ObjectValue(proto);
  JS_SetPositionalSlot(ctor.obj, 0, &pv, 6);
  RValue made = RValue_Undefined();
  F_JS_New(made, nullptr, nullptr, 1, &ctor);
  // The constructor body returns the number 2, yet the result is the new object, because a
  // primitive return value doesn't replace it.
  ASSERT_EQ(made.Kind(), VALUE_OBJECT);
  EXPECT_EQ(made.obj->prototype, g_JSObjectPrototype);
  // The new object starts with g_JSObjectPrototype, so proto is linked by hand to give instanceof
  // a match for slot 0.
  made.obj->prototype = proto;
  RValue args[2] = {ctor, made}, result = RValue_Undefined();
  F_JS_InstanceOf(result, nullptr, nullptr, 2, args);
  EXPECT_EQ(result.Kind(), VALUE_BOOL);
  EXPECT_EQ(result.real, 1);
  EXPECT_FALSE(g_JSExceptionPending);
}

TEST_F(OperatorTest, ForInStart) {
  // The result starts as a number, so finding undefined afterwards shows that the call wrote it.
  // Looping over null is no error and yields no iterator.
  RValue null = Null(), result = RValue_Real(1);
  F_JS_ForInIterator(result, nullptr, nullptr, 1, &null);
  EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
  EXPECT_FALSE(g_JSExceptionPending);
  RValue number = RValue_Real(3);
  F_JS_ForInIterator(result, nullptr, nullptr, 1, &number);
  ASSERT_EQ(result.Kind(), VALUE_ITERATOR);
  // The iterator is allocated on the heap and result holds a bare pointer to it, so the test must
  // free it. The cast gives delete the real type.
  delete static_cast<PropertyIterator*>(result.ptr);
}
