// The String constructor, String objects' index hook, String.fromCharCode and String.prototype's text methods.
#include "runner/core/javascript/JS_String.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/StringBuilder.h"
#include "runner/core/Support/CharTable.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Global.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"
#include "runner/core/javascript/JS_Text.h"
#include "runner/core/javascript/JS_Wrappers.h"

// Implements the string methods on UTF-8 text, changing to UTF-16 units where positions are
// counted. Apart from toString and valueOf, the methods here take this through the ThisText guard
// and text arguments through ArgText, and return with result untouched when either fails. charAt,
// fromCharCode and index reads turn units back into UTF-8 through UnitsToText. JS_String_Setup
// installs the method table, which includes the regular-expression methods, and links the
// constructor with the prototype.
void JS_SetResultText(RValue& result, const char* text) {
  RValue_Clear(&result);
  RValue::InitString(&result, text);
}

// out is overwritten without being released, so callers pass a value that owns nothing. Only
// JS_FAILED raises the error here; the other codes besides JS_DONE just return false.
bool JS_String_ArgText(const RValue* v, RValue* out) {
  *out = RValue_Unset();
  int32_t code = JS_ToString(out, v);
  if (code == JS_DONE) return true;
  if (code == JS_FAILED) JS_ThrowTypeError("NoMessage");
  return false;
}

// The object is wrapped as a value and converted like an argument, so an object of another class
// works as this too. A self without an object raises.
bool JS_String_ThisText(CInstance* self, RValue* out) {
  QbObjectBase* obj = JS_SelfObject(self);
  if (!obj) {
    JS_ThrowTypeError("NoMessage");
    return false;
  }
  RValue value = JS_ObjectValue(obj);
  return JS_String_ArgText(&value, out);
}

