// Array objects: the constructor, the element store, "length" and Array.prototype's functions.
#include <cmath>
#include <string>
#include <vector>

#include "runner/core/Code/VM.h"
#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_ArrayPrototype.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Library.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
// Runs the script Array library through the names a script would use: the tests build an array,
// call a function by its dotted path, then compare the elements, the returned value or the pending
// exception with what is expected. Most tests are tables of cases looped over one call. Native
// callbacks stand in for script functions, and some log their calls in the global g_calls, which a
// test must clear before it counts them. Thrown errors stay pending between calls, so the error
// tables reset the exception before each case. Expected values pin down how this library behaves,
// including holes, which are unset slots and distinct from undefined.
constexpr double kHole = -12345.5;  // marks a hole in Arr()

class ArrayTest : public JSFixture {
 protected:
  // The base fixture is set up first, then the array library. Dotted paths such as
  // Array.prototype.join, which the tests hand to CallPath and Lookup, depend on both.
  void SetUp() override {
    JSFixture::SetUp();
    JS_Array_Setup();
  }
  // An array literal of numbers; kHole leaves a hole.
  RValue Arr(std::vector<double> items) {
    // Each number becomes one element, so Arr({1}) is a one-element array, whereas calling
    // Array(1) would make one hole. Holes go in as the marker number first and are unset in the
    // store afterwards, which keeps the later elements at their indexes.
    std::vector<RValue> args;
    for (double d : items) args.push_back(RValue_Real(d));
    RValue a = RValue_Undefined();
    F_JS_NewArray(a, nullptr, nullptr, int32_t(args.size()), args.data());
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == kHole) JS_ElementStore(a.obj)->slots[i] = RValue_Unset();
    return a;
  }
  // Elements as text: numbers "%g", strings in quotes, "hole", "undef".
  static std::string Show(const RValue& a) {
    // The store is read directly, not through property lookup, so a hole and a stored undefined
    // remain distinguishable. An empty array gives an empty text, while a value without an element
    // store gives "not an array", so the two cannot be confused in a comparison.
    QbObjectBase* store = JS_ElementStore(a.obj);
    if (!store) return "not an array";
    std::string out;
    for (int32_t i = 0; i < store->slotCount; ++i) {
      const RValue& v = store->slots[i];
      if (i) out += " ";
      char buf[64];
      switch (v.Kind()) {
        case VALUE_REAL: std::snprintf(buf, sizeof buf, "%g", v.real); out += buf; break;
        case VALUE_STRING: out += std::string("'") + RValue_GetText(&v) + "'"; break;
        case VALUE_UNSET: out += "hole"; break;
        case VALUE_UNDEFINED: out += "undef"; break;
        default: out += "?"; break;
      }
    }
    return out;
  }
  // Reads the length as a script would, by property name, and not from slotCount. A result that is
  // not a real gives -1, which no array length can equal.
  double Length(const RValue& a) {
    RValue n = RValue_Unset();
    JS_Get(a.obj, &n, "length");
    return n.Kind() == VALUE_REAL ? n.real : -1;
  }
  std::string Text(const RValue& v) { return v.Kind() == VALUE_STRING ? RValue_GetText(&v) : "<not a string>"; }
  // Wraps a native function as a function object so that it can be passed as a script callback.
  RValue Fn(NativeFunction f, int32_t length = 0) { return JS_ObjectValue(JS_NewFunctionObject(f, length, false)); }
};

