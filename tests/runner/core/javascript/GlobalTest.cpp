// The global object's own properties, parseInt, parseFloat, the engine namespace and the library's start-up.
#include <cmath>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/javascript/JS_Global.h"
#include "runner/core/javascript/JS_Library.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
// Checks the functions and values found on the global object, and the engine names reached through
// its "zb" member. SetUp first fills the engine's side with two functions, one built-in variable
// and a small constant table, and only then runs the setup calls that build the script objects
// from them. The tests read results back by dotted path with Lookup and CallPath. The constant
// hooks live in a shared services struct, so TearDown clears them again.
void Three(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { result = RValue_Real(3); }

// Gives 77, a number no other entry here produces, so reading 77 back shows that this getter ran.
bool BoolOfRoom(CInstance*, int32_t, RValue* out) {
  *out = RValue_Real(77);
  return true;
}

// The constant table the namespace copies.
int32_t ConstantCount() { return 3; }
// The names are chosen for the copy's two special cases: "c_eleven" comes twice, first as 11 and
// then as 33, and "global" (22) clashes with a name the namespace leaves out.
bool ConstantAt(int32_t i, const char** name, const RValue** value) {
  // Static, because callers receive pointers into these arrays that must outlive the call.
  static const RValue values[] = {RValue_Real(11), RValue_Real(22), RValue_Real(33)};
  static const char* const names[] = {"c_eleven", "global", "c_eleven"};
  // An index outside 0 to 2 returns false and leaves both outputs unwritten.
  if (i < 0 || i > 2) return false;
  *name = names[i];
  *value = &values[i];
  return true;
}

class GlobalTest : public JSFixture {
 protected:
  void SetUp() override {
    JSFixture::SetUp();
    // The flag lasts for the whole process, so the entries are added by the first test that runs
    // and the later ones rely on them.
    static bool registered = false;
    if (!registered) {
      // The counts 3 and -1 are read back as the functions' length in NamespaceHoldsTheEngine.
      Function_Add("zz_three", Three, 3, 1);
      Function_Add("zz_any", Three, -1, 1);
      Variable_BuiltIn_Add("argument_relative", BoolOfRoom, nullptr);
      registered = true;
    }
    // The hooks have to be in place before the setup calls below, or there would be no constants
    // to copy.
    g_CoreServices.gameData.constantCount = ConstantCount;
    g_CoreServices.gameData.constantAt = ConstantAt;
    JS_Function_Setup();
    JS_Global_Setup();
    JS_Object_Setup();
  }
  void TearDown() override {
    g_CoreServices.gameData.constantCount = nullptr;
    g_CoreServices.gameData.constantAt = nullptr;
    JSFixture::TearDown();
  }
  // The number a global function gives; NaN stays NaN.
  double Number(const char* path, std::vector<RValue> args) {
    RValue r = CallPath(path, JS_ObjectValue(g_GlobalObject), args);
    EXPECT_EQ(r.Kind(), VALUE_REAL) << path;
    return r.real;
  }
};
}  // namespace

// Covers the radix limits (1 and 37 give NaN), the prefix and the wrap to 32 bits: 4294967297 is
// 2^32 + 1 and gives 1, while 2147483648 becomes -2147483648. With radix 10, "0x1A" stops at the x
// and gives 0.
TEST_F(GlobalTest, ParseInt) {
  const double nan = std::nan("");
  struct Case {
    const char* text;
    double radix;  // NaN: no radix argument
    double expected;
  } cases[] = {
      {"  -0x1A", nan, -26},     {"0x1A", 16, 26},        {"0x1A", 10, 0},          {"12abc", nan, 12},
      {"abc", nan, nan},         {"", nan, nan},          {"z", 36, 35},            {"10", 1, nan},
      {"10", 37, nan},           {"4294967297", nan, 1},  {"4294967296", nan, 0},   {"2147483648", nan, -2147483648.0},
      {"\v1", nan, nan},         {"\t\n\f\r 7", nan, 7},  {"+15", nan, 15},         {"-", nan, nan},
      {"0X10", nan, 16},         {"0x10", 8, 0},          {"ff", 16, 255},          {"FF", 16, 255},
  };
  for (const Case& c : cases) {
    std::vector<RValue> args = {Str(c.text)};
    // A NaN radix marks a call with one argument; it is not itself passed.
    if (!std::isnan(c.radix)) args.push_back(RValue_Real(c.radix));
    double got = Number("parseInt", args);
    // NaN compares unequal to itself, so these rows need isnan instead of EXPECT_EQ.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << c.text << " gave " << got;
    } else {
      EXPECT_EQ(got, c.expected) << c.text;
    }
  }
  EXPECT_TRUE(std::isnan(Number("parseInt", {})));
}

