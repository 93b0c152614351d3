// A script-model world with String, RegExp and Date built, and short forms for calling their members.
#pragma once

#include <string>
#include <vector>

#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_RegExp.h"
#include "tests/runner/core/javascript/JSFixture.h"

namespace js_test {

// Tests built on this reach the library by script path, such as "String.prototype.slice", so they
// check the registration of a member along with its behaviour. Values read through Get belong to
// the fixture and live until TearDown.
class StringFixture : public JSFixture {
 protected:
  void SetUp() override {
    JSFixture::SetUp();
    JS_String_Setup();
    JS_RegExp_Setup();
    g_CoreServices.regexFree = JS_RegExp_Free;
  }

  static RValue N(double d) { return RValue_Real(d); }
  static RValue B(bool b) { return RValue_Bool(b); }
  static RValue Undef() { return RValue_Undefined(); }

  // A String object holding text, as the model wraps a primitive this.
  RValue Wrap(const char* text) {
    RValue s = Str(text);
    RValue out = RValue_Unset();
    F_JS_ToObject(&out, &s);
    return out;
  }
  // String.prototype.<method> called on text.
  RValue Call(const char* text, const char* method, std::vector<RValue> args) {
    return CallPath(std::string("String.prototype.") + method, Wrap(text), std::move(args));
  }
  // new <path>(args).
  RValue ConstructPath(const std::string& path, std::vector<RValue> args) {
    RValue fn = Lookup(path);
    RValue out = RValue_Unset();
    // A path that does not lead to an object leaves the result unset. The cast is unchecked, so
    // the object found must be a CScriptRef.
    if (fn.Kind() == VALUE_OBJECT) JS_Construct(&out, static_cast<CScriptRef*>(fn.obj), int32_t(args.size()), args.data());
    return out;
  }
  // new RegExp(pattern, flags); flags null: not passed.
  RValue Rx(const char* pattern, const char* flags = nullptr) {
    std::vector<RValue> args{Str(pattern)};
    // A null pointer changes the argument count, whereas "" would pass a real second argument.
    if (flags) args.push_back(Str(flags));
    return ConstructPath("RegExp", args);
  }
  RValue Construct(std::vector<RValue> args) { return ConstructPath("String", std::move(args)); }

  // Gives a marker text for other kinds, so a comparison fails with a readable value.
  static std::string TextOf(const RValue& v) { return v.Kind() == VALUE_STRING ? RValue_GetText(&v) : "<not a string>"; }
  RValue Get(const RValue& obj, const char* name) {
    RValue v = RValue_Unset();
    if (obj.Kind() == VALUE_OBJECT) JS_Get(obj.obj, &v, name);
    // Keeps the value for TearDown to clear; callers must not clear what Get returns.
    held_.push_back(v);
    return v;
  }
  std::string TextAt(const RValue& obj, const char* name) { return TextOf(Get(obj, name)); }
  double NumberAt(const RValue& obj, const char* name) {
    RValue v = Get(obj, name);
    // The odd number marks a missing or non-real property. Elements relies on its being negative:
    // an array without a "length" then runs no loop and gives an empty list.
    return v.Kind() == VALUE_REAL ? v.real : -12345.0;
  }
  // Lists enumerable keys in the iterator's order, so a hidden property such as a String object's
  // "length" does not appear.
  std::vector<std::string> OwnKeys(QbObjectBase* obj) {
    std::vector<std::string> keys;
    PropertyIterator it;
    PropertyIterator_InitEnumerable(&it, obj);
    RValue key;
    while (PropertyIterator_Next(&it, &key)) {
      keys.push_back(RValue_GetText(&key));
      // The iterator fills the same key each time, so it is released once its text has been
      // copied.
      RValue_Clear(&key);
    }
    return keys;
  }
  // Element texts of an array, "<undefined>" for undefined elements.
  std::vector<std::string> Elements(const RValue& array) {
    std::vector<std::string> out;
    auto n = int32_t(NumberAt(array, "length"));
    for (int32_t i = 0; i < n; ++i) {
      RValue v = Get(array, std::to_string(i).c_str());
      out.push_back(v.Kind() == VALUE_UNDEFINED ? "<undefined>" : TextOf(v));
    }
    return out;
  }

  void TearDown() override {
    // The held values are released before the base class tears its world down.
    for (RValue& v : held_) RValue_Clear(&v);
    held_.clear();
    JSFixture::TearDown();
    // Cleared last, so the hook is still in place while JSFixture::TearDown runs.
    g_CoreServices.regexFree = nullptr;
  }

 private:
  std::vector<RValue> held_;
};

}  // namespace js_test