namespace {
RValue Arg(int32_t argc, RValue* args, int32_t i) { return i < argc ? args[i] : RValue_Undefined(); }

// A position argument: ToInteger, then the low 32 bits of its 64-bit truncation (NaN and infinities 0).
int32_t Position(int32_t argc, RValue* args, int32_t i) {
  RValue v = Arg(argc, args, i);
  double d = JS_ToInteger(&v);
  // The negated test also catches NaN, which fails the plain comparison. Magnitudes from 2^63 up,
  // such as 1e19, give 0, since the cast to int64_t would be undefined beyond its range.
  if (!(std::fabs(d) < 9223372036854775808.0)) return 0;
  // The unsigned steps keep the low 32 bits: 4294967298 becomes 2, and -3 stays -3.
  return int32_t(uint32_t(uint64_t(int64_t(d))));
}

// UTF-8 of a sequence of UTF-16 units, surrogates joined as fromCharCode joins them; unit 0 ends it.
void UnitsToText(RValue& result, const uint32_t* units, int32_t n) {
  // Six bytes for each unit bounds the output, with one more for the terminator. A joined pair
  // writes one code point for two units, so it stays within the same bound.
  std::vector<char> buffer(size_t(n) * 6 + 1, 0);
  char* p = buffer.data();
  for (int32_t i = 0; i < n; ++i) {
    uint32_t u = units[i];
    if (u == 0) break;
    if (u >= 0xD800 && u <= 0xDBFF) {
      bool ended = false;
      // A high surrogate looks for its partner: 0xD83D then 0xDE00 gives 0x3D * 1024 + 0x200 +
      // 0x10000 = 0x1F600. Another high surrogate replaces the pending one and the search goes on;
      // an ordinary unit replaces it and is written alone. With no unit left, the high surrogate
      // itself is written.
      while (i + 1 < n) {
        uint32_t next = units[++i];
        if (next >= 0xDC00 && next <= 0xDFFF) {
          u = (u - 0xD800) * 1024 + (next - 0xDC00) + 0x10000;
        } else if (next >= 0xD800 && next <= 0xDBFF) {
          u = next;
          continue;
        } else {
          u = next;
          ended = next == 0;
        }
        break;
      }
      // The unit taken in place of the partner was 0, which ends the text just as a 0 at the top
      // of the loop does.
      if (ended) break;
    }
    p = JS_PutUtf8(p, u);
  }
  *p = 0;
  JS_SetResultText(result, buffer.data());
}

// this must be a String object: its "[[PrimitiveValue]]" text.
void ToStringOrValueOf(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* obj = JS_SelfObject(self);
  // A this of another class raises here, where the other methods would convert it to text.
  if (!obj || !obj->className || std::strcmp(obj->className, "String") != 0) {
    JS_ThrowTypeError("NoMessage");
    return;
  }
  RValue primitive;
  JS_DefaultGetOwnProperty(obj, &primitive, "[[PrimitiveValue]]");
  JS_SetResultText(result, primitive.Kind() == VALUE_STRING ? RValue_GetText(&primitive) : "");
}

// Every other method: S is this as text; a method returns at once when that fails.
struct ThisText {
  // Must stay declared before ok: members are initialised in this order, and the initialiser of ok
  // writes the text into value. Copying is deleted because two guards would release the same text
  // twice.
  RValue value = RValue_Unset();
  bool ok;
  explicit ThisText(CInstance* self) : ok(JS_String_ThisText(self, &value)) {}
  ~ThisText() { RValue_Clear(&value); }
  ThisText(const ThisText&) = delete;
  ThisText& operator=(const ThisText&) = delete;
  const char* Text() const { return RValue_GetText(&value); }
};

// The text of argument i (undefined when absent).
struct ArgText {
  RValue value = RValue_Unset();
  bool ok;
  ArgText(int32_t argc, RValue* args, int32_t i) {
    RValue v = Arg(argc, args, i);
    ok = JS_String_ArgText(&v, &value);
  }
  ~ArgText() { RValue_Clear(&value); }
  ArgText(const ArgText&) = delete;
  ArgText& operator=(const ArgText&) = delete;
  const char* Text() const { return RValue_GetText(&value); }
};

void CharAt(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  ThisText s(self);
  if (!s.ok) return;
  uint32_t u = UTF16_CharCodeAt(&s.value, Position(argc, args, 0));
  // A unit of 0 gives the empty text, because UnitsToText stops at it.
  UnitsToText(result, &u, 1);
}

void CharCodeAt(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  ThisText s(self);
  if (!s.ok) return;
  uint32_t u = UTF16_CharCodeAt(&s.value, Position(argc, args, 0));
  RValue_Clear(&result);
  result = RValue_Real(double(u));
}

void Concat(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  ThisText s(self);
  if (!s.ok) return;
  // The arguments are all converted before any text is copied, so the total is known for the
  // length check and one buffer is enough. The slots start unset, so the clearing loop at the end
  // also covers those that were not reached after a failure.
  std::vector<RValue> parts(size_t(argc), RValue_Unset());
  size_t total = std::strlen(s.Text());
  bool ok = true;
  for (int32_t i = 0; i < argc && ok; ++i) {
    ok = JS_String_ArgText(&args[i], &parts[size_t(i)]);
    if (ok) total += std::strlen(RValue_GetText(&parts[size_t(i)]));
  }
  if (ok && !RefString_Fits(total, "String.prototype.concat")) {
    JS_SetResultText(result, "");
  } else if (ok) {
    std::vector<char> buffer(total + 1, 0);
    char* p = buffer.data();
    // strcpy returns its destination, so adding the length moves p to the terminator, where the
    // next part is written over it.
    p = std::strcpy(p, s.Text()) + std::strlen(s.Text());
    for (RValue& part : parts) p = std::strcpy(p, RValue_GetText(&part)) + std::strlen(RValue_GetText(&part));
    JS_SetResultText(result, buffer.data());
  }
  for (RValue& part : parts) RValue_Clear(&part);
}

void IndexOf(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  ThisText s(self);
  if (!s.ok) return;
  ArgText t(argc, args, 0);
  if (!t.ok) return;
  // Both texts become UTF-16 so that the start and the result count units, not bytes.
  C_UTF16String s16(s.Text()), t16(t.Text());
  int32_t start = argc >= 2 ? Position(argc, args, 1) : 0;
  // Clamping to 0..length makes -5 search from the start, and a start past the end search at the
  // end.
  if (start < 0) start = 0;
  if (start > int32_t(s16.length)) start = int32_t(s16.length);
  RValue_Clear(&result);
  result = RValue_Real(double(s16.IndexOf(t16, start)));
}

void LastIndexOf(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  ThisText s(self);
  if (!s.ok) return;
  ArgText t(argc, args, 0);
  if (!t.ok) return;
  C_UTF16String s16(s.Text()), t16(t.Text());
  auto n = int64_t(s16.length), m = int64_t(t16.length);
  int64_t pos = argc >= 2 ? Position(argc, args, 1) : n;
  // n - m is the last place where the text can fit. For "ab" in "abab" it is 4 - 2 = 2, which
  // matches at once. A longer search text makes it negative, so the loop does not run and the
  // result is -1.
  if (pos > n - m) pos = n - m;
  int64_t found = -1;
  for (int64_t k = pos; k >= 0 && found < 0; --k)
    if (m == 0 || std::memcmp(s16.units + k, t16.units, size_t(m) * sizeof(uint16_t)) == 0) found = k;
  RValue_Clear(&result);
  result = RValue_Real(double(found));
}

void LocaleCompare(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  ThisText s(self);
  if (!s.ok) return;
  ArgText t(argc, args, 0);
  if (!t.ok) return;
  // A byte comparison with no locale rules, so "Z" comes before "a". strcmp promises only the sign
  // of its result, hence the mapping to -1, 0 and 1.
  int c = std::strcmp(s.Text(), t.Text());
  RValue_Clear(&result);
  result = RValue_Real(c < 0 ? -1.0 : c > 0 ? 1.0 : 0.0);
}

// An explicit undefined counts as absent, so slice and substring then take the text's length as
// the end instead of converting undefined to a position.
bool IsUndefinedArg(int32_t argc, RValue* args, int32_t i) { return i >= argc || args[i].Kind() == VALUE_UNDEFINED; }

void Slice(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  ThisText s(self);
  if (!s.ok) return;
  C_UTF16String s16(s.Text());
  auto n = int64_t(s16.length);
  // Negative positions count from the end and stop at 0. For "hello", slice(-3, -1) gives 2 and 4,
  // so two units, "ll"; -9 gives 0.
  auto clamp = [n](int64_t v) { return v < 0 ? (n + v > 0 ? n + v : 0) : (v > n ? n : v); };
  int64_t from = clamp(Position(argc, args, 0));
  int64_t to = IsUndefinedArg(argc, args, 1) ? n : clamp(Position(argc, args, 1));
  RValue_Clear(&result);
  // An end at or before the start gives length 0, as slice does not swap its bounds.
  s16.Substring(&result, int32_t(from), int32_t(to > from ? to - from : 0));
}

void Substring(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  ThisText s(self);
  if (!s.ok) return;
  C_UTF16String s16(s.Text());
  auto n = int64_t(s16.length);
  auto clamp = [n](int64_t v) { return v < 0 ? 0 : (v > n ? n : v); };
  int64_t a = clamp(Position(argc, args, 0));
  int64_t b = IsUndefinedArg(argc, args, 1) ? n : clamp(Position(argc, args, 1));
  // Here negative positions become 0 and the bounds are swapped when reversed: on "hello",
  // substring(4, 1) takes three units from 1, "ell".
  int64_t lo = a < b ? a : b, hi = a < b ? b : a;
  RValue_Clear(&result);
  s16.Substring(&result, int32_t(lo), int32_t(hi - lo));
}

// Simple one-to-one case mapping of each code point.
void MapCase(RValue& result, CInstance* self, bool upper) {
  ThisText s(self);
  if (!s.ok) return;
  const char* text = s.Text();
  // A mapped code point can need more bytes than the one it replaces, so the buffer allows four
  // for each input byte.
  std::vector<char> buffer(std::strlen(text) * 4 + 1, 0);
  char* p = buffer.data();
  UTF8Cursor c(text);
  while (uint32_t cp = UTF8Cursor_Next(&c)) {
    // Only values within the Unicode range are looked up in the property table; larger ones from
    // the cursor are written unchanged. A negative mapping means the code point has no counterpart
    // and is kept.
    if (cp <= 0x10FFFF) {
      const UnicodeProperties* props = Unicode_GetProperties(cp);
      int32_t mapped = upper ? props->uppercase : props->lowercase;
      if (mapped >= 0) cp = uint32_t(mapped);
    }
    p = JS_PutUtf8(p, cp);
  }
  *p = 0;
  JS_SetResultText(result, buffer.data());
}

void ToLowerCase(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) { MapCase(result, self, false); }
void ToUpperCase(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) { MapCase(result, self, true); }

// Besides the characters that parseInt skips, this takes the no-break space and the line and
// paragraph separators, so it needs decoded code points rather than bytes.
bool IsTrimSpace(uint32_t cp) {
  switch (cp) {
    case 9: case 10: case 12: case 13: case 32: case 160: case 8232: case 8233:
      return true;
    default:
      return false;
  }
}

void Trim(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  ThisText s(self);
  if (!s.ok) return;
  const char* text = s.Text();
  std::vector<char> buffer(std::strlen(text) * 4 + 1, 0);
  char* p = buffer.data();
  char* end = p;
  bool started = false;
  UTF8Cursor c(text);
  while (uint32_t cp = UTF8Cursor_Next(&c)) {
    bool space = IsTrimSpace(cp);
    if (!started && space) continue;
    started = true;
    p = JS_PutUtf8(p, cp);
    // end follows the last character that is not a space. Inner and trailing spaces are written,
    // and the terminator at end then cuts the trailing ones: "  a b  " leaves "a b". Text made
    // only of spaces leaves end at the start.
    if (!space) end = p;
  }
  *end = 0;
  JS_SetResultText(result, buffer.data());
}

// One-unit strings read through the index hook: one shared value per code unit, kept for the
// whole run (the hook hands out views, which the reader copies).
const RValue* CharValue(uint32_t unit) {
  // Allocated once and not destroyed at exit. Returned pointers stay valid as the cache grows,
  // because an unordered_map does not move its elements on a rehash.
  static auto& cache = *new std::unordered_map<uint32_t, RValue>();
  auto found = cache.find(unit);
  if (found != cache.end()) return &found->second;
  RValue made = RValue_Unset();
  UnitsToText(made, &unit, 1);
  made.flags = PROPERTY_ENUMERABLE;
  return &cache.emplace(unit, made).first->second;
}

// k when name is the canonical decimal text of a non-negative 32-bit integer k; else -1.
int64_t IndexName(const char* name) {
  size_t len = std::strlen(name);
  // INT32_MAX has ten digits, so longer names cannot be indexes, and ten digits cannot overflow
  // the int64_t below. "0" passes, "01" does not, and "2147483648" fails the final range check.
  if (len == 0 || len > 10 || (len > 1 && name[0] == '0')) return -1;
  int64_t k = 0;
  for (size_t i = 0; i < len; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    k = k * 10 + (name[i] - '0');
  }
  return k <= INT32_MAX ? k : -1;
}

struct Method {
  const char* name;
  NativeFunction function;
  int32_t length;
};
// JS_String_Setup turns each row into a function object on the prototype, so adding a method takes
// only a row here.
const Method kMethods[] = {
    {"toString", ToStringOrValueOf, 0},
    {"valueOf", ToStringOrValueOf, 0},
    {"charAt", CharAt, 1},
    {"charCodeAt", CharCodeAt, 1},
    {"concat", Concat, 1},
    {"indexOf", IndexOf, 1},
    {"lastIndexOf", LastIndexOf, 1},
    {"localeCompare", LocaleCompare, 1},
    {"match", JS_String_match, 1},
    {"replace", JS_String_replace, 2},
    {"search", JS_String_search, 1},
    {"slice", Slice, 2},
    {"split", JS_String_split, 2},
    {"substring", Substring, 2},
    {"toLowerCase", ToLowerCase, 0},
    {"toLocaleLowerCase", JS_Unimplemented, 0},
    {"toUpperCase", ToUpperCase, 0},
    {"toLocaleUpperCase", JS_Unimplemented, 0},
    {"trim", Trim, 0},
};
}  // namespace

