// String.prototype's match, replace, search and split: text or regular-expression searches in byte offsets.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <pcre.h>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/StringBuilder.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Support/Text.h"
#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Object.h"
#include "runner/core/javascript/JS_RegExp.h"
#include "runner/core/javascript/JS_String.h"
#include "runner/core/javascript/JS_Text.h"

namespace {
// Searches and cuts strings by byte offsets in their UTF-8 text, not by UTF-16 units. Each public
// method holds this as text in a Subject and then looks at its first argument: match and search
// make a RegExp from a value that is not one, while replace and split treat it as plain text.
// Expression searches fill an offset vector in which pair 0 is the whole match and later pairs are
// its groups; the next search overwrites it, so its contents are used or copied first. Global
// match and replace start by setting lastIndex to 0.
constexpr int32_t kVector = 100;
// PCRE keeps offset pairs in two thirds of the vector and works in the rest, so 30 ints hold 10
// pairs and the 100 of kVector hold 33.
constexpr int32_t kSearchVector = 30;
constexpr int32_t kMaxRecords = 100;
// The maker named when a replacement would pass the longest text.
constexpr const char* kReplaceName = "String.prototype.replace";

// S, the text of this, released at the end of the method.
struct Subject {
  RValue value = RValue_Unset();
  bool ok;
  explicit Subject(CInstance* self) : ok(JS_String_ThisText(self, &value)) {}
  ~Subject() { RValue_Clear(&value); }
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;
  const char* Text() const { return RValue_GetText(&value); }
  // Counted in bytes and anew at each call, so the replacement loop keeps it in a local.
  int32_t Length() const { return int32_t(std::strlen(Text())); }
};

RValue Arg(int32_t argc, RValue* args, int32_t i) { return i < argc ? args[i] : RValue_Undefined(); }

void SetNumber(RValue& result, double d) {
  RValue_Clear(&result);
  result = RValue_Real(d);
}

// The RegExp of the first argument, or one made from it; null when making it raised.
QbObjectBase* RegExpArgument(int32_t argc, RValue* args) {
  RValue first = Arg(argc, args, 0);
  // A missing argument arrives as undefined and goes to JS_RegExp_From like any other value.
  return JS_IsRegExp(&first) ? first.obj : JS_RegExp_From(&first);
}

bool GlobalFlag(QbObjectBase* rx) {
  RValue v = RValue_Undefined();
  JS_Get(rx, &v, "global");
  bool on = Arg_GetBool(&v, 1, 0);
  RValue_Clear(&v);
  return on;
}

// An array with a running element count.
struct ArrayBuilder {
  // There is no destructor to release this: the method that finishes hands the array to result.
  RValue array = RValue_Unset();
  int32_t count = 0;
  ArrayBuilder() { JS_Array_New(&array, 0); }
  void Push(const RValue* v) {
    RValue key = RValue_Real(double(count++));
    JS_Array_SetElement(&array, &key, v);
  }
  void PushBytes(const char* text, int32_t from, int32_t to) {
    // The range is copied to get a terminator, which InitString needs. An end before the start
    // gives an empty piece.
    std::string piece(text + from, size_t(to > from ? to - from : 0));
    RValue v = RValue_Unset();
    RValue::InitString(&v, piece.c_str());
    Push(&v);
    RValue_Clear(&v);
  }
};

// ---------------------------------------------------------------- match

void MatchGlobal(RValue& result, QbObjectBase* rx, RValue* subject) {
  RValue zero = RValue_Real(0.0);
  // A position left by an earlier exec would make the loop miss matches, since exec starts from
  // lastIndex and moves it on.
  JS_Put(rx, &zero, "lastIndex", false);
  ArrayBuilder found;
  int32_t previous = 0;
  for (;;) {
    RValue r = RValue_Unset();
    JS_RegExp_exec(r, JS_AsSelf(rx), JS_AsSelf(rx), 1, subject);
    if (r.Kind() != VALUE_OBJECT) {
      RValue_Clear(&r);
      break;
    }
    RValue last = RValue_Undefined();
    JS_Get(rx, &last, "lastIndex");
    int32_t index = RValue_ToInt32(&last);
    RValue_Clear(&last);
    // lastIndex did not move, so the match was empty and exec would find it again without end. For
    // x* on "ab" the index goes 0 to 1, 1 to 2 and 2 to 3, which is past the end, after three
    // empty matches.
    if (index == previous) {
      RValue next = RValue_Real(double(++index));
      JS_Put(rx, &next, "lastIndex", false);
    }
    RValue whole = RValue_Undefined();
    JS_Get(r.obj, &whole, "0");
    found.Push(&whole);
    RValue_Clear(&whole);
    RValue_Clear(&r);
    previous = index;
  }
  RValue_Clear(&result);
  // No match gives null, not an empty array.
  if (found.count == 0) {
    result.int64Value = 0;
    result.kind = VALUE_NULL;
  } else {
    result = found.array;
  }
}

// ---------------------------------------------------------------- replace

// "$" patterns of a text replacement of one plain-text match.
void ExpandText(StringBuilder* out, const char* r, const char* s, int32_t pos, int32_t matchLength) {
  const int64_t length = int64_t(std::strlen(s));
  for (const char* p = r; *p; ++p) {
    // A "$" at the very end has nothing to select and is copied as it is.
    if (*p != '$' || p[1] == 0) {
      out->AppendBytes(p, 1);
      continue;
    }
    char c = *++p;
    if (c == '$') {
      out->AppendBytes("$", 1);
    } else if (c == '&') {
      out->AppendBytes(s + pos, matchLength);
    } else if (c == '`') {
      // With "b" matched in "abcd", pos is 1 and matchLength 1, so the pattern "$`|$&|$'" expands
      // to "a|b|cd".
      out->AppendBytes(s, pos);
    } else if (c == '\'') {
      out->AppendBytes(s + pos + matchLength, length - pos - matchLength);
    } else {
      // Plain text has no groups, so "$1" and other unknown pairs are kept as both characters. The
      // array has no terminator, hence the explicit length of 2.
      const char both[2] = {'$', c};
      out->AppendBytes(both, 2);
    }
  }
}

void ReplaceText(RValue& result, Subject& s, int32_t argc, RValue* args) {
  RValue searchValue = Arg(argc, args, 0);
  RValue t = RValue_Unset();
  if (!JS_String_ArgText(&searchValue, &t)) return;
  const char* text = s.Text();
  const char* at = UTF8_FindSubstring(text, RValue_GetText(&t));
  // Only the first occurrence is replaced. Without one the text is returned unchanged, and the
  // replacement is neither converted nor called.
  if (!at) {
    RValue_Clear(&t);
    JS_SetResultText(result, text);
    return;
  }
  auto pos = int32_t(at - text);
  auto matchLength = int32_t(std::strlen(RValue_GetText(&t)));
  RValue replaceValue = Arg(argc, args, 1);
  StringBuilder out(kReplaceName);
  out.AppendBytes(text, pos);
  bool ok = true;
  if (JS_IsCallable(&replaceValue)) {
    // The function receives the matched text, its byte offset and the whole text. The array
    // borrows t and s.value, so t is released only at the end and the array is not cleared.
    RValue callArgs[3] = {t, RValue_Real(double(pos)), s.value};
    RValue self = JS_ObjectValue(g_GlobalObject);
    RValue called = RValue_Undefined();
    // A pending error makes ok false, which skips the conversion of the return value and leaves
    // result untouched.
    ok = JS_CallIfFunction(&self, &called, &replaceValue, 3, callArgs) != JS_PENDING;
    RValue piece = RValue_Unset();
    ok = ok && JS_String_ArgText(&called, &piece);
    if (ok) out.Append(RValue_GetText(&piece));
    RValue_Clear(&piece);
    RValue_Clear(&called);
  } else {
    RValue r = RValue_Unset();
    ok = JS_String_ArgText(&replaceValue, &r);
    if (ok) ExpandText(&out, RValue_GetText(&r), text, pos, matchLength);
    RValue_Clear(&r);
  }
  if (ok) {
    out.Append(text + pos + matchLength);
    JS_SetResultText(result, out.Text());
  }
  RValue_Clear(&t);
}

// One match record: its pairs with owned copies of their texts.
JSReplaceMatch MakeRecord(const char* text, const int* vector, int32_t count) {
  JSReplaceMatch m{count, static_cast<JSCapture*>(std::calloc(size_t(count), sizeof(JSCapture)))};
  for (int32_t i = 0; i < count; ++i) {
    const char* part = nullptr;
    m.captures[i].start = vector[2 * i];
    m.captures[i].end = vector[2 * i + 1];
    if (pcre_get_substring(text, const_cast<int*>(vector), count, i, &part) >= 0) {
      // The text is copied with strdup so that it belongs to the C heap; the string from PCRE has
      // to go back through PCRE's own release function.
      m.captures[i].text = strdup(part);
      pcre_free_substring(part);
    }
  }
  return m;
}

void JS_String_ReplaceRegExp(RValue& result, CInstance* self, QbObjectBase* rx, Subject& s, RValue replacement) {
  bool global = GlobalFlag(rx);
  bool callable = JS_IsCallable(&replacement);
  RValue r = RValue_Unset();
  if (callable) {
    // A callable r is borrowed from the caller, while the text made below is owned; the last line
    // of the function therefore releases r only when it is not callable.
    r = replacement;
  } else if (!JS_String_ArgText(&replacement, &r)) {
    return;
  }
  const char* text = s.Text();
  int32_t length = s.Length();
  std::vector<JSReplaceMatch> records;
  int vector[kVector];
  int32_t count = 0;
  if (!global) {
    if (JS_RegExp_Match(rx, text, length, vector, kVector, &count, 0) >= 0) records.push_back(MakeRecord(text, vector, count));
  } else {
    RValue zero = RValue_Real(0.0);
    JS_Put(rx, &zero, "lastIndex", false);
    for (int32_t start = 0;;) {
      int32_t end = JS_RegExp_Match(rx, text, length, vector, kVector, &count, start);
      if (end < 0) break;
      // Matches beyond kMaxRecords are not recorded, but the search still runs until nothing
      // matches.
      if (int32_t(records.size()) < kMaxRecords) records.push_back(MakeRecord(text, vector, count));
      // A match ending where the search began is empty, and searching from the same place would
      // find it again, so the start moves on by one byte.
      start = end == start ? end + 1 : end;
    }
  }
  if (records.empty()) {
    JS_SetResultText(result, text);
  } else {
    StringBuilder out(kReplaceName);
    // JS_SelfObject cannot give null here, because making the Subject already raised for a self
    // without an object.
    RValue thisValue = JS_ObjectValue(JS_SelfObject(self));
    Replace_ExpandSubstitution(&out, &thisValue, callable, &r, &s.value, 0, records.data(), int32_t(records.size()));
    JS_SetResultText(result, out.Text());
  }
  for (JSReplaceMatch& m : records) std::free(m.captures);
  if (!callable) RValue_Clear(&r);
}

// ---------------------------------------------------------------- split

// The limit: ToUint32 taken as signed when given, else -1 (none).
int32_t SplitLimit(int32_t argc, RValue* args) {
  // The count of pieces never equals -1, so that value switches the limit off. A limit of
  // 4294967295 becomes -1 as well.
  if (argc < 2 || args[1].Kind() == VALUE_UNDEFINED) return -1;
  RValue n = RValue_Real(0.0);
  JS_ToUint32(&n, &args[1]);
  return int32_t(uint32_t(RValue_ToReal(&n)));
}

void SplitText(ArrayBuilder& a, const char* s, int32_t length, const char* r, int32_t limit) {
  if (length == 0) {
    // An empty text gives one empty piece, unless the separator is empty too, which gives an empty
    // array.
    if (*r) a.PushBytes(s, 0, 0);
    return;
  }
  int32_t p = 0;
  for (int32_t q = 0; q != length;) {
    // The separator is tried at q only, so q moves on a byte at a time. For "a,b" it matches at 1
    // and ends at 2, "a" is added, p and q become 2, and the tail "b" is added after the loop.
    std::unique_ptr<JSSplitMatch> match(JS_SplitMatch(s, q, r));
    if (!match) {
      ++q;
      continue;
    }
    int32_t e = match->endIndex;
    // An empty match at the start of the current piece would add an empty piece and make no
    // progress. This is how an empty separator cuts "ab" into "a" and "b".
    if (e == p) {
      ++q;
      continue;
    }
    a.PushBytes(s, p, q);
    // The limit is tested after each piece, so reaching it also leaves out the tail.
    if (a.count == limit) return;
    p = e;
    q = p;
  }
  a.PushBytes(s, p, length);
}

void JS_String_SplitRegExp(ArrayBuilder& a, QbObjectBase* rx, const char* s, int32_t limit, int32_t length) {
  int vector[kVector];
  if (length == 0) {
    if (JS_RegExp_Run(rx, s, 0, 0, vector, kVector, false) < 0) a.PushBytes(s, 0, 0);
    return;
  }
  int32_t p = 0;
  for (int32_t q = 0; q != length;) {
    // This search is not anchored at q, so the piece below ends at b, where the match begins, and
    // not at q.
    int32_t c = JS_RegExp_Run(rx, s, length, q, vector, kVector, false);
    // Nothing from q on: nothing from any later start either.
    if (c < 0) break;
    int32_t b = vector[0], e = vector[1];
    if (e == p) {
      ++q;
      continue;
    }
    a.PushBytes(s, p, b);
    if (a.count == limit) return;
    p = e;
    // Groups go between the pieces and count towards the limit: "a1b" split by (\d) gives "a",
    // "1", "b".
    for (int32_t i = 1; i < c; ++i) {
      const char* part = nullptr;
      RValue v = RValue_Unset();
      // A group whose text cannot be fetched is added as empty text, so later groups keep their
      // places.
      RValue::InitString(&v, pcre_get_substring(s, vector, c, i, &part) >= 0 ? part : "");
      if (part) pcre_free_substring(part);
      a.Push(&v);
      RValue_Clear(&v);
      if (a.count == limit) return;
    }
    q = p;
  }
  a.PushBytes(s, p, length);
}
}  // namespace

