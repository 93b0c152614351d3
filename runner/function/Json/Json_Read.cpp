// The JSON reader: parsed text into new ds maps and lists, and json_decode's wrapping of other text.
#include <json-c/json.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Reads plain JSON straight into ds maps and lists, in the same order and to the same values as
// the json-c path. It declines (-1, leaving nothing behind) on everything json-c reads more
// loosely or differently: comments, \u escapes, control characters, numbers outside plain JSON,
// other literals, repeated member names, deep nesting and trailing text; the json-c path then
// reads the text.
class FastReader {
 public:
  explicit FastReader(const std::string& text) : p_(text.c_str()), end_(text.c_str() + text.size()) {}
  FastReader(const FastReader&) = delete;
  FastReader& operator=(const FastReader&) = delete;
  ~FastReader() {
    for (auto& entry : names_) RValue_Clear(&entry.second.key);
  }

  // The index of the new map of the whole text, or -1.
  int32_t Read() {
    Blank();
    if (p_ == end_ || *p_ != '{') return -1;
    ++p_;
    int32_t index = -1;
    if (!Object(index)) return -1;
    Blank();
    if (p_ != end_) {
      RValue top = Marked(index, DS_MARK_MAP);
      Ds_DestroyNested(&top);
      return -1;
    }
    return index;
  }

 private:
  static constexpr int kMaxDepth = 30;  // json-c refuses deeper nesting itself

  struct Name {
    RValue key;
    uint32_t hash;
    uint32_t object;  // the last object that used this name as a member
  };

  const char* p_;
  const char* end_;
  int depth_ = 0;
  uint32_t objects_ = 0;
  int32_t mapFrom_ = 0;
  int32_t listFrom_ = 0;
  std::unordered_map<std::string_view, Name> names_;
  std::vector<std::unique_ptr<std::string>> unescaped_;  // storage of names with escapes
  std::string scratch_;

  void Blank() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool Take(char c) {
    Blank();
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  // A string at p_ (past its opening quote) as an interned name; null when declined.
  Name* String() {
    const char* start = p_;
    while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20) ++p_;
    if (p_ == end_) return nullptr;
    std::string_view view(start, size_t(p_ - start));
    if (*p_ == '\\') {
      scratch_.assign(start, p_);
      while (p_ != end_ && *p_ != '"') {
        char c = *p_++;
        if (static_cast<unsigned char>(c) < 0x20) return nullptr;
        if (c != '\\') {
          scratch_ += c;
          continue;
        }
        if (p_ == end_) return nullptr;
        switch (*p_++) {
          case '"': scratch_ += '"'; break;
          case '\\': scratch_ += '\\'; break;
          case '/': scratch_ += '/'; break;
          case 'b': scratch_ += '\b'; break;
          case 'f': scratch_ += '\f'; break;
          case 'n': scratch_ += '\n'; break;
          case 'r': scratch_ += '\r'; break;
          case 't': scratch_ += '\t'; break;
          default: return nullptr;
        }
      }
      if (p_ == end_) return nullptr;
      view = scratch_;
    } else if (*p_ != '"') {
      return nullptr;
    }
    ++p_;
    auto it = names_.find(view);
    if (it != names_.end()) return &it->second;
    if (view.data() == scratch_.data()) {
      unescaped_.push_back(std::make_unique<std::string>(scratch_));
      view = *unescaped_.back();
    }
    Name& made = names_[view];
    RValue::InitString(&made.key, std::string(view).c_str());
    made.hash = RValue_HashKey(&made.key);
    made.object = 0;
    return &made;
  }

