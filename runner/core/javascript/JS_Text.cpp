// UTF-16 copies of texts, the UTF-8 reader and the text helpers of the script library.
#include "runner/core/javascript/JS_Text.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/StringBuilder.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Object.h"

// Moves text between UTF-8 and 16-bit units and builds replacement results. UTF8Cursor_Next
// decodes one code point per call; the C_UTF16String constructor walks a text twice with it, first
// to count units and then to store them, and Substring goes back to UTF-8 through JS_PutUtf8.
// Replacement stays in UTF-8 and works on byte offsets: Replace_ExpandSubstitution copies the text
// between matches and hands each match to ExpandTemplate or CallReplacer. A null text reads as an
// empty one here.
UTF8Cursor::UTF8Cursor(const char* text)
    : start(text ? text : ""), current(start), length(int32_t(std::strlen(start))) {}

uint32_t UTF8Cursor_Next(UTF8Cursor* c) {
  auto lead = static_cast<uint8_t>(*c->current);
  if (lead == 0) return 0;
  // A byte that fits no lead pattern, such as a stray 0x80, gets no continuation bytes and is
  // returned as its own value. For E2 82 AC the lead gives 2, and the two following bytes bring it
  // to 0x20AC.
  int32_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;
  uint32_t cp = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
  ++c->current;
  for (int32_t i = 0; i < extra; ++i) {
    auto b = static_cast<uint8_t>(*c->current);
    // A sequence cut short by the terminator: the cursor stops there.
    if (b == 0) return 0xFFFD;
    cp = (cp << 6) | (b & 0x3F);
    ++c->current;
  }
  return cp;
}

