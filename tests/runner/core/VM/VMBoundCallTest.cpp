// Bytecode calling a bound function through a value: the bound arguments come first, on the bound this.
#include <string>

#include "runner/core/javascript/JS_Builtins.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Object.h"
#include "tests/runner/core/VM/VMFixture.h"

using namespace vm_test;

namespace {
QbObjectBase* g_boundThis = nullptr;
bool g_thisWasBound = false;

// Its arguments as decimal digits (1, 2, 3 gives 123); notes whether this was the bound object.
void Digits(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  double n = 0;
  for (int32_t i = 0; i < argc; ++i) n = n * 10 + args[i].real;
  g_thisWasBound = JS_SelfObject(self) == g_boundThis;
  r = RValue_Real(n);
}

// Digits bound with this and the arguments 1 and 2, made through Function.prototype.bind.
void F_BoundDigits(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  CScriptRef* target = JS_NewFunctionObject(Digits, 3, false);
  RValue bind;
  JS_Get(target, &bind, "bind");
  RValue self = JS_ObjectValue(target);
  g_boundThis = JS_NewObject(g_JSObjectPrototype, "Object");
  RValue args[3] = {JS_ObjectValue(g_boundThis), RValue_Real(1), RValue_Real(2)};
  JS_CallIfFunction(&self, &r, &bind, 3, args);
}

class BoundCallProgram : public Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    static bool registered = false;
    if (!registered) {
      JS_RegisterBuiltins();
      Function_Add("vm_bound_digits", F_BoundDigits, 0, 0);
      registered = true;
    }
    game.header.infoFlags |= 0x8000;
  }
};
}  // namespace

TEST_F(BoundCallProgram, BoundArgumentsComeFirstOnTheBoundThis) {
  Script("main", "push.d 3\nconv.d.v\ncall.i @@GlobalScope@@ 0\ncall.i vm_bound_digits 0\ncall.v #0 1\nret.v");
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  g_thisWasBound = false;
  EXPECT_EQ(Number("main"), 123);
  EXPECT_TRUE(g_thisWasBound);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}
