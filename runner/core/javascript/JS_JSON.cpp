// The JSON object of the script library: parse through json-c's tokener, stringify through its writer.
#include "runner/core/javascript/JS_JSON.h"

#include <json-c/json.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"

namespace {
// Objects deeper than this in one stringify are refused like a cycle (bounds the machine stack).
constexpr size_t kMaxStringifyDepth = 1000;

std::vector<QbObjectBase*>& Converting() {
  static std::vector<QbObjectBase*> stack;
  return stack;
}

bool OnlyWhitespace(const char* p) {
  for (; *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
  return true;
}

void SetText(RValue* out, const char* text) {
  *out = RValue_Unset();
  RValue::InitString(out, text);
}

json_object* DoubleNode(double d) {
  // NaN and the infinities have no JSON form.
  if (std::isnan(d) || std::isinf(d)) return nullptr;
  char text[400];
  std::snprintf(text, sizeof text, "%lf", d);
  return json_object_new_double_s(d, text);
}

// Bytes of text inside the quotes the writer gives for n bytes of s: the two-character escapes, "\u00XX"
// for the other control characters.
uint64_t EscapedLength(const char* s, size_t n) {
  uint64_t length = n;
  for (size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == '\b' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '"' || c == '\\' || c == '/') length += 1;
    else if (c < 0x20) length += 5;
  }
  return length;
}

// The size of the writer's spaced text of node ("{ "k": v, ... }", "[ v, ... ]"): exact, or when !exact a
// bound it never passes, found without reading the texts.
uint64_t JsonTextLength(json_object* node, bool exact) {
  switch (node ? json_object_get_type(node) : json_type_null) {
    case json_type_null: return 4;
    case json_type_string: {
      auto n = size_t(json_object_get_string_len(node));
      return 2 + (exact ? EscapedLength(json_object_get_string(node), n) : 6 * uint64_t(n));
    }
    case json_type_object: {
      uint64_t total = 3;  // "{" and " }"
      bool first = true;
      json_object_object_foreach(node, key, member) {
        size_t n = std::strlen(key);
        // [","] " " quote key "\": " value
        total += (first ? 0 : 1) + 2 + (exact ? EscapedLength(key, n) : 6 * uint64_t(n)) + 3 + JsonTextLength(member, exact);
        first = false;
      }
      return total;
    }
    case json_type_array: {
      uint64_t total = 3;  // "[" and " ]"
      size_t count = json_object_array_length(node);
      for (size_t i = 0; i < count; ++i) total += (i ? 2 : 1) + JsonTextLength(json_object_array_get_idx(node, i), exact);
      return total;
    }
    default: {
      // A number or a boolean: its own short text (a number's is at most 400 bytes, as DoubleNode makes it).
      if (!exact) return 400;
      size_t n = 0;
      json_object_to_json_string_length(node, JSON_C_TO_STRING_SPACED, &n);
      return n;
    }
  }
}

json_object* RunnerArrayNode(const RValue* v, bool* failed) {
  json_object* node = json_object_new_array();
  if (!v->arr) return node;
  for (int32_t r = 0; r < v->arr->rowCount && !*failed; ++r) {
    const RefArrayRow& row = v->arr->rows[r];
    for (int32_t c = 0; c < row.length && !*failed; ++c) json_object_array_add(node, JS_RValueToJson(&row.items[c], failed));
  }
  return node;
}
}  // namespace

// ---------------------------------------------------------------- JSON to values

void JS_JsonToValue(json_object* node, RValue* out) {
  switch (node ? json_object_get_type(node) : json_type_null) {
    case json_type_null: *out = RValue_Undefined(); return;
    case json_type_boolean: *out = RValue_Real(json_object_get_boolean(node) ? 1 : 0); return;
    case json_type_double: *out = RValue_Real(json_object_get_double(node)); return;
    case json_type_int: *out = RValue_Real(double(json_object_get_int64(node))); return;
    case json_type_string: SetText(out, json_object_get_string(node)); return;
    case json_type_object: JS_JsonObjectToObject(node, out); return;
    case json_type_array: JS_JsonArrayToArray(node, out); return;
  }
  *out = RValue_Undefined();
}

