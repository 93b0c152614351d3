// String built-ins: positions in characters of UTF-8 text, search, copy, edit, replace, case,
// filters, number formatting, character codes and the real/string conversions.
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Code/Value_Text.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Text.h"
#include "runner/function/General/Function_General.h"

namespace {

// Field width and decimals of string_format are capped so the printed text stays bounded.
constexpr int32_t kFormatMaxWidth = 255;
constexpr int32_t kFormatMaxDecimals = 99;

void SetReal(RValue& result, double d) {
  RValue_Clear(&result);
  result.kind = VALUE_REAL;
  result.real = d;
}

void SetText(RValue& result, const std::string& text) {
  RValue_Clear(&result);
  RValue::InitString(&result, text.c_str());
}

// Byte offset of character `index` (0-based), or the text's end when it has fewer characters.
const char* CharAt(const char* text, int32_t index) {
  const char* p = text;
  for (int32_t i = 0; i < index && *p; ++i) UTF8_GetChar(&p);
  return p;
}

// The bytes of at most `count` characters from p.
std::string TakeChars(const char* p, int32_t count) {
  const char* end = CharAt(p, count);
  return std::string(p, size_t(end - p));
}

// The value's text by the value-to-text conversion.
std::string ValueText(const RValue* v) {
  int32_t capacity = 256;
  auto* start = static_cast<char*>(MemoryManager::Alloc(uint32_t(capacity), "Function_Strings", 1, true));
  char* cursor = start;
  RValue_AppendText(&cursor, &start, &capacity, v);
  std::string text(start);
  MemoryManager::Free(start);
  return text;
}

}  // namespace

// 0-based character index of the first exact match of needle in text; -1 when either is
// null or empty or there is none.
int32_t String_PosIndex(const char* needle, const char* text) {
  if (!needle || !text || !*needle || !*text) return -1;
  int32_t needleLength = UTF8_Length(needle);
  const char* p = text;
  for (int32_t i = 0; *p; ++i) {
    if (UTF8_CompareN(p, needle, needleLength) == 0) return i;
    UTF8_GetChar(&p);
  }
  return -1;
}

namespace {

// Calls found(match, end) for the first (or every) occurrence of substr in str, left to right, with the
// byte range each match takes; the search goes on after a match's end. Positions step by character, so
// this is the walk that String_PosIndex makes over what is left after each match.
template <typename Found>
void ForEachMatch(const char* str, const char* substr, bool all, Found found) {
  if (!str || !substr || !*substr) return;
  int32_t substrLength = UTF8_Length(substr);
  for (const char* p = str; *p;) {
    if (UTF8_CompareN(p, substr, substrLength) != 0) {
      UTF8_GetChar(&p);
      continue;
    }
    const char* end = CharAt(p, substrLength);
    found(p, end);
    if (!all) return;
    p = end;
  }
}

}  // namespace

// str with the first (or every) occurrence of substr replaced by newstr, left to right; replacement
// text is never searched again. A result that could pass the longest text is measured before it is
// built: past it, it is reported (naming `who`) and the result is empty.
std::string String_ReplaceCore(const char* str, const char* substr, const char* newstr, bool all,
                               const char* who) {
  if (!str) return std::string();
  const uint64_t strBytes = std::strlen(str), newLength = newstr ? std::strlen(newstr) : 0;
  // A match takes at least a byte per character of substr, so each one grows the text by at most the rest.
  const uint64_t substrChars = uint64_t(UTF8_Length(substr));
  uint64_t most = strBytes;
  if (substrChars > 0 && newLength > substrChars) most += strBytes / substrChars * (newLength - substrChars);
  if (most > RefString_MaxLength()) {
    uint64_t length = strBytes;
    ForEachMatch(str, substr, all, [&](const char* match, const char* end) {
      length = length - uint64_t(end - match) + newLength;
    });
    if (!RefString_Fits(length, who)) return std::string();
  }
  std::string out;
  out.reserve(size_t(strBytes));
  const char* kept = str;
  ForEachMatch(str, substr, all, [&](const char* match, const char* end) {
    out.append(kept, size_t(match - kept));
    out.append(newstr ? newstr : "", size_t(newLength));
    kept = end;
  });
  out += kept;
  return out;
}

