// Boolean.prototype's toString and valueOf and the Boolean constructor.
#include <cmath>
#include <string>
#include <vector>

#include "runner/core/javascript/JS_Library.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
// Works on the real library objects: Made builds Boolean objects through the script constructor,
// and the tests reach the prototype methods by dotted path with a this value of their choice.
class BooleanLibTest : public JSFixture {
 protected:
  // The libraries are installed after the base fixture has run, because Lookup("Boolean") and the
  // dotted paths below can find the names only once they are set up.
  void SetUp() override {
    JSFixture::SetUp();
    JS_Function_Setup();
    JS_Object_Setup();
    JS_Boolean_Setup();
  }
  // Goes through JS_Construct, as new Boolean(b) would. It uses EXPECT_TRUE because ASSERT cannot
  // be used in a function that returns a value; if construction fails, the caller gets undefined.
  RValue Made(bool b) {
    RValue ctor = Lookup("Boolean"), r = RValue_Undefined(), arg = RValue_Bool(b);
    EXPECT_TRUE(JS_Construct(&r, static_cast<CScriptRef*>(ctor.obj), 1, &arg));
    return r;
  }
};
}  // namespace

TEST_F(BooleanLibTest, ToStringAndValueOf) {
  // Both objects bypass the constructor: this one has the Boolean class name but no
  // [[PrimitiveValue]], the next stores NaN there, a value Made cannot produce.
  QbObjectBase* unknown = JS_NewObject(g_JSBooleanPrototype, "Boolean");
  QbObjectBase* nan = JS_NewObject(g_JSBooleanPrototype, "Boolean");
  nan->AddReal("[[PrimitiveValue]]", std::nan(""), 0);
  struct Case {
    const char* name;
    RValue self;
    const char* text;
    int value;  // -1: the result stays as prepared
  } cases[] = {
      {"Boolean.prototype", JS_ObjectValue(g_JSBooleanPrototype), "false", 0},
      {"new Boolean(true)", Made(true), "true", 1},
      {"new Boolean(false)", Made(false), "false", 0},
      {"a Boolean without a value", JS_ObjectValue(unknown), "unknown-bool", -1},
      {"NaN stored", JS_ObjectValue(nan), "true", 1},
  };
  for (Case& c : cases) {
    RValue text = CallPath("Boolean.prototype.toString", c.self);
    ASSERT_EQ(text.Kind(), VALUE_STRING) << c.name;
    EXPECT_STREQ(RValue_GetText(&text), c.text) << c.name;
    RValue value = CallPath("Boolean.prototype.valueOf", c.self);
    // With no stored value valueOf writes no result, so the kind is still unset; real is not
    // compared for such a row.
    if (c.value < 0) {
      EXPECT_EQ(value.Kind(), VALUE_UNSET) << c.name;
    } else {
      ASSERT_EQ(value.Kind(), VALUE_BOOL) << c.name;
      EXPECT_EQ(value.real, c.value) << c.name;
    }
  }
}

TEST_F(BooleanLibTest, OtherObjectsAreRefused) {
  RValue plain = JS_ObjectValue(NewObject());
  CallPath("Boolean.prototype.toString", plain);
  EXPECT_EQ(PendingName(), "TypeError");
  EXPECT_EQ(PendingMessage(), "Boolean.toString : object is not a Boolean");
  // Clears the TypeError of toString, so that the next check can pass only on an error raised by
  // valueOf.
  JS_ResetException();
  CallPath("Boolean.prototype.valueOf", plain);
  EXPECT_EQ(PendingMessage(), "Boolean.valueOf : object is not a Boolean");
}

TEST_F(BooleanLibTest, ConstructorAndFixedMembers) {
  RValue ctor = Lookup("Boolean");
  ASSERT_EQ(ctor.Kind(), VALUE_OBJECT);
  EXPECT_EQ(Lookup("Boolean.prototype").obj, g_JSBooleanPrototype);
  EXPECT_EQ(Lookup("Boolean.prototype.constructor").obj, ctor.obj);
  RValue made = Made(true);
  EXPECT_EQ(made.obj->prototype, g_JSBooleanPrototype);
  // Called without new, Boolean converts instead of building an object: "x" is a non-empty string,
  // so the result is the primitive true, held as 1.
  RValue called = CallPath("Boolean", RValue_Undefined(), {Str("x")});
  ASSERT_EQ(called.Kind(), VALUE_BOOL);
  EXPECT_EQ(called.real, 1);
  // toString is not writable: an assignment leaves it.
  RValue before = Lookup("Boolean.prototype.toString"), one = RValue_Real(1);
  JS_Put(g_JSBooleanPrototype, &one, "toString", false);
  EXPECT_EQ(Lookup("Boolean.prototype.toString").obj, before.obj);
}