void JS_JsonObjectToObject(json_object* node, RValue* out) {
  QbObjectBase* obj = JS_NewPlainObject(out);
  ContextStack_Push(obj);
  json_object_object_foreach(node, key, member) {
    RValue v = RValue_Unset();
    JS_JsonToValue(member, &v);
    obj->AddValue(key, &v, PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
    RValue_Clear(&v);
  }
  ContextStack_Pop();
}

void JS_JsonArrayToArray(json_object* node, RValue* out) {
  int32_t n = int32_t(json_object_array_length(node));
  QbObjectBase* array = JS_Array_New(out, n);
  QbObjectBase* store = JS_ElementStore(array);
  ContextStack_Push(array);
  for (int32_t i = 0; i < n; ++i) {
    JS_JsonToValue(json_object_array_get_idx(node, size_t(i)), &store->slots[i]);
    store->slots[i].flags = JS_ELEMENT_FLAGS;
    store->slotCount = i + 1;
  }
  ContextStack_Pop();
}

// ---------------------------------------------------------------- values to JSON

json_object* JS_RValueToJson(const RValue* v, bool* failed) {
  switch (v->kind) {
    case VALUE_INT32: return json_object_new_int(v->int32Value);
    case VALUE_INT64: return json_object_new_int(int32_t(uint32_t(uint64_t(v->int64Value))));
    case VALUE_BOOL: return json_object_new_boolean(v->real != 0 || std::isnan(v->real));
    case VALUE_REAL: return DoubleNode(v->real);
    case VALUE_PTR: {
      char text[32];
      std::snprintf(text, sizeof text, "%p", v->ptr);
      return json_object_new_string(text);
    }
    case VALUE_STRING: return json_object_new_string(RValue_GetText(v));
    case VALUE_ARRAY: return RunnerArrayNode(v, failed);
    case VALUE_OBJECT: return JS_ValueToJson(v, failed);
    default: return nullptr;
  }
}

json_object* JS_ValueToJson(const RValue* object, bool* failed) {
  QbObjectBase* obj = object->obj;
  if (!obj) return nullptr;
  auto& converting = Converting();
  for (QbObjectBase* o : converting)
    if (o == obj) *failed = true;
  if (*failed || converting.size() >= kMaxStringifyDepth) {
    *failed = true;
    return nullptr;
  }
  converting.push_back(obj);
  json_object* node = json_object_new_object();
  PropertyIterator it;
  PropertyIterator_Init(&it, obj, PROPERTY_ENUMERABLE);
  RValue key;
  while (!*failed && PropertyIterator_Next(&it, &key)) {
    RValue value;
    JS_GetProperty(obj, &value, RValue_GetText(&key));
    json_object_object_add(node, RValue_GetText(&key), JS_RValueToJson(&value, failed));
    RValue_Clear(&key);
  }
  converting.pop_back();
  return node;
}

// ---------------------------------------------------------------- parse and stringify

namespace {
// The writer's text of node, or the empty text after a report when it would pass the longest text. The
// writer's own buffer has int sizes and drops what does not fit without failing, so the size is known
// first: the exact one when the quick bound could pass the longest text or what the writer holds.
const char* WholeText(json_object* node) {
  constexpr const char* kName = "JSON.stringify";
  constexpr uint64_t kWriterHolds = uint64_t(INT32_MAX) - 16;
  uint64_t length = JsonTextLength(node, false);
  bool exact = length > RefString_MaxLength() || length > kWriterHolds;
  if (exact) length = JsonTextLength(node, true);
  if (!RefString_Fits(length, kName)) return "";
  size_t written = 0;
  const char* text = json_object_to_json_string_length(node, JSON_C_TO_STRING_SPACED, &written);
  if (text && (!exact || written == length)) return text;
  char message[160];
  std::snprintf(message, sizeof message, "%s: the writer could not make the whole text of %llu bytes", kName,
                static_cast<unsigned long long>(length));
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(message, 0);
  return "";
}
}  // namespace

void JS_JSON_parse(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue arg = argc >= 1 ? args[0] : RValue_Undefined();
  RValue text = RValue_Unset();
  int32_t code = JS_ToString(&text, &arg);
  if (code == JS_PENDING) return;
  if (code == JS_FAILED) {
    JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
    return;
  }
  const char* bytes = RValue_GetText(&text);
  size_t length = std::strlen(bytes);
  json_tokener* tok = json_tokener_new();
  // The terminating zero goes in too: it ends a number or literal at the end of the text,
  // which the tokener otherwise keeps waiting on.
  json_object* tree = json_tokener_parse_ex(tok, bytes, int(length + 1));
  size_t end = json_tokener_get_parse_end(tok);
  // The tokener stops after a complete value: whitespace after it is not an error.
  if (end < length && !OnlyWhitespace(bytes + end)) {
    char message[128];
    std::snprintf(message, sizeof message, "JSON.parse - unexpected non-whitespace character at pos %d of input", int(end));
    json_tokener_free(tok);
    json_object_put(tree);
    RValue_Clear(&text);
    JS_ThrowSyntaxError(message);
    return;
  }
  json_tokener_error error = json_tokener_get_error(tok);
  json_tokener_free(tok);
  RValue_Clear(&text);
  if (error != json_tokener_success) {
    json_object_put(tree);
    JS_ThrowSyntaxError("JSON.parse - error parsing input data");
    return;
  }
  JS_JsonToValue(tree, &result);
  json_object_put(tree);
}

void JS_JSON_stringify(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue value = argc >= 1 ? args[0] : RValue_Undefined();
  bool failed = false;
  json_object* node = JS_RValueToJson(&value, &failed);
  if (failed) {
    json_object_put(node);
    JS_ThrowTypeError("NoMessage");
    return;
  }
  SetText(&result, node ? WholeText(node) : "null");
  json_object_put(node);
}

void JS_JSON_Setup() {
  QbObjectBase* json = JS_NewObject(g_JSObjectPrototype, "JSON");
  json->AddObject("parse", JS_NewFunctionObject(JS_JSON_parse, 0, false), PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  json->AddObject("stringify", JS_NewFunctionObject(JS_JSON_stringify, 0, false), PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  if (g_GlobalObject) g_GlobalObject->AddObject("JSON", json, 0);
}
