// Calls built-ins by name through the function table, as generated code does; every value made lives until Release.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/RValue.h"

class BuiltinCalls {
 public:
  ~BuiltinCalls() { Release(); }
  void Release() {
    for (RValue& v : held) RValue_Clear(&v);
    held.clear();
  }

  // A string value released with the others.
  RValue Str(const char* text) {
    RValue v;
    RValue::InitString(&v, text);
    held.push_back(v);
    return v;
  }

  RValue Call(const char* name, std::vector<RValue> args) {
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    std::vector<RValue*> pointers;
    for (RValue& a : args) pointers.push_back(&a);
    RValue result = RValue_Undefined();
    CallBuiltinByIndex(nullptr, nullptr, &result, int32_t(args.size()), index, pointers.data());
    held.push_back(result);
    return result;
  }
  double Real(const char* name, std::vector<RValue> args) {
    RValue r = Call(name, std::move(args));
    EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
    return r.real;
  }
  static std::string Text(const RValue& v) {
    const char* t = v.Kind() == VALUE_STRING ? RValue_GetText(&v) : nullptr;
    return t ? t : "<not a string>";
  }

 protected:
  std::vector<RValue> held;
};
