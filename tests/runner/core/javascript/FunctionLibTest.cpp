// Function.prototype's toString, apply, call and bind, and the Function constructor.
#include <string>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_Library.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
// What the recording native saw on its last call.
struct Seen {
  // The this object of the call, compared by pointer in the tests.
  QbObjectBase* self = nullptr;
  std::vector<double> args;
  // Tells a call without arguments from no call at all, since args is empty in both cases.
  int32_t calls = 0;
};
Seen g_seen;

// Stands in as the target of call, apply and bind. An argument that is not a real is noted as
// -999, so a wrong kind shows up in the list, and the returned argument count proves that the
// result is handed back to the caller.
void Record(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  g_seen.self = JS_SelfObject(self);
  g_seen.args.clear();
  for (int32_t i = 0; i < argc; ++i) g_seen.args.push_back(args[i].Kind() == VALUE_REAL ? args[i].real : -999);
  ++g_seen.calls;
  result = RValue_Real(argc);
}

class FunctionLibTest : public JSFixture {
 protected:
  // The recorder is created after JS_Function_Setup, and g_seen is emptied so that no call of an
  // earlier test counts. Its declared length of 2 is the basis for the bound lengths below.
  void SetUp() override {
    JSFixture::SetUp();
    JS_Function_Setup();
    g_seen = Seen{};
    recorder = JS_NewFunctionObject(Record, 2, false);
    g_GlobalObject->AddObject("rec", recorder, 7);
  }
  RValue Fn() { return JS_ObjectValue(recorder); }
  // Fills the element store index by index, so that apply receives a real script array.
  RValue Array(std::vector<double> values) {
    RValue a;
    QbObjectBase* array = JS_Array_New(&a, int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
      RValue v = RValue_Real(values[i]);
      JS_ArrayStore_Set(JS_ElementStore(array), uint32_t(i), &v);
    }
    return a;
  }
  RValue Num(double d) { return RValue_Real(d); }
  CScriptRef* recorder = nullptr;
};
}  // namespace

TEST_F(FunctionLibTest, ApplyAndCallPassThisAndArguments) {
  QbObjectBase* o = NewObject();
  RValue ov = JS_ObjectValue(o);
  RValue null = RValue_Undefined();
  null.kind = VALUE_NULL;
  struct Case {
    // Without a usable this, the native runs on the global object. For apply, a missing or null
    // list means no arguments, while an array is spread into single ones.
    const char* name;
    const char* path;
    std::vector<RValue> args;
    QbObjectBase* self;  // null: the global object
    std::vector<double> expected;
  } cases[] = {
      {"call() runs on the global object", "Function.prototype.call", {}, g_GlobalObject, {}},
      {"call(o, 1, 2)", "Function.prototype.call", {ov, Num(1), Num(2)}, o, {1, 2}},
      {"call(undefined)", "Function.prototype.call", {RValue_Undefined()}, g_GlobalObject, {}},
      {"apply(o, null)", "Function.prototype.apply", {ov, null}, o, {}},
      {"apply(o)", "Function.prototype.apply", {ov}, o, {}},
      {"apply(o, [4, 5, 6])", "Function.prototype.apply", {ov, Array({4, 5, 6})}, o, {4, 5, 6}},
  };
  for (Case& c : cases) {
    // Emptied for each row, so the call count must be exactly 1 and the arguments cannot come from
    // the row before.
    g_seen = Seen{};
    CallPath(c.path, Fn(), c.args);
    EXPECT_EQ(g_seen.calls, 1) << c.name;
    EXPECT_EQ(g_seen.self, c.self) << c.name;
    EXPECT_EQ(g_seen.args, c.expected) << c.name;
    EXPECT_EQ(PendingName(), "") << c.name;
  }
  // A primitive this is wrapped in its object.
  CallPath("Function.prototype.call", Fn(), {Num(5)});
  ASSERT_NE(g_seen.self, nullptr);
  EXPECT_STREQ(g_seen.self->className, "Number");
}

TEST_F(FunctionLibTest, ErrorsRaiseTypeErrors) {
  RValue plain = JS_ObjectValue(NewObject());
  RValue proto = JS_ObjectValue(g_JSFunctionPrototype);
  // The first row has a callable target but a bad argument list; in the others the this value
  // itself is refused. Function.prototype counts as no valid target for toString.
  struct Case {
    const char* path;
    RValue self;
    std::vector<RValue> args;
    const char* message;
  } cases[] = {
      {"Function.prototype.apply", Fn(), {plain, Num(3)}, "Second argument to Function.prototype.apply is not an object"},
      {"Function.prototype.apply", plain, {}, "Using Function.prototype.apply on a non-callable object"},
      {"Function.prototype.call", plain, {}, "Using Function.prototype.call on a non-callable object"},
      {"Function.prototype.bind", Num(1), {}, "Using Function.prototype.bind on a non-callable object"},
      {"Function.prototype.toString", plain, {}, "NoMessage"},
      {"Function.prototype.toString", proto, {}, "NoMessage"},
  };
  for (Case& c : cases) {
    JS_ResetException();
    g_seen = Seen{};
    CallPath(c.path, c.self, c.args);
    EXPECT_EQ(PendingName(), "TypeError") << c.message;
    EXPECT_EQ(PendingMessage(), c.message) << c.path;
    // The checks come before the call, so the native must not have run.
    EXPECT_EQ(g_seen.calls, 0) << c.message;
  }
}

