// Number.prototype's toString with a radix, toFixed, toExponential, toPrecision, valueOf and the Number constructor.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Wrappers.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
// Checks number formatting and the Number constructor. Text boxes a double into a Number object,
// calls one prototype method on it and folds the outcome into a single string, either the result
// or the pending exception. That lets the tables hold normal results and errors in the same
// column. The function and object setups run before the Number setup, and later tests use the
// constructor and its constants directly.
class NumberLibTest : public JSFixture {
 protected:
  void SetUp() override {
    JSFixture::SetUp();
    JS_Function_Setup();
    JS_Object_Setup();
    JS_Number_Setup();
  }
  // A Number object holding d.
  RValue Boxed(double d) {
    RValue r = RValue_Undefined(), arg = RValue_Real(d);
    JS_Number_Construct(r, nullptr, nullptr, 1, &arg);
    return r;
  }
  // The text a Number.prototype method gives, or "<error>" with the pending message.
  std::string Text(const char* method, double value, std::vector<RValue> args) {
    // Clears the exception of an earlier row, which would otherwise be reported as this call's
    // outcome.
    JS_ResetException();
    RValue r = CallPath(std::string("Number.prototype.") + method, Boxed(value), args);
    // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    if (!PendingName().empty()) return "<" + PendingName() + "> " + PendingMessage();
#pragma GCC diagnostic pop
    // A result of another kind gives a marker that no table row expects.
    return r.Kind() == VALUE_STRING ? RValue_GetText(&r) : "<not a string>";
  }
};

const double kNaN = std::nan("");
}  // namespace

// The radix is cut to a whole number, so 2.9 acts as 2 and 5.75 gives 101.11 (4 + 1 + 0.5 + 0.25).
// In radix 36, 255 is 7 * 36 + 3 and gives "73". With two arguments the radix is not applied: 10
// with (2, 5) stays "10".
TEST_F(NumberLibTest, ToStringWithRadix) {
  // The text combines the exception's name and message in the form Text builds, so both are
  // checked at once.
  const std::string range = "<RangeError> Number.prototype.toString radix must be between 2 and 36 inclusive.";
  struct Case {
    double value;
    std::vector<RValue> args;
    std::string expected;
  } cases[] = {
      {255, {RValue_Real(16)}, "ff"},
      {255, {RValue_Real(36)}, "73"},
      {-255, {RValue_Real(2)}, "-11111111"},
      {0.5, {RValue_Real(2)}, "0.1"},
      {-0.5, {RValue_Real(2)}, "-0.1"},
      {0, {RValue_Real(2)}, "0"},
      {10, {RValue_Real(2), RValue_Real(5)}, "10"},
      {10, {RValue_Real(10)}, "10"},
      {10, {}, "10"},
      {10, {RValue_Undefined()}, "10"},
      {10, {RValue_Real(1)}, range},
      {10, {RValue_Real(37)}, range},
      {kNaN, {RValue_Real(2)}, "NaN"},
      {INFINITY, {RValue_Real(2)}, "Infinity"},
      {-INFINITY, {RValue_Real(2)}, "-Infinity"},
      {5.75, {RValue_Real(2.9)}, "101.11"},
      {1099511627776.0, {RValue_Real(32)}, "100000000"},
  };
  for (Case& c : cases) EXPECT_EQ(Text("toString", c.value, c.args), c.expected) << c.value;
  // A fraction that never ends in radix 3 stops at the end of the buffer.
  std::string third = Text("toString", 0.1, {RValue_Real(3)});
  // rfind with position 0 tests for a prefix. Tripling 0.1 repeatedly gives 0.3, 0.9, 2.7 and 2.1,
  // hence the digits 0, 0, 2, 2.
  EXPECT_EQ(third.rfind("0.0022", 0), 0u) << third;
  // Only an upper bound is checked, since where the digits stop depends on the buffer and not on
  // the value.
  EXPECT_LE(third.size(), 1279u);
  // The largest double in radix 2 has 1024 digits.
  EXPECT_EQ(Text("toString", 1.7976931348623157e308, {RValue_Real(2)}).size(), 1024u);
}

