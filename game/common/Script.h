// What every game source includes: the game-code interface, the game's named ids, and the small
// value, call and variable helpers that keep the game's functions readable.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "GameIds.h"
#include "runner/core/Interface/Game_Box.h"
#include "runner/core/Interface/Game_Interface.h"

namespace game {

// Special instance targets and the "no instance" value.
inline constexpr int32_t kSelf = -1;
inline constexpr int32_t kOther = -2;
inline constexpr int32_t kAll = -3;
inline constexpr int32_t kNoone = -4;
// The event type of the other events, and the subtype of user event 0 among them.
inline constexpr int32_t kOtherEvent = 7;
inline constexpr int32_t kFirstUserEvent = 10;

// Three-way comparison of two numbers under the game's tolerance (math_set_epsilon), as values of
// kind real compare. The tolerance lies above 0 and below 1 (math_set_epsilon keeps it there), so
// numbers that are equal, or 1 or more apart, are told without asking for it.
inline int32_t CompareNumbers(double a, double b) {
  double d = a - b;
  if (d == 0) return 0;
  if (d >= 1) return 1;
  if (d <= -1) return -1;
  RValue ra = RValue_Real(a), rb = RValue_Real(b);
  return Value_Compare(&ra, &rb);
}

// A value held by game code, released when it goes out of scope; copies share strings and arrays.
class Value {
 public:
  Value() : v_(RValue_Undefined()) {}
  Value(double d) : v_(RValue_Real(d)) {}
  Value(int d) : v_(RValue_Real(d)) {}
  Value(int64_t d) : v_(RValue_Real(double(d))) {}
  Value(bool b) : v_(RValue_Real(b ? 1.0 : 0.0)) {}
  Value(const char* text) : v_(RValue_Undefined()) { Value_SetString(&v_, text); }
  Value(const std::string& text) : Value(text.c_str()) {}
  explicit Value(const RValue& r) : v_(RValue_Undefined()) { Value_Copy(&v_, &r); }
  Value(const Value& o) : v_(RValue_Undefined()) { Value_Copy(&v_, &o.v_); }
  Value(Value&& o) noexcept : v_(o.v_) {
    RValue_NoteMoved(&v_, &o.v_);
    o.v_ = RValue_Undefined();
  }
  Value& operator=(const Value& o) {
    if (this != &o) Value_Copy(&v_, &o.v_);
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      Value_Free(&v_);
      v_ = o.v_;
      RValue_NoteMoved(&v_, &o.v_);
      o.v_ = RValue_Undefined();
    }
    return *this;
  }
  ~Value() { Value_Free(&v_); }

  RValue* get() { return &v_; }
  const RValue* get() const { return &v_; }

  bool isText() const { return v_.Kind() == VALUE_STRING; }
  bool isNumber() const {
    uint32_t k = v_.Kind();
    return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL;
  }
  bool isArray() const { return v_.Kind() == VALUE_ARRAY; }
  bool isUndefined() const { return v_.Kind() == VALUE_UNDEFINED; }
  // A real or a bool: a number held as a double, compared as one.
  bool isReal() const {
    uint32_t k = v_.Kind();
    return k == VALUE_REAL || k == VALUE_BOOL;
  }

  // Conversions as the runner makes them (a wrong kind is reported and gives 0).
  double real() const { return isReal() ? v_.real : Value_ToReal(&v_); }
  int32_t integer() const { return Value_ToInt32(&v_); }
  bool truth() const { return isReal() ? v_.real > 0.5 : Value_True(&v_); }
  // The value as text; numbers as the runner prints them (string()), other kinds "".
  std::string text() const {
    if (isNumber()) return Printed();
    const char* t = Value_Text(&v_);
    return t ? std::string(t) : std::string();
  }

  // Comparison under the game's tolerance (math_set_epsilon).
  friend bool operator==(const Value& a, const Value& b) { return Compare(a, b) == 0; }
  friend bool operator<(const Value& a, const Value& b) { return Compare(a, b) < 0; }
  friend bool operator<=(const Value& a, const Value& b) { return Compare(a, b) <= 0; }
  friend bool operator>(const Value& a, const Value& b) { return Compare(a, b) > 0; }
  friend bool operator>=(const Value& a, const Value& b) { return Compare(a, b) >= 0; }
  static int32_t Compare(const Value& a, const Value& b) {
    if (a.isReal() && b.isReal()) return CompareNumbers(a.v_.real, b.v_.real);
    return Value_Compare(a.get(), b.get());
  }

  // Takes over the content of a raw value that the caller no longer releases.
  static Value Adopt(RValue* raw) {
    Value v;
    RValue_CopyFresh(&v.v_, raw);
    RValue_NoteMoved(&v.v_, raw);
    *raw = RValue_Undefined();
    return v;
  }