C_UTF16String::C_UTF16String(const char* text) {
  UTF8Cursor counter(text);
  // Counting first lets the array be allocated once at its exact size; both walks must count
  // alike, or the second would write past the end.
  uint32_t n = 0;
  while (uint32_t cp = UTF8Cursor_Next(&counter)) n += cp < 0x10000 ? 1 : 2;
  length = n;
  // An empty text leaves units null, so length has to be checked before units is read.
  if (n == 0) return;
  // As long as a game made the text: memory that cannot be had is the manager's report, never a
  // write through null.
  uint64_t bytes = uint64_t(n) * sizeof(uint16_t);
  if (bytes > 0xFFFFFFEFu) MemoryManager_OutOfMemory(size_t(bytes));
  units = static_cast<uint16_t*>(MemoryManager::Alloc(uint32_t(bytes), "Files/Code/JS_Text", 1, false));
  UTF8Cursor c(text);
  uint32_t at = 0;
  while (uint32_t cp = UTF8Cursor_Next(&c)) {
    if (cp < 0x10000) {
      units[at++] = uint16_t(cp);
    } else {
      // U+1F600 minus 0x10000 is 0xF600, which gives the units 0xD83D and 0xDE00. The mask keeps
      // the high unit in its range even when a four-byte sequence decodes above 0x10FFFF.
      units[at++] = uint16_t(0xD800 + (((cp - 0x10000) >> 10) & 0x3FF));
      units[at++] = uint16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
}

C_UTF16String::~C_UTF16String() { MemoryManager::Free(units); }

// The caller provides room for up to four bytes and adds the terminator. A lone surrogate is
// written as three bytes like its neighbours.
char* JS_PutUtf8(char* p, uint32_t cp) {
  if (cp < 0x80) {
    *p++ = char(cp);
  } else if (cp < 0x800) {
    *p++ = char(0xC0 | (cp >> 6));
    *p++ = char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *p++ = char(0xE0 | (cp >> 12));
    *p++ = char(0x80 | ((cp >> 6) & 0x3F));
    *p++ = char(0x80 | (cp & 0x3F));
  } else if (cp < 0x1FFFFF) {
    *p++ = char(0xF0 | (cp >> 18));
    *p++ = char(0x80 | ((cp >> 12) & 0x3F));
    *p++ = char(0x80 | ((cp >> 6) & 0x3F));
    *p++ = char(0x80 | (cp & 0x3F));
  }
  return p;
}

// Positions outside the text are skipped, not shifted: start -1 with count 3 gives units 0 and 1.
void C_UTF16String::Substring(RValue* result, int32_t start, int32_t count) const {
  if (count < 0) count = 0;
  // Six bytes per unit is more than JS_PutUtf8 can write for one, and the extra zero byte ends the
  // string.
  std::vector<char> buffer(size_t(count) * 6 + 1, 0);
  char* p = buffer.data();
  int32_t end = start + count;
  for (int32_t i = start; i < end; ++i) {
    if (i < 0 || uint32_t(i) >= length) continue;
    uint32_t u = units[i];
    // A pair is joined only when its low half is also inside the requested range; a range that
    // cuts a pair writes the remaining half alone.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < end && uint32_t(i + 1) < length && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    p = JS_PutUtf8(p, u);
  }
  RValue::SetString(result, buffer.data());
}

int32_t C_UTF16String::IndexOf(const C_UTF16String& needle, int32_t start) const {
  // An empty needle is found at start itself, or at the length when start is past the end: in a
  // three-unit text, 1 gives 1 and 9 gives 3.
  if (needle.length == 0) return start >= 0 && uint32_t(start) < length ? start : int32_t(length);
  if (start < 0) start = 0;
  // The bound keeps the comparison inside the text, so a needle longer than the rest gives -1. The
  // result counts units, not bytes.
  for (uint32_t i = uint32_t(start); i + needle.length <= length; ++i)
    if (std::memcmp(units + i, needle.units, needle.length * sizeof(uint16_t)) == 0) return int32_t(i);
  return -1;
}

// Decodes from the beginning on each call instead of building a copy, so the cost grows with the
// index. With "a" followed by U+1F600, index 1 gives 0xD83D and index 2 gives 0xDE00; a negative
// index or one past the end gives 0.
uint32_t UTF16_CharCodeAt(const RValue* value, int32_t index) {
  UTF8Cursor c(RValue_GetText(value));
  int32_t at = 0;
  while (uint32_t cp = UTF8Cursor_Next(&c)) {
    if (cp < 0x10000) {
      if (at == index) return cp;
      ++at;
    } else {
      if (at == index) return 0xD800 + (((cp - 0x10000) >> 10) & 0x3FF);
      if (at + 1 == index) return 0xDC00 + ((cp - 0x10000) & 0x3FF);
      at += 2;
    }
  }
  return 0;
}

// The index may be at most the text's length, since only a negative one is refused. In "a, b" the
// separator ", " at index 1 gives endIndex 3; an empty separator matches with endIndex equal to
// index, so the caller must advance by itself.
JSSplitMatch* JS_SplitMatch(const char* text, int32_t index, const char* separator) {
  if (index < 0) return nullptr;
  // The text's terminator differs from every separator byte, so a separator past its end never matches.
  int32_t n = 0;
  for (; separator[n]; ++n)
    if (text[index + n] != separator[n]) return nullptr;
  return new JSSplitMatch{index + n, nullptr};
}

// ---------------------------------------------------------------- replacement

namespace {
void AppendRange(StringBuilder* out, const char* text, int32_t from, int32_t to) {
  if (to > from) out->AppendBytes(text + from, int64_t(to) - from);
}

// A group that took no part in the match has null text and expands to nothing.
void AppendCapture(StringBuilder* out, const JSReplaceMatch& m, int32_t index) {
  if (index < m.captureCount && m.captures[index].text) out->Append(m.captures[index].text);
}

// Expands one "$" reference at template position i; gives the position after it.
size_t ExpandDollar(StringBuilder* out, const char* tpl, size_t i, const char* text, int32_t start, int32_t length,
                    const JSReplaceMatch& m) {
  // The character at i is "$", so the next one is at worst the terminator; a final "$" is then
  // kept as it is.
  char c = tpl[i + 1];
  const JSCapture& whole = m.captures[0];
  switch (c) {
    case 0:
      out->Append("$");
      return i + 1;
    case '$':
      out->Append("$");
      return i + 2;
    case '&':
      AppendCapture(out, m, 0);
      return i + 2;
    case '`':
      AppendRange(out, text, start, whole.start);
      return i + 2;
    case '\'':
      AppendRange(out, text, whole.end, length);
      return i + 2;
    default:
      break;
  }
  if (c >= '0' && c <= '9') {
    int32_t d = c - '0';
    // With 5 captures "$12" is capture 1 followed by a plain "2"; with 13 it is capture 12.
    char c2 = tpl[i + 2];
    // The two-digit reference, when that capture exists.
    if (c2 >= '0' && c2 <= '9' && d * 10 + (c2 - '0') < m.captureCount && d * 10 + (c2 - '0') > 0) {
      AppendCapture(out, m, d * 10 + (c2 - '0'));
      return i + 3;
    }
    AppendCapture(out, m, d);
    return i + 2;
  }
  char both[3] = {'$', c, 0};
  out->Append(both);
  return i + 2;
}

void ExpandTemplate(StringBuilder* out, const char* tpl, const char* text, int32_t start, int32_t length,
                    const JSReplaceMatch& m) {
  for (size_t i = 0; tpl[i];) {
    if (tpl[i] == '$') {
      i = ExpandDollar(out, tpl, i, text, start, length, m);
    } else {
      // Bytes are copied singly, which keeps multi-byte characters whole because "$" cannot occur
      // inside one.
      char one[2] = {tpl[i++], 0};
      out->Append(one);
    }
  }
}

void CallReplacer(StringBuilder* out, const RValue* replacement, const RValue* subject, const JSReplaceMatch& m) {
  // The arguments are the captures, the match offset and the subject: two groups make captureCount
  // 3 and five arguments.
  std::vector<RValue> args(size_t(m.captureCount) + 2);
  for (int32_t c = 0; c < m.captureCount; ++c) {
    args[size_t(c)] = RValue_Undefined();
    if (m.captures[c].text) {
      args[size_t(c)] = RValue_Unset();
      RValue::InitString(&args[size_t(c)], m.captures[c].text);
    }
  }
  args[size_t(m.captureCount)] = RValue_Real(m.captures[0].start);
  args[size_t(m.captureCount) + 1] = *subject;
  RValue self = JS_ObjectValue(g_GlobalObject);
  RValue result = RValue_Undefined();
  JS_Call(&self, &result, static_cast<CScriptRef*>(replacement->obj), m.captureCount + 2, args.data());
  // Only the captures were created here; the subject still belongs to the caller and must not be
  // cleared.
  for (int32_t c = 0; c < m.captureCount; ++c) RValue_Clear(&args[size_t(c)]);
  out->AppendValue(&result);
  RValue_Clear(&result);
}
}  // namespace

// Matches must be in text order, each with its whole match in captures[0]. Replacing both "b" in
// "abcb" with "X" appends "a", "X", "c", "X". A count of 0 appends nothing, not even the subject.
void Replace_ExpandSubstitution(StringBuilder* out, const RValue*, bool isFunction, const RValue* replacement,
                                const RValue* subject, int32_t start, JSReplaceMatch* matches, int32_t count) {
  const char* text = RValue_GetText(subject);
  auto length = int32_t(std::strlen(text));
  StringBuilder tpl;
  if (!isFunction) tpl.AppendValue(replacement);
  for (int32_t i = 0; i < count; ++i) {
    const JSReplaceMatch& m = matches[i];
    int32_t next = i + 1 < count ? matches[i + 1].captures[0].start : length;
    if (i == 0) AppendRange(out, text, start, m.captures[0].start);
    if (isFunction) {
      CallReplacer(out, replacement, subject, m);
    } else {
      ExpandTemplate(out, tpl.Text(), text, start, length, m);
    }
    AppendRange(out, text, m.captures[0].end, next);
  }
  // Freed only after the expansions have read them. The texts must come from malloc; the capture
  // arrays themselves stay with the caller.
  for (int32_t i = 0; i < count; ++i)
    for (int32_t c = 0; c < matches[i].captureCount; ++c) {
      std::free(matches[i].captures[c].text);
      matches[i].captures[c].text = nullptr;
    }
}
