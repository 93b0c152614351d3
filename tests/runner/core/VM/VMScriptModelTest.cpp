// Bytecode under the script object model: exceptions across calls, script function objects and their calls.
#include <cmath>
#include <string>

#include "runner/core/Code/VM_Script.h"
#include "runner/core/javascript/JS_Builtins.h"
#include "runner/core/javascript/JS_Exception.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Object.h"
#include "tests/runner/core/VM/VMFixture.h"

using namespace vm_test;

namespace {
// "length" of the running call's Arguments object (locals slot 0), -1 when there is none.
void F_ArgsLength(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  r = RValue_Real(-1);
  VMExec* f = g_CurrentVMFrame;
  RValue* slot = f && f->locals ? f->locals->GetSlot(0) : nullptr;
  if (!slot || slot->Kind() != VALUE_OBJECT || !slot->obj) return;
  RValue length;
  JS_GetProperty(slot->obj, &length, "length");
  r = RValue_Real(length.real);
}

// Calls its function-object argument through the model; the result code is the value.
void F_CallFunction(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue self = RValue_Undefined(), result = RValue_Undefined();
  int32_t code = argc > 0 ? JS_CallIfFunction(&self, &result, &args[0], 0, nullptr) : 1;
  RValue_Clear(&result);
  r = RValue_Real(code);
}

// A plain object whose prototype is argument 0.
void F_ChildOf(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* child = JS_NewPlainObject(&r);
  if (argc > 0 && args[0].Kind() == VALUE_OBJECT) child->prototype = args[0].obj;
}

void Give42(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { r = RValue_Real(42); }

// A native function object whose call gives 42.
void F_Getter42(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { r = JS_ObjectValue(JS_NewFunctionObject(Give42, 0, false)); }

// Open a try block other than by the hook's call instruction, with a catch target (3) that is
// no instruction: through the function table, and through a function value of the hook.
void F_HookByIndex(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  int32_t index = -1;
  Function_Find("@@try_hook@@", &index);
  RValue targets[2] = {RValue_Real(3), RValue_Real(-1)};
  RValue* args[2] = {&targets[0], &targets[1]};
  CallBuiltinByIndex(nullptr, nullptr, &r, 2, index, args);
}
void F_HookByValue(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RValue targets[2] = {RValue_Real(3), RValue_Real(-1)};
  RValue self = RValue_Undefined();
  JS_Call(&self, &r, JS_NewFunctionObject(F_JS_TryHook, 2, false), 2, targets);
}

void RegisterModelOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  JS_RegisterBuiltins();
  Function_Add("vm_hook_by_index", F_HookByIndex, 0, 0);
  Function_Add("vm_hook_by_value", F_HookByValue, 0, 0);
  Function_Add("vm_args_length", F_ArgsLength, 0, 0);
  Function_Add("vm_call_function", F_CallFunction, 1, 0);
  Function_Add("vm_child_of", F_ChildOf, 1, 0);
  Function_Add("vm_getter42", F_Getter42, 0, 0);
}

class ScriptModelProgram : public Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    RegisterModelOnce();
    game.header.infoFlags |= 0x8000;
  }
  void ScriptWith(const std::string& name, const std::string& listing, int32_t argCount, int32_t flags) {
    std::string err;
    int32_t code = zbb::AssembleCode(game, name, listing, err, argCount, flags);
    ASSERT_GE(code, 0) << err;
    game.scripts.push_back({name, code});
  }
  // A script function object over the named script.
  CScriptRef* FunctionOf(const char* name) {
    RValue index = RValue_Real(Script_Find(name) + 100000), f = RValue_Undefined();
    F_JS_ScriptRef(f, nullptr, nullptr, 1, &index);
    EXPECT_EQ(f.Kind(), VALUE_OBJECT);
    return static_cast<CScriptRef*>(f.obj);
  }
};

// Enters a try whose catch is at byte 68, calls scr_middle, and at the catch returns what was thrown.
const char* kCatcher =
    "push.i -1\nconv.i.v\npush.i 68\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"  // 0..32
    "call.i scr_middle 0\npopz.v\npush.d 0\nconv.d.v\nret.v\n"                   // 36..64
    "call.i @@finish_catch@@ 0\npopz.v\nret.v\n";                              // 68..
}  // namespace