 private:
  std::string Printed() const {
    RValue* argv[1] = {const_cast<RValue*>(&v_)};
    RValue out = RValue_Undefined();
    CallBuiltinByIndex(nullptr, nullptr, &out, 1, F_string, argv);
    const char* t = Value_Text(&out);
    std::string printed = t ? t : "";
    Value_Free(&out);
    return printed;
  }

  RValue v_;
};

// Value::Compare(v, n), without making a value of n when v holds a real.
inline int32_t CompareTo(const Value& v, double n) {
  return v.isReal() ? CompareNumbers(v.get()->real, n) : Value::Compare(v, Value(n));
}

// Equal within the game's tolerance, and false when either side is not a number.
inline bool NumberIs(const Value& v, double n) { return v.isNumber() && CompareTo(v, n) == 0; }

// The instances a generated function runs with and the calls it makes through them. Keeps the
// function's stack-trace frame for its lifetime.
class Code {
  GameFrame frame_;

 public:
  Code(const char* name, CInstance* self, CInstance* other) : frame_(name), self(self), other(other) {}
  Code(const Code&) = delete;
  Code& operator=(const Code&) = delete;

  CInstance* self;
  CInstance* other;

  void line(int32_t n) { frame_.Line(n); }

  // A built-in or script by its function slot (F_<name>).
  Value call(int32_t fn, std::initializer_list<Value> args = {}) { return RunBuiltin(fn, args.begin(), args.size()); }
  Value call(int32_t fn, const std::vector<Value>& args) { return RunBuiltin(fn, args.data(), args.size()); }
  // The same with the caller's values themselves, not copies of them (the call only reads them).
  Value callRefs(int32_t fn, std::initializer_list<const Value*> args) {
    Pointers argv(args.begin(), args.size());
    return callRaw(fn, argv.count(), argv.data());
  }
  // The same with raw arguments, which stay the caller's.
  Value callRaw(int32_t fn, int32_t argc, RValue** argv) {
    RValue out = RValue_Undefined();
    CallBuiltinByIndex(self, other, &out, argc, fn, argv);
    return Value::Adopt(&out);
  }

  // A script directly (zbl_Script_<name>).
  Value script(GeneratedScriptFn fn, std::initializer_list<Value> args = {}) {
    return RunScript(fn, args.begin(), args.size());
  }
  Value script(GeneratedScriptFn fn, const std::vector<Value>& args) { return RunScript(fn, args.data(), args.size()); }

  // Variables of self (built-in or the game's own).
  Value get(int32_t var) const { return Read([&](RValue* out) { return Var_Get(self, var, out); }); }
  // get(var).real(), read in place when the variable holds a number.
  double real(int32_t var) const {
    double number;
    return Var_PeekReal(self, var, &number) ? number : get(var).real();
  }
  // NumberIs(get(var), n) for a whole n below 2^24, read in place when the variable holds a number
  // (held as an integer it compares the same at such an n).
  bool is(int32_t var, int32_t n) const {
    double number;
    return Var_PeekReal(self, var, &number) ? CompareNumbers(number, n) == 0 : NumberIs(get(var), n);
  }
  // Value::Compare(get(var) of `who`, n) for a whole n below 2^24, read in place when the variable
  // holds a number (held as an integer it orders the same against such an n).
  static int32_t compareOf(CInstance* who, int32_t var, int32_t n) {
    double number;
    if (Var_PeekReal(who, var, &number)) return CompareNumbers(number, n);
    return CompareTo(Read([&](RValue* out) { return Var_Get(who, var, out); }), n);
  }
  void set(int32_t var, const Value& v) { Var_Set(self, var, const_cast<RValue*>(v.get())); }
  // var += amount (var a number).
  void add(int32_t var, double amount) { set(var, get(var).real() + amount); }
  Value getAt(int32_t var, int32_t index) const {
    return Read([&](RValue* out) { return Var_GetAt(self, var, index, out); });
  }
  void setAt(int32_t var, int32_t index, const Value& v) { Var_SetAt(self, var, index, const_cast<RValue*>(v.get())); }
  // var[row, column] of a two-dimensional array of self.
  static int32_t Element(int32_t row, int32_t column) { return row * ARRAY_INDEX_STRIDE + column; }
  Value getAt(int32_t var, int32_t row, int32_t column) const { return getAt(var, Element(row, column)); }
  void setAt(int32_t var, int32_t row, int32_t column, const Value& v) { setAt(var, Element(row, column), v); }