// Every call of a recording callback: its this and its arguments as numbers (NaN for other kinds).
struct Call {
  // The object the callback ran on, or null when the call had none.
  QbObjectBase* self;
  std::vector<double> args;
  // Array functions pass the array itself last, after the value and index. In args the same
  // position holds NaN, so its identity has to be kept here.
  QbObjectBase* array;  // the last argument's object
};
std::vector<Call> g_calls;
// NaN equals nothing, itself included, so an argument of the wrong kind cannot slip through an
// EXPECT_EQ on the recorded numbers.
double Num(const RValue& v) { return v.Kind() == VALUE_REAL ? v.real : NAN; }
void Record(CInstance* self, int32_t argc, RValue* args) {
  Call c{JS_SelfObject(self), {}, argc > 0 && args[argc - 1].Kind() == VALUE_OBJECT ? args[argc - 1].obj : nullptr};
  for (int32_t i = 0; i < argc; ++i) c.args.push_back(Num(args[i]));
  g_calls.push_back(c);
}
// The reduce callback: accumulator plus element. It reads two arguments without checking argc.
void Sum(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Record(self, argc, args);
  result = RValue_Real(Num(args[0]) + Num(args[1]));
}
// fmod(3, 2) is 1 and gives true, fmod(4, 2) is 0 and gives false. An argument that is not a
// number becomes NaN, which is also unequal to 0 and so counts as odd.
void IsOdd(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Record(self, argc, args);
  result = RValue_Bool(std::fmod(Num(args[0]), 2) != 0);
}
void Double(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Record(self, argc, args);
  result = RValue_Real(Num(args[0]) * 2);
}
// For the pair (1, 5) the answer is 5 - 1 = 4, which is positive and puts 5 before 1. It reads the
// real field directly, so it is only for arrays of reals.
void Descending(RValue& result, CInstance*, CInstance*, int32_t, RValue* args) { result = RValue_Real(args[1].real - args[0].real); }
void NegativeHalf(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { result = RValue_Real(-0.5); }
// Throws as if a script handler up the stack caught it: the call reports the exception pending.
int g_raised = 0;
// The counter lets a test see whether the calling loop stopped after the first throw.
void Raise(RValue&, CInstance*, CInstance*, int32_t, RValue*) {
  ++g_raised;
  JS_ThrowRangeError("from callback");
  g_VMUnwinding = true;
}
}  // namespace

TEST_F(ArrayTest, ConstructorLengthsAndRangeErrors) {
  // A single number is a length: 3 gives three holes and NaN gives an empty array. A negative
  // number, a fraction or 4294967296 (2^32, one more than the largest array length) raises a
  // RangeError, as a double or as an int64 alike. A single string, or two or more arguments,
  // become the elements themselves.
  struct Case {
    std::vector<RValue> args;
    std::string elements;  // "" with error set: raised
    const char* error;
  } cases[] = {
      {{RValue_Real(3)}, "hole hole hole", nullptr},
      {{RValue_Real(NAN)}, "", nullptr},
      {{RValue_Int32(2)}, "hole hole", nullptr},
      {{Str("3")}, "'3'", nullptr},
      {{RValue_Real(1), RValue_Real(2)}, "1 2", nullptr},
      {{}, "", nullptr},
      {{RValue_Real(-1)}, "", "NoMessage"},
      {{RValue_Real(1.5)}, "", "NoMessage"},
      {{RValue_Real(4294967296.0)}, "", "NoMessage"},
      {{RValue_Int64(-1)}, "", "NoMessage"},
      {{RValue_Int64(4294967296LL)}, "", "NoMessage"},
  };
  for (Case& c : cases) {
    JS_ResetException();
    RValue a = CallPath("Array", RValue_Undefined(), c.args);
    if (c.error) {
      EXPECT_EQ(PendingName(), "RangeError");
      EXPECT_EQ(PendingMessage(), c.error);
      EXPECT_NE(a.Kind(), VALUE_OBJECT);
      continue;
    }
    ASSERT_EQ(a.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Show(a), c.elements);
    EXPECT_EQ(a.obj->prototype, g_JSArrayPrototype);
  }
  // The same constructor reached by construction instead of a plain call must also read 3 as a
  // length.
  RValue constructed = RValue_Unset();
  RValue three = RValue_Real(3);
  ASSERT_TRUE(JS_Construct(&constructed, static_cast<CScriptRef*>(Lookup("Array").obj), 1, &three));
  EXPECT_EQ(Length(constructed), 3);
}