TEST_F(ScriptModelProgram, HeaderFlagSwitchesTheModelOn) {
  Script("main", "push.d 1\nret.d");
  ASSERT_TRUE(Load());
  EXPECT_TRUE(g_ScriptModelMode);
  ASSERT_NE(g_JSObjectPrototype, nullptr);
  RValue resource;
  JS_GetProperty(g_GlobalObject, &resource, "resource");
  EXPECT_EQ(resource.Kind(), VALUE_OBJECT);
}

TEST_F(ScriptModelProgram, ThrowTwoCallsDeepReachesTheCallersCatch) {
  Script("scr_inner", "push.d 7\nconv.d.v\ncall.i @@throw@@ 1\npopz.v\npush.d 1\nret.d");
  Script("scr_middle", "call.i scr_inner 0\npopz.v\npush.d 2\nret.d");
  Script("main", kCatcher);
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  EXPECT_EQ(Number("main"), 7);
  EXPECT_FALSE(g_JSExceptionPending);
  EXPECT_FALSE(g_VMUnwinding);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ScriptModelProgram, ThrowInAnotherFrameReachesTheOuterCatch) {
  // scr_middle runs scr_inner as a function object, in a frame of its own.
  Script("scr_inner", "push.s \"deep\"\nconv.s.v\ncall.i @@throw@@ 1\npopz.v\npush.d 1\nret.d");
  Script("scr_middle",
         "push.i 100000\nconv.i.v\ncall.i @@script_ref@@ 1\ncall.i vm_call_function 1\nret.v");
  Script("main", kCatcher);
  ASSERT_TRUE(Load());
  EXPECT_EQ(Text("main"), "deep");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ScriptModelProgram, ThrowWithoutTryIsReportedAndTheScriptGoesOn) {
  Script("main", "push.d 5\nconv.d.v\ncall.i @@throw@@ 1\npopz.v\npush.d 3\nret.d");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Number("main"), 3);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Unable to find a handler for exception 5\nNO CALLSTACK\n");
}

TEST_F(ScriptModelProgram, TryWithoutTargetsEndsTheSearchInThatFrame) {
  // The current call's try has neither catch nor finally: that frame has no handler, even with
  // a catch further out in the same frame, and no other frame runs.
  Script("scr_inner",
         "push.i -1\nconv.i.v\npush.i -1\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"
         "push.d 9\nconv.d.v\ncall.i @@throw@@ 1\npopz.v\npush.d 1\nret.d");
  Script("scr_middle", "call.i scr_inner 0\nret.v");
  Script("main", kCatcher);
  ASSERT_TRUE(Load());
  EXPECT_EQ(Number("main"), 0);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Unable to find a handler for exception 9\nNO CALLSTACK\n");
}

TEST_F(ScriptModelProgram, ScriptFunctionFillsMissingArguments) {
  ScriptWith("scr_three", "push.b.v @argument1\ncall.i @@typeof@@ 1\nret.v", 3, 1);
  ScriptWith("scr_count", "call.i vm_args_length 0\nret.v", 3, 1);
  ASSERT_TRUE(Load());
  CScriptRef* three = FunctionOf("scr_three");
  RValue length;
  JS_GetProperty(three, &length, "length");
  EXPECT_EQ(length.real, 3);
  RValue* proto = JS_PositionalSlot(three, 0);
  ASSERT_TRUE(proto && proto->Kind() == VALUE_OBJECT);
  EXPECT_STREQ(proto->obj->className, "FunctionPrototype");
  RValue back;
  JS_GetProperty(proto->obj, &back, "constructor");
  EXPECT_EQ(back.obj, three);

  RValue self = JS_ObjectValue(g_GlobalObject), arg = RValue_Real(1), result = RValue_Undefined();
  EXPECT_EQ(JS_Call(&self, &result, three, 1, &arg), 0);
  ASSERT_EQ(result.Kind(), VALUE_STRING);
  EXPECT_STREQ(RValue_GetText(&result), "undefined");
  RValue_Clear(&result);
  EXPECT_EQ(JS_Call(&self, &result, FunctionOf("scr_count"), 1, &arg), 0);
  EXPECT_EQ(result.real, 1);
}

