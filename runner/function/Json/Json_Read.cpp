// The JSON reader: parsed text into new ds maps and lists, and json_decode's wrapping of other text.
#include <json-c/json.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runner/core/Code/Compare.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Json/Json_Internal.h"

namespace {

RValue Marked(int32_t index, uint32_t mark) {
  RValue v = RValue_Real(double(index));
  v.kind |= mark;
  return v;
}

// One conversion: structures are filled first and then take the first free slot of their table.
// Nothing is removed while it runs (bar a nested value a target map refuses, which resets the
// cursors), so each table is searched from just past the slot taken last.
struct Reader {
  int32_t mapFrom = 0;
  int32_t listFrom = 0;

  // Member names and texts repeat across a document: each distinct one is made and hashed once,
  // and every value shares its string. Views point into the parsed tree, which outlives the reader.
  struct Name {
    RValue key;
    uint32_t hash;
  };
  std::unordered_map<std::string_view, Name> names;

  Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() {
    for (auto& entry : names) RValue_Clear(&entry.second.key);
  }

  const Name& NameOf(const char* text) {
    auto [it, added] = names.try_emplace(std::string_view(text));
    if (added) {
      RValue::InitString(&it->second.key, text);
      it->second.hash = RValue_HashKey(&it->second.key);
    }
    return it->second;
  }

  int32_t NewMap(json_object* object) {
    CDS_Map* map = new CDS_Map();
    FillMap(*map, object, true);
    mapFrom = g_DsMaps.Add(map, mapFrom) + 1;
    return mapFrom - 1;
  }

  int32_t NewList(json_object* array) {
    CDS_List* list = new CDS_List();
    size_t n = json_object_array_length(array);
    for (size_t i = 0; i < n; ++i) {
      json_object* element = json_object_array_get_idx(array, i);
      RValue v = element ? Convert(element) : RValue_Real(0);
      list->Add(v);
      RValue_Clear(&v);
    }
    listFrom = g_DsLists.Add(list, listFrom) + 1;
    return listFrom - 1;
  }

  // A non-null JSON value as a stored value; the caller clears it.
  RValue Convert(json_object* value) {
    switch (json_object_get_type(value)) {
      case json_type_boolean: return RValue_Real(json_object_get_boolean(value) ? 1.0 : 0.0);
      case json_type_int: return RValue_Real(double(json_object_get_int64(value)));
      case json_type_double: return RValue_Real(json_object_get_double(value));
      case json_type_object: return Marked(NewMap(value), DS_MARK_MAP);
      case json_type_array: return Marked(NewList(value), DS_MARK_LIST);
      case json_type_string: {
        RValue v;
        RValue::CopyConstruct(&v, NameOf(json_object_get_string(value)).key);
        return v;
      }
      default: return RValue_Real(0);
    }
  }

  // Members in text order; `fresh` (a new map) needs no key check, as the parser keeps names unique.
  void FillMap(CDS_Map& map, json_object* object, bool fresh) {
    json_object_object_foreach(object, name, value) {
      if (!value) continue;
      const Name& key = NameOf(name);
      RValue v = Convert(value);
      if (fresh || !map.FindHashed(key.key, key.hash)) {
        map.Append(key.key, v, key.hash);
      } else if (v.kind & (DS_MARK_MAP | DS_MARK_LIST)) {
        Ds_DestroyNested(&v);
        mapFrom = listFrom = 0;
      }
      RValue_Clear(&v);
    }
  }
};

// The parsed object of the whole text, or null (not JSON, or not an object).
json_object* ParseObject(const std::string& text) {
  json_tokener* tokener = json_tokener_new();  // nesting limited to the default 32 levels
  if (!tokener) return nullptr;
  json_object* parsed = json_tokener_parse_ex(tokener, text.c_str(), -1);
  if (json_tokener_get_error(tokener) != json_tokener_success && parsed) {
    json_object_put(parsed);
    parsed = nullptr;
  }
  json_tokener_free(tokener);
  if (parsed && !json_object_is_type(parsed, json_type_object)) {
    json_object_put(parsed);
    parsed = nullptr;
  }
  return parsed;
}

std::string Wrapped(std::string_view before, std::string_view text, std::string_view after) {
  std::string out;
  out.reserve(before.size() + text.size() + after.size());
  out.append(before).append(text).append(after);
  return out;
}

// An object stays as it is, an array becomes the member default, anything else its string.
std::string WrapInput(std::string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  if (last > first) {
    char a = text[first], b = text[last - 1];
    if (a == '{' && b == '}') return std::string(text);
    if (a == '[' && b == ']') return Wrapped("{ \"default\" : ", text, " }");
  }
  return Wrapped("{ \"default\" : \"", text, "\" }");
}

}  // namespace

namespace json_internal {

bool TooLong(size_t bytes) { return bytes > size_t(INT32_MAX) - 64; }

double Decode(std::string_view input) {
  if (TooLong(input.size())) return -1;
  std::string text = WrapInput(input);
  json_object* parsed = ParseObject(text);
  if (!parsed) parsed = ParseObject(Wrapped("{ \"default\" : \"", text, "\" }"));
  if (!parsed) return -1;
  DsMutexLock lock;
  int32_t index = Reader().NewMap(parsed);
  json_object_put(parsed);
  return double(index);
}

}  // namespace json_internal

int32_t Json_DecodeToMap(const char* text, int32_t target) {
  if (!text || json_internal::TooLong(std::char_traits<char>::length(text))) return -1;
  json_object* parsed = ParseObject(text);
  if (!parsed) return -1;
  DsMutexLock lock;
  int32_t result = -1;
  if (target < 0) {
    result = Reader().NewMap(parsed);
  } else if (CDS_Map* map = g_DsMaps.Get(target)) {
    Reader().FillMap(*map, parsed, false);
  }
  json_object_put(parsed);
  return result;
}