  // Variables of another instance or object: reads the first it names, writes every one. kSelf
  // and kOther name this event's self and other.
  Value of(const Value& target, int32_t var) const {
    int32_t t = target.integer();
    if (CInstance* who = Named(t)) return Read([&](RValue* out) { return Var_Get(who, var, out); });
    return Read([&](RValue* out) { return Target_Get(t, var, out); });
  }
  void setOf(const Value& target, int32_t var, const Value& v) {
    int32_t t = target.integer();
    if (CInstance* who = Named(t)) {
      Var_Set(who, var, const_cast<RValue*>(v.get()));
      return;
    }
    Target_Set(t, var, const_cast<RValue*>(v.get()));
  }

  // global.<name>
  static Value global(int32_t var) { return Read([&](RValue* out) { return Global_Get(var, out); }); }
  static void setGlobal(int32_t var, const Value& v) { Global_Set(var, const_cast<RValue*>(v.get())); }
  static Value globalAt(int32_t var, int32_t index) {
    return Read([&](RValue* out) { return Variable_GetGlobal(var, index, out); });
  }
  static void setGlobalAt(int32_t var, int32_t index, const Value& v) {
    Variable_SetGlobal(var, index, const_cast<RValue*>(v.get()));
  }

  // alarm[n] of self.
  Value alarm(int32_t n) const { return getAt(V_alarm, n); }
  void setAlarm(int32_t n, const Value& steps) { setAt(V_alarm, n, steps); }
  // event_user(n) of self, at once.
  void userEvent(int32_t n) {
    RValue which = RValue_Real(n);
    RValue* argv[1] = {&which};
    callRaw(F_event_user, 1, argv);
  }
  // Whether self handles user event n, with its own handler or a parent's.
  bool handlesUserEvent(int32_t n) const { return Var_HandlesEvent(self, kOtherEvent, kFirstUserEvent + n); }
  // event_user(n) of every instance the target names; those that do not handle it are passed over,
  // since event_user does nothing there (for all, without visiting them).
  void userEventOf(const Value& target, int32_t n) {
    auto body = [&] {
      if (handlesUserEvent(n)) userEvent(n);
    };
    if (target.integer() == kAll) Game_WithHandlers(self, other, kOtherEvent, kFirstUserEvent + n, body);
    else with(target, body);
  }

  // with (target) { body }: body runs with self set to each instance the target names. A body
  // returning bool stops the loop when it returns false.
  template <class Body>
  void with(const Value& target, Body body) {
    Game_With(self, other, target.integer(), body);
  }

  // self for kSelf, other for kOther, else null.
  CInstance* Named(int32_t target) const { return target == kSelf ? self : target == kOther ? other : nullptr; }

 private:
  // The argument pointers of a call (the calls only read them): on the stack for the usual few,
  // on the heap past that, so that every argument is passed.
  class Pointers {
   public:
    Pointers(const Value* args, size_t count) : count_(count) {
      if (count > kOnStack) heap_.resize(count);
      RValue** to = data();
      for (size_t i = 0; i < count; ++i) to[i] = const_cast<RValue*>(args[i].get());
    }
    Pointers(const Value* const* args, size_t count) : count_(count) {
      if (count > kOnStack) heap_.resize(count);
      RValue** to = data();
      for (size_t i = 0; i < count; ++i) to[i] = const_cast<RValue*>(args[i]->get());
    }
    RValue** data() { return count_ > kOnStack ? heap_.data() : stack_; }
    int32_t count() const { return int32_t(count_); }

   private:
    static constexpr size_t kOnStack = 16;
    size_t count_;
    RValue* stack_[kOnStack];
    std::vector<RValue*> heap_;
  };
  Value RunBuiltin(int32_t fn, const Value* args, size_t count) {
    Pointers argv(args, count);
    return callRaw(fn, argv.count(), argv.data());
  }
  Value RunScript(GeneratedScriptFn fn, const Value* args, size_t count) {
    Pointers argv(args, count);
    RValue out = RValue_Undefined();
    fn(self, other, &out, argv.count(), argv.data());
    return Value::Adopt(&out);
  }

  template <class Fn>
  static Value Read(Fn fn) {
    RValue out = RValue_Undefined();
    fn(&out);
    return Value::Adopt(&out);
  }
};

// A script's call: its arguments and its result (0 unless it returns something else).
class Script : public Code {
 public:
  Script(const char* name, CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
      : Code(name, self, other), result_(result), argc_(argc), args_(args) {
    Value_SetReal(result_, 0);
  }
  int32_t count() const { return argc_; }
  // argument<i>; undefined past the count.
  Value arg(int32_t i) const { return i >= 0 && i < argc_ ? Value(*args_[i]) : Value(); }
  void ret(const Value& v) { Value_Copy(result_, v.get()); }

 private:
  RValue* result_;
  int32_t argc_;
  RValue** args_;
};

}  // namespace game