void JS_String_Call(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // An unset argument counts as no argument, while an undefined one goes on to JS_ToString.
  if (argc < 1 || args[0].Kind() == VALUE_UNSET) {
    JS_SetResultText(result, "");
    return;
  }
  RValue text;
  int32_t code = JS_ToString(&text, &args[0]);
  if (code == JS_FAILED) JS_ThrowTypeError("NoMessage");
  if (code != JS_DONE) return;
  // The old result is released only after the conversion succeeded, so a failure leaves it as it
  // was.
  RValue_Clear(&result);
  result = text;
}

void JS_String_GetOwnProperty(QbObjectBase* obj, RValue* out, const char* name) {
  JS_DefaultGetOwnProperty(obj, out, name);
  // Stored properties win; the characters are tried only when the ordinary lookup found nothing.
  if (!JS_IsUnsetOrUndefined(out)) return;
  int64_t k = IndexName(name);
  if (k < 0) {
    *out = RValue_Unset();
    return;
  }
  RValue units;
  JS_DefaultGetOwnProperty(obj, &units, "[[PrimitiveValue_UTF16]]");
  auto* s16 = units.Kind() == VALUE_PTR ? static_cast<C_UTF16String*>(units.ptr) : nullptr;
  // An index past the end reads as undefined, while a name that is no index was left unset above.
  // For "abc", "1" reads "b" and "3" reads undefined.
  if (!s16 || k >= int64_t(s16->length)) {
    *out = RValue_Undefined();
    return;
  }
  *out = *CharValue(s16->units[k]);
}

