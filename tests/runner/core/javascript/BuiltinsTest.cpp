// Helper built-ins of compiled scripts: typeof, literals, accessors, for-in steps and the text helpers.
#include <string>
#include <vector>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/javascript/JS_Builtins.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Operators.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
// Calls the helpers directly through the native signature (result, two instances, argument count,
// arguments), so no script has to be compiled. The base fixture supplies the global object and the
// Errors() list.
class BuiltinsTest : public JSFixture {};
// A body for function objects that are inspected but not called; it leaves the result untouched.
void Nothing(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
}  // namespace

TEST_F(BuiltinsTest, Typeof) {
  RValue array = RValue_Undefined();
  // Just the kind is changed, here and for null below, so typeof has to decide from the kind
  // without an array behind it.
  array.kind = VALUE_ARRAY;
  RValue null = RValue_Undefined();
  null.kind = VALUE_NULL;
  struct Case {
    RValue v;
    const char* text;
  } cases[] = {
      {null, "object"},          {JS_ObjectValue(JS_NewFunctionObject(Nothing, 0, false)), "function"},
      {RValue_Unset(), "undefined"}, {array, "[[unknown]]"}, {RValue_Int64(1), "number"},
      {RValue_Bool(false), "boolean"}, {Str("s"), "string"}, {JS_ObjectValue(NewObject()), "object"},
  };
  for (Case& c : cases) {
    RValue r = RValue_Undefined();
    F_JS_Typeof(r, nullptr, nullptr, 1, &c.v);
    EXPECT_STREQ(RValue_GetText(&r), c.text);
    // Releases the text before r is set up anew for the next row.
    RValue_Clear(&r);
  }
}

TEST_F(BuiltinsTest, ObjectLiteralsAndAccessorPairs) {
  RValue empty = RValue_Undefined();
  F_JS_NewObject(empty, nullptr, nullptr, 0, nullptr);
  ASSERT_EQ(empty.Kind(), VALUE_OBJECT);
  EXPECT_EQ(empty.obj->prototype, g_JSObjectPrototype);

  // The arguments alternate key and value. The key "a" comes twice, so the later value 2 has to
  // replace 1 rather than add a second member.
  RValue args[4] = {Str("a"), RValue_Real(1), Str("a"), RValue_Real(2)};
  RValue obj = RValue_Undefined();
  F_JS_NewObject(obj, nullptr, nullptr, 4, args);
  RValue a;
  JS_GetOwnProperty(obj.obj, &a, "a");
  EXPECT_EQ(a.real, 2);
  EXPECT_EQ(a.flags, 7u);

  RValue setter = JS_ObjectValue(JS_NewFunctionObject(Nothing, 1, false));
  RValue getter = JS_ObjectValue(JS_NewFunctionObject(Nothing, 0, false));
  // The setter is passed first, yet the pair keeps the getter in slot 0 and the setter in slot 1.
  // Swapping either order would make reads call the setter.
  RValue pairArgs[2] = {setter, getter};
  RValue pair = RValue_Undefined();
  F_JS_NewProperty(pair, nullptr, nullptr, 2, pairArgs);
  ASSERT_TRUE(JS_IsAccessorPair(&pair));
  EXPECT_EQ(pair.obj->slots[0].obj, getter.obj);
  // The slot is marked VALUE_ACCESSOR instead of VALUE_OBJECT, while its payload is still the
  // pointer to the function object.
  EXPECT_EQ(pair.obj->slots[0].Kind(), VALUE_ACCESSOR);
  EXPECT_EQ(pair.obj->slots[1].obj, setter.obj);
}