// toFixed leaves plain notation at 1e21, and without an argument it uses no decimals, so 2.5 gives
// "2", the even neighbour. toExponential writes at least two exponent digits. In toPrecision the
// minus sign takes up one of the places: 123 with 5 gives "123.00", but -123 gives "-123.0".
TEST_F(NumberLibTest, FixedExponentialAndPrecision) {
  struct Case {
    const char* method;
    double value;
    std::vector<RValue> args;
    std::string expected;
  } cases[] = {
      {"toFixed", 1.005, {RValue_Real(0)}, "1"},
      {"toFixed", 1e21, {RValue_Real(2)}, "1e+21"},
      {"toFixed", -1e21, {RValue_Real(2)}, "-1e+21"},
      {"toFixed", 3.14159, {RValue_Real(2)}, "3.14"},
      {"toFixed", 2.5, {}, "2"},
      {"toFixed", kNaN, {RValue_Real(2)}, "NaN"},
      {"toFixed", 5, {RValue_Real(-1)}, "<RangeError> Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
      {"toFixed", 5, {RValue_Real(21)}, "<RangeError> Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
      {"toExponential", 123.456, {}, "1.23456e+02"},
      {"toExponential", 123.456, {RValue_Real(1)}, "1.2e+02"},
      {"toExponential", kNaN, {}, "NaN"},
      {"toExponential", 1, {RValue_Real(21)},
       "<RangeError> Number.prototype.toExponential fraction digits should be >= 1 and <= 20"},
      {"toPrecision", 123, {RValue_Real(5)}, "123.00"},
      {"toPrecision", -123, {RValue_Real(5)}, "-123.0"},
      {"toPrecision", 0.5, {RValue_Real(3)}, "0.5"},
      {"toPrecision", 123, {}, "123"},
      {"toPrecision", 123456, {RValue_Real(2)}, "1.2e+05"},
      {"toPrecision", kNaN, {}, "NaN"},
      {"toPrecision", 1, {RValue_Real(0)}, "<RangeError> Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
      {"toPrecision", 1, {RValue_Real(21)}, "<RangeError> Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
  };
  for (Case& c : cases) EXPECT_EQ(Text(c.method, c.value, c.args), c.expected) << c.method << " " << c.value;
}

TEST_F(NumberLibTest, ThisMustBeANumber) {
  // A plain object is not a Number and holds no number value for the methods to read.
  RValue plain = JS_ObjectValue(NewObject());
  struct Case {
    const char* method;
    const char* message;
  } cases[] = {
      {"toString", "Cannot use Number.prototype.toString on an object which is not of type Number."},
      {"toLocaleString", "NoMessage"},
      {"valueOf", "NoMessage"},
      // The formatting methods read the value without a class check: an object without one is refused.
      {"toFixed", "NoMessage"},
      {"toExponential", "NoMessage"},
      {"toPrecision", "NoMessage"},
  };
  for (const Case& c : cases) {
    JS_ResetException();
    // The argument 2 is valid both as a radix and as a digit count, so the only thing to refuse is
    // the this value.
    CallPath(std::string("Number.prototype.") + c.method, plain, {RValue_Real(2)});
    EXPECT_EQ(PendingName(), "TypeError") << c.method;
    EXPECT_EQ(PendingMessage(), c.message) << c.method;
  }
}

TEST_F(NumberLibTest, ConstructorCallAndConstants) {
  RValue global = JS_ObjectValue(g_GlobalObject);
  // Called without new, Number converts and returns a bare number; with no argument that is 0.
  EXPECT_EQ(CallPath("Number", global).real, 0);
  EXPECT_EQ(CallPath("Number", global, {Str("12")}).real, 12);
  RValue ctor = Lookup("Number"), made = RValue_Undefined(), seven = RValue_Real(7);
  // Construction gives an object instead, so its number has to be read through valueOf.
  ASSERT_TRUE(JS_Construct(&made, static_cast<CScriptRef*>(ctor.obj), 1, &seven));
  EXPECT_EQ(CallPath("Number.prototype.valueOf", made).real, 7);
  // The result is stored in made first because RValue_GetText takes an address, and from here on
  // made is a string and no longer the Number object.
  EXPECT_STREQ(RValue_GetText(&(made = CallPath("Number.prototype.toLocaleString", made))), "7");
  // Unset is what Lookup gives for a missing name, so call is not reachable from the constructor
  // even though the function setup has run.
  EXPECT_EQ(Lookup("Number.call").Kind(), VALUE_UNSET);
  // 5e-324 is the smallest denormal double, not the smallest normal one.
  EXPECT_EQ(Lookup("Number.MIN_VALUE").real, 5e-324);
  EXPECT_EQ(Lookup("Number.MAX_VALUE").real, 1.7976931348623157e308);
  EXPECT_TRUE(std::isnan(Lookup("Number.NaN").real));
  EXPECT_EQ(Lookup("Number.NEGATIVE_INFINITY").real, -INFINITY);
  EXPECT_EQ(Lookup("Number.POSITIVE_INFINITY").real, INFINITY);
  EXPECT_EQ(Lookup("Number.prototype").obj, g_JSNumberPrototype);
  // The constructor and its prototype must point at each other, which is checked by object
  // identity.
  EXPECT_EQ(Lookup("Number.prototype.constructor").obj, ctor.obj);
  EXPECT_EQ(Lookup("Number.prototype.toFixed.length").real, 1);
  // Number.prototype is itself a Number holding 0.
  EXPECT_EQ(CallPath("Number.prototype.valueOf", JS_ObjectValue(g_JSNumberPrototype)).real, 0);
  // The constants are fixed.
  RValue one = RValue_Real(1);
  // The write is refused silently because the last argument is false, so the next line checks the
  // value.
  JS_Put(ctor.obj, &one, "MAX_VALUE", false);
  EXPECT_EQ(Lookup("Number.MAX_VALUE").real, 1.7976931348623157e308);
}