TEST_F(ScriptModelProgram, ConstructingGivesTheNewObject) {
  Script("scr_ctor", "call.i @@This@@ 0\nret.v");
  ASSERT_TRUE(Load());
  CScriptRef* f = FunctionOf("scr_ctor");
  RValue made = RValue_Undefined();
  ASSERT_TRUE(JS_Construct(&made, f, 0, nullptr));
  ASSERT_EQ(made.Kind(), VALUE_OBJECT);
  EXPECT_EQ(made.obj->prototype, JS_PositionalSlot(f, 0)->obj);
  // A bound this wins over the caller's.
  QbObjectBase* bound = JS_NewObject(g_JSObjectPrototype, "Object");
  f->boundThis = JS_ObjectValue(bound);
  RValue self = JS_ObjectValue(g_GlobalObject), result = RValue_Undefined();
  JS_Call(&self, &result, f, 0, nullptr);
  EXPECT_EQ(result.obj, bound);
}

namespace {
// Pushes a number value.
std::string Num(const char* n) { return std::string("push.d ") + n + "\nconv.d.v\n"; }
std::string Str(const char* s) { return std::string("push.s \"") + s + "\"\nconv.s.v\n"; }
const char* kUndefined = "call.i vm_undefined 0\n";
}  // namespace

TEST_F(ScriptModelProgram, ArithmeticForms) {
  struct Case {
    const char* name;
    std::string listing;
    double number;  // NaN: expect NaN
    bool negativeZero;
  } cases[] = {
      {"add_numbers", Num("1") + Num("2") + "add.v.v mode=1\nret.v", 3, false},
      {"add_numeric_mode", Str("1") + Num("2") + "add.v.v mode=2\nret.v", 3, false},
      {"sub_text", Str("5") + Num("2") + "sub.v.v mode=1\nret.v", 3, false},
      {"mul_bool", "push.b true\nconv.b.v\n" + Num("4") + "mul.v.v mode=1\nret.v", 4, false},
      {"div_real", Num("1") + Num("4") + "div.v.v mode=1\nret.v", 0.25, false},
      {"mod_by_zero", Num("5") + Num("0") + "mod.v.v mode=1\nret.v", std::nan(""), false},
      {"mod_negative_zero", Num("-0") + Num("3") + "mod.v.v mode=1\nret.v", 0, true},
      {"mod_plain", Num("7") + Num("-3") + "mod.v.v mode=1\nret.v", 1, false},
      {"neg_text", Str("4") + "neg.v mode=1\nret.v", -4, false},
      {"unary_plus", Str("4") + "neg.v mode=2\nret.v", 4, false},
      {"shr_unsigned", Num("-1") + Num("0") + "shr.v.v mode=1 unsigned\nret.v", 4294967295.0, false},
      {"shr_signed", Num("-1") + Num("0") + "shr.v.v mode=1\nret.v", -1, false},
      {"shl_wraps", Num("1") + Num("33") + "shl.v.v mode=1\nret.v", 2, false},
      {"and_text", Str("12") + Num("10") + "and.v.v mode=1\nret.v", 8, false},
      {"bitwise_not", Num("5") + "not.v mode=2\nret.v", -6, false},
      {"conv_number", Str(" 0x1A ") + "conv.v.v mode=2\nret.v", 26, false},
  };
  for (const Case& c : cases) Script(c.name, c.listing);
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  for (const Case& c : cases) {
    RValue r = Run(c.name);
    ASSERT_EQ(r.Kind(), VALUE_REAL) << c.name;
    if (std::isnan(c.number)) {
      EXPECT_TRUE(std::isnan(r.real)) << c.name;
    } else {
      EXPECT_EQ(r.real, c.number) << c.name;
      if (c.number == 0) { EXPECT_EQ(std::signbit(r.real), c.negativeZero) << c.name; }
    }
  }
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ScriptModelProgram, AddConcatenatesAndBoolForms) {
  Script("concat", Str("1") + Num("2") + "add.v.v mode=1\nret.v");
  Script("not_empty", Str("") + "not.v mode=1\nconv.b.v\nret.v");
  Script("conv_bool", Str("0") + "conv.v.b mode=1\nconv.b.v\nret.v");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Text("concat"), "12");
  EXPECT_EQ(Number("not_empty"), 1);
  EXPECT_EQ(Number("conv_bool"), 1);
}