namespace {

void F_StringLength(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(result, UTF8_Length(Arg_GetString(args, argc, 0)));
}

void F_StringByteLength(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* s = Arg_GetString(args, argc, 0);
  SetReal(result, s ? double(std::strlen(s)) : 0);
}

void F_StringPos(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* substr = Arg_GetString(args, argc, 0);
  const char* str = Arg_GetString(args, argc, 1);
  SetReal(result, String_PosIndex(substr, str) + 1);
}

void F_StringCount(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* substr = Arg_GetString(args, argc, 0);
  const char* str = Arg_GetString(args, argc, 1);
  int32_t count = 0;
  if (substr && str) {
    for (const char* p = str; *p;) {
      const char* match = UTF8_FindSubstring(p, substr);
      if (!match) break;
      ++count;
      p = match + 1;
    }
  }
  SetReal(result, count);
}

void F_StringCopy(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* str = Arg_GetString(args, argc, 0);
  int32_t index = std::max(Arg_GetInt32(args, argc, 1), 1);
  int32_t count = std::max(Arg_GetInt32(args, argc, 2), 0);
  SetText(result, str ? TakeChars(CharAt(str, index - 1), count) : std::string());
}

void F_StringCharAt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* str = Arg_GetString(args, argc, 0);
  int32_t index = std::max(Arg_GetInt32(args, argc, 1), 1);
  std::string out;
  if (str) {
    const char* p = CharAt(str, index - 1);
    if (*p) {
      char buffer[4] = {};
      char* cursor = buffer;
      UTF8_PutChar(&cursor, UTF8_GetChar(&p));
      out.assign(buffer, size_t(cursor - buffer));
    }
  }
  SetText(result, out);
}

void F_StringOrdAt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* str = Arg_GetString(args, argc, 0);
  int32_t index = std::max(Arg_GetInt32(args, argc, 1), 1);
  const char* p = str ? CharAt(str, index - 1) : nullptr;
  SetReal(result, p && *p ? double(UTF8_GetChar(&p)) : -1.0);
}

void F_StringByteAt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* str = Arg_GetString(args, argc, 0);
  int32_t index = std::max(Arg_GetInt32(args, argc, 1), 1);
  size_t length = str ? std::strlen(str) : 0;
  if (length == 0) {
    SetReal(result, 0);
    return;
  }
  size_t at = std::min(size_t(index), length) - 1;
  SetReal(result, double(static_cast<unsigned char>(str[at])));
}

void F_StringSetByteAt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* str = Arg_GetString(args, argc, 0);
  int32_t index = Arg_GetInt32(args, argc, 1);
  int32_t byte = Arg_GetInt32(args, argc, 2);
  std::string out = str ? str : "";
  if (index >= 1 && size_t(index) <= out.size()) {
    out[size_t(index) - 1] = char(byte & 0xFF);
    out.resize(std::strlen(out.c_str()));  // a 0 byte ends the text there
  } else {
    General_ReportError("string_set_byte_at : index beyond end of string");
  }
  SetText(result, out);
}

void F_StringDelete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* str = Arg_GetString(args, argc, 0);
  int32_t index = Arg_GetInt32(args, argc, 1);
  int32_t count = Arg_GetInt32(args, argc, 2);
  std::string out = str ? str : "";
  int32_t length = UTF8_Length(str);
  if (count >= 1 && index >= 1 && index <= length) {
    int32_t removed = std::min(count, length - index + 1);
    const char* from = CharAt(str, index - 1);
    const char* to = CharAt(from, removed);
    out = std::string(str, size_t(from - str)) + to;
  }
  SetText(result, out);
}

