// The JSON writer: ds maps, lists and values to one line of text, members in the map's own order.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Json/Function_Json.h"

namespace {

// Deeper nesting than this (or a structure already being written, a cycle) is written as null.
constexpr int kMaxDepth = 512;

struct Writer {
  std::string& out;
  std::vector<const void*> path;

  void Escaped(std::string_view text);
  void Double(double d);
  void Value(const RValue& v);
  void Map(const CDS_Map& map);
  void List(const CDS_List& list);
  void Array(const RValue& v);
  bool Enter(const void* structure);
};

void Writer::Escaped(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c != '"' && c != '\\' && c != '/') continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '/': out += "\\/"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

// Six decimals, as "%f" writes them; NaN and infinities as null so the text stays readable.
void Writer::Double(double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buffer[400];
  auto done = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed, 6);
  out.append(buffer, done.ptr);
}

bool Writer::Enter(const void* structure) {
  if (int(path.size()) >= kMaxDepth) return false;
  for (const void* p : path)
    if (p == structure) return false;
  path.push_back(structure);
  return true;
}

void Writer::Value(const RValue& v) {
  char buffer[32];
  if (v.kind & DS_MARK_MAP) {
    const CDS_Map* map = g_DsMaps.Get(int32_t(v.real));
    if (map && Enter(map)) {
      Map(*map);
      path.pop_back();
    } else {
      out += "null";
    }
    return;
  }
  if (v.kind & DS_MARK_LIST) {
    const CDS_List* list = g_DsLists.Get(int32_t(v.real));
    if (list && Enter(list)) {
      List(*list);
      path.pop_back();
    } else {
      out += "null";
    }
    return;
  }
  switch (v.kind) {
    case VALUE_INT32:
      out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v.int32Value).ptr);
      return;
    case VALUE_INT64:
      out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, int32_t(uint32_t(v.int64Value))).ptr);
      return;
    case VALUE_BOOL: out += v.real != 0.0 ? "true" : "false"; return;
    case VALUE_REAL: Double(v.real); return;
    case VALUE_PTR:
      std::snprintf(buffer, sizeof buffer, "%p", v.ptr);
      Escaped(buffer);
      return;
    case VALUE_STRING: {
      const char* text = RValue_GetText(&v);
      Escaped(text ? std::string_view(text, size_t(v.str->length)) : std::string_view());
      return;
    }
    case VALUE_ARRAY: Array(v); return;
    default: out += "null"; return;  // undefined, objects and every other kind
  }
}

void Writer::Array(const RValue& v) {
  out += '[';
  bool first = true;
  if (v.arr && Enter(v.arr)) {
    for (int32_t r = 0; r < v.arr->rowCount; ++r) {
      const RefArrayRow& row = v.arr->rows[r];
      for (int32_t c = 0; c < row.length; ++c) {
        out += first ? " " : ", ";
        first = false;
        Value(row.items[c]);
      }
    }
    path.pop_back();
  }
  out += " ]";
}

void Writer::List(const CDS_List& list) {
  out += '[';
  for (int32_t i = 0; i < list.count; ++i) {
    out += i == 0 ? " " : ", ";
    Value(list.storage[i]);
  }
  out += " ]";
}

// The member name of a key: a string's text, or a plain real truncated to a 32-bit integer.
bool MemberName(const RValue& key, std::string& name) {
  if (key.kind == VALUE_STRING) {
    const char* text = RValue_GetText(&key);
    name.assign(text ? text : "");
    return true;
  }
  if (key.kind != VALUE_REAL) return false;  // other kinds have no member name: the entry is left out
  double t = std::trunc(key.real);
  int32_t i = t >= -2147483648.0 && t <= 2147483647.0 ? int32_t(t) : INT32_MIN;
  name = std::to_string(i);
  return true;
}

void Writer::Map(const CDS_Map& map) {
  struct Member {
    std::string name;
    const RValue* value;
  };
  std::vector<Member> members;
  members.reserve(size_t(map.Size()));
  bool numberKeys = false;
  for (const CDS_Map::Node* n = map.FindFirst(); n; n = map.After(n)) {
    Member m{{}, &n->value};
    if (!MemberName(n->key, m.name)) continue;
    numberKeys |= n->key.kind == VALUE_REAL;
    members.push_back(std::move(m));
  }
  // Only a number key can repeat a name: the entry met last wins, at its own position.
  if (numberKeys) {
    std::unordered_map<std::string_view, size_t> last;
    for (size_t i = 0; i < members.size(); ++i) last[members[i].name] = i;
    for (size_t i = 0; i < members.size(); ++i)
      if (last[members[i].name] != i) members[i].value = nullptr;
  }
  out += '{';
  bool first = true;
  for (const Member& m : members) {
    if (!m.value) continue;
    out += first ? " " : ", ";
    first = false;
    Escaped(m.name);
    out += ": ";
    Value(*m.value);
  }
  out += " }";
}

}  // namespace

bool Json_EncodeMap(int32_t map, std::string* text) {
  DsMutexLock lock;
  const CDS_Map* m = g_DsMaps.Get(map);
  if (!m) return false;
  std::string out;
  Writer writer{out, {m}};
  writer.Map(*m);
  *text = std::move(out);
  return true;
}