TEST_F(ScriptModelProgram, ComparisonForms) {
  struct Case {
    const char* name;
    std::string operands;
    int kind;
    bool expected;
  } cases[] = {
      {"lt_undef", std::string(kUndefined) + Num("1"), 7, false},
      {"gt_undef", std::string(kUndefined) + Num("1"), 8, false},
      {"le_undef", std::string(kUndefined) + Num("1"), 9, false},
      {"ge_undef", std::string(kUndefined) + Num("1"), 10, false},
      {"lt_texts", Str("10") + Str("9"), 7, true},
      {"lt_mixed", Num("10") + Str("9"), 7, false},
      {"le_equal", Num("2") + Num("2"), 9, true},
      {"ge_less", Num("1") + Num("2"), 10, false},
      {"eq_loose", Str("") + Num("0"), 12, true},
      {"ne_loose", Str("1") + Num("1"), 13, false},
      {"eq_strict", Str("1") + Num("1"), 14, false},
      {"ne_strict", Str("1") + Num("1"), 15, true},
  };
  for (const Case& c : cases)
    Script(c.name, c.operands + "set.v.v " + std::to_string(c.kind) + "\nconv.b.v\nret.v");
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  for (const Case& c : cases) EXPECT_EQ(Number(c.name), c.expected ? 1 : 0) << c.name;
}

TEST_F(ScriptModelProgram, UnconvertibleOperandRaisesATypeError) {
  // An object with no valueOf or toString cannot take part in a subtraction.
  Script("main", Num("1") + "call.i @@NewObject@@ 0\nsub.v.v mode=1\nret.v");
  ASSERT_TRUE(Load());
  QbObjectBase* proto = g_JSObjectPrototype;
  ASSERT_NE(proto, nullptr);
  Run("main");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0],
            "Unable to find a handler for exception TypeError: Could not convert right-hand-side of subtraction "
            "operator to a number\n\n");
}

namespace {
// An object literal {x: 5} on the stack.
const char* kObjectX5 = "push.d 5\nconv.d.v\npush.s \"x\"\nconv.s.v\ncall.i @@NewObject@@ 2\n";
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(w >> (8 * i)));
  return bytes;
}
}  // namespace