// Parsing keeps the longest numeric start: "7e2.5" gives 700, and "1e+" gives 1 because the
// exponent has no digits. Overflow and the word Infinity both give NaN, while underflow gives 0.
TEST_F(GlobalTest, ParseFloat) {
  const double nan = std::nan("");
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"3.5e2xyz", 350}, {".5", 0.5},      {"-.5e-1", -0.05}, {"Infinity", nan}, {"-Infinity", nan},
      {"1e999", nan},    {"1e-999", 0},    {"x", nan},        {"  \t12", 12},    {"\v12", nan},
      {"0x10", 0},       {"nan", nan},     {"1e", 1},         {"1e+", 1},        {"5.", 5},
      {".", nan},        {"+.25", 0.25},   {"-", nan},        {"0.1", 0.1},      {"7e2.5", 700},
  };
  for (const Case& c : cases) {
    double got = Number("parseFloat", {Str(c.text)});
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << c.text << " gave " << got;
    } else {
      EXPECT_EQ(got, c.expected) << c.text;
    }
  }
  EXPECT_TRUE(std::isnan(Number("parseFloat", {})));
}

TEST_F(GlobalTest, OwnPropertiesAndUnimplementedFunctions) {
  EXPECT_EQ(Lookup("undefined").Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(std::isnan(Lookup("NaN").real));
  EXPECT_EQ(Lookup("Infinity").real, INFINITY);
  EXPECT_EQ(Lookup("global").obj, g_GlobalObject);
  EXPECT_EQ(Lookup("global.global").obj, g_GlobalObject);
  EXPECT_EQ(g_GlobalObject->prototype, g_JSObjectPrototype);
  // Fixed values are not writable.
  RValue one = RValue_Real(1);
  // The last argument false makes a refused write silent, so only the value read back can show the
  // refusal.
  JS_Put(g_GlobalObject, &one, "NaN", false);
  EXPECT_TRUE(std::isnan(Lookup("NaN").real));
  EXPECT_EQ(CallPath("isNaN", JS_ObjectValue(g_GlobalObject), {Str("x")}).real, 1);
  for (const char* name : {"decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent"}) {
    // Without the reset, the exception left by the previous name would satisfy the checks for this
    // one.
    JS_ResetException();
    CallPath(name, JS_ObjectValue(g_GlobalObject), {Str("a b")});
    EXPECT_EQ(PendingName(), "ReferenceError") << name;
    EXPECT_EQ(PendingMessage(), "unimplemented function") << name;
  }
}

TEST_F(GlobalTest, NamespaceHoldsTheEngine) {
  RValue fn = Lookup("zb.zz_three");
  ASSERT_EQ(fn.Kind(), VALUE_OBJECT);
  EXPECT_EQ(Lookup("zb.zz_three.length").real, 3);
  EXPECT_EQ(Lookup("zb.zz_any.length").real, -1);
  EXPECT_EQ(CallPath("zb.zz_three", RValue_Undefined()).real, 3);
  EXPECT_FALSE(static_cast<CScriptRef*>(fn.obj)->constructHook);
  // Constants: a later one of a name replaces the earlier, "global" is left out.
  EXPECT_EQ(Lookup("zb.c_eleven").real, 33);
  EXPECT_NE(Lookup("zb.global").real, 22);
  // A global built-in variable is an accessor.
  EXPECT_EQ(Lookup("zb.argument_relative").real, 77);
  // A global-scope read of a name the global object lacks reaches the namespace.
  RValue found;
  // The slot found for the name is offset by VARIABLE_SLOT_BASE, as scope reads expect.
  ASSERT_TRUE(Variable_GetInScope(VARIABLE_SLOT_BASE + Variable_FindSlot(nullptr, "zz_three"), -1, &found));
  // Compares object identity: both routes must reach one function object, not two wrappers of it.
  EXPECT_EQ(found.obj, fn.obj);
  RValue constant;
  ASSERT_TRUE(Variable_GetInScope(VARIABLE_SLOT_BASE + Variable_FindSlot(nullptr, "c_eleven"), -1, &constant));
  EXPECT_EQ(constant.real, 33);
}

TEST_F(GlobalTest, StartUpBuildsTheLibrary) {
  // Drops what the fixture built, so the names checked below come from JS_InitPrototypes alone.
  JS_ResetModel();
  JS_InitPrototypes();
  for (const char* name : {"Object", "Function", "Boolean", "Error", "TypeError", "RangeError", "zb", "global", "parseInt"}) {
    RValue v = Lookup(name);
    EXPECT_EQ(v.Kind(), VALUE_OBJECT) << name;
  }
  EXPECT_EQ(Lookup("Object.prototype").obj, g_JSObjectPrototype);
  EXPECT_EQ(Lookup("Function.prototype").obj, g_JSFunctionPrototype);
  EXPECT_EQ(g_JSFunctionPrototype->prototype, g_JSObjectPrototype);
  EXPECT_EQ(Lookup("Object.getPrototypeOf").obj->prototype, g_JSFunctionPrototype);
}