TEST_F(ArrayTest, IsArrayAndPrototypeWiring) {
  RValue literal = Arr({1});
  EXPECT_TRUE(CallPath("Array.isArray", RValue_Undefined(), {literal}).real);
  // The prototype object has array functions but does not count as an array itself, and a missing
  // argument answers false instead of raising.
  EXPECT_FALSE(CallPath("Array.isArray", RValue_Undefined(), {JS_ObjectValue(g_JSArrayPrototype)}).real);
  EXPECT_FALSE(CallPath("Array.isArray", RValue_Undefined(), {}).real);
  EXPECT_EQ(Lookup("Array.prototype.constructor").obj, Lookup("Array").obj);
  EXPECT_EQ(Lookup("Array.prototype.join.length").real, 0);
  EXPECT_EQ(Lookup("Array.prototype.concat.length").real, 1);
  // Reached from an array through its prototype.
  RValue push = RValue_Unset();
  JS_Get(literal.obj, &push, "push");
  EXPECT_EQ(push.obj, Lookup("Array.prototype.push").obj);
}

TEST_F(ArrayTest, ElementStoreThroughNamesAndLength) {
  RValue a = Arr({});
  RValue one = RValue_Real(1);
  // Writing index 5 of an empty array grows it to 6 and fills indexes 0 to 4 with undefined, not
  // with holes. Raising the length below pads the same way, from 2 to 10 elements, while lowering
  // it drops the elements beyond.
  JS_Put(a.obj, &one, "5", false);
  EXPECT_EQ(Length(a), 6);
  EXPECT_EQ(Show(a), "undef undef undef undef undef 1");

  RValue b = Arr({1, 2, 3, 4, 5});
  RValue two = RValue_Real(2), ten = RValue_Real(10);
  JS_Put(b.obj, &two, "length", false);
  EXPECT_EQ(Show(b), "1 2");
  JS_Put(b.obj, &ten, "length", false);
  EXPECT_EQ(Length(b), 10);
  EXPECT_EQ(Show(b), "1 2 undef undef undef undef undef undef undef undef");

  // An index past the end reads as an existing undefined property; a hole as absent.
  RValue c = Arr({1, kHole, 3});
  RValue seven, hole;
  JS_GetOwnProperty(c.obj, &seven, "7");
  JS_GetOwnProperty(c.obj, &hole, "1");
  EXPECT_EQ(seven.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(hole.Kind(), VALUE_UNSET);
  // Elements are enumerable: the key walk sees them after the named properties.
  PropertyIterator it;
  PropertyIterator_InitEnumerable(&it, c.obj);
  std::vector<std::string> keys;
  // The key's text is copied into the vector before the loop step clears the key for the next
  // round. Index 1 is a hole, so only 0 and 2 appear.
  for (RValue key; PropertyIterator_Next(&it, &key); RValue_Clear(&key)) keys.push_back(RValue_GetText(&key));
  EXPECT_EQ(keys, (std::vector<std::string>{"0", "2"}));
}

TEST_F(ArrayTest, JoinToStringAndConcat) {
  // The 0 is only a placeholder, replaced by undefined on the next line. Join gives undefined an
  // empty text but keeps its separator ("1,,3"), whereas a hole loses its separator too ("1,3"). A
  // separator passed explicitly as undefined is used as the text "undefined".
  RValue withUndefined = Arr({1, 0, 3});
  JS_ElementStore(withUndefined.obj)->slots[1] = RValue_Undefined();
  struct Case {
    RValue self;
    const char* path;
    std::vector<RValue> args;
    const char* text;
  } cases[] = {
      {withUndefined, "Array.prototype.join", {}, "1,,3"},
      {Arr({1, kHole, 3}), "Array.prototype.join", {}, "1,3"},
      {Arr({1, 2}), "Array.prototype.join", {Str("-")}, "1-2"},
      {Arr({1, 2}), "Array.prototype.join", {RValue_Undefined()}, "1undefined2"},
      {Arr({}), "Array.prototype.join", {}, ""},
      {Arr({1, 2}), "Array.prototype.toString", {}, "1,2"},
  };
  for (Case& c : cases) EXPECT_EQ(Text(CallPath(c.path, c.self, c.args)), c.text) << c.path;

  // The plain number argument arrives as the string '2', the elements of the array argument stay
  // numbers, and the hole between 3 and 4 is dropped.
  RValue joined = CallPath("Array.prototype.concat", Arr({1}), {RValue_Real(2), Arr({3, kHole, 4})});
  EXPECT_EQ(Show(joined), "1 '2' 3 4");
}

TEST_F(ArrayTest, StackAndQueueFunctions) {
  // The steps share this array, so their order matters: the pushes return the new lengths 4 and 6,
  // then pop takes the 6 and shift the 1, leaving 2 3 4 5.
  RValue a = Arr({1, 2, 3});
  EXPECT_EQ(CallPath("Array.prototype.push", a, {RValue_Real(4)}).real, 4);
  EXPECT_EQ(CallPath("Array.prototype.push", a, {RValue_Real(5), RValue_Real(6)}).real, 6);
  EXPECT_EQ(CallPath("Array.prototype.push", Arr({}), {}).real, 0);
  EXPECT_EQ(CallPath("Array.prototype.pop", a, {}).real, 6);
  EXPECT_EQ(CallPath("Array.prototype.shift", a, {}).real, 1);
  EXPECT_EQ(Show(a), "2 3 4 5");
  EXPECT_EQ(CallPath("Array.prototype.pop", Arr({}), {}).Kind(), VALUE_UNDEFINED);

  RValue b = Arr({1, 2});
  EXPECT_EQ(CallPath("Array.prototype.unshift", b, {RValue_Real(0)}).real, 3);
  EXPECT_EQ(Show(b), "0 1 2");
  EXPECT_EQ(CallPath("Array.prototype.unshift", b, {}).real, 3);

  // Reversing swaps the ends and then the middle pair; the hole that moves from index 1 to index 2
  // comes out as undefined.
  RValue c = Arr({1, kHole, 3, 4});
  CallPath("Array.prototype.reverse", c, {});
  EXPECT_EQ(Show(c), "4 3 undef 1");
}

TEST_F(ArrayTest, SliceAndSplice) {
  // Negative positions count from the end: slice(-2, -1) of three elements covers index 1 up to
  // but not including 2. Splice with only a start removes nothing. With start -1 and count 5 it
  // begins at index 2, where just one element is left to remove, and puts 9 in its place.
  struct Case {
    std::vector<double> source;
    const char* path;
    std::vector<RValue> args;
    const char* result;
    const char* after;
  } cases[] = {
      {{1, 2, 3}, "Array.prototype.slice", {RValue_Real(1)}, "2 3", "1 2 3"},
      {{1, 2, 3}, "Array.prototype.slice", {RValue_Real(-2), RValue_Real(-1)}, "2", "1 2 3"},
      {{1, 2, 3}, "Array.prototype.splice", {RValue_Real(1)}, "", "1 2 3"},
      {{1, 2, 3, 4}, "Array.prototype.splice", {RValue_Real(1), RValue_Real(2)}, "2 3", "1 4"},
      {{1, 2, 3}, "Array.prototype.splice", {RValue_Real(1), RValue_Real(1), RValue_Real(7), RValue_Real(8)}, "2", "1 7 8 3"},
      {{1, 2, 3}, "Array.prototype.splice", {RValue_Real(-1), RValue_Real(5), RValue_Real(9)}, "3", "1 2 9"},
  };
  for (Case& c : cases) {
    RValue a = Arr(c.source);
    RValue r = CallPath(c.path, a, c.args);
    EXPECT_EQ(Show(r), c.result) << c.path << " " << c.after;
    EXPECT_EQ(Show(a), c.after) << c.path;
  }
  // An undefined end is reported and reads as 0.
  EXPECT_EQ(Show(CallPath("Array.prototype.slice", Arr({1, 2, 3}), {RValue_Real(1), RValue_Undefined()})), "");
  // Exactly one report for the whole test also shows that none of the table's cases above reported
  // anything.
  EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(ArrayTest, SortOrdersInPlace) {
  // Without a comparator, elements are ordered by their text, so 10 comes before 9.
  struct Case {
    std::vector<double> source;
    std::vector<RValue> args;
    const char* sorted;
  } cases[] = {
      {{3, 1, 2}, {}, "1 2 3"},
      {{10, 9, 1}, {}, "1 10 9"},
      {{1, 5, 3, 2}, {Fn(Descending)}, "5 3 2 1"},
      {{}, {}, ""},
  };
  for (Case& c : cases) {
    RValue a = Arr(c.source);
    RValue r = CallPath("Array.prototype.sort", a, c.args);
    // Sort returns the very array it was called on, not a copy.
    EXPECT_EQ(r.obj, a.obj);
    EXPECT_EQ(Show(a), c.sorted);
  }
  // Undefined goes last; a comparator answering -0.5 is truncated to "equal", so nothing moves.
  RValue withUndefined = Arr({2, 0, 1});
  JS_ElementStore(withUndefined.obj)->slots[1] = RValue_Undefined();
  CallPath("Array.prototype.sort", withUndefined, {});
  EXPECT_EQ(Show(withUndefined), "1 2 undef");
  RValue equal = Arr({3, 1});
  CallPath("Array.prototype.sort", equal, {Fn(NegativeHalf)});
  EXPECT_EQ(Show(equal), "3 1");
  // Three elements all called equal still move: the middle one is swapped to the front as the
  // pivot, nothing compares below it, and it stays there (1 2 3 -> pivot 2 -> 2 1 3).
  RValue three = Arr({1, 2, 3});
  CallPath("Array.prototype.sort", three, {Fn(NegativeHalf)});
  EXPECT_EQ(Show(three), "2 1 3");
}

TEST_F(ArrayTest, SortOfEqualAndReversedElements) {
  // Equal elements put every partition at one end (the quadratic case).
  const int n = 3000;
  // If each partition splits off a single element, 3000 equal values cost about 3000 * 2999 / 2,
  // or 4.5 million, comparisons. The sort must still finish and return 0.
  RValue a = Arr(std::vector<double>(n, 7));
  // A native comparator used in place of the script one; its first parameter, the script
  // comparison function, is ignored, which is why an undefined value can be passed for it.
  JSSortCompareFn byValue = [](const RValue*, const RValue* x, const RValue* y) -> int32_t {
    return x->real < y->real ? -1 : (x->real > y->real ? 1 : 0);
  };
  RValue none = RValue_Undefined();
  // Both bounds are inclusive, hence n - 1.
  EXPECT_EQ(JS_QuickSortValues(JS_ElementStore(a.obj), 0, n - 1, &none, byValue), 0);
  std::vector<double> descending;
  for (int i = 0; i < 1000; ++i) descending.push_back(1000 - i);
  RValue b = Arr(descending);
  QbObjectBase* store = JS_ElementStore(b.obj);
  EXPECT_EQ(JS_QuickSortValues(store, 0, 999, &none, byValue), 0);
  // The values 1000 down to 1 end up as 1 to 1000, so slot i holds i + 1. ASSERT stops at the
  // first wrong slot instead of reporting up to a thousand.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(store->slots[i].real, i + 1);
}

TEST_F(ArrayTest, SortErrors) {
  // An undefined comparator that is passed explicitly is an error, unlike leaving it out. The
  // default order needs each element's text, which a hole does not have.
  struct Case {
    RValue self;
    std::vector<RValue> args;
    const char* name;
    const char* message;
  } cases[] = {
      {Arr({2, 1}), {RValue_Undefined()}, "TypeError", "Could not call comparison function from Array.prototype.sort"},
      {Arr({2, kHole, 1}), {}, "TypeError", "Could not convert array entry to string in call to Array.prototype.sort."},
      {Arr({2, 1}), {Fn(Raise)}, "RangeError", "from callback"},
      {JS_ObjectValue(NewObject()), {}, "TypeError", "NoMessage"},
  };
  for (Case& c : cases) {
    // Without the reset, an exception left by the previous case could satisfy the checks of this
    // one.
    JS_ResetException();
    CallPath("Array.prototype.sort", c.self, c.args);
    EXPECT_EQ(PendingName(), c.name);
    EXPECT_EQ(PendingMessage(), c.message);
  }
}

TEST_F(ArrayTest, SearchFunctions) {
  // The value 1 stands at both ends, so the index found shows the direction and the starting
  // point. From index 1, indexOf finds the one at 3; from index 2, lastIndexOf finds the one at 0.
  // A start of 10 is cut back to the last element. The string "1" does not match the number 1.
  RValue a = Arr({1, 2, 3, 1});
  struct Case {
    const char* path;
    std::vector<RValue> args;
    double index;
  } cases[] = {
      {"Array.prototype.indexOf", {RValue_Real(1)}, 0},
      {"Array.prototype.indexOf", {RValue_Real(1), RValue_Real(1)}, 3},
      {"Array.prototype.indexOf", {RValue_Real(3), RValue_Real(-1)}, -1},
      {"Array.prototype.indexOf", {Str("1")}, -1},
      {"Array.prototype.lastIndexOf", {RValue_Real(1)}, 3},
      {"Array.prototype.lastIndexOf", {RValue_Real(1), RValue_Real(10)}, 3},
      {"Array.prototype.lastIndexOf", {RValue_Real(1), RValue_Real(2)}, 0},
      {"Array.prototype.lastIndexOf", {RValue_Real(1), RValue_Real(-1)}, -1},
  };
  for (Case& c : cases) EXPECT_EQ(CallPath(c.path, a, c.args).real, c.index) << c.path;
}

TEST_F(ArrayTest, IterationFunctions) {
  QbObjectBase* thisArg = NewObject();
  // The call count shows where each function stops and how it treats holes. Every ends at the
  // first false (1, 3, 4: three calls) and some at the first true. ForEach and filter skip holes,
  // and filter closes the gap. Map calls back for the hole as well, three calls in all, yet leaves
  // a hole in the result.
  struct Case {
    const char* path;
    std::vector<double> source;
    NativeFunction fn;
    size_t calls;
    std::string result;  // elements of an array result, or a number
  } cases[] = {
      {"Array.prototype.every", {1, 3, 4, 5}, IsOdd, 3, "0"},
      {"Array.prototype.every", {1, 3}, IsOdd, 2, "1"},
      {"Array.prototype.some", {2, 3, 4}, IsOdd, 2, "1"},
      {"Array.prototype.some", {}, IsOdd, 0, "0"},
      {"Array.prototype.forEach", {1, kHole, 3}, IsOdd, 2, "undefined"},
      {"Array.prototype.map", {1, kHole, 3}, Double, 3, "2 hole 6"},
      {"Array.prototype.filter", {1, 2, 3, kHole, 5}, IsOdd, 4, "1 3 5"},
  };
  for (Case& c : cases) {
    g_calls.clear();
    RValue a = Arr(c.source);
    RValue r = CallPath(c.path, a, {Fn(c.fn), JS_ObjectValue(thisArg)});
    EXPECT_EQ(g_calls.size(), c.calls) << c.path;
    // Array results are shown as elements and booleans as 0 or 1; other kinds except undefined
    // give "?", which matches no case.
    std::string got = r.Kind() == VALUE_OBJECT ? Show(r)
                      : r.Kind() == VALUE_BOOL ? std::to_string(int(r.real))
                      : r.Kind() == VALUE_UNDEFINED ? "undefined" : "?";
    EXPECT_EQ(got, c.result) << c.path;
    for (const Call& call : g_calls) {
      EXPECT_EQ(call.self, thisArg);
      // Value, index and array. The ASSERT form ends the test on a wrong count.
      ASSERT_EQ(call.args.size(), 3u);
      EXPECT_EQ(call.array, a.obj);
    }
  }
}

TEST_F(ArrayTest, ReduceCallsWithAccumulatorIndexAndArray) {
  g_calls.clear();
  RValue a = Arr({1, 2, 3});
  // With no initial value the first element seeds the accumulator, so three elements need two
  // calls: 1 + 2 at index 1, then 3 + 3 at index 2.
  EXPECT_EQ(CallPath("Array.prototype.reduce", a, {Fn(Sum)}).real, 6);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].array, a.obj);
  EXPECT_EQ(g_calls[1].array, a.obj);
  EXPECT_EQ(g_calls[0].args[0], 1);
  EXPECT_EQ(g_calls[0].args[1], 2);
  EXPECT_EQ(g_calls[0].args[2], 1);
  EXPECT_EQ(g_calls[1].args[0], 3);
  EXPECT_EQ(g_calls[1].args[1], 3);
  EXPECT_EQ(g_calls[1].args[2], 2);
  EXPECT_EQ(g_calls[0].self, nullptr);

  g_calls.clear();
  // Going from the right, 10 + 3 at index 2 gives 13 and 13 + 1 at index 0 gives 14. The hole at
  // index 1 gets no call.
  EXPECT_EQ(CallPath("Array.prototype.reduceRight", Arr({1, kHole, 3}), {Fn(Sum), RValue_Real(10)}).real, 14);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].args[1], 3);
  EXPECT_EQ(g_calls[0].args[2], 2);
  EXPECT_EQ(g_calls[1].args[2], 0);
}