void JS_String_fromCharCode(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // At least one element keeps the buffer non-empty for a call without arguments, where
  // UnitsToText gets a count of 0 and writes an empty text.
  std::vector<uint32_t> units(size_t(argc > 0 ? argc : 1), 0);
  for (int32_t i = 0; i < argc; ++i) {
    RValue u = RValue_Real(0.0);
    JS_ToUint16(&u, &args[i]);
    // An argument that converts to 0 ends the text there, and the arguments after it add nothing.
    units[size_t(i)] = uint32_t(u.real);
  }
  UnitsToText(result, units.data(), argc);
}

void JS_String_Setup() {
  QbObjectBase* proto = g_JSStringPrototype;
  for (const Method& m : kMethods)
    proto->AddObject(m.name, JS_NewFunctionObject(m.function, m.length, false), PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  proto->AddReal("length", 0.0, 0);
  RValue empty = RValue_Unset();
  RValue::InitString(&empty, "");
  proto->AddValue("[[PrimitiveValue]]", &empty, 0);
  RValue_Clear(&empty);
  CScriptRef* constructor = JS_NewFunctionObject(JS_String_Call, 1, false);
  // Construction goes to JS_String_Construct and a plain call to JS_String_Call. The cast is
  // needed because the hook field has one function type of its own.
  constructor->constructHook = reinterpret_cast<ObjectHookFn>(&JS_String_Construct);
  RValue protoValue = JS_ObjectValue(proto);
  JS_SetPositionalSlot(constructor, 0, &protoValue, 0);
  constructor->AddObject("fromCharCode", JS_NewFunctionObject(JS_String_fromCharCode, 1, false), 0);
  proto->AddObject("constructor", constructor, 0);
  if (g_GlobalObject) g_GlobalObject->AddObject("String", constructor, 0);
}