TEST_F(ScriptModelProgram, StacktopAndElementReads) {
  struct Case {
    const char* name;
    std::string listing;
    double expected;
  } cases[] = {
      {"own_property", std::string(kObjectX5) + "push.v -9.x\nret.v", 5},
      {"prototype_property", std::string(kObjectX5) + "call.i vm_child_of 1\npush.v -9.x\nret.v", 5},
      {"getter", "call.i vm_getter42 0\ncall.i vm_undefined 0\ncall.i @@NewProperty@@ 2\n"
                 "push.s \"x\"\nconv.s.v\ncall.i @@NewObject@@ 2\npush.v -9.x\nret.v", 42},
      {"array_element", Num("2.9") + Num("30") + Num("20") + Num("10") + "call.i @@NewArray@@ 3\npush.v -10.x\nret.v",
       30},
      {"runner_array_element", Num("1") + Num("30") + Num("20") + Num("10") +
                                   "call.i @@NewZBLArray@@ 3\npush.v -10.x\nret.v", 20},
      {"object_by_key", Str("x") + std::string(kObjectX5) + "push.v -10.x\nret.v", 5},
  };
  for (const Case& c : cases) Script(c.name, c.listing);
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  for (const Case& c : cases) EXPECT_EQ(Number(c.name), c.expected) << c.name;
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ScriptModelProgram, StacktopOnUndefined) {
  Script("main", std::string(kUndefined) + "push.v -9.x\nret.v");
  ASSERT_TRUE(Load());
  Run("main");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind("Unable to find a handler for exception TypeError: Variable ", 0), 0u) << Errors()[0];
  EXPECT_NE(Errors()[0].find(".x("), std::string::npos) << Errors()[0];
  Errors().clear();
  g_VMBadRefsIgnore = true;
  RValue r = Run("main");
  g_VMBadRefsIgnore = false;
  EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ScriptModelProgram, ElementAndStacktopStores) {
  // o = {x: 5}; o["y"] = 7; o.x = 9; gives o.y * 10 + o.x.
  Script("main", std::string(kObjectX5) + "pop.v.v local.o\n" +
                     Num("7") + Str("y") + "push.v local.o\npop.v.v -10.x\n" +
                     Num("9") + "push.v local.o\npop.v.v -9.x\n" +
                     Str("y") + "push.v local.o\npush.v -10.x\n" + Num("10") + "mul.v.v mode=1\n" +
                     "push.v local.o\npush.v -9.x\nadd.v.v mode=2\nret.v");
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  EXPECT_EQ(Number("main"), 79);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ScriptModelProgram, ArgscopeReadsPastTheCountGiveUndefined) {
  // push.v argscope with id 2 (argument 2, depth 0), then with id 0; each returned as is.
  for (uint32_t arg : {0u, 2u}) {
    zbb::BytecodeBody b;
    b.name = "arg" + std::to_string(arg);
    b.code = Words({0xC005FFF3u, 0xA0000000u | arg, 0x9C050000u});
    game.bytecode.push_back(b);
    game.scripts.push_back({b.name, int32_t(game.bytecode.size() - 1)});
  }
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  EXPECT_EQ(Number("arg0", {RValue_Real(8)}), 8);
  RValue r = Run("arg2", {RValue_Real(8)});
  EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ScriptModelProgram, CallsThroughValues) {
  // A native function with no arguments: one value, its result, where this was.
  Script("native", "push.d 1\nconv.d.v\ncall.i @@GlobalScope@@ 0\ncall.i vm_getter42 0\ncall.v #0 0\n"
                   "add.v.v mode=2\nret.v");
  // A script function of declared length 3 called with one argument sees argument 1 undefined.
  ScriptWith("scr_three", "push.b.v @argument1\ncall.i @@typeof@@ 1\nret.v", 3, 0);
  Script("script", "push.d 5\nconv.d.v\ncall.i @@GlobalScope@@ 0\npush.i 100001\nconv.i.v\n"
                   "call.i @@script_ref@@ 1\ncall.v #0 1\nret.v");
  Script("unset_target", "push.d 1\nconv.d.v\npush.v local.nothing\ncall.v #0 0\nret.v");
  Script("number_target", "push.d 1\nconv.d.v\npush.d 2\nconv.d.v\ncall.v #0 0\nret.v");
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  EXPECT_EQ(Number("native"), 43);
  EXPECT_EQ(Text("script"), "undefined");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  Run("unset_target");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Unable to find a handler for exception ReferenceError: Invalid callv target\n\n");
  Errors().clear();
  Run("number_target");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Unable to find a handler for exception TypeError: Invalid callv target #2\n\n");
}