TEST_F(ArrayTest, CallbackErrors) {
  // A missing callback and one that is not a function raise the same message, which names the
  // function called. Reducing an empty array without an initial value is an error too, as there is
  // nothing to start from.
  struct Case {
    const char* path;
    RValue self;
    std::vector<RValue> args;
    const char* name;
    const char* message;
  } cases[] = {
      {"Array.prototype.map", Arr({1}), {}, "TypeError", "Could not call comparison function from Array.prototype.map"},
      {"Array.prototype.every", Arr({1}), {RValue_Real(1)}, "TypeError", "Could not call comparison function from Array.prototype.every"},
      {"Array.prototype.reduceRight", Arr({1}), {}, "TypeError", "Could not call comparison function from Array.prototype.reduceRight"},
      {"Array.prototype.reduce", Arr({}), {Fn(Sum)}, "TypeError", "NoMessage"},
      {"Array.prototype.forEach", JS_ObjectValue(NewObject()), {Fn(Sum)}, "TypeError", "NoMessage"},
      {"Array.prototype.forEach", Arr({1, 2}), {Fn(Raise)}, "RangeError", "from callback"},
      {"Array.prototype.reduce", Arr({1, 2, 3}), {Fn(Raise)}, "RangeError", "from callback"},
  };
  for (Case& c : cases) {
    JS_ResetException();
    g_raised = 0;
    CallPath(c.path, c.self, c.args);
    EXPECT_EQ(PendingName(), c.name) << c.path;
    EXPECT_EQ(PendingMessage(), c.message) << c.path;
    // At most one, because the loop must stop once the callback has thrown; the cases without
    // Raise leave the counter at 0.
    EXPECT_LE(g_raised, 1) << c.path;
  }
  // The last case leaves an exception pending, which should not outlive this test.
  JS_ResetException();
}