void JS_String_match(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Subject s(self);
  if (!s.ok) return;
  QbObjectBase* rx = RegExpArgument(argc, args);
  if (!rx) return;
  if (!GlobalFlag(rx)) {
    // Without the global flag the answer is exec's own result, not a list of whole matches.
    JS_RegExp_exec(result, JS_AsSelf(rx), JS_AsSelf(rx), 1, &s.value);
    return;
  }
  MatchGlobal(result, rx, &s.value);
}

void JS_String_replace(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Subject s(self);
  if (!s.ok) return;
  RValue searchValue = Arg(argc, args, 0);
  if (JS_IsRegExp(&searchValue)) {
    JS_String_ReplaceRegExp(result, self, searchValue.obj, s, Arg(argc, args, 1));
    return;
  }
  ReplaceText(result, s, argc, args);
}

void JS_String_search(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Subject s(self);
  if (!s.ok) return;
  // Set first so that -1 stands both when nothing matches and when making the RegExp raised.
  SetNumber(result, -1.0);
  QbObjectBase* rx = RegExpArgument(argc, args);
  if (!rx) return;
  int vector[kSearchVector];
  // The offset counts bytes: for a in "éa" it is 2, where indexOf gives 1.
  if (JS_RegExp_Run(rx, s.Text(), s.Length(), 0, vector, kSearchVector, true) >= 0) SetNumber(result, vector[0]);
}

void JS_String_split(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Subject s(self);
  if (!s.ok) return;
  int32_t limit = SplitLimit(argc, args);
  ArrayBuilder a;
  RValue separator = Arg(argc, args, 0);
  RValue r = RValue_Unset();
  bool regExp = JS_IsRegExp(&separator);
  if (separator.Kind() == VALUE_UNDEFINED || separator.Kind() == VALUE_UNSET) {
    a.Push(&s.value);
  } else if (regExp || JS_String_ArgText(&separator, &r)) {
    // A limit of 0 leaves the array empty, though a text separator has already been converted and
    // may have raised.
    if (limit != 0 && regExp) JS_String_SplitRegExp(a, separator.obj, s.Text(), limit, s.Length());
    if (limit != 0 && !regExp) SplitText(a, s.Text(), s.Length(), RValue_GetText(&r), limit);
  } else {
    return;
  }
  RValue_Clear(&r);
  RValue_Clear(&result);
  result = a.array;
}
