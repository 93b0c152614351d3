// A fresh script-model world per test: name tables, a global object, the prototypes and an error sink.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Exception.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Init.h"
#include "runner/core/javascript/JS_Object.h"

namespace js_test {

inline std::vector<std::string>& Errors() {
  static std::vector<std::string> errors;
  return errors;
}
inline void Capture(const char* text) { Errors().push_back(text); }

// A string value that owns its text.
inline RValue Text(const char* s) {
  RValue v = RValue_Unset();
  RValue::InitString(&v, s);
  return v;
}

class JSFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Errors().clear();
    Variable_InitNameTables(0, 0);
    Variable_Global_Create(0, 0);
    g_ScriptModelMode = true;
    g_CoreServices.runtimeErrorHook = Capture;
    g_CoreServices.toPrimitiveNumber = JS_ToPrimitiveNumber;
    JS_InitModel();
  }
  void TearDown() override {
    for (RValue& v : owned_) RValue_Clear(&v);
    JS_ResetModel();
    g_CoreServices.runtimeErrorHook = nullptr;
    g_CoreServices.toPrimitiveNumber = nullptr;
    g_ScriptModelMode = false;
    g_ErrorFlag = false;
    Variable_Global_Destroy();
    Variable_FreeNameTables();
  }
  // A string value released at the end of the test.
  RValue Str(const char* s) {
    owned_.push_back(Text(s));
    return owned_.back();
  }
  QbObjectBase* NewObject() {
    RValue v;
    return JS_NewPlainObject(&v);
  }
  // The value at a dotted path from the global object ("String.prototype.slice"); unset when a step is missing.
  RValue Lookup(const std::string& path) {
    QbObjectBase* obj = g_GlobalObject;
    size_t start = 0;
    while (obj) {
      size_t dot = path.find('.', start);
      std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      RValue v = RValue_Unset();
      JS_Get(obj, &v, name.c_str());
      owned_.push_back(v);
      if (dot == std::string::npos) return v;
      obj = v.Kind() == VALUE_OBJECT ? v.obj : nullptr;
      start = dot + 1;
    }
    return RValue_Unset();
  }
  // Calls the function at path with this and arguments; the result is released at the end of the test.
  RValue CallPath(const std::string& path, RValue self, std::vector<RValue> args = {}) {
    RValue fn = Lookup(path);
    RValue result = RValue_Unset();
    EXPECT_EQ(fn.Kind(), VALUE_OBJECT) << path;
    if (fn.Kind() != VALUE_OBJECT) return result;
    JS_Call(&self, &result, static_cast<CScriptRef*>(fn.obj), int32_t(args.size()), args.data());
    owned_.push_back(result);
    return result;
  }
  // Text of the pending exception's "message" ("" when none).
  std::string PendingMessage() {
    if (g_JSException.Kind() != VALUE_OBJECT) return "";
    RValue m;
    JS_GetProperty(g_JSException.obj, &m, "message");
    return m.Kind() == VALUE_STRING ? RValue_GetText(&m) : "";
  }
  std::string PendingName() {
    if (g_JSException.Kind() != VALUE_OBJECT) return "";
    RValue m;
    JS_Get(g_JSException.obj, &m, "name");
    std::string name = m.Kind() == VALUE_STRING ? RValue_GetText(&m) : "";
    RValue_Clear(&m);
    return name;
  }

 private:
  std::vector<RValue> owned_;
};

}  // namespace js_test