TEST_F(FunctionLibTest, BoundLengthArgumentsAndThis) {
  QbObjectBase* o = NewObject();
  RValue ov = JS_ObjectValue(o);
  // The bound length is the target's 2 less the bound arguments, not counting this, and does not
  // fall below 0: three bound arguments give 0, not -1.
  struct Case {
    std::vector<RValue> bindArgs;
    double length;
  } cases[] = {{{ov}, 2}, {{ov, Num(7)}, 1}, {{ov, Num(7), Num(8), Num(9)}, 0}, {{}, 2}};
  for (Case& c : cases) {
    RValue bound = CallPath("Function.prototype.bind", Fn(), c.bindArgs);
    ASSERT_EQ(bound.Kind(), VALUE_OBJECT);
    RValue length;
    JS_Get(bound.obj, &length, "length");
    EXPECT_EQ(length.real, c.length) << c.bindArgs.size();
  }
  // Bound with two arguments and called with one: three arguments, the bound first, on the bound this.
  RValue bound = CallPath("Function.prototype.bind", Fn(), {ov, Num(1), Num(2)});
  RValue other = JS_ObjectValue(NewObject()), three = Num(3), result = RValue_Undefined();
  // The this value passed here is ignored in favour of the bound one. The native gets the two
  // bound arguments and then 3, and its count of 3 comes back as the result.
  JS_Call(&other, &result, static_cast<CScriptRef*>(bound.obj), 1, &three);
  EXPECT_EQ(g_seen.args, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(g_seen.self, o);
  EXPECT_EQ(result.real, 3);
  // The bound arguments are kept as an array.
  RValue single = CallPath("Function.prototype.bind", Fn(), {ov, Num(5)});
  RValue args;
  JS_GetOwnProperty(single.obj, &args, "[[BoundArgs]]");
  ASSERT_EQ(args.Kind(), VALUE_OBJECT);
  QbObjectBase* store = JS_ElementStore(args.obj);
  ASSERT_NE(store, nullptr);
  // Only the 5 is in the list; the bound this value is not stored among the arguments.
  ASSERT_EQ(store->slotCount, 1);
  EXPECT_EQ(store->slots[0].real, 5);
}

TEST_F(FunctionLibTest, BoundCallerAndArgumentsThrow) {
  RValue bound = CallPath("Function.prototype.bind", Fn(), {});
  // On a bound function both names raise on reading as well as on writing. The reset between the
  // two makes sure that the write raises an error of its own.
  for (const char* name : {"caller", "arguments"}) {
    JS_ResetException();
    RValue v;
    JS_Get(bound.obj, &v, name);
    EXPECT_EQ(PendingMessage(), "NoMessage") << name;
    JS_ResetException();
    RValue one = Num(1);
    JS_Put(bound.obj, &one, name, false);
    EXPECT_EQ(PendingName(), "TypeError") << name;
  }
}

TEST_F(FunctionLibTest, ConstructorAndPrototypeShapes) {
  // Function() and new Function() leave the result as the caller prepared it.
  RValue prepared = Num(42);
  RValue self = JS_ObjectValue(g_GlobalObject);
  RValue ctor = Lookup("Function");
  ASSERT_EQ(ctor.Kind(), VALUE_OBJECT);
  JS_Call(&self, &prepared, static_cast<CScriptRef*>(ctor.obj), 0, nullptr);
  EXPECT_EQ(prepared.real, 42);
  // Construction reports success although the result is not written, so the return value alone
  // does not tell that there is a new object.
  ASSERT_TRUE(JS_Construct(&prepared, static_cast<CScriptRef*>(ctor.obj), 0, nullptr));
  EXPECT_EQ(prepared.real, 42);
  EXPECT_EQ(Lookup("Function.prototype").obj, g_JSFunctionPrototype);
  EXPECT_EQ(Lookup("Function.prototype.constructor").obj, ctor.obj);
  // Calling Function.prototype gives undefined.
  RValue r = Num(1);
  // Function.prototype is itself callable. Starting from 1 shows that undefined is really written
  // and not just left over.
  JS_Call(&self, &r, static_cast<CScriptRef*>(g_JSFunctionPrototype), 0, nullptr);
  EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
  // A native function's text names its entry.
  RValue text = CallPath("Function.prototype.toString", Fn());
  ASSERT_EQ(text.Kind(), VALUE_STRING);
  std::string t = RValue_GetText(&text);
  // Only the beginning and the last five characters are checked, because the part between them
  // names the entry and may differ.
  EXPECT_EQ(t.rfind("function ", 0), 0u) << t;
  EXPECT_EQ(t.substr(t.size() - 5), "() {}") << t;
  EXPECT_EQ(Lookup("Function.prototype.apply.length").real, 1);
}
