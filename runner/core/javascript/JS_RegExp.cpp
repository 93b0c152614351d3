// RegExp objects on the byte-oriented pattern library: construction, flags, toString, exec, test and the matcher.
#include "runner/core/javascript/JS_RegExp.h"

#include <pcre.h>

#include <cstring>
#include <string>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Exception.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"
#include "runner/core/javascript/JS_String.h"

// Builds RegExp objects from a pattern and flags, compiles them with PCRE and runs searches on
// them. JS_RegExp_Setup must run first, since new objects take this prototype. Both
// JS_RegExp_Construct and JS_RegExp_From go through Build, which stores the compiled code on the
// object, where the later searches find it. Searches end in JS_RegExp_Run; JS_RegExp_Match wraps
// it for exec and records in "lastIndex" where the next global search begins.
QbObjectBase* g_JSRegExpPrototype = nullptr;

namespace {
// Sizes count ints, not matches. PCRE uses three ints per pair, the third being workspace, so 100
// gives 33 pairs (the whole match and 32 groups) and 30 gives 10.
constexpr int32_t kExecVector = 100;
constexpr int32_t kTestVector = 30;
const char* const kPatternConvert = "Could not convert pattern argument to a string in new RegExp";

// Goes by class name alone, so g_JSRegExpPrototype passes as well, although Build never ran on it.
bool IsRegExpObject(QbObjectBase* obj) { return obj && obj->className && std::strcmp(obj->className, "RegExp") == 0; }
bool IsAbsent(int32_t argc, RValue* args, int32_t i) {
  // An explicit undefined counts the same as an argument that was not passed.
  return i >= argc || JS_IsUnsetOrUndefined(&args[i]);
}

void SetNull(RValue& result) {
  RValue_Clear(&result);
  result.int64Value = 0;
  result.kind = VALUE_NULL;
}

// A property read through [[Get]]; the caller clears it.
RValue GetValue(QbObjectBase* obj, const char* name) {
  RValue v = RValue_Unset();
  JS_Get(obj, &v, name);
  if (v.Kind() == VALUE_UNSET) v = RValue_Undefined();
  return v;
}

bool GetFlag(QbObjectBase* obj, const char* name) {
  RValue v = GetValue(obj, name);
  bool on = Arg_GetBool(&v, 1, 0);
  RValue_Clear(&v);
  return on;
}

int32_t GetLastIndex(QbObjectBase* obj) {
  RValue v = GetValue(obj, "lastIndex");
  int32_t i = Arg_GetInt32(&v, 1, 0);
  RValue_Clear(&v);
  return i;
}

void PutLastIndex(QbObjectBase* rx, int32_t value, bool throwFlag) {
  RValue v = RValue_Real(double(value));
  JS_Put(rx, &v, "lastIndex", throwFlag);
}

// Only reports to the console and raises no script error; searchWording matters just for codes
// without a case of their own.
void PrintFailure(int32_t code, bool searchWording) {
  switch (code) {
    case PCRE_ERROR_NOMEMORY: DebugConsole("PCRE_ERROR_NOMEMORY error\n"); break;
    case PCRE_ERROR_UNKNOWN_NODE: DebugConsole("PCRE_ERROR_UNKNOWN_NODE error\n"); break;
    case PCRE_ERROR_BADMAGIC: DebugConsole("PCRE_ERROR_BADMAGIC error\n"); break;
    case PCRE_ERROR_BADOPTION: DebugConsole("PCRE_ERROR_BADOPTION error\n"); break;
    case PCRE_ERROR_NULL: DebugConsole("PCRE_ERROR_NULL error\n"); break;
    default: DebugConsole(searchWording ? "unknown error\n" : "unkown error\n"); break;
  }
}

// The pattern and flag texts of the constructor's arguments; false when an error is pending.
bool ReadArguments(int32_t argc, RValue* args, std::string* pattern, std::string* flags) {
  RValue first = argc > 0 ? args[0] : RValue_Undefined();
  if (first.Kind() == VALUE_OBJECT && IsRegExpObject(first.obj)) {
    // A RegExp argument brings its own flags, so giving a second argument with it is an error.
    if (!IsAbsent(argc, args, 1)) {
      JS_ThrowTypeError("flags is not undefined at RegExp construction");
      return false;
    }
    RValue source = GetValue(first.obj, "source");
    // RegExp.prototype has no "source": its getter report goes on with the empty pattern.
    const char* sourceText = Arg_GetString(&source, 1, 0);
    *pattern = sourceText ? sourceText : "";
    RValue_Clear(&source);
    // The flags are turned back into text, such as "gm", so that a copy passes through the same
    // parsing as a new pattern.
    if (GetFlag(first.obj, "global")) *flags += 'g';
    if (GetFlag(first.obj, "ignoreCase")) *flags += 'i';
    if (GetFlag(first.obj, "multiline")) *flags += 'm';
    return true;
  }
  struct Part {
    int32_t index;
    std::string* text;
    const char* failure;
  } parts[] = {{0, pattern, kPatternConvert},
               {1, flags, "Could not convert flags argument to a string in new RegExp"}};
  for (const Part& p : parts) {
    if (IsAbsent(argc, args, p.index)) continue;
    RValue text = RValue_Unset();
    int32_t code = JS_ToString(&text, &args[p.index]);
    if (code == JS_FAILED) JS_ThrowTypeError(p.failure);
    // Other codes than JS_FAILED mean that an error is already pending, so none is added.
    if (code != JS_DONE) return false;
    *p.text = RValue_GetText(&text);
    RValue_Clear(&text);
  }
  return true;
}

struct Flags {
  bool global = false, ignoreCase = false, multiline = false, malformed = false;
};
Flags ParseFlags(const std::string& text) {
  Flags f;
  for (char c : text) {
    bool* flag = c == 'g' ? &f.global : c == 'i' ? &f.ignoreCase : c == 'm' ? &f.multiline : nullptr;
    // An unknown letter or a repeated one is malformed: in "gg" the second g finds its flag
    // already set. Scanning goes on, so "xg" still sets global.
    if (!flag || *flag) f.malformed = true;
    if (flag) *flag = true;
  }
  return f;
}

// Fills a new RegExp object; false when it raised.
bool Build(QbObjectBase* rx, int32_t argc, RValue* args) {
  std::string pattern, flagText;
  if (!ReadArguments(argc, args, &pattern, &flagText)) return false;
  Flags f = ParseFlags(flagText);
  bool ok = true;
  // Building continues after this error, so the object still gets its code and properties; the
  // false at the end is what makes JS_RegExp_From return null.
  if (f.malformed) {
    JS_ThrowSyntaxError("malformed flags in RegExp");
    ok = false;
  }
  // PCRE_UTF8 is not set, so matching and offsets count bytes, in step with the strlen lengths
  // that exec and test pass.
  int options = PCRE_JAVASCRIPT_COMPAT | (f.ignoreCase ? PCRE_CASELESS : 0) | (f.multiline ? PCRE_MULTILINE : 0);
  const char* error = nullptr;
  int errorOffset = 0;
  pcre* code = pcre_compile(pattern.c_str(), options, &error, &errorOffset, nullptr);
  if (!code) {
    JS_ThrowSyntaxError(error ? error : "NoMessage");
    return false;
  }
  rx->regexCompiled = code;
  // A null study result is normal: PCRE found nothing to speed up, and its functions accept null
  // there.
  rx->regexStudy = pcre_study(code, 0, &error);
  RValue source = RValue_Unset();
  RValue::InitString(&source, pattern.c_str());
  rx->AddValue("source", &source, 0);
  RValue_Clear(&source);
  rx->AddBool("global", f.global, 0);
  rx->AddBool("ignoreCase", f.ignoreCase, 0);
  rx->AddBool("multiline", f.multiline, 0);
  // The one writable property, because matches have to update it; the others are fixed once built.
  rx->AddReal("lastIndex", 0.0, PROPERTY_WRITABLE);
  return ok;
}

// this as a RegExp and the text of the first argument; false when an error is pending.
bool ExecArguments(CInstance* self, int32_t argc, RValue* args, QbObjectBase** rx, RValue* text) {
  *rx = JS_SelfObject(self);
  if (!IsRegExpObject(*rx)) {
    JS_ThrowTypeError("NoMessage");
    return false;
  }
  // With no argument the subject is undefined, which converts to the text "undefined".
  RValue subject = argc > 0 ? args[0] : RValue_Undefined();
  *text = RValue_Unset();
  int32_t code = JS_ToString(text, &subject);
  if (code == JS_FAILED) JS_ThrowTypeError(kPatternConvert);
  // On true the caller owns text and must clear it.
  return code == JS_DONE;
}

// The start that exec and test search from: "lastIndex" for a global RegExp, else 0.
int32_t SearchStart(QbObjectBase* rx) {
  int32_t lastIndex = GetLastIndex(rx);
  return GetFlag(rx, "global") ? lastIndex : 0;
}

void AppendElement(RValue* array, int32_t index, const RValue* value) {
  RValue key = RValue_Real(double(index));
  JS_Array_SetElement(array, &key, value);
}

// exec's result array: elements 0 to the capture count, "index" and "input".
void MakeExecResult(RValue& result, QbObjectBase* rx, const RValue* text, const int* vector, int32_t count) {
  int captures = 0;
  // The group count comes from the pattern, not from the match, so the array length doesn't depend
  // on which groups took part. For (a)|(b) on "a", captures is 2 and count is 2, so element 2
  // stays undefined and the length is 3.
  pcre_fullinfo(static_cast<pcre*>(rx->regexCompiled), static_cast<pcre_extra*>(rx->regexStudy),
                PCRE_INFO_CAPTURECOUNT, &captures);
  RValue_Clear(&result);
  QbObjectBase* array = JS_Array_New(&result, captures + 1);
  const char* subject = RValue_GetText(text);
  for (int32_t k = 0; k <= captures; ++k) {
    RValue element = RValue_Undefined();
    const char* part = nullptr;
    if (k < count && pcre_get_substring(subject, const_cast<int*>(vector), count, k, &part) >= 0) {
      RValue::InitString(&element, part);
      // PCRE allocated the substring, so it must be released through PCRE once the element has its
      // text.
      pcre_free_substring(part);
    }
    AppendElement(&result, k, &element);
    RValue_Clear(&element);
  }
  array->AddReal("index", double(vector[0]), PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  array->AddValue("input", text, PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  RValue length = RValue_Real(double(captures + 1));
  JS_Put(array, &length, "length", false);
}
}  // namespace

bool JS_IsRegExp(const RValue* v) { return v->Kind() == VALUE_OBJECT && IsRegExpObject(v->obj); }

// Memory from pcre_compile has to go back through pcre_free, not delete.
void JS_RegExp_Free(void* data) { pcre_free(data); }

void JS_RegExp_Construct(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* rx = JS_NewObject(g_JSRegExpPrototype, "RegExp");
  RValue_Clear(&result);
  // The result is set before Build runs, so it holds the object even when Build raises an error.
  result = JS_ObjectValue(rx);
  Build(rx, argc, args);
}

QbObjectBase* JS_RegExp_From(const RValue* value) {
  QbObjectBase* rx = JS_NewObject(g_JSRegExpPrototype, "RegExp");
  // Build wants a modifiable argument array, so the constant value is copied into a local array of
  // one.
  RValue argument = *value;
  return Build(rx, 1, &argument) ? rx : nullptr;
}

// Returns how many pairs of vector are filled, or -1. No match and a PCRE error both give -1, but
// only the error is printed.
int32_t JS_RegExp_Run(QbObjectBase* rx, const char* text, int32_t length, int32_t start, int* vector, int32_t size,
                      bool searchWording) {
  int c = pcre_exec(static_cast<pcre*>(rx->regexCompiled), static_cast<pcre_extra*>(rx->regexStudy), text, length,
                    start, 0, vector, size);
  // 0: the vector was too small; it holds as many pairs as fit.
  if (c == 0) return size / 3;
  if (c > 0) return c;
  if (c != PCRE_ERROR_NOMATCH) PrintFailure(c, searchWording);
  return -1;
}

int32_t JS_RegExp_Match(QbObjectBase* rx, const char* text, int32_t length, int* vector, int32_t size, int32_t* count,
                        int32_t start) {
  // A start equal to length is allowed, as an empty match can still occur at the end.
  int32_t c = start < 0 || start > length ? -1 : JS_RegExp_Run(rx, text, length, start, vector, size, false);
  if (c < 0) {
    PutLastIndex(rx, 0, false);
    return -1;
  }
  // Stores the end of the whole match. With a global "a" on "aba", the first call ends at 1, the
  // second starts there and ends at 3, and the third finds nothing and resets "lastIndex" to 0.
  PutLastIndex(rx, vector[1], true);
  *count = c;
  return vector[1];
}

void JS_RegExp_exec(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* rx = nullptr;
  RValue text;
  if (!ExecArguments(self, argc, args, &rx, &text)) return;
  const char* subject = RValue_GetText(&text);
  auto length = int32_t(std::strlen(subject));
  int vector[kExecVector];
  int32_t count = 0;
  // The return value is an end offset, and an empty match at the start gives 0, so only a negative
  // value means failure.
  if (JS_RegExp_Match(rx, subject, length, vector, kExecVector, &count, SearchStart(rx)) < 0) {
    SetNull(result);
  } else {
    MakeExecResult(result, rx, &text, vector, count);
  }
  // The text must live until here, because the offsets in vector point into it while the result
  // array is built.
  RValue_Clear(&text);
}

void JS_RegExp_test(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* rx = nullptr;
  RValue text;
  if (!ExecArguments(self, argc, args, &rx, &text)) return;
  const char* subject = RValue_GetText(&text);
  auto length = int32_t(std::strlen(subject));
  int32_t start = SearchStart(rx);
  int vector[kTestVector];
  // The range tests come first, so PCRE is never called with a start outside the text.
  bool found = start >= 0 && start <= length && JS_RegExp_Run(rx, subject, length, start, vector, kTestVector, false) >= 0;
  RValue_Clear(&text);
  RValue_Clear(&result);
  result = RValue_Bool(found);
}

void JS_RegExp_toString(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* rx = JS_SelfObject(self);
  if (!IsRegExpObject(rx)) {
    JS_ThrowTypeError("NoMessage");
    return;
  }
  RValue source = GetValue(rx, "source");
  RValue sourceText = RValue_Unset();
  int32_t code = JS_ToString(&sourceText, &source);
  RValue_Clear(&source);
  if (code != JS_DONE) {
    if (code == JS_FAILED) JS_ThrowTypeError("NoMessage");
    return;
  }
  std::string text = std::string("/") + RValue_GetText(&sourceText) + "/";
  RValue_Clear(&sourceText);
  const char* const flags[3][2] = {{"global", "g"}, {"ignoreCase", "i"}, {"multiline", "m"}};
  // The table fixes the order of the letters: source "a+b" with multiline and global set gives
  // "/a+b/gm".
  for (const auto& f : flags) {
    RValue v = GetValue(rx, f[0]);
    if (JS_ToBoolean(&v)) text += f[1];
    RValue_Clear(&v);
  }
  JS_SetResultText(result, text.c_str());
}

void JS_RegExp_Setup() {
  // Needs g_JSObjectPrototype, so the Object prototype has to exist before this call.
  g_JSRegExpPrototype = JS_NewObject(g_JSObjectPrototype, "RegExp");
  struct Method {
    const char* name;
    NativeFunction function;
    int32_t length;
  } const methods[] = {{"toString", JS_RegExp_toString, 0}, {"exec", JS_RegExp_exec, 1}, {"test", JS_RegExp_test, 1}};
  for (const Method& m : methods)
    g_JSRegExpPrototype->AddObject(m.name, JS_NewFunctionObject(m.function, m.length, false),
                                   PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  CScriptRef* constructor = JS_NewFunctionObject(JS_RegExp_Construct, 2, false);
  // The same function serves as call and construct hook, so RegExp("a") without new also makes a
  // new object.
  constructor->constructHook = reinterpret_cast<ObjectHookFn>(&JS_RegExp_Construct);
  g_JSRegExpPrototype->AddObject("constructor", constructor, 0);
  RValue protoValue = JS_ObjectValue(g_JSRegExpPrototype);
  // Links the pair in the other direction: the prototype names its constructor, and the
  // constructor keeps the prototype in slot 0.
  JS_SetPositionalSlot(constructor, 0, &protoValue, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  if (g_GlobalObject) g_GlobalObject->AddObject("RegExp", constructor, 0);
}
