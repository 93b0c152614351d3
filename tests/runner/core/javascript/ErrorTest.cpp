// Error objects, the throwers, Error.prototype.toString and the report of an exception nobody catches.
#include <string>

#include "runner/core/Code/VM.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Operators.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
// Each test raises or builds an error, then reads it back from the pending exception, from the
// reported text in Errors(), or through the object's own toString.
class ErrorTest : public JSFixture {
 protected:
  RValue Global(const char* name) {
    RValue v;
    JS_GetProperty(g_GlobalObject, &v, name);
    return v;
  }
  bool InstanceOf(const RValue& value, const char* ctor) {
    // The helper takes the constructor first and the value second, the reverse of the order in a
    // script's instanceof.
    RValue args[2] = {Global(ctor), value}, r = RValue_Undefined();
    F_JS_InstanceOf(r, nullptr, nullptr, 2, args);
    return r.Kind() == VALUE_BOOL && r.real != 0;
  }
  std::string ToStringOf(const RValue& obj) {
    RValue fn;
    JS_Get(obj.obj, &fn, "toString");
    RValue r = RValue_Undefined();
    JS_Call(&obj, &r, static_cast<CScriptRef*>(fn.obj), 0, nullptr);
    std::string t = r.Kind() == VALUE_STRING ? RValue_GetText(&r) : "<none>";
    RValue_Clear(&r);
    return t;
  }
};
}  // namespace

TEST_F(ErrorTest, ThrowersLeaveTheirKind) {
  struct Case {
    void (*thrower)(const char*);
    const char* name;
  } cases[] = {{JS_ThrowRangeError, "RangeError"}, {JS_ThrowTypeError, "TypeError"},
               {JS_ThrowSyntaxError, "SyntaxError"}, {JS_ThrowReferenceError, "ReferenceError"}};
  for (const Case& c : cases) {
    // Both are cleared: the pending exception to judge this thrower alone, and the report list so
    // that the size check below finds exactly one entry.
    JS_ResetException();
    Errors().clear();
    c.thrower("NoMessage");
    EXPECT_TRUE(g_JSExceptionPending);
    EXPECT_EQ(PendingName(), c.name);
    EXPECT_EQ(PendingMessage(), "NoMessage");
    EXPECT_TRUE(InstanceOf(g_JSException, c.name)) << c.name;
    // An error must pass for its own kind and for Error, so its prototype chain has to run through
    // both prototypes.
    EXPECT_TRUE(InstanceOf(g_JSException, "Error")) << c.name;
    // Nothing catches it outside a running script: it is reported.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], std::string("Unable to find a handler for exception ") + c.name + ": NoMessage\n\n");
  }
  EXPECT_FALSE(InstanceOf(g_JSException, "EvalError"));
}

TEST_F(ErrorTest, UncaughtPrimitiveHasNoCallStack) {
  RValue five = RValue_Real(5), r = RValue_Undefined();
  // A thrown number carries no stack of its own, so the report says NO CALLSTACK after the value.
  F_JS_Throw(r, nullptr, nullptr, 1, &five);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Unable to find a handler for exception 5\nNO CALLSTACK\n");
  EXPECT_TRUE(g_JSExceptionPending);
  // With no handler to go to, the VM does not unwind, yet the exception stays pending until
  // F_JS_FinishCatch clears it.
  EXPECT_FALSE(g_VMUnwinding);
  F_JS_FinishCatch(r, nullptr, nullptr, 0, nullptr);
  EXPECT_FALSE(g_JSExceptionPending);
}

TEST_F(ErrorTest, ConstructorsAndToString) {
  RValue x = Str("x"), made = RValue_Undefined();
  RValue ctor = Global("TypeError");
  ASSERT_TRUE(JS_Construct(&made, static_cast<CScriptRef*>(ctor.obj), 1, &x));
  EXPECT_EQ(ToStringOf(made), "TypeError: x");
  // The class name is "Error" for a TypeError as well; the kind shows in the prototype and in the
  // name found through it.
  EXPECT_STREQ(made.obj->className, "Error");
  EXPECT_EQ(made.obj->prototype, g_JSTypeErrorPrototype);

  RValue bare = RValue_Undefined();
  JS_TypeError_Construct(bare, nullptr, nullptr, 0, nullptr);
  RValue m;
  JS_GetProperty(bare.obj, &m, "message");
  EXPECT_STREQ(RValue_GetText(&m), "");
  // With an empty message toString gives just the name, without the colon and blank seen in
  // "TypeError: x".
  EXPECT_EQ(ToStringOf(bare), "TypeError");

  RValue eval;
  JS_Get(g_JSEvalErrorPrototype, &eval, "name");
  EXPECT_STREQ(RValue_GetText(&eval), "EvalError");
  RValue_Clear(&eval);
  JS_Get(g_JSEvalErrorPrototype, &eval, "message");
  EXPECT_STREQ(RValue_GetText(&eval), "");
  RValue_Clear(&eval);
  EXPECT_EQ(g_JSEvalErrorPrototype->prototype, g_JSErrorPrototype);

  // A prototype is not an error: its toString raises.
  RValue proto = JS_ObjectValue(g_JSTypeErrorPrototype);
  EXPECT_EQ(ToStringOf(proto), "<none>");
  EXPECT_EQ(PendingName(), "TypeError");
  EXPECT_EQ(PendingMessage(), "NoMessage");
}
