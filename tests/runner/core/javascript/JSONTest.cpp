// The JSON object: parse into script values, stringify through the JSON writer, and their errors.
#include <string>
#include <vector>

#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_Library.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
// Runs JSON.parse and JSON.stringify as script calls and checks the values, texts and exceptions
// they give. Parse results are examined through own properties, key order and the array element
// store, while stringify results are compared as exact text, spacing included. The array setup has
// to run as well, because parsed arrays are real Array objects. Strings passed in belong to the
// fixture, which releases them after the test.
class JSONTest : public JSFixture {
 protected:
  void SetUp() override {
    JSFixture::SetUp();
    JS_Array_Setup();
    JS_JSON_Setup();
  }
  RValue Parse(const char* text) { return CallPath("JSON.parse", RValue_Undefined(), {Str(text)}); }
  std::string Stringify(std::vector<RValue> args) {
    RValue r = CallPath("JSON.stringify", RValue_Undefined(), args);
    // The marker for a non-string result matches no expected text, so a wrong kind fails the
    // comparison visibly.
    return r.Kind() == VALUE_STRING ? RValue_GetText(&r) : "<not a string>";
  }
  std::vector<std::string> OwnKeys(QbObjectBase* obj) {
    PropertyIterator it;
    PropertyIterator_Init(&it, obj, 0);
    std::vector<std::string> keys;
    // The key is cleared in the loop's step, after its text has been copied into keys, so each one
    // is released before the next is fetched.
    for (RValue key; PropertyIterator_Next(&it, &key); RValue_Clear(&key)) keys.push_back(RValue_GetText(&key));
    return keys;
  }
  // Reads the object's own property only, so a value inherited from the prototype cannot pass for
  // a parsed one.
  RValue Own(QbObjectBase* obj, const char* name) {
    RValue v;
    JS_GetOwnProperty(obj, &v, name);
    return v;
  }
};
}  // namespace

// Script values have no direct match for some JSON scalars: null arrives as undefined, and true
// and false arrive as the reals 1 and 0, not as bools.
TEST_F(JSONTest, ParseScalars) {
  struct Case {
    const char* text;
    uint32_t kind;
    double number;
    const char* string;
  } cases[] = {
      {"null", VALUE_UNDEFINED, 0, nullptr}, {"true", VALUE_REAL, 1, nullptr},   {"false", VALUE_REAL, 0, nullptr},
      {"-2.5e1", VALUE_REAL, -25, nullptr},  {"42", VALUE_REAL, 42, nullptr},    {" 7 \n", VALUE_REAL, 7, nullptr},
      {"\"a\\u00e9\\n\"", VALUE_STRING, 0, "a\xC3\xA9\n"},
  };
  for (const Case& c : cases) {
    RValue v = Parse(c.text);
    ASSERT_EQ(v.Kind(), c.kind) << c.text;
    // The number column is only a filler for the other kinds, so it is compared for reals alone.
    if (c.kind == VALUE_REAL) { EXPECT_EQ(v.real, c.number) << c.text; }
    if (c.string) { EXPECT_STREQ(RValue_GetText(&v), c.string); }
  }
  EXPECT_FALSE(g_JSExceptionPending);
}

TEST_F(JSONTest, ParseObjectsAndArrays) {
  RValue v = Parse("{\"a\":[1,2],\"b\":\"x\",\"c\":{\"d\":null}}");
  ASSERT_EQ(v.Kind(), VALUE_OBJECT);
  EXPECT_EQ(v.obj->prototype, g_JSObjectPrototype);
  EXPECT_EQ(OwnKeys(v.obj), (std::vector<std::string>{"a", "b", "c"}));
  // Parsed members carry bits 7, like the ordinary enumerable properties the tests add by hand.
  EXPECT_EQ(Own(v.obj, "a").flags, 7u);
  RValue a = Own(v.obj, "a");
  ASSERT_EQ(a.Kind(), VALUE_OBJECT);
  EXPECT_STREQ(a.obj->className, "Array");
  // Array elements sit in a separate store, not among the named properties, so they are checked
  // there by slot.
  QbObjectBase* store = JS_ElementStore(a.obj);
  ASSERT_EQ(store->slotCount, 2);
  EXPECT_EQ(store->slots[0].real, 1);
  EXPECT_EQ(store->slots[1].real, 2);
  RValue length;
  JS_Get(a.obj, &length, "length");
  EXPECT_EQ(length.real, 2);
  RValue c = Own(v.obj, "c");
  EXPECT_EQ(Own(c.obj, "d").Kind(), VALUE_UNDEFINED);
}

