// Test fixture for the general built-ins: calls by name, value makers and captured error reports.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/RValue.h"
#include "runner/function/General/Function_General.h"
#include "tests/runner/function/BuiltinCalls.h"

namespace generaltest {

inline std::string& Errors() {
  static std::string text;
  return text;
}

class GeneralTest : public ::testing::Test, public BuiltinCalls {
 protected:
  static void SetUpTestSuite() {
    int32_t index = -1;
    if (!Function_Find("is_real", &index)) Function_Math_Init();
  }

  void SetUp() override {
    Errors().clear();
    savedTrace = g_CoreServices.showErrorTrace;
    g_CoreServices.showErrorTrace = [](const char* t, int) { Errors() += t; };
    g_CoreServices.runtimeErrorHook = [](const char* t) { Errors() += t; Errors() += "\n"; };
    g_MathEpsilon = 1e-10;
  }

  void TearDown() override {
    Release();
    g_CoreServices.showErrorTrace = savedTrace;
    g_CoreServices.runtimeErrorHook = nullptr;
    g_MathEpsilon = 1e-10;
    g_RefStringMaxLength = REFSTRING_MAX_LENGTH;
  }

  static RValue R(double d) { return RValue_Real(d); }

  // A string value released at the end of the test.
  RValue S(const char* text) {
    RValue v;
    RValue::InitString(&v, text);
    held.push_back(v);
    return v;
  }

  // A new array of reals in row 0, held by a slot that lives until the test ends.
  RValue& Array(std::vector<double> items) {
    slots.emplace_back(new RValue(RValue_Undefined()));
    RValue& a = *slots.back();
    a.kind = VALUE_ARRAY;
    a.arr = RefArray_New(&a);
    for (size_t i = 0; i < items.size(); ++i) {
      RValue item = RValue_Real(items[i]);
      RefArray_SetValue(&a, &item, int32_t(i));
    }
    return a;
  }

  double Num(const char* name, std::vector<RValue> args) { return Real(name, std::move(args)); }
  // Element i of row 0 as a number (NaN when missing or not a real).
  static double At(const RValue& a, int32_t i) {
    if (a.Kind() != VALUE_ARRAY || !a.arr || a.arr->rowCount < 1 || i >= a.arr->rows[0].length) return NAN;
    const RValue& e = a.arr->rows[0].items[i];
    return e.Kind() == VALUE_REAL ? e.real : NAN;
  }
  static int32_t Len(const RValue& a) {
    return a.Kind() == VALUE_ARRAY && a.arr && a.arr->rowCount > 0 ? a.arr->rows[0].length : -1;
  }

  ~GeneralTest() override {
    for (auto& s : slots) RValue_Clear(s.get());
  }

  std::vector<std::unique_ptr<RValue>> slots;
  ShowErrorTraceFn savedTrace = nullptr;
};

}  // namespace generaltest