void F_StringInsert(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* substr = Arg_GetString(args, argc, 0);
  const char* str = Arg_GetString(args, argc, 1);
  int32_t index = Arg_GetInt32(args, argc, 2);
  if (!str) str = "";
  if (!substr) substr = "";
  size_t strBytes = std::strlen(str), substrBytes = std::strlen(substr);
  if (!RefString_Fits(uint64_t(strBytes) + substrBytes, "string_insert")) {
    SetText(result, std::string());
    return;
  }
  int32_t front = std::clamp(index - 1, 0, UTF8_Length(str));
  const char* split = CharAt(str, front);
  std::string out;
  out.reserve(strBytes + substrBytes);
  out.append(str, size_t(split - str));
  out.append(substr, substrBytes);
  out += split;
  SetText(result, out);
}

template <bool All>
void F_StringReplace(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* str = Arg_GetString(args, argc, 0);
  const char* substr = Arg_GetString(args, argc, 1);
  const char* newstr = Arg_GetString(args, argc, 2);
  SetText(result, String_ReplaceCore(str, substr, newstr, All, All ? "string_replace_all" : "string_replace"));
}

// Bytes of c encoded.
size_t EncodedSize(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

// c switched to the other case when the locale in force calls it upper (or lower) case.
wint_t SwitchedCase(wint_t c, bool toLower) {
  if (toLower && std::iswupper(c)) return std::towlower(c);
  if (!toLower && std::iswlower(c)) return std::towupper(c);
  return c;
}

// Each character that the user's locale calls upper (or lower) case switched to the other case. A
// switched character may take more bytes (at most three for one): a text that could pass the longest text
// is measured first, and past it, it is reported and the result is empty.
std::string SwitchCase(const char* text, bool toLower) {
  std::string out;
  if (!text) return out;
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = current ? current : "C";
  std::setlocale(LC_CTYPE, "");
  const uint64_t bytes = std::strlen(text);
  bool fits = true;
  if (3 * bytes > RefString_MaxLength()) {
    uint64_t length = 0;
    for (const char* p = text; *p;) length += EncodedSize(uint32_t(SwitchedCase(wint_t(UTF8_GetChar(&p)), toLower)));
    fits = RefString_Fits(length, toLower ? "string_lower" : "string_upper");
  }
  if (fits) {
    out.reserve(size_t(bytes));
    for (const char* p = text; *p;) {
      char buffer[4];
      char* cursor = buffer;
      UTF8_PutChar(&cursor, uint32_t(SwitchedCase(wint_t(UTF8_GetChar(&p)), toLower)));
      out.append(buffer, size_t(cursor - buffer));
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return out;
}

template <bool Lower>
void F_StringCase(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetText(result, SwitchCase(Arg_GetString(args, argc, 0), Lower));
}

template <bool Letters, bool Digits>
void F_StringFilter(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* str = Arg_GetString(args, argc, 0);
  std::string out;
  for (const char* p = str ? str : ""; *p; ++p) {
    char c = *p;
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    bool digit = c >= '0' && c <= '9';
    if ((Letters && letter) || (Digits && digit)) out += c;
  }
  SetText(result, out);
}

void F_StringRepeat(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* str = Arg_GetString(args, argc, 0);
  int32_t count = Arg_GetInt32(args, argc, 1);
  std::string out;
  int64_t length = str && count > 0 ? int64_t(std::strlen(str)) * count : 0;
  if (!RefString_Fits(uint64_t(length), "string_repeat")) length = 0;
  if (length > 0) {
    out.reserve(size_t(length));
    for (int32_t i = 0; i < count; ++i) out += str;
  }
  SetText(result, out);
}

void F_StringHashToNewline(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue undefined = RValue_Undefined();
  const RValue* v = argc > 0 ? &args[0] : &undefined;
  std::string text = v->Kind() == VALUE_STRING ? std::string(RValue_GetText(v) ? RValue_GetText(v) : "") : ValueText(v);
  // Each "#" not after a backslash takes two bytes: a text that could pass the longest text is counted first.
  bool fits = true;
  if (2 * uint64_t(text.size()) > RefString_MaxLength()) {
    uint64_t length = text.size();
    uint32_t previous = 0;
    for (const char* p = text.c_str(); *p;) {
      uint32_t c = UTF8_GetChar(&p);
      if (c == '#' && previous != '\\') ++length;
      previous = c;
    }
    fits = RefString_Fits(length, "string_hash_to_newline");
  }
  std::string out;
  if (fits) {
    out.reserve(text.size());
    uint32_t previous = 0;
    for (const char* p = text.c_str(); *p;) {
      const char* start = p;
      uint32_t c = UTF8_GetChar(&p);
      if (c == '#' && previous != '\\') out += "\r\n";
      else out.append(start, size_t(p - start));
      previous = c;
    }
  }
  SetText(result, out);
}

void F_StringFormat(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (argc > 0 && args[0].kind == VALUE_STRING) {
    result.CopyFrom(args[0]);
    return;
  }
  double value = Arg_GetReal(args, argc, 0);
  int32_t total = std::clamp(Arg_GetInt32(args, argc, 1), 0, kFormatMaxWidth);
  int32_t decimals = std::clamp(Arg_GetInt32(args, argc, 2), 0, kFormatMaxDecimals);
  int width = int(total + decimals);
  int size = std::snprintf(nullptr, 0, "%*.*f", width, int(decimals), value);
  std::string out(size_t(std::max(size, 0)) + 1, '\0');
  std::snprintf(out.data(), out.size(), "%*.*f", width, int(decimals), value);
  out.resize(size_t(std::max(size, 0)));
  SetText(result, out);
}

void F_Chr(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t code = Arg_GetInt32(args, argc, 0);
  std::string out;
  if (code < 128) {
    if (code & 0x7F) out += char(code & 0x7F);
  } else if (code < 2048) {
    out += char(0xC0 | ((code >> 6) & 0x1F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xE0 | ((code >> 12) & 0x0F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
  SetText(result, out);
}

void F_AnsiChar(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t code = Arg_GetInt32(args, argc, 0) & 0xFF;
  SetText(result, code ? std::string(1, char(code)) : std::string());
}

void F_Ord(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* str = Arg_GetString(args, argc, 0);
  SetReal(result, str && *str ? double(UTF8_GetChar(&str)) : 0.0);
}

}  // namespace

void Builtin_Real(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue undefined = RValue_Undefined();
  const RValue* v = argc > 0 ? &args[0] : &undefined;
  SetReal(result, v->Kind() == VALUE_REAL ? v->real : RValue_ToReal(v));
}

void Builtin_String(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue undefined = RValue_Undefined();
  SetText(result, ValueText(argc > 0 ? &args[0] : &undefined));
}

void Function_Strings_Init() {
  Function_Add("string_format", F_StringFormat, 3, 0);
  Function_Add("chr", F_Chr, 1, 0);
  Function_Add("ansi_char", F_AnsiChar, 1, 0);
  Function_Add("ord", F_Ord, 1, 0);
  Function_Add("string_length", F_StringLength, 1, 0);
  Function_Add("string_pos", F_StringPos, 2, 0);
  Function_Add("string_copy", F_StringCopy, 3, 0);
  Function_Add("string_char_at", F_StringCharAt, 2, 0);
  Function_Add("string_ord_at", F_StringOrdAt, 2, 0);
  Function_Add("string_byte_length", F_StringByteLength, 1, 0);
  Function_Add("string_byte_at", F_StringByteAt, 2, 0);
  Function_Add("string_set_byte_at", F_StringSetByteAt, 3, 0);
  Function_Add("string_delete", F_StringDelete, 3, 0);
  Function_Add("string_insert", F_StringInsert, 3, 0);
  Function_Add("string_lower", F_StringCase<true>, 1, 0);
  Function_Add("string_upper", F_StringCase<false>, 1, 0);
  Function_Add("string_repeat", F_StringRepeat, 2, 0);
  Function_Add("string_letters", F_StringFilter<true, false>, 1, 0);
  Function_Add("string_digits", F_StringFilter<false, true>, 1, 0);
  Function_Add("string_lettersdigits", F_StringFilter<true, true>, 1, 0);
  Function_Add("string_replace", F_StringReplace<false>, 3, 0);
  Function_Add("string_replace_all", F_StringReplace<true>, 3, 0);
  Function_Add("string_count", F_StringCount, 2, 0);
  Function_Add("string_hash_to_newline", F_StringHashToNewline, 1, 0);
}