TEST_F(JSONTest, ParseErrors) {
  QbObjectBase* noText = NewObject();
  // With numbers in place of both conversion functions there is nothing to call, so the object
  // cannot be turned into text.
  noText->AddReal("toString", 1, 7);
  noText->AddReal("valueOf", 1, 7);
  struct Case {
    RValue arg;
    const char* name;
    const char* message;
  } cases[] = {
      {JS_ObjectValue(noText), "TypeError", "Could not convert JSON.parse argument to string before parsing"},
      {Str("{"), "SyntaxError", "JSON.parse - error parsing input data"},
      {Str(""), "SyntaxError", "JSON.parse - error parsing input data"},
      {Str("1 x"), "SyntaxError", "JSON.parse - unexpected non-whitespace character at pos 2 of input"},
      {Str("{\"a\":}"), "SyntaxError", "JSON.parse - unexpected non-whitespace character at pos 5 of input"},
  };
  // The reported positions count from 0: in {"a":} the closing brace stands at index 5, where a
  // value was due.
  for (Case& c : cases) {
    JS_ResetException();
    RValue r = CallPath("JSON.parse", RValue_Undefined(), {c.arg});
    EXPECT_EQ(PendingName(), c.name) << c.message;
    EXPECT_EQ(PendingMessage(), c.message);
    // CallPath starts with an unset result, so this shows that a failed parse writes none.
    EXPECT_EQ(r.Kind(), VALUE_UNSET);
  }
}

TEST_F(JSONTest, StringifyValues) {
  QbObjectBase* obj = NewObject();
  obj->AddReal("a", 1, 7);
  QbObjectBase* nested = NewObject();
  nested->AddValue("s", &(const RValue&)Str("q\"/\x01"), 7);
  obj->AddObject("n", nested, 7);
  // Bits 6 leave out the enumerable bit, so this member must not appear in the text.
  obj->AddReal("hidden", 2, 6);
  QbObjectBase* proto = NewObject();
  proto->AddReal("inherited", 3, 7);
  QbObjectBase* child = NewObject();
  // The child has no members of its own; its text "{ }" shows that inherited ones are left out.
  child->prototype = proto;
  RValue array = RValue_Undefined();
  RValue items[2] = {RValue_Real(1), RValue_Real(2)};
  F_JS_NewArray(array, nullptr, nullptr, 2, items);
  struct Case {
    std::vector<RValue> args;
    const char* text;
  } cases[] = {
      {{JS_ObjectValue(obj)}, "{ \"a\": 1.000000, \"n\": { \"s\": \"q\\\"\\/\\u0001\" } }"},
      {{Str("a/b")}, "\"a\\/b\""},
      {{}, "null"},
      {{RValue_Undefined()}, "null"},
      {{RValue_Real(0.0 / 0.0)}, "null"},
      {{RValue_Int32(-3)}, "-3"},
      {{RValue_Bool(true)}, "true"},
      {{array}, "{ \"0\": 1.000000, \"1\": 2.000000 }"},
      {{JS_ObjectValue(child)}, "{ }"},
  };
  // Reals are written with six decimals but an int32 without any, and an array is written like an
  // object whose keys are its indexes.
  for (Case& c : cases) EXPECT_EQ(Stringify(c.args), c.text);
}

TEST_F(JSONTest, StringifyOfACycleRaisesAndParseRoundTrips) {
  QbObjectBase* a = NewObject();
  QbObjectBase* b = NewObject();
  // a holds b and b holds a, so a walk that did not notice the cycle would never end.
  a->AddObject("b", b, 7);
  b->AddObject("a", a, 7);
  CallPath("JSON.stringify", RValue_Undefined(), {JS_ObjectValue(a)});
  EXPECT_EQ(PendingName(), "TypeError");
  EXPECT_EQ(PendingMessage(), "NoMessage");

  // The same object twice, side by side, is not a cycle.
  JS_ResetException();
  QbObjectBase* shared = NewObject();
  QbObjectBase* twice = NewObject();
  twice->AddObject("x", shared, 7);
  twice->AddObject("y", shared, 7);
  // Only an object that is still being written counts as a cycle, so the second, finished visit to
  // shared is allowed.
  EXPECT_EQ(Stringify({JS_ObjectValue(twice)}), "{ \"x\": { }, \"y\": { } }");
  EXPECT_FALSE(g_JSExceptionPending);

  RValue parsed = Parse("{\"k\":[true,\"s\"]}");
  // The round trip does not restore the input text: true was parsed to the real 1 and is therefore
  // written as 1.000000.
  EXPECT_EQ(Stringify({parsed}), "{ \"k\": { \"0\": 1.000000, \"1\": \"s\" } }");
}