  // A number in plain JSON form; integers of up to 18 digits exactly, others (longer integers
  // too, which 64 bits may not hold) by strtod.
  bool Number(RValue& out) {
    const char* start = p_;
    bool negative = p_ != end_ && *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !std::isdigit(static_cast<unsigned char>(*p_))) return false;
    const char* digits = p_;
    if (*p_ == '0') ++p_;
    else
      while (p_ != end_ && std::isdigit(static_cast<unsigned char>(*p_))) ++p_;
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (p_ == end_ || !std::isdigit(static_cast<unsigned char>(*p_))) return false;
      while (p_ != end_ && std::isdigit(static_cast<unsigned char>(*p_))) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !std::isdigit(static_cast<unsigned char>(*p_))) return false;
      while (p_ != end_ && std::isdigit(static_cast<unsigned char>(*p_))) ++p_;
    }
    if (p_ != end_ && (std::isalnum(static_cast<unsigned char>(*p_)) || *p_ == '.')) return false;
    if (whole && p_ - digits <= 18) {
      int64_t n = 0;
      for (const char* d = digits; d != p_; ++d) n = n * 10 + (*d - '0');
      out = RValue_Real(double(negative ? -n : n));
      return true;
    }
    out = RValue_Real(std::strtod(start, nullptr));
    return true;
  }

  bool Literal(const char* word, size_t length) {
    if (size_t(end_ - p_) < length || std::memcmp(p_, word, length) != 0) return false;
    p_ += length;
    return p_ == end_ || !std::isalnum(static_cast<unsigned char>(*p_));
  }

  // One value; `present` is false for null. On false nothing is held.
  bool Value(RValue& out, bool& present) {
    Blank();
    if (p_ == end_) return false;
    present = true;
    switch (*p_) {
      case '{': {
        ++p_;
        int32_t index = -1;
        if (!Object(index)) return false;
        out = Marked(index, DS_MARK_MAP);
        return true;
      }
      case '[': {
        ++p_;
        int32_t index = -1;
        if (!List(index)) return false;
        out = Marked(index, DS_MARK_LIST);
        return true;
      }
      case '"': {
        ++p_;
        Name* text = String();
        if (!text) return false;
        RValue::CopyConstruct(&out, text->key);
        return true;
      }
      case 't': out = RValue_Real(1.0); return Literal("true", 4);
      case 'f': out = RValue_Real(0.0); return Literal("false", 5);
      case 'n': present = false; return Literal("null", 4);
      default: return Number(out);
    }
  }

  // An object at p_ (past its brace), registered once whole.
  bool Object(int32_t& index) {
    if (++depth_ > kMaxDepth) return false;
    auto map = std::make_unique<CDS_Map>();
    uint32_t self = ++objects_;
    if (!Take('}')) {
      do {
        if (!Take('"')) return false;
        Name* name = String();
        if (!name || !Take(':')) return false;
        if (name->object == self || (name->object > self && map->FindHashed(name->key, name->hash))) return false;
        name->object = self;
        RValue v;
        bool present = false;
        if (!Value(v, present)) return false;
        if (present) {
          map->Append(name->key, v, name->hash);
          RValue_Clear(&v);
        }
      } while (Take(','));
      if (!Take('}')) return false;
    }
    --depth_;
    mapFrom_ = g_DsMaps.Add(map.release(), mapFrom_) + 1;
    index = mapFrom_ - 1;
    return true;
  }

  bool List(int32_t& index) {
    if (++depth_ > kMaxDepth) return false;
    auto list = std::make_unique<CDS_List>();
    if (!Take(']')) {
      do {
        RValue v;
        bool present = false;
        if (!Value(v, present)) return false;
        if (!present) v = RValue_Real(0);
        list->Add(v);
        RValue_Clear(&v);
      } while (Take(','));
      if (!Take(']')) return false;
    }
    --depth_;
    listFrom_ = g_DsLists.Add(list.release(), listFrom_) + 1;
    index = listFrom_ - 1;
    return true;
  }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// json-c keeps integer literals in 64 bits and clamps larger ones to the 64-bit limits. Every
// integer literal of more than 18 digits (outside strings and comments) is given a fraction in
// `out`, so that json-c reads it as the real it is; false when there is none.
bool WidenLongIntegers(const std::string& text, std::string* out) {
  const size_t size = text.size();
  size_t copied = 0;
  size_t i = 0;
  while (i < size) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      for (++i; i < size && text[i] != c; ++i)
        if (text[i] == '\\') ++i;
      ++i;
    } else if (c == '/' && i + 1 < size && (text[i + 1] == '*' || text[i + 1] == '/')) {
      const bool block = text[i + 1] == '*';
      const size_t end = block ? text.find("*/", i + 2) : text.find('\n', i + 2);
      i = end == std::string::npos ? size : end + (block ? 2 : 1);
    } else if (IsDigit(c)) {
      const size_t start = i;
      while (i < size && IsDigit(text[i])) ++i;
      // Not part of a longer number (a fraction or an exponent, signed or not) or of a word.
      size_t sign = start;
      if (sign > 0 && (text[sign - 1] == '-' || text[sign - 1] == '+')) --sign;
      const bool alone = (sign == 0 || !IsWordChar(text[sign - 1])) && (i == size || !IsWordChar(text[i]));
      if (alone && i - start > 18) {
        out->append(text, copied, i - copied).append(".0");
        copied = i;
      }
    } else {
      ++i;
    }
  }
  if (copied == 0) return false;
  out->append(text, copied, std::string::npos);
  return true;
}

// The parsed object of the whole text, or null (not JSON, or not an object).
json_object* ParseObject(const std::string& original) {
  std::string widened;
  const std::string& text = WidenLongIntegers(original, &widened) ? widened : original;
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

bool g_JsonFastRead = true;

int32_t DecodeDirect(const std::string& text) {
  DsMutexLock lock;
  return FastReader(text).Read();
}

bool TooLong(size_t bytes) { return bytes > size_t(INT32_MAX) - 64; }

double Decode(std::string_view input) {
  if (TooLong(input.size())) return -1;
  std::string text = WrapInput(input);
  if (g_JsonFastRead) {
    int32_t index = DecodeDirect(text);
    if (index >= 0) return double(index);
  }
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