TEST_F(ScriptModelProgram, BuiltinThroughAValueGetsItsRegisteredArgumentSlots) {
  // vm_digits is registered with three arguments and reads all three: called through its function
  // value (zb.vm_digits) with one, the two it was not given read as undefined (number payload 0).
  Script("short_call", "push.d 7\nconv.d.v\ncall.i @@GlobalScope@@ 0\ncall.i @@GlobalScope@@ 0\npush.v -9.zb\n"
                       "push.v -9.vm_digits\ncall.v #0 1\nret.v");
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  EXPECT_EQ(Number("short_call"), 700);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// A model form or a call through a value that raises with no handler anywhere still leaves its
// result slot: the code after it reads the depth the load check counted (a marker 9 below).
TEST_F(ScriptModelProgram, FormsThatRaiseWithoutAHandlerLeaveTheirResultSlot) {
  Script("add_of_unset", "push.d 9\nconv.d.v\npush.l.v nothing\npush.d 1\nconv.d.v\nadd.v.v mode=1\npopz.v\nret.v");
  Script("set_of_unset", "push.d 9\nconv.d.v\npush.l.v nothing\npush.d 1\nconv.d.v\nset.v.v 12\npopz.b\nret.v");
  Script("call_of_unset", "push.d 9\nconv.d.v\npush.d 1\nconv.d.v\ncall.i @@GlobalScope@@ 0\npush.l.v nothing\n"
                          "call.v #0 1\npopz.v\nret.v");
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  for (const char* name : {"add_of_unset", "set_of_unset", "call_of_unset"}) {
    SCOPED_TRACE(name);
    Errors().clear();
    EXPECT_EQ(Number(name), 9);
    // The unset local's own report, then the exception that nothing catches.
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_NE(Errors()[1].find("Unable to find a handler for exception ReferenceError"), std::string::npos)
        << Errors()[0] << " / " << Errors()[1];
  }
}

namespace {
// A try whose targets are the given texts (catch first), around `body`.
std::string Try(const char* catchTarget, const char* finallyTarget, const std::string& body) {
  return std::string("push.i ") + finallyTarget + "\nconv.i.v\npush.i " + catchTarget +
         "\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n" + body;
}
}  // namespace

// A try block's handler targets are checked at load like branch targets; its handler is entered
// at the block's depth, so code inside it reads nothing below the block.
TEST_F(ScriptModelProgram, TryBlocksAreCheckedAtLoad) {
  struct TryCase {
    const char* what;
    std::string listing;
    const char* message;
    int32_t offset;
  };
  const std::vector<TryCase> cases = {
      {"catch inside an instruction's operand", Try("2", "-1", "exit.i"), "a try block whose handler is no instruction", 24},
      {"catch past the end", Try("400", "-1", "exit.i"), "a try block whose handler is no instruction", 24},
      {"finally at a negative place", Try("-1", "-8", "exit.i"), "a try block whose handler is no instruction", 24},
      {"catch from a variable",
       "push.i -1\nconv.i.v\npush.l.v where\ncall.i @@try_hook@@ 2\npopz.v\nexit.i",
       "a try block whose handler is not a constant", 20},
      {"a pop below the try block", "push.d 1\nconv.d.v\n" + Try("-1", "-1", "popz.v\npopz.v\nexit.i"),
       "an instruction that takes more than the stack holds", 52},
      {"a with-statement ended inside the try block",
       "push.i -1\npushenv done\nbody:\n" + Try("-1", "-1", "popenv body\nexit.i\ndone:\npopenv body\nexit.i"),
       "a with-statement end inside a try block", 48},
  };
  for (const TryCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(c.listing, std::string(c.message) + " at offset " + std::to_string(c.offset));
  }
}

// A throw with values of an expression above the try block reaches the catch at the block's
// depth: the catch finds the marker 9 pushed before the try right under the thrown value.
TEST_F(ScriptModelProgram, AThrowDeepInAnExpressionUnwindsToTheTryBlocksDepth) {
  Script("main", "push.d 9\nconv.d.v\n" +
                     Try("124", "-1",
                         "push.d 1\nconv.d.v\npush.d 2\nconv.d.v\npush.d 5\nconv.d.v\ncall.i @@throw@@ 1\n"  // 52..108
                         "popz.v\npopz.v\npopz.v\nexit.i\n"                                              // 108..124
                         "call.i @@finish_catch@@ 0\npopz.v\npopz.v\nret.v"));                          // 124..
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  EXPECT_EQ(Number("main"), 9);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// Only the hook's own call instruction opens a try block: one opened another way (through the
// function table, with a target the load check never saw) is not entered.
TEST_F(ScriptModelProgram, ATryBlockOpenedOtherThanByItsInstructionIsIgnored) {
  const std::string rest = "popz.v\npush.d 5\nconv.d.v\ncall.i @@throw@@ 1\npopz.v\npush.d 3\nret.d";
  Script("by_index", "call.i vm_hook_by_index 0\n" + rest);
  Script("by_value", "call.i vm_hook_by_value 0\n" + rest);
  ASSERT_TRUE(Load());
  for (const char* name : {"by_index", "by_value"}) {
    SCOPED_TRACE(name);
    Errors().clear();
    EXPECT_EQ(Number(name), 3);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Unable to find a handler for exception 5\nNO CALLSTACK\n");
  }
}

// A catch that throws again is not entered again (with the try block's depth kept, it would run
// for ever): the second throw finds no handler and is reported.
TEST_F(ScriptModelProgram, AThrowInsideACatchDoesNotEnterItAgain) {
  Script("main", Try("60", "-1", "push.d 5\nconv.d.v\ncall.i @@throw@@ 1\n"  // 36..60, the catch at 60
                                 "push.d 6\nconv.d.v\ncall.i @@throw@@ 1\npopz.v\npopz.v\npush.d 3\nret.d"));
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  EXPECT_EQ(Number("main"), 3);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Unable to find a handler for exception 6\nNO CALLSTACK\n");
}