TEST_F(BuiltinsTest, RunnerArrayAndScopes) {
  RValue args[2] = {Str("x"), RValue_Real(3)};
  RValue arr = RValue_Undefined();
  F_JS_NewRunnerArray(arr, nullptr, nullptr, 2, args);
  ASSERT_EQ(arr.Kind(), VALUE_ARRAY);
  // Both arguments land in one row: items[0] is "x" and items[1] is 3, in argument order.
  ASSERT_EQ(arr.arr->rows[0].length, 2);
  EXPECT_STREQ(RValue_GetText(&arr.arr->rows[0].items[0]), "x");
  EXPECT_EQ(arr.arr->rows[0].items[1].real, 3);
  RValue_Clear(&arr);
  RValue r = RValue_Undefined();
  F_JS_Null(r, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(r.Kind(), VALUE_NULL);
  F_JS_GlobalScope(r, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(r.obj, g_GlobalObject);
}

TEST_F(BuiltinsTest, ForInWalk) {
  QbObjectBase* proto = NewObject();
  proto->AddReal("inherited", 1, 7);
  QbObjectBase* obj = NewObject();
  // The prototype is replaced by hand, which gives the walk one key on the object and one that can
  // be reached only through the chain.
  obj->prototype = proto;
  obj->AddReal("own", 1, 7);
  RValue ov = JS_ObjectValue(obj), it = RValue_Undefined();
  F_JS_ForInIterator(it, nullptr, nullptr, 1, &ov);
  std::vector<std::string> keys;
  // Five steps for two keys: the first two give strings, and the remaining three must give
  // undefined, so an exhausted iterator can be asked again without an error.
  for (int i = 0; i < 5; ++i) {
    RValue key = RValue_Undefined();
    F_JS_ForInGetNext(key, nullptr, nullptr, 1, &it);
    if (key.Kind() == VALUE_STRING) keys.push_back(RValue_GetText(&key));
    else EXPECT_EQ(key.Kind(), VALUE_UNDEFINED);
    RValue_Clear(&key);
  }
  // Comparing the whole list also fixes the order, own keys before inherited ones, and rules out
  // repeated keys.
  EXPECT_EQ(keys, (std::vector<std::string>{"own", "inherited"}));
  RValue r = RValue_Undefined();
  F_JS_ForInDelete(r, nullptr, nullptr, 1, &it);
  EXPECT_TRUE(Errors().empty());
  // Undefined is accepted in place of an iterator: deleting it reports nothing. A number is not
  // accepted, as the next calls show.
  RValue undefined = RValue_Undefined();
  F_JS_ForInDelete(r, nullptr, nullptr, 1, &undefined);
  EXPECT_TRUE(Errors().empty());
  RValue number = RValue_Real(1);
  F_JS_ForInGetNext(r, nullptr, nullptr, 1, &number);
  F_JS_ForInDelete(r, nullptr, nullptr, 1, &number);
  // One report from GetNext and one from Delete, which also shows that the first report did not
  // stop the test from going on.
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[0], "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point");
}

TEST_F(BuiltinsTest, FailTextIsNeverAFormat) {
  // Used as a printf format, %s would read an argument that was not passed and %n would write
  // through one. The report has to repeat the text character for character.
  RValue text = Str("100%s%n done");
  RValue r = RValue_Undefined();
  F_JS_Fail(r, nullptr, nullptr, 1, &text);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "100%s%n done");
}

TEST(BuiltinsRegistration, EveryHelperByName) {
  // The static flag keeps this test from registering the helpers twice when it is run repeatedly
  // in one process.
  static bool registered = false;
  if (!registered) JS_RegisterBuiltins();
  registered = true;
  // Scripts reach the helpers by these exact names. EXPECT_TRUE lets the loop go on, so one run
  // lists every name that is not found.
  for (const char* name : {"$PRINT", "$FAIL", "$ERROR", "ERROR", "testFailed", "@@typeof@@", "@@new@@", "@@delete@@",
                           "@@try_hook@@", "@@try_unhook@@", "@@throw@@", "@@finish_catch@@", "@@finish_finally@@",
                           "@@script_ref@@", "@@instanceof@@", "@@This@@", "@@Null@@", "@@Other@@", "@@GlobalScope@@",
                           "@@NewZBLArray@@", "@@NewArray@@", "@@NewObject@@", "@@NewProperty@@", "@@ForInIterator@@",
                           "@@ForInIteratorGetNext@@", "@@ForInIteratorDelete@@"}) {
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
  }
}
